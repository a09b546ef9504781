#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <memory>
#include <new>

namespace net {

// Storage for the buffers whose size a server decides (a link's frame buffer, its queued
// bodies). From kOwnPagesFrom up a buffer gets mapped pages of its own, handed back to the
// system when it is freed. Through malloc, every huge buffer freed would raise the size from
// which malloc maps pages to the buffer's size, so the next huge frames would come from the
// heaps of the network and feed threads, which keep freed pages: a few hostile frames would
// hold hundreds of megabytes for the rest of the run.
inline constexpr std::size_t kOwnPagesFrom = 1u << 20;

inline char* allocateBytes(std::size_t size) {
    if (size < kOwnPagesFrom) return static_cast<char*>(::operator new(size));
    void* pages = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) throw std::bad_alloc();
    return static_cast<char*>(pages);
}

inline void freeBytes(char* bytes, std::size_t size) noexcept {
    if (bytes == nullptr) return;
    if (size < kOwnPagesFrom)
        ::operator delete(bytes);
    else
        ::munmap(bytes, size);
}

// Frees a buffer made by allocateBytes(size).
struct BytesRelease {
    std::size_t size = 0;
    void operator()(char* bytes) const noexcept { freeBytes(bytes, size); }
};
using LargeBytes = std::unique_ptr<char[], BytesRelease>;

// Uninitialised storage, as make_unique_for_overwrite gives it.
inline LargeBytes makeLargeBytes(std::size_t size) {
    return LargeBytes(allocateBytes(size), BytesRelease{size});
}

// The same rule for a container's storage.
template <typename T>
struct LargeBufferAllocator {
    using value_type = T;
    LargeBufferAllocator() = default;
    template <typename U>
    LargeBufferAllocator(const LargeBufferAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return reinterpret_cast<T*>(allocateBytes(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept {
        freeBytes(reinterpret_cast<char*>(p), n * sizeof(T));
    }
    template <typename U>
    bool operator==(const LargeBufferAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace net
