#pragma once
// Text files of CR LF lines read through a block buffer and written line by line, and the pieces
// of a text held in memory (a memo field's lines).
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A CR LF text file read line by line through a buffer, or written line by line.
class MDTEXTFILE {
  public:
    static constexpr size_t kBufferSize = 4096;

    // Keeps the name (surrounding blanks removed); CREATE when lCreate, OPEN otherwise.
    explicit MDTEXTFILE(std::string_view cFile, bool lCreate = false);
    // A file that is only read: opened for reading alone, so a file the user may not write
    // (an installation folder of another user, a read-only medium) still reads.
    struct ReadOnly {};
    MDTEXTFILE(std::string_view cFile, ReadOnly);
    ~MDTEXTFILE();
    MDTEXTFILE(const MDTEXTFILE&) = delete;
    MDTEXTFILE& operator=(const MDTEXTFILE&) = delete;

    // Opens the existing file for reading and writing and reads its first block. False when a
    // file is already open or the file cannot be opened (also when it is read-only).
    bool OPEN();
    // Opens the existing file for reading only; otherwise as OPEN.
    bool OPENREAD();
    // Creates the file anew for writing (nothing to read). False when a file is already open or
    // on failure.
    bool CREATE();
    // Closes the file when open; the end flag is set.
    void CLOSE();
    // The end flag: no more lines can be read. (EOF itself is the C library's macro.)
    bool EOF_() const { return eof_; }
    bool isOpen() const { return fd_ >= 0; }
    // A file is open and lines remain.
    bool READY() const { return fd_ >= 0 && !eof_; }
    // The next line without its CR LF; "" at the end. A line runs to the next CR LF or to the
    // end of the file, whatever the blocks it spans; a CR or LF alone is an ordinary character.
    std::string READLN();
    // Reads the next block into the buffer; at the end of the file the end flag is set.
    void READBUF();
    // Back to the first line.
    void RESET();
    // The name given, upper case.
    std::string FILENAME() const;
    // Writes cLine and CR LF at the file position; true when every byte was written.
    bool WRITELN(std::string_view cLine);
    // Writes cText as it is; true when every byte was written.
    bool WRITE(std::string_view cText);
    // Appends the lines of another text file at the end of this one; true when that file could
    // be read and every line was written.
    bool APPENDFILE(std::string_view cFile);

  private:
    bool open(int flags);

    int fd_ = -1;
    std::string name_;
    bool eof_ = true;
    bool lastBlock_ = false;
    std::vector<char> buffer_;
    size_t pos_ = 0;
    size_t valid_ = 0;
};

// The pieces of cText between occurrences of cSep (CR LF when empty or blank); a text ending
// with the separator has no empty last piece.
class MIRAMEMO {
  public:
    explicit MIRAMEMO(std::string cText, std::string_view cSep = "\r\n");
    size_t ELEMENTOS() const { return pieces_.size(); }
    // Piece n (1 to ELEMENTOS()); "" outside that range.
    std::string ELEMENTO(size_t n) const;

  private:
    std::string text_;
    std::vector<std::pair<size_t, size_t>> pieces_;  // 0-based start, length
};
