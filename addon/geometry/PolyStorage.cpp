#include "geometry/PolyStorage.h"

#include <new>

// GCC names AddressSanitizer by a macro, clang by a feature.
#if defined(__SANITIZE_ADDRESS__)
#define WOX_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WOX_ADDRESS_SANITIZER 1
#endif
#endif

#if defined(WOX_ADDRESS_SANITIZER)
#include <sanitizer/asan_interface.h>
// A kept block is nobody's: reading or writing it is reported as a use after free would be.
#define WOX_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define WOX_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define WOX_POISON(p, n) ((void)(p), (void)(n))
#define WOX_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace {

// Block sizes 2^kMinShift to 2^kMaxShift bytes; a larger block is not kept.
constexpr unsigned kMinShift = 6;
constexpr unsigned kMaxShift = 19;
constexpr unsigned kClasses = kMaxShift - kMinShift + 1;
// What a thread keeps at most: the working set of a boolean with thousands of pieces.
constexpr std::size_t kKeepBytes = std::size_t(8) << 20;

struct FreeBlock {
    FreeBlock* next;
};

// Plain data, so that it needs no construction and stays readable after the thread's
// destructors have run (objects with static storage may still give blocks back then).
struct Kept {
    FreeBlock* head[kClasses];
    std::size_t bytes;
    // 0 until the first block is kept, 1 while blocks may be kept, 2 once the thread ends.
    int state;
};

thread_local Kept kept;

// The class of a block of bytes (bytes at most 2^kMaxShift).
inline unsigned ClassOf(std::size_t bytes)
{
    if (bytes <= (std::size_t(1) << kMinShift))
        return 0;
    return unsigned(64 - __builtin_clzll((unsigned long long)(bytes - 1))) - kMinShift;
}

inline std::size_t ClassBytes(unsigned c) { return std::size_t(1) << (c + kMinShift); }

void ReleaseAll() noexcept
{
    for (unsigned c = 0; c < kClasses; ++c) {
        FreeBlock* b = kept.head[c];
        while (b != nullptr) {
            WOX_UNPOISON(b, ClassBytes(c));
            FreeBlock* next = b->next;
            ::operator delete(b);
            b = next;
        }
        kept.head[c] = nullptr;
    }
    kept.bytes = 0;
}

// Gives the kept blocks back when the thread ends.
struct ReleaseAtThreadEnd {
    ~ReleaseAtThreadEnd()
    {
        ReleaseAll();
        kept.state = 2;
    }
};

}  // namespace

namespace PolyStorage {

void* Take(std::size_t bytes)
{
    if (bytes > (std::size_t(1) << kMaxShift))
        return ::operator new(bytes);
    const unsigned c = ClassOf(bytes);
    void* block;
    if (FreeBlock* b = kept.head[c]) {
        WOX_UNPOISON(b, ClassBytes(c));
        kept.head[c] = b->next;
        // The next block of the class is asked for next: its link is read then, from memory
        // it was last written to long before. (A prefetch of no block is harmless.)
        __builtin_prefetch(b->next);
        kept.bytes -= ClassBytes(c);
        block = b;
    } else {
        block = ::operator new(ClassBytes(c));
    }
    // What lies beyond the bytes asked for is nobody's either: an overrun is reported.
    WOX_POISON(static_cast<char*>(block) + bytes, ClassBytes(c) - bytes);
    return block;
}

void Give(void* block, std::size_t bytes) noexcept
{
    if (block == nullptr)
        return;
    if (bytes > (std::size_t(1) << kMaxShift)) {
        ::operator delete(block);
        return;
    }
    const unsigned c = ClassOf(bytes);
    const std::size_t size = ClassBytes(c);
    // A block that goes back to the system goes whole.
    WOX_UNPOISON(block, size);
    if (kept.state != 1) {
        if (kept.state == 0) {
            static thread_local ReleaseAtThreadEnd release;
            (void)release;
            kept.state = 1;
        }
        if (kept.state != 1) {
            ::operator delete(block);
            return;
        }
    }
    if (kept.bytes + size > kKeepBytes) {
        ::operator delete(block);
        return;
    }
    auto* b = static_cast<FreeBlock*>(block);
    b->next = kept.head[c];
    kept.head[c] = b;
    kept.bytes += size;
    // The link stays readable: the leak checker follows the kept blocks through it and does
    // not look into poisoned memory.
    WOX_POISON(reinterpret_cast<char*>(b) + sizeof(FreeBlock), size - sizeof(FreeBlock));
}

std::size_t KeptBytes() noexcept { return kept.bytes; }

void Release() noexcept { ReleaseAll(); }

}  // namespace PolyStorage
