/*
 * Checks the line-based text file class and the memo splitter, the files against real bytes in a
 * scratch folder. Reading cases write raw bytes, open them by their Windows-form path and compare
 * the lines returned; the writing case compares the bytes left on disk. Long lines are sized from
 * the class's own buffer size, so that line ends fall on block borders. The last test points the
 * installation root and the temporary folder at its scratch folder and watches a second folder for
 * changes.
 */
#include "common/text_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "common/files.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/runtime/strings.h"
#include "tests/platform/os/os_test_support.h"
#include "tests/support/file_permissions.h"
#include "tests/support/tree_snapshot.h"

namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;
using ostest::ScratchFolder;
constexpr size_t kBlock = MDTEXTFILE::kBufferSize;

// Every line a reading loop gets, the way the suite reads its files.
Lines readAll(const std::string& file) {
    MDTEXTFILE f(file);
    Lines lines;
    // EOF_ is asked before each READLN, so an empty file yields no lines at all. The guard stops
    // the loop after 100000 lines if the end is not reported.
    for (int guard = 0; !f.EOF_() && guard < 100000; ++guard)
        lines.push_back(f.READLN());
    return lines;
}

class TextFile : public ::testing::Test {
  protected:
    std::string file(const std::string& name, const std::string& bytes) {
        scratch.write(name, bytes);
        return scratch.windows() + name;
    }
    ScratchFolder scratch;
};

TEST_F(TextFile, ReadsLinesUpToTheEnd) {
    // With "\r\n" after the kBlock - 1 characters of the first string, the CR is the last byte of
    // one block and the LF the first byte of the next.
    const std::string a(kBlock - 1, 'a'), b(kBlock, 'b'), c(3 * kBlock + 5, 'c');
    struct Case {
        const char* what;
        std::string bytes;
        // A file ending in CR LF gives one more, empty line: "uno\r\ndos\r\n" reads as three. A
        // file of exactly one block (kBlock - 2 characters plus CR LF) is expected without that
        // extra line.
        Lines lines;
    } cases[] = {
        {"two ended lines", "uno\r\ndos\r\n", {"uno", "dos", ""}},
        {"last line unended", "uno\r\ndos", {"uno", "dos"}},
        {"empty file", "", {}},
        {"empty line between", "uno\r\n\r\ntres", {"uno", "", "tres"}},
        {"lone CR and LF are characters", "a\rb\nc\r\nd", {"a\rb\nc", "d"}},
        {"CR LF split over blocks", a + "\r\nsiguiente\r\n", {a, "siguiente", ""}},
        {"unended line across blocks",
         std::string(kBlock - 3, 'x') + "\r\n" + b,
         {std::string(kBlock - 3, 'x'), b}},
        {"line longer than a block", c + "\r\nfin", {c, "fin"}},
        {"size a multiple of the block",
         std::string(kBlock - 2, 'z') + "\r\n",
         {std::string(kBlock - 2, 'z')}},
        {"block ending in a lone CR",
         std::string(kBlock - 1, 'r') + "\r",
         {std::string(kBlock - 1, 'r') + "\r"}},
        {"file ending in a lone CR", "uno\r", {"uno\r"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readAll(file("f.txt", c.bytes)), c.lines) << c.what;
}

TEST_F(TextFile, EndIsReportedWithTheLastLine) {
    MDTEXTFILE f(file("f.txt", "uno\r\ndos"));
    EXPECT_TRUE(f.READY());
    EXPECT_EQ(f.READLN(), "uno");
    EXPECT_FALSE(f.EOF_());
    EXPECT_EQ(f.READLN(), "dos");
    EXPECT_TRUE(f.EOF_());
    EXPECT_FALSE(f.READY());
    // Past the end READLN gives the same empty string as an empty line, so only EOF_ tells the two
    // apart.
    EXPECT_EQ(f.READLN(), "");
    f.RESET();
    EXPECT_EQ(f.READLN(), "uno");
}

TEST_F(TextFile, MissingAndEmptyFilesAreAtTheirEnd) {
    MDTEXTFILE missing(scratch.windows() + "no existe.txt");
    EXPECT_TRUE(missing.EOF_());
    EXPECT_EQ(missing.READLN(), "");
    EXPECT_FALSE(missing.WRITELN("x"));
    MDTEXTFILE empty(file("vacio.txt", ""));
    EXPECT_TRUE(empty.EOF_());
    EXPECT_FALSE(empty.OPEN());  // already open
}

TEST_F(TextFile, AReadOnlyFileOpensOnlyForReading) {
    // Permission bits do not stop the superuser, and the refusals below depend on them being
    // enforced.
    testsupport::PermissionsBindEveryone asAnyUser;
    std::string name = file("ro.txt", "x\r\n");
    fs::permissions(scratch.native() / "ro.txt", fs::perms::owner_write, fs::perm_options::remove);
    // Opened without ReadOnly the file must be writable too, so the open fails and the object
    // looks like a missing file: at its end and not ready.
    MDTEXTFILE f(name);
    EXPECT_TRUE(f.EOF_());
    EXPECT_FALSE(f.READY());
    // A file that is only read does not need write access.
    MDTEXTFILE reader(name, MDTEXTFILE::ReadOnly{});
    EXPECT_EQ(reader.READLN(), "x");
    EXPECT_FALSE(reader.WRITELN("y"));
}

TEST_F(TextFile, WritesCrLfLinesAndAppendsAnotherFile) {
    {
        // The blanks around the name are dropped, and FILENAME gives it back in capitals.
        MDTEXTFILE out("  " + scratch.windows() + "Salida.txt ", true);
        EXPECT_EQ(out.FILENAME(), rt::upper(scratch.windows() + "Salida.txt"));
        EXPECT_TRUE(out.WRITELN("uno"));
        EXPECT_TRUE(out.WRITE("do"));
        EXPECT_TRUE(out.WRITELN("s"));
        EXPECT_TRUE(out.EOF_());
        std::string source = file("fuente.txt", "tres\r\ncuatro\r\n");
        EXPECT_TRUE(out.APPENDFILE(source));
        EXPECT_FALSE(out.APPENDFILE(scratch.windows() + "no existe.txt"));
        out.CLOSE();
        EXPECT_FALSE(out.WRITE("x"));
    }
    // WRITE adds no line end, so "do" and "s" make one line. The source's "tres\r\ncuatro\r\n" is
    // followed by one more CR LF, matching the empty last line a reading loop gets from such a
    // file. The failed append leaves no bytes.
    EXPECT_EQ(scratch.read("Salida.txt"), "uno\r\ndos\r\ntres\r\ncuatro\r\n\r\n");
}

struct MemoCase {
    std::string text;
    // Empty or all blanks means splitting at CR LF.
    std::string sep;
    Lines pieces;
};

// A separator at the end opens no further piece ("uno;dos;" gives two), but one at the start gives
// an empty first piece (";a" gives "" and "a"). Pieces count from 1, and the positions just
// outside the range give an empty string.
TEST(MiraMemo, IndexesThePieces) {
    const MemoCase cases[] = {
        {"a\r\n\r\nb", "", {"a", "", "b"}},
        {"a\r\n", "", {"a"}},
        {"uno;dos;", ";", {"uno", "dos"}},
        {"sin separador", ";", {"sin separador"}},
        {"", ";", {}},
        {"a\r\nb", "   ", {"a", "b"}},
        {";a", ";", {"", "a"}},
    };
    for (const auto& c : cases) {
        MIRAMEMO memo(c.text, c.sep);
        Lines pieces;
        for (size_t i = 1; i <= memo.ELEMENTOS(); ++i)
            pieces.push_back(memo.ELEMENTO(i));
        EXPECT_EQ(pieces, c.pieces) << c.text;
        EXPECT_EQ(memo.ELEMENTO(0), "");
        EXPECT_EQ(memo.ELEMENTO(memo.ELEMENTOS() + 1), "");
    }
}

// In the installation's shared tmp folder, a temporary name reserved by the program and swapped
// for a link to a file elsewhere before it is written, and names planted as pipes: the file is
// not made through the link, nothing is waited on, and nothing outside changes.
TEST_F(TextFile, AReservedNameSwappedForALinkOrAPipeIsNeitherWrittenThroughNorWaitedOn) {
    // Static, so the lambda below can use it without a capture.
    static fs::path root;
    root = scratch.native();
    os::setInstallationRoot([] { return os::toWindows(root) + "\\"; });
    // Clears the root on each way out, including the early return of the ASSERT further down.
    struct Reset {
        ~Reset() { os::setInstallationRoot(nullptr); }
    } reset;
    ScratchFolder outside;
    outside.write("nota.txt", "de otra persona");
    const auto before = testsupport::treeSnapshot(outside.native());
    fs::create_directories(scratch.native() / "tmp");
    GTMP = scratch.windows() + "tmp\\";

    const std::string reserved = FICHEROTEMPORALBASE(GTMP, "txt");
    // The reserved name exists as a file, and a symlink cannot be made over an existing name.
    fs::remove(os::resolve(reserved));
    fs::create_symlink(outside.native() / "nota.txt", os::resolve(reserved));
    MDTEXTFILE written(reserved, true);
    EXPECT_FALSE(written.isOpen());
    EXPECT_FALSE(written.WRITELN("una orden"));

    const std::string pipe = GTMP + "tuberia.txt";
    ASSERT_EQ(::mkfifo(os::resolve(pipe).c_str(), 0666), 0);
    // Opening a pipe normally waits for the other end, so an open that waited would hang the test
    // here. The three ways of opening are each tried.
    EXPECT_FALSE(MDTEXTFILE(pipe, MDTEXTFILE::ReadOnly{}).isOpen());
    EXPECT_FALSE(MDTEXTFILE(pipe).isOpen());
    EXPECT_FALSE(MDTEXTFILE(pipe, true).isOpen());
    // symlink_status looks at the name itself: the pipe must still be there, not replaced by a
    // regular file.
    EXPECT_EQ(fs::symlink_status(os::resolve(pipe)).type(), fs::file_type::fifo);
    EXPECT_EQ(testsupport::treeSnapshot(outside.native()), before);
}

}  // namespace
