#pragma once
// An allocator for the engine's large passing buffers (keys waiting to go into an index, a
// sort's entries): past a size they come straight from the system and go back to it when
// freed. Taken from the heap, a freed buffer of megabytes leaves a hole that the many small
// allocations of the page cache then fill in part and keep resident, and the process grows
// with every pass although it holds no more.
#include <sys/mman.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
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
    template <class U>
    bool operator==(const SystemPages<U>&) const {
        return true;
    }
};

template <class T>
using SystemVector = std::vector<T, SystemPages<T>>;

// A growing array of plain values from the same source, filled and grown with memcpy: the
// vector above, with an allocator of its own, copies such values one at a time.
template <class T>
class SystemBuffer {
    static_assert(std::is_trivially_copyable_v<T>);

  public:
    SystemBuffer() = default;
    SystemBuffer(SystemBuffer&& o) noexcept
        : data_(std::exchange(o.data_, nullptr)),
          size_(std::exchange(o.size_, 0)),
          capacity_(std::exchange(o.capacity_, 0)) {}
    SystemBuffer& operator=(SystemBuffer&& o) noexcept {
        std::swap(data_, o.data_);
        std::swap(size_, o.size_);
        std::swap(capacity_, o.capacity_);
        return *this;
    }
    ~SystemBuffer() {
        if (data_) SystemPages<T>().deallocate(data_, capacity_);
    }

    size_t size() const { return size_; }
    size_t capacity() const { return capacity_; }
    bool empty() const { return size_ == 0; }
    const T* data() const { return data_; }
    const T& operator[](size_t i) const { return data_[i]; }
    void clear() { size_ = 0; }
    void reserve(size_t n) {
        if (n <= capacity_) return;
        if (capacity_ * sizeof(T) >= SystemPages<T>::kFromSystem) {
            // The system moves the pages themselves: nothing is copied, and the pages already
            // written are not faulted in again.
            void* p = ::mremap(data_, capacity_ * sizeof(T), n * sizeof(T), MREMAP_MAYMOVE);
            if (p == MAP_FAILED) throw std::bad_alloc();
            data_ = static_cast<T*>(p);
            capacity_ = n;
            return;
        }
        T* bigger = SystemPages<T>().allocate(n);
        if (size_) std::memcpy(bigger, data_, size_ * sizeof(T));
        if (data_) SystemPages<T>().deallocate(data_, capacity_);
        data_ = bigger;
        capacity_ = n;
    }
    void append(const T* from, size_t n) {
        reserve(size_ + n);
        std::memcpy(data_ + size_, from, n * sizeof(T));
        size_ += n;
    }
    void push_back(const T& v) { append(&v, 1); }

  private:
    T* data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

}  // namespace dbf
