/*
 * Checks the registry classes over a settings file kept in a scratch folder, so each test starts
 * from an empty store. Subkeys are joined to WORKING_SUBKEY, and each operation leaves its outcome
 * in LASTERROR: 0 for success, otherwise a Windows error code. Reads return an empty text or 0
 * when they find nothing usable, so LASTERROR must be read before the next call to know why.
 */
#include "common/registry.h"

#include <gtest/gtest.h>

#include "platform/os/settings_store.h"
#include "tests/platform/os/os_test_support.h"

namespace {

class RegistryTest : public ::testing::Test {
  protected:
    // Must come before a test touches the registry, or its values would go to whatever settings
    // file was set before.
    void SetUp() override { os::setSettingsFile(scratch.path() / "registry.ini"); }
    ostest::ScratchFolder scratch;
};

TEST_F(RegistryTest, SubkeysAreCleanedAndJoined) {
    _CLASS_REGISTRY reg;
    EXPECT_EQ(reg.HKEY(), HKEY_LOCAL_MACHINE);
    // Blanks and backslashes are removed at both ends, while those between keys stay.
    EXPECT_EQ(reg.BUILD_FULL_SUBKEY("  \\Software\\X\\\\ "), "Software\\X");
    reg.WORKING_SUBKEY("  \\Software\\Suite\\ ");
    EXPECT_EQ(reg.WORKING_SUBKEY(), "Software\\Suite");
    EXPECT_EQ(reg.BUILD_FULL_SUBKEY("\\Mail\\"), "Software\\Suite\\Mail");
    // A subkey that is empty once cleaned means the working subkey itself, with no trailing
    // backslash.
    for (const char* empty : {"", "   ", "\\"})
        EXPECT_EQ(reg.BUILD_FULL_SUBKEY(empty), "Software\\Suite") << empty;
    // A lone backslash is kept as the working subkey, not cleaned to an empty text.
    reg.WORKING_SUBKEY("\\");
    EXPECT_EQ(reg.WORKING_SUBKEY(), "\\");
}

TEST_F(RegistryTest, RootsAcceptedAndFixed) {
    _CLASS_REGISTRY reg;
    EXPECT_EQ(reg.HKEY(HKEY_CURRENT_USER), HKEY_CURRENT_USER);
    // A root that is not accepted falls back to HKEY_LOCAL_MACHINE, even when Windows defines it,
    // as here.
    EXPECT_EQ(reg.HKEY(HKEY_PERFORMANCE_DATA), HKEY_LOCAL_MACHINE);
    EXPECT_EQ(reg.HKEY(0x1234), HKEY_LOCAL_MACHINE);
    CLASS_HKCU user;
    // The classes made for one root ignore the root asked for.
    EXPECT_EQ(user.HKEY(HKEY_LOCAL_MACHINE), HKEY_CURRENT_USER);
    EXPECT_EQ(user.HKEY(), HKEY_CURRENT_USER);
    EXPECT_EQ(CLASS_HKCR().HKEY(), HKEY_CLASSES_ROOT);
}

TEST_F(RegistryTest, RoundTripsAndNeutralResults) {
    CLASS_HKCU reg;
    reg.WORKING_SUBKEY("Software\\Suite");
    // The trailing blanks are gone when it is read back, and the lookup below ignores the case of
    // the value's name.
    reg.WRITESTRING("Correo", "Programa", "mutt   ");
    EXPECT_EQ(reg.LASTERROR(), 0);
    // The largest 32-bit value must come back unsigned, not as -1.
    reg.WRITEINT("Correo", "Veces", 0xFFFFFFFF);
    EXPECT_EQ(reg.GETSTRING("Correo", "programa"), "mutt");
    EXPECT_EQ(reg.GETINT("Correo", "Veces"), 0xFFFFFFFFu);
    // Wrong kinds give the neutral result with a successful read.
    EXPECT_EQ(reg.GETINT("Correo", "Programa"), 0u);
    EXPECT_EQ(reg.LASTERROR(), 0);
    EXPECT_EQ(reg.GETSTRING("Correo", "Veces"), "");
    // Missing values and keys.
    EXPECT_EQ(reg.GETSTRING("Correo", "Nada"), "");
    EXPECT_EQ(reg.LASTERROR(), 2);
    EXPECT_EQ(reg.GETINT("Nada", "Veces"), 0u);
    EXPECT_EQ(reg.LASTERROR(), 2);
    // Another root does not see them.
    CLASS_HKLM machine;
    EXPECT_EQ(machine.GETSTRING("Software\\Suite\\Correo", "Programa"), "");
    EXPECT_EQ(machine.LASTERROR(), 2);

    reg.DELETEVALUENAME("Correo", "Programa");
    EXPECT_EQ(reg.LASTERROR(), 0);
    EXPECT_EQ(reg.GETSTRING("Correo", "Programa"), "");
    reg.DELETEVALUE("Correo", "Programa");
    EXPECT_EQ(reg.LASTERROR(), 2);
}

TEST_F(RegistryTest, LongValuesAreCut) {
    CLASS_HKCU reg;
    // The cut happens on writing: had all 3000 characters been stored, the read would fail as it
    // does below with 2048.
    reg.WRITESTRING("Software\\Suite", "Largo", std::string(3000, 'x'));
    EXPECT_EQ(reg.GETSTRING("Software\\Suite", "Largo"), std::string(2046, 'x'));
    // A longer value written by someone else does not fit what the suite reads.
    scratch.write("registry.ini", "[HKEY_CURRENT_USER\\Software\\Suite]\n\"Largo\"=\"" +
                                      std::string(2048, 'y') + "\"\n");
    EXPECT_EQ(reg.GETSTRING("Software\\Suite", "Largo"), "");
    EXPECT_EQ(reg.LASTERROR(), 234);
}

TEST_F(RegistryTest, KeysCreatedListedAndDeleted) {
    CLASS_HKCU reg;
    reg.WORKING_SUBKEY("Software\\Suite");
    // A missing key and an empty one both give an empty list; only LASTERROR, 2 or 0, tells them
    // apart.
    EXPECT_TRUE(reg.GET_SUBKEY_VALUENAMES("").empty());
    EXPECT_EQ(reg.LASTERROR(), 2);
    reg.CREATEKEY("");
    EXPECT_EQ(reg.LASTERROR(), 0);
    EXPECT_TRUE(reg.GET_SUBKEY_VALUENAMES("").empty());
    EXPECT_EQ(reg.LASTERROR(), 0);
    reg.CREATESUBKEY("Uno");
    // Writing a value creates the keys missing on its path, here both "Dos" and "Tres".
    reg.WRITEINT("Dos\\Tres", "n", 1);
    reg.WRITESTRING("", "Valor", "no es una subclave");
    // Despite the method's name, the list holds the direct subkeys and not the values, so "Valor"
    // is absent; "Dos" comes first although "Uno" was created before it.
    EXPECT_EQ(reg.GET_SUBKEY_VALUENAMES(""), (std::vector<std::string>{"Dos", "Uno"}));
    EXPECT_EQ(reg.LASTERROR(), 0);
    reg.DELETESUBKEY("Dos");
    EXPECT_EQ(reg.LASTERROR(), 5);  // it has a subkey
    // The inner key has to go first, since a key with subkeys is refused with error 5.
    reg.DELETESUBKEY("Dos\\Tres");
    reg.DELETESUBKEY("Dos");
    EXPECT_EQ(reg.LASTERROR(), 0);
    EXPECT_EQ(reg.GET_SUBKEY_VALUENAMES(""), std::vector<std::string>{"Uno"});
    reg.FLUSH();
    EXPECT_EQ(reg.LASTERROR(), 0);
}

}  // namespace
