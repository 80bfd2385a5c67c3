#include "common/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/runtime/strings.h"

namespace {

// Position of CR LF in [from, to) of the buffer, or `to` when there is none.
size_t findCrLf(const std::vector<char>& buffer, size_t from, size_t to) {
    for (size_t i = from; i + 1 < to; ++i) {
        const void* cr = std::memchr(buffer.data() + i, '\r', to - 1 - i);
        if (!cr) break;
        i = static_cast<size_t>(static_cast<const char*>(cr) - buffer.data());
        if (buffer[i + 1] == '\n') return i;
    }
    return to;
}

}  // namespace

MDTEXTFILE::MDTEXTFILE(std::string_view cFile, bool lCreate) : name_(rt::allTrim(cFile)) {
    if (lCreate)
        CREATE();
    else
        OPEN();
}

MDTEXTFILE::~MDTEXTFILE() {
    CLOSE();
}

MDTEXTFILE::MDTEXTFILE(std::string_view cFile, ReadOnly) : name_(rt::allTrim(cFile)) {
    OPENREAD();
}

bool MDTEXTFILE::OPEN() {
    return open(O_RDWR);
}

bool MDTEXTFILE::OPENREAD() {
    return open(O_RDONLY);
}

namespace {

// Only a regular file is kept open: a pipe planted under the name, opened without waiting,
// would wait for ever at its first read or write.
int regularOnly(int fd) {
    struct stat st {};
    if (fd < 0 || (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))) return fd;
    ::close(fd);
    errno = EINVAL;
    return -1;
}

}  // namespace

bool MDTEXTFILE::open(int flags) {
    if (fd_ >= 0) return false;
    eof_ = true;
    lastBlock_ = false;
    fd_ = regularOnly(::open(os::resolve(name_).c_str(), flags | O_NONBLOCK | O_CLOEXEC));
    if (fd_ < 0) return false;
    buffer_.resize(kBufferSize);
    RESET();
    return true;
}

bool MDTEXTFILE::CREATE() {
    if (fd_ >= 0) return false;
    // Inside the installation a link at the name is not followed: a temporary name reserved in
    // the shared tmp folder and swapped for a link before this write leads it nowhere.
    fd_ = regularOnly(os::openToWrite(os::resolve(name_), O_RDWR | O_CREAT | O_TRUNC | O_NONBLOCK));
    eof_ = true;
    lastBlock_ = false;
    pos_ = valid_ = 0;
    return fd_ >= 0;
}

void MDTEXTFILE::CLOSE() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    eof_ = true;
    buffer_.clear();
    buffer_.shrink_to_fit();
    pos_ = valid_ = 0;
}

void MDTEXTFILE::READBUF() {
    if (fd_ < 0) return;
    if (buffer_.size() != kBufferSize) buffer_.resize(kBufferSize);
    ssize_t n;
    do {
        n = ::read(fd_, buffer_.data(), kBufferSize);
    } while (n < 0 && errno == EINTR);
    pos_ = 0;
    if (n <= 0) {
        valid_ = 0;
        eof_ = true;
    } else {
        valid_ = static_cast<size_t>(n);
        eof_ = false;
    }
}

void MDTEXTFILE::RESET() {
    if (fd_ < 0) return;
    eof_ = false;
    lastBlock_ = false;
    ::lseek(fd_, 0, SEEK_SET);
    READBUF();
}

std::string MDTEXTFILE::READLN() {
    if (eof_ || fd_ < 0) return {};
    if (lastBlock_) {
        eof_ = true;
        return {};
    }
    std::string line;
    for (;;) {
        size_t crlf = findCrLf(buffer_, pos_, valid_);
        if (crlf < valid_) {
            line.append(buffer_.data() + pos_, crlf - pos_);
            pos_ = crlf + 2;
            break;
        }
        // No line end in this block: the line goes on in the next one. A CR as the block's
        // last byte may be half of a CR LF, so it is read again with the next block; a block
        // shorter than the buffer is the file's last, where such a CR is just a character.
        size_t end = valid_;
        if (valid_ == kBufferSize && buffer_[valid_ - 1] == '\r') {
            --end;
            ::lseek(fd_, -1, SEEK_CUR);
        }
        line.append(buffer_.data() + pos_, end - pos_);
        pos_ = valid_;
        READBUF();
        if (eof_) return line;  // the last line, without CR LF
    }
    if (pos_ >= valid_) {
        if (valid_ < kBufferSize)
            lastBlock_ = true;
        else
            READBUF();
    }
    return line;
}

std::string MDTEXTFILE::FILENAME() const {
    return rt::upper(name_);
}

bool MDTEXTFILE::WRITE(std::string_view cText) {
    return fd_ >= 0 && os::writeAll(fd_, cText);
}

bool MDTEXTFILE::WRITELN(std::string_view cLine) {
    std::string line(cLine);
    line += "\r\n";
    return WRITE(line);
}

bool MDTEXTFILE::APPENDFILE(std::string_view cFile) {
    if (fd_ < 0) return false;
    ::lseek(fd_, 0, SEEK_END);
    MDTEXTFILE source(cFile, ReadOnly{});
    if (source.fd_ < 0) return false;
    bool all = true;
    while (!source.EOF_())
        all = WRITELN(source.READLN()) && all;
    return all;
}

MIRAMEMO::MIRAMEMO(std::string cText, std::string_view cSep) : text_(std::move(cText)) {
    std::string sep(cSep);
    if (rt::allTrim(sep).empty()) sep = "\r\n";
    size_t start = 0;
    for (size_t at = text_.find(sep); at != std::string::npos; at = text_.find(sep, start)) {
        pieces_.emplace_back(start, at - start);
        start = at + sep.size();
    }
    if (start < text_.size()) pieces_.emplace_back(start, text_.size() - start);
}

std::string MIRAMEMO::ELEMENTO(size_t n) const {
    if (n < 1 || n > pieces_.size()) return {};
    return text_.substr(pieces_[n - 1].first, pieces_[n - 1].second);
}
