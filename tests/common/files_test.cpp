/*
 * Checks the file routines on a real folder tree: temporary names, deletion, copying, the trash,
 * attributes, file facts and picture ratios. A test typically makes its files in native form
 * through ScratchFolder, calls a routine with the Windows form built on `dir`, and looks at the
 * disk natively again, which also exercises the case-blind lookup of names. GTMP and the counters
 * behind temporary names are shared state. Where one process or one user is not enough, the work
 * runs in child processes or as another user.
 */
#include "common/files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <string>

#include "tests/platform/os/os_test_support.h"
#include "tests/support/another_user.h"

namespace fs = std::filesystem;

namespace {

using ostest::ScratchFolder;

class Files : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = scratch.windows();
        // FICHTEMPORAL and DBFTEMPORAL put their names in this folder, so it is set, and created
        // on the next line, before a test asks for one.
        GTMP = dir + "tmp\\";
        fs::create_directory(scratch.native() / "tmp");
    }
    void makeReadOnly(const fs::path& p) {
        fs::permissions(p,
                        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
    }
    ScratchFolder scratch;
    std::string dir;
};

TEST_F(Files, TemporaryNamesSkipTakenNamesAndReserveThem) {
    EXPECT_EQ(FICHEROTEMPORALBASE(dir, "DBF"), dir + "T_1.DBF");
    EXPECT_TRUE(fs::exists(scratch.native() / "T_1.DBF"));  // reserved on disk
    scratch.write("t_3.dbf", "");                           // taken, whatever its case
    // A folder without its closing backslash gives the same kind of path. The counter goes on to 2
    // here, and the next call passes over 3 because t_3.dbf counts as T_3.DBF.
    EXPECT_EQ(FICHEROTEMPORALBASE(dir.substr(0, dir.size() - 1), "DBF"), dir + "T_2.DBF");
    EXPECT_EQ(FICHEROTEMPORALBASE(dir, "DBF"), dir + "T_4.DBF");
    // These names have a counter apart from the one above, so they start at 1. DBFTEMPORAL shares
    // it and gets 2 below. The number after the T is gTempUserNumber.
    EXPECT_EQ(FICHTEMPORAL("txt"), GTMP + "T0_1.txt");
    gTempUserNumber = 12;
    EXPECT_EQ(DBFTEMPORAL(), GTMP + "T12_2.dbf");
}

TEST_F(Files, FirstTemporaryNameSkipsAnExistingOne) {
    scratch.write("T_1.DBF", "x");
    EXPECT_EQ(FICHEROTEMPORALBASE(dir, "DBF"), dir + "T_2.DBF");
    EXPECT_EQ(FICHEROTEMPORALBASE(dir, "DBF"), dir + "T_3.DBF");
}

TEST_F(Files, TemporaryNameInAFolderThatCannotTakeFilesIsStillFree) {
    // No file can be reserved in a missing folder, yet a name still comes back, so the search for
    // a free name must end when creation is impossible.
    EXPECT_EQ(FICHEROTEMPORALBASE(dir + "no existe", "DBF"), dir + "no existe\\T_1.DBF");
}

// An empty folder would put the name at the file system's root: refused, nothing created there.
TEST_F(Files, TemporaryNameInAnEmptyFolderIsRefused) {
    // Noted beforehand because such a file may already exist on the machine; the test only demands
    // that the call changes nothing.
    const bool before = fs::exists("/T_1.DBF");
    EXPECT_EQ(FICHEROTEMPORALBASE("", "DBF"), "");
    EXPECT_EQ(fs::exists("/T_1.DBF"), before);
    // The counter did not move: the next name in a folder is still the first.
    EXPECT_EQ(FICHEROTEMPORALBASE(dir, "DBF"), dir + "T_1.DBF");
}

TEST_F(Files, TwoProcessesSharingTmpNeverGetTheSameName) {
    constexpr int kProcesses = 3, kNames = 40;
    // The lambda runs in each child and its lines are gathered here, so a name handed out twice
    // appears twice in the list.
    auto names = ostest::linesFromChildren(scratch, kProcesses, [](int) {
        // Each process starts its own counters at 0, as a new program run would.
        std::string got;
        for (int i = 0; i < kNames; ++i)
            got += DBFTEMPORAL() + "\n";
        return got;
    });
    // Three processes with 40 names each must give 120 lines. The set on the next line drops
    // duplicates, so its size matches only if every name differs.
    EXPECT_EQ(names.size(), size_t{kProcesses * kNames});
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
}

TEST_F(Files, BorraficheroDeletesReadOnlyFilesAndReportsFailure) {
    makeReadOnly(scratch.write("ro.dbf", "x"));
    EXPECT_TRUE(BORRAFICHERO(dir + "RO.DBF"));
    EXPECT_FALSE(fs::exists(scratch.native() / "ro.dbf"));
    // The file is already gone, and deleting nothing is reported as a failure.
    EXPECT_FALSE(BORRAFICHERO(dir + "ro.dbf"));
    fs::create_directory(scratch.native() / "carpeta");
    EXPECT_FALSE(BORRAFICHERO(dir + "carpeta"));
}

TEST_F(Files, TamficheroNeedsExactlyOneVisibleMatch) {
    scratch.write("a.dbf", "12345");
    scratch.write("b.dbf", "1");
    scratch.write(".oculto", "123");
    // "*.dbf" matches two files and so has no single size, while "b.*" matches just b.dbf. A dot
    // file counts as hidden and gives -1 even when named exactly.
    struct Case {
        std::string file;
        int64_t size;
    } cases[] = {
        {dir + "A.DBF", 5},    {dir + "*.dbf", -1},    {dir + "b.*", 1},
        {dir + ".oculto", -1}, {dir + "nada.dbf", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TAMFICHERO(c.file), c.size) << c.file;
}

TEST_F(Files, CopiaficheroConfirmsBySize) {
    scratch.write("origen.txt", "contenido");
    scratch.write("vacio.txt", "");
    // The target is read-only and longer than the source, 21 bytes against 9, so the copy must get
    // past the protection and leave no old tail.
    makeReadOnly(scratch.write("destino.txt", "viejo contenido largo"));
    EXPECT_TRUE(COPIAFICHERO(dir + "origen.txt", dir + "destino.txt"));
    EXPECT_EQ(scratch.read("destino.txt"), "contenido");
    // A copy of 0 bytes is a success, so a size of 0 must not be taken for a failure.
    EXPECT_TRUE(COPIAFICHERO(dir + "vacio.txt", dir + "copia_vacia.txt"));
    EXPECT_TRUE(fs::exists(scratch.native() / "copia_vacia.txt"));
    EXPECT_FALSE(COPIAFICHERO(dir + "no existe.txt", dir + "otra.txt"));
    EXPECT_FALSE(COPIAFICHERO(dir + "origen.txt", dir + "no\\existe\\x.txt"));
}

TEST_F(Files, ShellCopyAndRename) {
    scratch.write("Datos/A.DBF", "a");
    scratch.write("Datos/b.dbf", "bb");
    scratch.write("Datos/c.cdx", "c");
    // Copia does not exist yet and is made by the copy. The pattern ignores case, but the copies
    // keep the names found on disk.
    EXPECT_TRUE(SHCOPY(dir + "datos\\*.dbf", dir + "Copia"));
    EXPECT_EQ(scratch.read("Copia/A.DBF"), "a");
    EXPECT_EQ(scratch.read("Copia/b.dbf"), "bb");
    EXPECT_FALSE(fs::exists(scratch.native() / "Copia/c.cdx"));
    // An existing folder as target receives the file under its own name; in the next call the
    // target is a new file name.
    EXPECT_TRUE(SHCOPY(dir + "datos\\c.cdx", dir + "Copia"));
    EXPECT_TRUE(SHCOPY(dir + "datos\\c.cdx", dir + "Copia\\d.cdx"));
    EXPECT_EQ(scratch.read("Copia/d.cdx"), "c");
    EXPECT_FALSE(SHCOPY(dir + "datos\\*.xyz", dir + "Copia"));

    EXPECT_TRUE(SHRENAME(dir + "Copia\\d.cdx", dir + "Copia\\e.cdx"));
    EXPECT_EQ(scratch.read("Copia/e.cdx"), "c");
    // a.dbf collides with A.DBF although the native file system may tell them apart.
    EXPECT_FALSE(SHRENAME(dir + "Copia\\e.cdx", dir + "Copia\\a.dbf"));  // never replaces
    EXPECT_EQ(scratch.read("Copia/A.DBF"), "a");
    // Here the only file that matches the target is the source itself, so the collision rule must
    // let it through.
    EXPECT_TRUE(SHRENAME(dir + "Copia\\e.cdx", dir + "Copia\\E.CDX"));  // only the case
    EXPECT_TRUE(fs::exists(scratch.native() / "Copia/E.CDX"));
    EXPECT_FALSE(SHRENAME(dir + "Copia\\no.cdx", dir + "Copia\\x.cdx"));
}

TEST_F(Files, BorradirectorioDeletesTheTreeButLeavesDotFolders) {
    scratch.write("arbol/a.txt", "");
    makeReadOnly(scratch.write("arbol/sub/ro.txt", ""));
    scratch.write("arbol/sub/.oculto", "");
    // The link is made before its target, which the next line creates. It must be removed as a
    // link, with the folder behind it left alone.
    fs::create_symlink(scratch.native() / "fuera", scratch.native() / "arbol/enlace");
    scratch.write("fuera/conservar.txt", "x");
    EXPECT_TRUE(BORRADIRECTORIO(dir + "arbol"));
    EXPECT_FALSE(fs::exists(scratch.native() / "arbol"));
    EXPECT_EQ(scratch.read("fuera/conservar.txt"), "x");  // a link is never followed

    scratch.write("otro/sub/.git/config", "");
    scratch.write("otro/b.txt", "");
    // The dot folder stays and so do the folders above it, hence false. The rest is deleted all
    // the same, so false does not mean that nothing was removed.
    EXPECT_FALSE(BORRADIRECTORIO(dir + "otro"));
    EXPECT_TRUE(fs::exists(scratch.native() / "otro/sub/.git/config"));
    EXPECT_FALSE(fs::exists(scratch.native() / "otro/b.txt"));
}

TEST_F(Files, TreesGoToTheTrashAndLoseTheirProtection) {
    std::string data = (scratch.native() / "xdg").string();
    // The trash lies under this folder, so the test works on one inside the scratch folder and not
    // on the user's own.
    ostest::EnvGuard xdg("XDG_DATA_HOME", data.c_str());
    makeReadOnly(scratch.write("arbol/sub/ro.txt", "x"));
    EXPECT_TRUE(QUITAPROTECCIONDIR(dir + "arbol"));
    EXPECT_FALSE(ESSOLOLECTURA(dir + "arbol\\sub\\ro.txt"));
    EXPECT_TRUE(BORRADIRECTORIOWIN(dir + "arbol"));
    EXPECT_FALSE(fs::exists(scratch.native() / "arbol"));
    // The file lands at the top of the trash and not under arbol/sub, so the tree does not arrive
    // there as one piece.
    EXPECT_EQ(scratch.read("xdg/Trash/files/ro.txt"), "x");
    EXPECT_TRUE(fs::exists(scratch.native() / "xdg/Trash/info/arbol.trashinfo"));

    scratch.write("f.txt", "y");
    EXPECT_TRUE(BORRAFICHEROWIN(dir + "F.TXT"));
    EXPECT_FALSE(BORRAFICHEROWIN(dir + "F.TXT"));
}

TEST_F(Files, AFileOnAnotherFileSystemGoesToThatFileSystemsTrash) {
    std::string data = (scratch.native() / "xdg").string();
    ostest::EnvGuard xdg("XDG_DATA_HOME", data.c_str());
    const fs::path other = "/dev/shm";
    struct stat here {};
    struct stat there {};
    // The case needs a second file system, told by a different device number, on which this user
    // may write. Without one the test is skipped.
    if (::stat(scratch.native().c_str(), &here) != 0 || ::stat(other.c_str(), &there) != 0 ||
        here.st_dev == there.st_dev || ::access(other.c_str(), W_OK) != 0)
        GTEST_SKIP() << "no second writable file system at " << other;
    // The process number keeps runs at the same time from using the same file in this shared
    // place.
    const fs::path file = other / ("papelera-" + std::to_string(::getpid()) + ".txt");
    std::ofstream(file) << "x";
    ASSERT_TRUE(FERASEWIN(os::toWindows(file)));
    const fs::path trash = other / (".Trash-" + std::to_string(::getuid()));
    // The outcome is noted before the clean-up, and the checks come last, so a failed check leaves
    // no trash behind.
    const bool moved = fs::exists(trash / "files" / file.filename());
    std::error_code ec;
    fs::remove(trash / "files" / file.filename(), ec);
    fs::remove(trash / "info" / (file.filename().string() + ".trashinfo"), ec);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_TRUE(moved);
    EXPECT_FALSE(fs::exists(scratch.native() / "xdg/Trash/files" / file.filename()));
}

TEST_F(Files, BorradirextDeletesOneExtensionHiddenFilesIncluded) {
    scratch.write("a.tmp", "");
    scratch.write(".b.tmp", "");
    scratch.write("c.dbf", "");
    // Dot files are included here, whereas TAMFICHERO passes over them.
    EXPECT_TRUE(BORRADIREXT(dir, "tmp"));
    EXPECT_FALSE(fs::exists(scratch.native() / "a.tmp"));
    EXPECT_FALSE(fs::exists(scratch.native() / ".b.tmp"));
    EXPECT_TRUE(fs::exists(scratch.native() / "c.dbf"));
}

TEST_F(Files, FoldersAndAttributes) {
    EXPECT_TRUE(EXISTEDIRECTORIO(dir));
    EXPECT_TRUE(EXISTEDIRECTORIO(dir.substr(0, dir.size() - 1)));
    EXPECT_FALSE(EXISTEDIRECTORIO(dir + "Nueva"));
    EXPECT_TRUE(HAZDIRECTORIO(dir + "Nueva"));
    EXPECT_TRUE(EXISTEDIRECTORIO(dir + "NUEVA\\"));
    EXPECT_FALSE(HAZDIRECTORIO(dir + "a\\b"));  // one level only

    // A missing file counts as read-only, so false means that the file exists and may be written.
    EXPECT_TRUE(ESSOLOLECTURA(dir + "no existe"));
    scratch.write("f.txt", "");
    EXPECT_FALSE(ESSOLOLECTURA(dir + "F.TXT"));
    makeReadOnly(scratch.native() / "f.txt");
    EXPECT_TRUE(ESSOLOLECTURA(dir + "f.txt"));
    EXPECT_TRUE(QUITAATRIBUTOS(dir + "f.txt"));
    EXPECT_FALSE(ESSOLOLECTURA(dir + "f.txt"));
}

// A folder the program's user may read but not write, where someone else planted a link to
// that user's own read-only note: a deletion, a copy or a removal of protection at the link's
// name fails, and their retries never make the note writable or write it.
TEST_F(Files, ALinkPlantedWhereTheUserMayNotDeleteGivesNoWritePermissionThroughIt) {
    using testsupport::kAnotherUser;
    if (::getuid() != 0) GTEST_SKIP() << "only root can give files to another user";
    const fs::path shared = scratch.native() / "compartida", own = scratch.native() / "propia";
    // The other user has to pass through the scratch folder to reach both folders inside it.
    fs::permissions(scratch.native(), fs::perms::owner_all | fs::perms::group_read |
                                          fs::perms::group_exec | fs::perms::others_read |
                                          fs::perms::others_exec);
    fs::create_directories(shared);  // the planter's, which the user may only read
    fs::create_directories(own);
    ASSERT_EQ(::chown(own.c_str(), kAnotherUser, kAnotherUser), 0);
    const fs::path note = own / "nota.txt";
    scratch.write("origen.txt", "otra cosa");
    fs::create_symlink(note, shared / "nota.txt");
    const std::string planted = dir + "compartida\\nota.txt";
    struct Case {
        const char* name;
        std::function<bool()> work;
    } const cases[] = {
        {"BORRAFICHERO", [&] { return BORRAFICHERO(planted); }},
        {"QUITAATRIBUTOS", [&] { return QUITAATRIBUTOS(planted); }},
        {"COPIAFICHERO", [&] { return COPIAFICHERO(dir + "origen.txt", planted); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every routine gets a fresh note, so a change made by one cannot be taken for the work of
        // the next.
        fs::remove(note);
        scratch.write("propia/nota.txt", "solo mia");
        ASSERT_EQ(::chown(note.c_str(), kAnotherUser, kAnotherUser), 0);
        ASSERT_EQ(::chmod(note.c_str(), 0444), 0);
        // The child returns 1 when the routine reports success, so 0 means that it reported
        // failure.
        EXPECT_EQ(testsupport::runAsAnotherUser([&] { return c.work() ? 1 : 0; }), 0);
        struct stat st {};
        ASSERT_EQ(::lstat(note.c_str(), &st), 0);
        // The mask drops the file type and keeps the permission bits, which must still be
        // read-only for everyone.
        EXPECT_EQ(st.st_mode & 07777, 0444u);
        EXPECT_EQ(scratch.read("propia/nota.txt"), "solo mia");
        EXPECT_TRUE(fs::is_symlink(shared / "nota.txt"));
    }
    // A file of the user's own in a folder they may write is still unprotected and deleted.
    scratch.write("propia/otra.txt", "x");
    ASSERT_EQ(::chown((own / "otra.txt").c_str(), kAnotherUser, kAnotherUser), 0);
    ::chmod((own / "otra.txt").c_str(), 0444);
    const std::string other = dir + "propia\\otra.txt";
    // Here 0 stands for success, the reverse of the loop above: the attribute was removed, the
    // file then read as writable, and the deletion worked.
    EXPECT_EQ(testsupport::runAsAnotherUser([&] {
                  const bool unprotected = QUITAATRIBUTOS(other) && !ESSOLOLECTURA(other);
                  return unprotected && BORRAFICHERO(other) ? 0 : 1;
              }),
              0);
    EXPECT_FALSE(fs::exists(own / "otra.txt"));
}

TEST_F(Files, SpecialFoldersMapToXdgPlaces) {
    std::string home = (scratch.native() / "casa").string();
    ostest::EnvGuard h("HOME", home.c_str());
    // With both variables unset the places fall back to their defaults under HOME, which the
    // scratch folder supplies.
    ostest::EnvGuard c("XDG_CONFIG_HOME", nullptr);
    ostest::EnvGuard d("XDG_DATA_HOME", nullptr);
    EXPECT_EQ(GETSPECIALFOLDER(CSIDL_PERSONAL), os::toWindows(home + "/Documents"));
    EXPECT_EQ(GETSPECIALFOLDER(CSIDL_APPDATA), os::toWindows(home + "/.config"));
    EXPECT_EQ(GETSPECIALFOLDER(CSIDL_DESKTOPDIRECTORY), os::toWindows(home + "/Desktop"));
    EXPECT_EQ(GETSPECIALFOLDER(0x2B), "");  // no such place here
}

TEST_F(Files, DatosficheroReadsTheFactsOfOneFile) {
    fs::path f = scratch.write("copia.2024.dbf", "12345678");
    // Years count from 1900 and months from 0, so this is 4 March 2023. The -1 lets mktime work
    // out daylight saving, so that the local time reads back as 13:05:09.
    std::tm when{};
    when.tm_year = 2023 - 1900;
    when.tm_mon = 2;
    when.tm_mday = 4;
    when.tm_hour = 13;
    when.tm_min = 5;
    when.tm_sec = 9;
    when.tm_isdst = -1;
    fs::last_write_time(f, fs::file_time_type::clock::from_sys(
                               std::chrono::system_clock::from_time_t(std::mktime(&when))));
    // Asked for in upper case, the file still reports its name as it stands on disk, while
    // EXTENSION reads DBF. Only the last dot separates the extension, so NOMBRESIN keeps the 2024.
    DATOSFICHERO d(dir + "COPIA.2024.DBF");
    EXPECT_TRUE(d.EXISTE);
    EXPECT_EQ(d.SIZE, 8u);
    EXPECT_EQ(d.FECHA, rt::Date::fromYmd(2023, 3, 4));
    EXPECT_EQ(d.HORA, "13:05:09");
    EXPECT_EQ(d.NOMBRE, "copia.2024.dbf");
    EXPECT_EQ(d.EXTENSION, "DBF");
    EXPECT_EQ(d.NOMBRESIN, "copia.2024");
    EXPECT_EQ(d.DIRECTORIO, dir);

    // The same object is read again, so facts of the earlier file must be cleared when the new one
    // is missing.
    d.LEE(dir + "no existe.dbf");
    EXPECT_FALSE(d.EXISTE);
    EXPECT_EQ(d.SIZE, 0u);
    EXPECT_TRUE(d.FECHA.isEmpty());
    EXPECT_EQ(d.NOMBRE, "");
    EXPECT_FALSE(DATOSFICHERO("").EXISTE);
}

// Builds a tiny BMP: a 14-byte file header, a 40-byte info header and 4 bytes of pixels, 58 in
// all. Another pixelOffset gives a file whose headers contradict each other.
std::string bmp(int32_t width, int32_t height, uint32_t pixelOffset = 54) {
    std::string b = "BM";
    // Writes the low byte first, as BMP requires: 200 becomes C8 00 00 00.
    auto le32 = [&b](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b += static_cast<char>(v >> (8 * i));
    };
    le32(54 + 4);
    le32(0);
    le32(pixelOffset);
    le32(40);
    le32(static_cast<uint32_t>(width));
    // The cast keeps the bits of a negative height, so -100 is stored as a signed reader expects
    // it.
    le32(static_cast<uint32_t>(height));
    // 26 bytes are written so far, so 54 - 26 + 4 = 32 zero bytes fill the rest of the header and
    // the pixels.
    b += std::string(54 - b.size() + 4, '\0');
    return b;
}

// The old 12-byte core header keeps width and height in 16 bits each.
std::string coreBmp(uint16_t width, uint16_t height) {
    std::string b = bmp(0, 0);
    // Pixels now start at 26, the 14-byte file header plus the 12-byte core header.
    b[10] = 26;
    b[14] = 12;
    // A width of 300 is 0x012C, stored as 2C and then 01.
    b[18] = static_cast<char>(width & 0xFF);
    b[19] = static_cast<char>(width >> 8);
    b[20] = static_cast<char>(height & 0xFF);
    b[21] = static_cast<char>(height >> 8);
    b[22] = 1;   // planes
    b[24] = 24;  // bits per pixel
    return b;
}

TEST_F(Files, ProporcionbmpIsWidthOverHeight) {
    scratch.write("ancha.bmp", bmp(200, 100));
    scratch.write("invertida.bmp", bmp(200, -100));
    scratch.write("corta.bmp", bmp(200, 100, 20));
    scratch.write("texto.bmp", "no es un BMP, solo texto de prueba");
    scratch.write("mini.bmp", "BM");
    scratch.write("nucleo.bmp", coreBmp(300, 100));
    // A picture's name in the shared pictures folder planted as a pipe: no ratio, at once.
    ASSERT_EQ(::mkfifo((scratch.native() / "tuberia.bmp").c_str(), 0666), 0);
    // 200 / 100 gives 2.0 and 300 / 100 gives 3.0, and blanks around the path are ignored. A
    // negative height, a pixel offset of 20 that falls inside the headers, a wrong or short file
    // and a missing one give 0.0. So does the pipe, where a plain open for reading would wait for
    // a writer.
    struct Case {
        std::string file;
        double ratio;
    } cases[] = {
        {" " + dir + "ancha.bmp ", 2.0}, {dir + "invertida.bmp", 0.0}, {dir + "corta.bmp", 0.0},
        {dir + "texto.bmp", 0.0},        {dir + "mini.bmp", 0.0},      {dir + "nada.bmp", 0.0},
        {dir + "nucleo.bmp", 3.0},       {dir + "tuberia.bmp", 0.0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(PROPORCIONBMP(c.file), c.ratio) << c.file;
}

// ERRORHANDLER returns the work's own result, or, when the work throws, what the recovery function
// makes of the ErrorInfo.
TEST(ErrorHandler, TurnsAnErrorIntoTheRecoveryResult) {
    auto failing = []() -> int {
        rt::ErrorInfo info;
        info.osCode = rt::kOsSharingViolation;
        throw rt::RuntimeError(info);
    };
    int seenOsCode = 0;
    EXPECT_EQ(ERRORHANDLER(failing,
                           [&](const rt::ErrorInfo& e) {
                               seenOsCode = e.osCode;
                               return -1;
                           }),
              -1);
    EXPECT_EQ(seenOsCode, rt::kOsSharingViolation);
    // This form of file_size throws a standard library exception, which must reach the recovery
    // function as an ErrorInfo with a matching osCode.
    auto fsFailing = []() -> bool { return fs::file_size("/no/such/file/anywhere") > 0; };
    EXPECT_FALSE(ERRORHANDLER(fsFailing, [&](const rt::ErrorInfo& e) {
        seenOsCode = e.osCode;
        return false;
    }));
    EXPECT_EQ(seenOsCode, rt::kOsFileNotFound);
    // Nothing is thrown, so the 7 passes through and the recovery's 0 is not used.
    EXPECT_EQ(ERRORHANDLER([] { return 7; }, [](const rt::ErrorInfo&) { return 0; }), 7);
}

}  // namespace
