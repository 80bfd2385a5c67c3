/*
 * Checks the development log, which writes lines ended by CR LF. ESCRIBELOG goes through one
 * process-wide log on the default file, while a LOGGING object writes to a path of its own until
 * it is closed or destroyed. VAR writes a name with the value's text and type letter, and goes
 * down into arrays.
 */
#include "common/dev_log.h"

#include <gtest/gtest.h>

#include "common/services.h"
#include "platform/os/paths.h"
#include "platform/runtime/strings.h"
#include "tests/platform/os/os_test_support.h"

namespace {

class DevLog : public ::testing::Test {
  protected:
    // Places the drive letters inside the scratch folder, so c:\Datos.log is found at
    // drives/c/Datos.log there.
    void SetUp() override { os::setDriveRoot(scratch.native() / "drives"); }
    ostest::ScratchFolder scratch;
};

TEST_F(DevLog, EscribelogOpensTheDefaultFileOnceAndANewRunStartsItAnew) {
    EXPECT_EQ(defaultLogFile(), "c:\\Datos.log");
    ESCRIBELOG("uno");
    ESCRIBELOG("dos");
    EXPECT_EQ(scratch.read("drives/c/Datos.log"), "uno\r\ndos\r\n");
    common::resetCommonGlobals();  // as a new run of the program
    ESCRIBELOG("tres");
    EXPECT_EQ(scratch.read("drives/c/Datos.log"), "tres\r\n");
}

TEST_F(DevLog, AppendKeepsWhatIsThere) {
    scratch.write("log.txt", "antes\r\n");
    { LOGGING(scratch.windows() + "log.txt", true).ESCRIBE("despues"); }
    // The log lives only inside its braces, so it is closed before the file is read.
    EXPECT_EQ(scratch.read("log.txt"), "antes\r\ndespues\r\n");
    { LOGGING(scratch.windows() + "log.txt").ESCRIBE("nuevo"); }
    EXPECT_EQ(scratch.read("log.txt"), "nuevo\r\n");
    { LOGGING(scratch.windows() + "otro.txt", true).ESCRIBE("creado"); }
    EXPECT_EQ(scratch.read("otro.txt"), "creado\r\n");
}

TEST_F(DevLog, ALogInAMissingFolderWritesNothing) {
    LOGGING log(scratch.windows() + "no\\existe\\log.txt");
    EXPECT_FALSE(log.isOpen());
    EXPECT_FALSE(log.ESCRIBE("x"));
    // With no open file VAR must simply return, even for an array.
    log.VAR("X", rt::Value::array({1}));
}

TEST_F(DevLog, VarDumpsValuesAndNestedArrays) {
    {
        LOGGING log(scratch.windows() + "var.txt");
        log.VAR("X", rt::Value::array({"a"}));
        log.VAR("VACIO", rt::Value::array());
        log.VAR("N", 42);
        log.VAR("T", "texto");
        log.VAR("L", true);
        // A nested array prints its length in brackets and then its elements three blanks further
        // in. An empty one prints [0] with no lines below it.
        log.VAR("A", rt::Value::array({1, rt::Value::array({"b", rt::Value::array()})}));
        log.CIERRA();
        EXPECT_FALSE(log.ESCRIBE("cerrado"));
    }
    EXPECT_EQ(scratch.read("var.txt"),
              "X : [1]\r\n"
              "     1 : a-C\r\n"
              "VACIO : [0]\r\n"
              "N : 42-N\r\n"
              "T : texto-C\r\n"
              "L : " +
                  rt::asText(true) +
                  "-L\r\n"
                  "A : [2]\r\n"
                  "     1 : 1-N\r\n"
                  "     2 : [2]\r\n"
                  "        1 : b-C\r\n"
                  "        2 : [0]\r\n");
}

}  // namespace
