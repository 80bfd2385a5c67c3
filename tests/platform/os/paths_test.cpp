/*
 * Checks the translation between Windows-form names in CP1252 and native UTF-8 paths, the lookup
 * of existing files whatever their case, and the special folders. The fixture points the drive
 * root at a scratch folder of its own, so a drive letter maps to a folder under "drives" there.
 * The lookup tests turn the scratch path into a Windows-form base, append a name and expect the
 * native path back. Path settings outlive a test's objects, so each test ends by resetting them.
 */
#include "platform/os/paths.h"

#include <gtest/gtest.h>

#include "os_test_support.h"

namespace fs = std::filesystem;
using ostest::ScratchFolder;

namespace {

class PathsTest : public ::testing::Test {
  protected:
    void SetUp() override { os::setDriveRoot(scratch.path() / "drives"); }
    void TearDown() override { os::resetPaths(); }
    ScratchFolder scratch;
};

struct MappingCase {
    const char* windows;
    const char* nativeUnderRoot;  // "" when not under the drive root
    const char* native;
};

TEST_F(PathsTest, MapsWindowsFormToNative) {
    const MappingCase cases[] = {
        {"Comun\\Video", "", "Comun/Video"},
        {"tmp\\", "", "tmp/"},
        {"\\opt\\suite\\bin\\", "", "/opt/suite/bin/"},
        {"c:\\Datos.log", "c/Datos.log", ""},
        {"C:\\Datos.log", "c/Datos.log", ""},
        {"d:Modelos\\Param.dbf", "d/Modelos/Param.dbf", ""},
        {"a\\\\b", "", "a/b"},
        {"Comun/Pargen.dbf", "", "Comun/Pargen.dbf"},
    };
    for (const auto& c : cases) {
        // An empty second column selects the third: "c:\\Datos.log" is expected at
        // drives/c/Datos.log in the scratch folder, "Comun\\Video" at the relative Comun/Video.
        fs::path expected =
            *c.nativeUnderRoot ? scratch.path() / "drives" / c.nativeUnderRoot : fs::path(c.native);
        // Paths compare element by element: the final slash of "tmp/" counts as an empty last
        // element, whereas a doubled slash would not show.
        EXPECT_EQ(os::toNative(c.windows), expected) << c.windows;
    }
}

TEST_F(PathsTest, NamesTravelAsCp1252OnTheWindowsSideAndUtf8Natively) {
    // "Año" in CP1252 is 'A' 0xF1 'o'.
    EXPECT_EQ(os::toNative("A\xF1o\\x").string(), "A\xC3\xB1o/x");
    EXPECT_EQ(os::toWindows(fs::path("A\xC3\xB1o/x")), "A\xF1o\\x");
}

TEST_F(PathsTest, ToWindowsGivesDriveLettersBackAndRoundTrips) {
    EXPECT_EQ(os::toWindows(scratch.path() / "drives" / "c" / "Datos.log"), "C:\\Datos.log");
    // The drive's own folder keeps a backslash, since "C:" alone means the current folder of that
    // drive in Windows.
    EXPECT_EQ(os::toWindows(scratch.path() / "drives" / "c"), "C:\\");
    EXPECT_EQ(os::toWindows("/opt/suite/bin/"), "\\opt\\suite\\bin\\");
    EXPECT_EQ(os::toWindows("Comun/Video"), "Comun\\Video");
    // Only names already in the form toWindows gives come back unchanged; "c:\\Datos.log" would
    // return with a capital C.
    for (const char* w : {"C:\\Datos.log", "\\opt\\suite\\tmp\\", "Comun\\Video"})
        EXPECT_EQ(os::toWindows(os::toNative(w)), w);
}

TEST_F(PathsTest, DriveRootComesFromTheEnvironmentWhenNotSet) {
    // The root set by the fixture has to be cleared first, or the environment would not be
    // consulted.
    os::resetPaths();
    {
        ostest::EnvGuard drives("SUITE_DRIVE_ROOT", "/srv/drives");
        EXPECT_EQ(os::toNative("c:\\x"), fs::path("/srv/drives/c/x"));
    }
    // With the variable unset, the root falls back to suite/drives under XDG_DATA_HOME.
    ostest::EnvGuard drives("SUITE_DRIVE_ROOT", nullptr);
    ostest::EnvGuard data("XDG_DATA_HOME", "/home/u/data");
    EXPECT_EQ(os::driveRoot(), fs::path("/home/u/data/suite/drives"));
}

TEST_F(PathsTest, ResolveFindsExistingNamesWhateverTheirCase) {
    fs::path root = scratch.path();
    scratch.write(fs::path("Comun") / "PARAM.DBF", "x");
    scratch.write(fs::path("Comun") / "Video" / "\xC3\x91u.txt", "y");  // "Ñu.txt"
    std::string base = os::toWindows(root) + "\\";
    EXPECT_EQ(os::resolve(base + "comun\\Param.dbf"), root / "Comun" / "PARAM.DBF");
    // The lower-case 0xF1 asked for has to match the capital stored as UTF-8 C3 91, so case is
    // ignored beyond ASCII too.
    EXPECT_EQ(os::resolve(base + "COMUN\\VIDEO\\\xF1U.TXT"),
              root / "Comun" / "Video" / "\xC3\x91u.txt");
    // Not found from the folder on: kept as written, so the name can be created.
    EXPECT_EQ(os::resolve(base + "comun\\Nuevo\\Fich.dbf"), root / "Comun" / "Nuevo" / "Fich.dbf");
}

TEST_F(PathsTest, AProgramNamedWithExeIsFoundWithOrWithoutIt) {
    fs::path root = scratch.path();
    scratch.write("bin/Fusion", "x");
    scratch.write("bin/Otro.exe", "y");
    const std::string base = os::toWindows(root) + "\\";
    // The file has no extension at all: it is found by dropping ".EXE" and ignoring case.
    EXPECT_EQ(os::resolveProgram(base + "bin\\FUSION.EXE"), root / "bin" / "Fusion");
    EXPECT_EQ(os::resolveProgram(base + "bin\\otro.exe"), root / "bin" / "Otro.exe");
    // Neither there: the name as written, for the caller to report.
    EXPECT_EQ(os::resolveProgram(base + "bin\\Falta.exe"), root / "bin" / "Falta.exe");
}

TEST_F(PathsTest, ResolvePrefersTheExactNameAndCreatesTheDriveFolder) {
    fs::path root = scratch.path();
    scratch.write("Param.dbf", "exact");
    // Both files can exist together only where the file system tells case apart.
    scratch.write("PARAM.DBF", "other");
    std::string base = os::toWindows(root) + "\\";
    EXPECT_EQ(os::resolve(base + "Param.dbf"), root / "Param.dbf");
    // Neither file is an exact match, and 'A' (0x41) sorts before 'a' (0x61), so PARAM.DBF is
    // chosen.
    EXPECT_EQ(os::resolve(base + "param.DBF"), root / "PARAM.DBF");  // smallest name wins

    EXPECT_EQ(os::resolve("c:\\Datos.log"), root / "drives" / "c" / "Datos.log");
    EXPECT_TRUE(fs::is_directory(root / "drives" / "c"));
}

TEST_F(PathsTest, SameNameIgnoresCaseOfAccentedLetters) {
    EXPECT_TRUE(os::sameName("PARAM.DBF", "Param.dbf"));
    EXPECT_TRUE(os::sameName("\xD1U", "\xF1u"));  // ÑU / ñu
    EXPECT_FALSE(os::sameName("Param.dbf", "Param.db"));
}

TEST_F(PathsTest, SpecialFoldersFollowXdgSettings) {
    fs::path home = scratch.path() / "home";
    ostest::EnvGuard h("HOME", home.c_str());
    ostest::EnvGuard c("XDG_CONFIG_HOME", nullptr);
    ostest::EnvGuard d("XDG_DATA_HOME", nullptr);
    // Only Documents is listed, with $HOME to be expanded; Desktop shows the default for a folder
    // the file leaves out.
    scratch.write(fs::path("home") / ".config" / "user-dirs.dirs",
                  "# comment\nXDG_DOCUMENTS_DIR=\"$HOME/Documentos\"\n");
    EXPECT_EQ(os::specialFolder(os::SpecialFolder::Documents), home / "Documentos");
    EXPECT_EQ(os::specialFolder(os::SpecialFolder::Desktop), home / "Desktop");
    EXPECT_EQ(os::specialFolder(os::SpecialFolder::AppData), home / ".config");
    EXPECT_EQ(os::specialFolder(os::SpecialFolder::LocalAppData), home / ".local/share");
    EXPECT_EQ(os::specialFolder(os::SpecialFolder::Home), home);
}

}  // namespace
