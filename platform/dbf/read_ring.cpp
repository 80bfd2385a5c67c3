#include "platform/dbf/read_ring.h"

#include <linux/io_uring.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace dbf {

namespace {

void* mapRing(int ring, size_t bytes, uint64_t offset) {
    void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, ring,
                     off_t(offset));
    return p == MAP_FAILED ? nullptr : p;
}

unsigned* at(void* base, uint32_t offset) {
    return reinterpret_cast<unsigned*>(static_cast<char*>(base) + offset);
}

long enterRing(int ring, unsigned toSubmit, unsigned minComplete, unsigned flags) {
    return ::syscall(__NR_io_uring_enter, ring, toSubmit, minComplete, flags, nullptr, 0);
}

}  // namespace

const ReadRing::System ReadRing::kSystem{enterRing, RWF_NOWAIT};

ReadRing::~ReadRing() {
    tearDown();
}

bool ReadRing::setUp() {
    io_uring_params p;
    std::memset(&p, 0, sizeof p);
    const long fd = ::syscall(__NR_io_uring_setup, unsigned(kMaxPieces), &p);
    if (fd < 0) {
        usable_ = false;  // no io_uring here (an old system, or one that forbids it)
        return false;
    }
    ring_ = int(fd);
    owner_ = ::getpid();
    sqBytes_ = p.sq_off.array + p.sq_entries * sizeof(unsigned);
    cqBytes_ = p.cq_off.cqes + p.cq_entries * sizeof(io_uring_cqe);
    sqesBytes_ = p.sq_entries * sizeof(io_uring_sqe);
    sq_ = mapRing(ring_, sqBytes_, IORING_OFF_SQ_RING);
    cq_ = mapRing(ring_, cqBytes_, IORING_OFF_CQ_RING);
    sqes_ = mapRing(ring_, sqesBytes_, IORING_OFF_SQES);
    if (!sq_ || !cq_ || !sqes_) {
        tearDown();
        usable_ = false;
        return false;
    }
    sqHead_ = at(sq_, p.sq_off.head);
    sqTail_ = at(sq_, p.sq_off.tail);
    sqMask_ = *at(sq_, p.sq_off.ring_mask);
    sqArray_ = at(sq_, p.sq_off.array);
    cqHead_ = at(cq_, p.cq_off.head);
    cqTail_ = at(cq_, p.cq_off.tail);
    cqMask_ = *at(cq_, p.cq_off.ring_mask);
    cqes_ = static_cast<char*>(cq_) + p.cq_off.cqes;
    return true;
}

void ReadRing::tearDown() {
    if (sq_) ::munmap(sq_, sqBytes_);
    if (cq_) ::munmap(cq_, cqBytes_);
    if (sqes_) ::munmap(sqes_, sqesBytes_);
    sq_ = cq_ = sqes_ = nullptr;
    // A child process's copy of a parent's ring is not its own to use: it only lets go of it.
    if (ring_ >= 0) ::close(ring_);
    ring_ = -1;
}

size_t ReadRing::read(int fd, const Piece* pieces, size_t n, bool* done) {
    std::fill(done, done + n, false);
    if (n > kMaxPieces) n = kMaxPieces;
    if (n == 0 || !usable_) return 0;
    if (ring_ >= 0 && owner_ != ::getpid()) tearDown();
    if (ring_ < 0 && !setUp()) return 0;
    auto* sqes = static_cast<io_uring_sqe*>(sqes_);
    const unsigned first = *sqTail_;
    unsigned tail = first;
    auto push = [&](uint8_t opcode, uint64_t data) -> io_uring_sqe& {
        const unsigned slot = tail & sqMask_;
        io_uring_sqe& e = sqes[slot];
        std::memset(&e, 0, sizeof e);
        e.opcode = opcode;
        e.user_data = data;
        sqArray_[slot] = slot;
        ++tail;
        return e;
    };
    for (size_t i = 0; i < n; ++i) {
        io_uring_sqe& e = push(IORING_OP_READ, i);
        e.fd = fd;
        e.off = pieces[i].offset;
        e.addr = reinterpret_cast<uintptr_t>(pieces[i].out);
        e.len = pieces[i].length;
        e.rw_flags = system_.readFlags;
    }
    __atomic_store_n(sqTail_, tail, __ATOMIC_RELEASE);

    auto* cqes = static_cast<io_uring_cqe*>(cqes_);
    constexpr uint64_t kCancelling = ~uint64_t(0);
    size_t open = n, cancels = 0, got = 0;
    bool refused = false;
    auto reap = [&] {
        unsigned head = *cqHead_;
        const unsigned end = __atomic_load_n(cqTail_, __ATOMIC_ACQUIRE);
        for (; head != end; ++head) {
            const io_uring_cqe& c = cqes[head & cqMask_];
            if (c.user_data == kCancelling) {
                --cancels;
                continue;
            }
            --open;
            const size_t i = size_t(c.user_data);
            if (i < n && c.res >= 0 && uint32_t(c.res) == pieces[i].length) {
                done[i] = true;
                ++got;
            } else if (c.res == -EOPNOTSUPP || c.res == -EINVAL) {
                refused = true;  // the file cannot be read without waiting
            }
        }
        __atomic_store_n(cqHead_, head, __ATOMIC_RELEASE);
    };
    auto enter = [&](unsigned minComplete) {
        const unsigned waiting = tail - __atomic_load_n(sqHead_, __ATOMIC_ACQUIRE);
        const long r = system_.enter(ring_, waiting, minComplete, IORING_ENTER_GETEVENTS);
        return r >= 0 || errno == EINTR || errno == EAGAIN || errno == EBUSY;
    };
    bool broken = false;
    while (open > 0 && !broken) {
        broken = !enter(unsigned(open));
        reap();
    }
    if (broken) {
        // The ring no longer works: what it has not read is read the ordinary way. Reads it
        // took are still under way, into the caller's buffers: they are cancelled, and waited
        // for, before the buffers go back.
        usable_ = false;
        open -= withdraw(tail);
        // Every read the system took is cancelled: one that has landed answers that it found
        // nothing to cancel.
        const unsigned taken = tail;
        for (unsigned at = first; open > 0 && at != taken; ++at) {
            push(IORING_OP_ASYNC_CANCEL, kCancelling).addr = at - first;
            ++cancels;
        }
        __atomic_store_n(sqTail_, tail, __ATOMIC_RELEASE);
        while (open > 0 || cancels > 0) {
            if (!enter(1)) {
                // Not even waiting works: the completions are watched for where the system
                // puts them, a sleep's return letting it finish those it leaves to this thread.
                cancels -= withdraw(tail);
                ::usleep(1000);
            }
            reap();
        }
    }
    if (refused) usable_ = false;
    return got;
}

unsigned ReadRing::withdraw(unsigned& tail) {
    // The system takes entries only within io_uring_enter(), on this thread: those from its
    // head on it has not seen, and are the ring's own to take back.
    const unsigned taken = __atomic_load_n(sqHead_, __ATOMIC_ACQUIRE);
    const unsigned back = tail - taken;
    tail = taken;
    __atomic_store_n(sqTail_, tail, __ATOMIC_RELEASE);
    return back;
}

}  // namespace dbf
