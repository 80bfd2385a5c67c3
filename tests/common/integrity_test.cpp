/*
 * Tests the check that a file still matches its control file, a neighbour with the extension .con
 * that holds the ciphered size and checksum. CONTROLFICHERO derives the control file's name from
 * the path, deciphers it and compares both numbers with the file. The first tests cover the
 * checksum and its bit order alone; the others start from a matching pair and spoil one thing at a
 * time. The polynomial and the cipher key are global state, so they must be set before anything is
 * computed from them.
 */
#include "common/integrity.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/cipher.h"
#include "common/services.h"
#include "tests/platform/os/os_test_support.h"
#include "tests/support/byte_files.h"

namespace {

namespace fs = std::filesystem;

class IntegrityTest : public ::testing::Test {
  protected:
    static void write(const fs::path& path, const std::string& bytes) {
        testsupport::writeBytes(path, bytes);
    }
    // What the suite's control-file tool writes for `content`.
    static std::string controlFor(const std::string& content) { return controlText(content); }
    // Leaves a matching pair on disk, overwriting any earlier one, and returns the script's
    // Windows path. The control file is ciphered with the key in force at the time of the call.
    std::string guarded(const std::string& content) {
        write(folder / "Export.vbs", content);
        write(folder / "Export.con", controlFor(content));
        return scratch.windows() + "Export.vbs";
    }

    ostest::ScratchFolder scratch;
    // Initialised from scratch, so it has to stay declared after it.
    const fs::path folder = scratch.native();
};

const std::string kScript = "' builds the export file\r\nSet db = CreateObject(\"x\")\r\n";

TEST_F(IntegrityTest, ChecksumFollowsTheCatalogueDefinition) {
    CRCSETPOLYNOM(kCrcPolynomial);
    // The register's start value adds the same term to equally long inputs, so the difference
    // is the plain CRC-17 of the catalogue (poly 0x1685B, MSB first), check value 0x4F03.
    EXPECT_EQ(CRCGENERATE("123456789") ^ CRCGENERATE(std::string(9, '\0')), 0x4F03u);
    // With no input the register is never shifted, so its start value comes back unchanged.
    EXPECT_EQ(CRCGENERATE(""), kCrcInitialRegister);
    // 0x1FFFF is the largest 17-bit number, the width of the register.
    EXPECT_LE(CRCGENERATE(kScript), 0x1FFFFu);
}

TEST_F(IntegrityTest, BitsAreReadMostSignificantFirst) {
    // Bits are numbered from 1 across the whole text. 0x80 sets only bit 1 and 0x01 only bit 16;
    // bit 17 lies past the end and reads as 0.
    const std::string data = "\x80\x01";
    EXPECT_EQ(SPCRCGETBIT(data, 1), 1);
    EXPECT_EQ(SPCRCGETBIT(data, 2), 0);
    EXPECT_EQ(SPCRCGETBIT(data, 16), 1);
    EXPECT_EQ(SPCRCGETBIT(data, 15), 0);
    EXPECT_EQ(SPCRCGETBIT(data, 17), 0);
}

TEST_F(IntegrityTest, AcceptsTheFileItWasMadeFor) {
    EXPECT_TRUE(CONTROLFICHERO(guarded(kScript)));
}

TEST_F(IntegrityTest, FindsTheControlFileWhateverTheCaseOfItsName) {
    std::string file = guarded(kScript);
    fs::rename(folder / "Export.con", folder / "EXPORT.CON");
    EXPECT_TRUE(CONTROLFICHERO(file));
}

TEST_F(IntegrityTest, RefusesAFileWithOneBitFlipped) {
    // First, middle and last byte, each with its lowest and highest bit. The size stays the same,
    // so only the checksum can reveal the change.
    for (size_t byte : {size_t{0}, kScript.size() / 2, kScript.size() - 1}) {
        for (int bit : {0, 7}) {
            // Each round starts again from a matching pair, so flips do not pile up.
            std::string file = guarded(kScript);
            std::string changed = kScript;
            changed[byte] = static_cast<char>(changed[byte] ^ (1 << bit));
            write(folder / "Export.vbs", changed);
            EXPECT_FALSE(CONTROLFICHERO(file)) << byte << ":" << bit;
        }
    }
}

TEST_F(IntegrityTest, RefusesBadControlFiles) {
    const std::string file = guarded(kScript);
    const std::string size = std::to_string(kScript.size());
    // CRCGENERATE takes only the text and uses the polynomial set here.
    CRCSETPOLYNOM(kCrcPolynomial);
    const std::string crc = std::to_string(CRCGENERATE(kScript));
    const std::string bad[] = {
        size,                                               // one number
        size + "\xB7" + crc + "\xB7" + "1",                 // three parts
        std::to_string(kScript.size() + 1) + "\xB7" + crc,  // wrong size
        size + "\xB7" + "0",                                // no checksum
        "0\xB7" + crc,                                      // no size
        "",
    };
    // The script itself stays correct throughout, so a refusal can only come from the recorded
    // text.
    for (const std::string& recorded : bad) {
        write(folder / "Export.con", ENCRIPTA(recorded, ROTULODLL()));
        EXPECT_FALSE(CONTROLFICHERO(file)) << recorded;
    }
    // Size and checksum are right this time; only the key differs.
    write(folder / "Export.con", ENCRIPTA(size + "\xB7" + crc, "other key"));
    EXPECT_FALSE(CONTROLFICHERO(file));
    write(folder / "Export.con", "not digits at all");
    EXPECT_FALSE(CONTROLFICHERO(file));
}

TEST_F(IntegrityTest, RefusesAnEmptyFileRecordedWithSizeZero) {
    write(folder / "Empty.vbs", "");
    CRCSETPOLYNOM(kCrcPolynomial);
    // Both numbers are correct for an empty file, so nothing but the size of zero can cause the
    // refusal.
    write(folder / "Empty.con", ENCRIPTA("0\xB7" + std::to_string(CRCGENERATE("")), ROTULODLL()));
    EXPECT_FALSE(CONTROLFICHERO((folder / "Empty.vbs").string()));
}

TEST_F(IntegrityTest, MissingFilesAndShortPathsAreRefused) {
    const std::string file = guarded(kScript);
    fs::remove(folder / "Export.con");
    EXPECT_FALSE(CONTROLFICHERO(file));
    EXPECT_FALSE(CONTROLFICHERO((folder / "Missing.vbs").string()));
    // Too short to carry an extension that could be exchanged for .con; the answer must be false,
    // not an error.
    EXPECT_FALSE(CONTROLFICHERO("ab"));
    EXPECT_FALSE(CONTROLFICHERO(""));
}

TEST_F(IntegrityTest, UsesTheInstalledCipherKey) {
    setCipherKey("zq9");
    const std::string file = guarded(kScript);
    EXPECT_TRUE(CONTROLFICHERO(file));
    // Resetting the globals drops the key the control file was written with, so the same untouched
    // pair no longer passes. It also keeps the key from reaching later tests.
    common::resetCommonGlobals();
    EXPECT_FALSE(CONTROLFICHERO(file));
}

}  // namespace
