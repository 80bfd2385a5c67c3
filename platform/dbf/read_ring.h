#pragma once
// Reads of many small pieces of one file at scattered offsets in one system call (Linux's
// io_uring), for a walk that knows which records it comes to next. On a virtual machine a
// system call costs several times what reading a record from the page cache does, so one call
// for a leaf's worth of records takes most of a walk's cost away.
//
// Only what the system's page cache already holds is read (RWF_NOWAIT): nothing waits for the
// disk, and no thread of the kernel's does the work out of sight. Pieces it does not read, and
// every piece once the system or the file refuses such reads (no io_uring, a file system such as
// tmpfs that cannot read without waiting), are left to the caller's ordinary reads.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>

namespace dbf {

class ReadRing {
  public:
    // Pieces one call reads at most.
    static constexpr size_t kMaxPieces = 256;

    struct Piece {
        uint64_t offset;
        char* out;
        uint32_t length;
    };

    // What the ring asks of the system: the call that submits reads and waits for them, and
    // the flags each read carries. Tests put in a call that fails when told, and reads that
    // may wait (of a pipe), to leave reads in flight when the call fails.
    struct System {
        long (*enter)(int ring, unsigned toSubmit, unsigned minComplete, unsigned flags);
        int readFlags;
    };
    static const System kSystem;

    explicit ReadRing(System system = kSystem) : system_(system) {}
    ~ReadRing();
    ReadRing(const ReadRing&) = delete;
    ReadRing& operator=(const ReadRing&) = delete;

    // False once the system or the file refused: reading alone is then the only way.
    bool usable() const { return usable_; }
    // Reads up to kMaxPieces pieces of the file `fd`; done[i] tells whether piece i was read
    // whole. Returns how many were. Whatever happens, every read it submitted has landed or
    // been cancelled when it returns: the pieces' buffers are the caller's again.
    size_t read(int fd, const Piece* pieces, size_t n, bool* done);

  private:
    bool setUp();
    void tearDown();
    // Takes back the entries the system has not taken yet, moving `tail` back to its head;
    // returns how many.
    unsigned withdraw(unsigned& tail);

    System system_;
    bool usable_ = true;
    int ring_ = -1;
    pid_t owner_ = 0;  // the process that set the ring up
    // The shared rings as the system maps them.
    void* sq_ = nullptr;
    size_t sqBytes_ = 0;
    void* cq_ = nullptr;
    size_t cqBytes_ = 0;
    void* sqes_ = nullptr;
    size_t sqesBytes_ = 0;
    unsigned* sqHead_ = nullptr;
    unsigned* sqTail_ = nullptr;
    unsigned sqMask_ = 0;
    unsigned* sqArray_ = nullptr;
    unsigned* cqHead_ = nullptr;
    unsigned* cqTail_ = nullptr;
    unsigned cqMask_ = 0;
    void* cqes_ = nullptr;
};

}  // namespace dbf
