#pragma once
// An allocator for the engine's large passing buffers (a sort's entries): past a size they
// come straight from the system and go back to it when freed. Taken from the heap, a freed
// buffer of megabytes leaves a hole that the many small allocations of the page cache then fill
// in part and keep resident, and the process grows with every pass although it holds no more.
#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

namespace dbf {

template <class T>
struct SystemPages {
    using value_type = T;
    static constexpr size_t kFromSystem = size_t(256) << 10;

    SystemPages() = default;
    template <class U>
    SystemPages(const SystemPages<U>&) {}

    T* allocate(size_t n) {
        const size_t bytes = n * sizeof(T);
        void* p = nullptr;
        if (bytes < kFromSystem) {
            p = std::malloc(bytes);
            if (!p) throw std::bad_alloc();
        } else {
            p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (p == MAP_FAILED) throw std::bad_alloc();
        }
        return static_cast<T*>(p);
    }
    void deallocate(T* p, size_t n) {
        const size_t bytes = n * sizeof(T);
        if (bytes < kFromSystem)
            std::free(p);
        else
            ::munmap(p, bytes);
    }
    // Elements a resize adds are left as they come, not zeroed: the buffers are written
    // before they are read, and zeroing each entry first cost as much as writing it.
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    template <class U>
    bool operator==(const SystemPages<U>&) const {
        return true;
    }
};

template <class T>
using SystemVector = std::vector<T, SystemPages<T>>;

// Puts in place the pages of memory about to be written, in one call: a fault per page, as the
// first writes would take, costs far more on a virtual machine. Where the system cannot, the
// writes fault them in as ever.
inline void prefault(void* p, size_t bytes) {
    const uintptr_t page = 4096, from = reinterpret_cast<uintptr_t>(p) & ~(page - 1);
    const uintptr_t to = (reinterpret_cast<uintptr_t>(p) + bytes + page - 1) & ~(page - 1);
    if (bytes != 0) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
}

}  // namespace dbf
