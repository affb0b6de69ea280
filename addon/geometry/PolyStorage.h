#pragma once
// Memory of polygons: vertex lists and polygon records come from blocks each thread keeps
// for reuse. Polygon operations make and drop many small polygons in quick succession (every
// result is a new polygon with its own vertex list, most of them replaced or thrown away at
// once), and a general-purpose allocator spends more on each of those blocks than the
// operation spends on its vertices. Blocks are sized in powers of two and kept per size;
// what a thread keeps is bounded, blocks beyond that and large ones go back to the system.

#include <cstddef>

namespace PolyStorage {

// A block of at least bytes; throws std::bad_alloc when there is no memory.
void* Take(std::size_t bytes);
// Gives back a block Take answered for the same byte count (null is ignored).
void Give(void* block, std::size_t bytes) noexcept;
// Bytes kept for reuse on this thread, and gives them all back to the system.
std::size_t KeptBytes() noexcept;
void Release() noexcept;

}  // namespace PolyStorage

// The allocator of vertex lists.
template <class T>
struct PolyStorageAllocator {
    using value_type = T;

    PolyStorageAllocator() noexcept = default;
    template <class U>
    PolyStorageAllocator(const PolyStorageAllocator<U>&) noexcept
    {
    }

    T* allocate(std::size_t n) { return static_cast<T*>(PolyStorage::Take(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { PolyStorage::Give(p, n * sizeof(T)); }

    template <class U>
    bool operator==(const PolyStorageAllocator<U>&) const noexcept
    {
        return true;
    }
    template <class U>
    bool operator!=(const PolyStorageAllocator<U>&) const noexcept
    {
        return false;
    }
};
