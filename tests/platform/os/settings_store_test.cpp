/*
 * Checks a store that keeps registry-like keys and values in one text file, through the status
 * codes of its operations and through the bytes of the file itself. Most tests share a fixture
 * giving a scratch folder and a path in it; they write through one store and read back through the
 * same one, a second one or child processes. An operation works on what the file holds at that
 * moment, so stores open on one path see one another's changes. The last test sets a process-wide
 * installation root and has to put it back.
 */
#include "platform/os/settings_store.h"

#include <gtest/gtest.h>

#include "os_test_support.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "tests/support/tree_snapshot.h"

namespace {

using os::SettingsStore;
using os::StoredValue;

// Only the text is set: the kind stays at its default, which the first test reads back as String.
StoredValue text(std::string s) {
    StoredValue v;
    v.text = std::move(s);
    return v;
}

// The scratch folder starts empty and nothing here makes "cfg", so a test that writes through the
// store first also relies on it to create the folder. The path is built from the scratch folder,
// which must therefore stay declared before it.
class SettingsStoreTest : public ::testing::Test {
  protected:
    ostest::ScratchFolder scratch;
    std::filesystem::path file = scratch.path() / "cfg" / "registry.ini";
};

TEST_F(SettingsStoreTest, ValuesSurviveInTheRegistrysExportLayout) {
    {
        // This store ends with the block, so what the second store returns below can have come
        // only from the file.
        SettingsStore store(file);
        // Only the deepest key is asked for; Software and Aerofox are made on the way and get
        // sections of their own in the expected text, while the root key gets none.
        ASSERT_EQ(store.createKey("HKEY_LOCAL_MACHINE\\Software\\Aerofox\\Foxmail"), os::kRegOk);
        ASSERT_EQ(store.setValue("HKEY_LOCAL_MACHINE\\Software\\Aerofox\\Foxmail", "Executable",
                                 text("C:\\Fox \"mail\"\\fm.exe")),
                  os::kRegOk);
        StoredValue n;
        n.kind = StoredValue::Kind::Dword;
        // Above the signed 32-bit range, so a signed conversion on the way would show: it must be
        // written as fffffffe and read back as 0xFFFFFFFE, not as -2.
        n.number = 0xFFFFFFFE;
        // An empty name means the key's default value, which the file writes as @ without quotes.
        ASSERT_EQ(store.setValue("HKEY_LOCAL_MACHINE\\Software\\Aerofox", "", n), os::kRegOk);
    }
    EXPECT_EQ(scratch.read("cfg/registry.ini"),
              "REGEDIT4\r\n"
              "\r\n[HKEY_LOCAL_MACHINE\\Software]\r\n"
              "\r\n[HKEY_LOCAL_MACHINE\\Software\\Aerofox]\r\n@=dword:fffffffe\r\n"
              "\r\n[HKEY_LOCAL_MACHINE\\Software\\Aerofox\\Foxmail]\r\n"
              "\"Executable\"=\"C:\\\\Fox \\\"mail\\\"\\\\fm.exe\"\r\n");
    SettingsStore again(file);
    StoredValue v;
    // Key and value names are asked for in another case than they were written in: lookups ignore
    // case, though the file keeps the first spelling.
    ASSERT_EQ(again.queryValue("hkey_local_machine\\SOFTWARE\\aerofox\\FOXMAIL", "EXECUTABLE", &v),
              os::kRegOk);
    EXPECT_EQ(v.kind, StoredValue::Kind::String);
    EXPECT_EQ(v.text, "C:\\Fox \"mail\"\\fm.exe");
    ASSERT_EQ(again.queryValue("HKEY_LOCAL_MACHINE\\Software\\Aerofox", "", &v), os::kRegOk);
    EXPECT_EQ(v.kind, StoredValue::Kind::Dword);
    EXPECT_EQ(v.number, 0xFFFFFFFEu);
}

TEST_F(SettingsStoreTest, MissingKeysAndValuesAndRefusedDeletes) {
    SettingsStore store(file);
    StoredValue v;
    // A root key opens although no file has been written yet; a key below it must have been
    // created.
    EXPECT_EQ(store.openKey("HKEY_CURRENT_USER"), os::kRegOk);
    EXPECT_EQ(store.openKey("HKEY_CURRENT_USER\\Nada"), os::kRegNotFound);
    EXPECT_EQ(store.queryValue("HKEY_CURRENT_USER\\Nada", "x", &v), os::kRegNotFound);
    // Setting a value does not create its key, unlike createKey, which makes the missing parents
    // too.
    EXPECT_EQ(store.setValue("HKEY_CURRENT_USER\\Nada", "x", text("y")), os::kRegNotFound);
    ASSERT_EQ(store.createKey("HKEY_CURRENT_USER\\A\\B"), os::kRegOk);
    EXPECT_EQ(store.queryValue("HKEY_CURRENT_USER\\A\\B", "x", &v), os::kRegNotFound);
    EXPECT_EQ(store.deleteValue("HKEY_CURRENT_USER\\A\\B", "x"), os::kRegNotFound);
    // The order of the deletes matters: A is refused while B is under it, B then goes once and is
    // not found the second time, and only after that can A go.
    EXPECT_EQ(store.deleteKey("HKEY_CURRENT_USER\\A"), os::kRegAccessDenied);  // has B
    EXPECT_EQ(store.deleteKey("HKEY_CURRENT_USER"), os::kRegAccessDenied);
    EXPECT_EQ(store.deleteKey("HKEY_CURRENT_USER\\A\\B"), os::kRegOk);
    EXPECT_EQ(store.deleteKey("HKEY_CURRENT_USER\\A\\B"), os::kRegNotFound);
    EXPECT_EQ(store.deleteKey("HKEY_CURRENT_USER\\A"), os::kRegOk);
}

TEST_F(SettingsStoreTest, SubkeysOfHandWrittenFilesAndOtherProcessesChanges) {
    // Soft and zeta have no section of their own; they exist only as parts of longer names. The
    // bare line feeds and the missing blank line must be accepted too, since a person may have
    // typed the file.
    scratch.write("cfg/registry.ini",
                  "REGEDIT4\n\n[HKEY_CURRENT_USER\\Soft\\zeta\\deep]\n\"v\"=hex:01,02\n"
                  "[HKEY_CURRENT_USER\\Soft\\Alfa]\n");
    SettingsStore store(file);
    std::vector<std::string> names;
    ASSERT_EQ(store.subkeys("HKEY_CURRENT_USER\\Soft", &names), os::kRegOk);
    // The names come back sorted, not in file order, and only one level deep: zeta is listed, deep
    // is not.
    EXPECT_EQ(names, (std::vector<std::string>{"Alfa", "zeta"}));
    StoredValue v;
    ASSERT_EQ(store.queryValue("HKEY_CURRENT_USER\\Soft\\zeta\\deep", "v", &v), os::kRegOk);
    EXPECT_EQ(v.kind, StoredValue::Kind::Other);

    // Another program of the suite writes the file: the next operation sees it.
    SettingsStore other(file);
    ASSERT_EQ(other.createKey("HKEY_CURRENT_USER\\Soft\\Beta"), os::kRegOk);
    ASSERT_EQ(store.subkeys("HKEY_CURRENT_USER\\Soft", &names), os::kRegOk);
    // The vector still held two names from the earlier call; three now means that subkeys replaces
    // the contents and does not append.
    EXPECT_EQ(names, (std::vector<std::string>{"Alfa", "Beta", "zeta"}));
    // The unknown value kind is written back as it was.
    EXPECT_NE(scratch.read("cfg/registry.ini").find("\"v\"=hex:01,02"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(SettingsStoreTest, TwoProcessesChangingDifferentValuesAtOnceKeepBoth) {
    // The key must exist before the children start, as setValue on a missing key only returns
    // kRegNotFound.
    ASSERT_EQ(SettingsStore(file).createKey("HKEY_CURRENT_USER\\Software\\Suite"), os::kRegOk);
    constexpr int kProcesses = 2, kValues = 60;
    // Each child makes 60 changes to the same file under names of its own, P0V0 to P0V59 and P1V0
    // to P1V59. If reading, changing and writing were not one locked step, a child could write
    // back a copy read before the other's change and drop it; the count below would then fall
    // short of 120.
    ostest::linesFromChildren(scratch, kProcesses, [&](int p) {
        SettingsStore store(file);
        for (int v = 0; v < kValues; ++v)
            store.setValue("HKEY_CURRENT_USER\\Software\\Suite",
                           "P" + std::to_string(p) + "V" + std::to_string(v),
                           text(std::to_string(v)));
        return std::string();
    });
    SettingsStore store(file);
    int kept = 0;
    for (int p = 0; p < kProcesses; ++p)
        for (int v = 0; v < kValues; ++v) {
            StoredValue got;
            if (store.queryValue("HKEY_CURRENT_USER\\Software\\Suite",
                                 "P" + std::to_string(p) + "V" + std::to_string(v),
                                 &got) == os::kRegOk &&
                got.text == std::to_string(v))
                ++kept;
        }
    EXPECT_EQ(kept, kProcesses * kValues);
}

// The lock beside the installation's settings is a file the program makes itself: a link planted
// at its name in the shared folder leads nothing out of the installation, and the settings are
// then refused as with a link at the settings themselves.
TEST(SettingsStoreLock, ALinkPlantedAtTheLocksNameLeadsNothingOutOfTheInstallation) {
    ostest::ScratchFolder scratch;
    // Static, so that the lambda below can use it without a capture.
    static std::filesystem::path root;
    root = scratch.path() / "suite";
    os::setInstallationRoot([] { return os::toWindows(root) + "\\"; });
    // Clears the root however the test ends; otherwise later tests in this process would still be
    // given a folder that is gone.
    struct Reset {
        ~Reset() { os::setInstallationRoot(nullptr); }
    } reset;
    const std::filesystem::path elsewhere = scratch.path() / "elsewhere";
    std::filesystem::create_directories(root / "bin");
    std::filesystem::create_directories(elsewhere);
    scratch.write("elsewhere/kept.txt", "someone else's");
    // The link's target does not exist: opening the lock through it with creation would make
    // made.lock in the other folder, and the snapshot comparison would show it.
    std::filesystem::create_symlink(elsewhere / "made.lock", root / "bin/registry.ini.lock");
    const auto before = testsupport::treeSnapshot(elsewhere);

    // Only failure is required here, not a particular code.
    EXPECT_NE(SettingsStore(root / "bin/registry.ini").createKey("HKEY_CURRENT_USER\\Software"),
              os::kRegOk);
    EXPECT_EQ(testsupport::treeSnapshot(elsewhere), before);
    EXPECT_FALSE(std::filesystem::exists(root / "bin/registry.ini"));
}

}  // namespace
