/*
 * Implements the host's memory blocks over malloc, byte-order conversion and text comparison. A
 * handle is the address of a block's master pointer, so the data can move on reallocation while
 * the handle stays the same; a plain pointer carries its size in a header just before the data.
 * Both kinds share one live counter, raised on allocation and lowered on release.
 */
#include "GSRoot.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

// A handle points at the master pointer of one block; the size follows it.
struct HandleBlock {
    // Must stay the first member: the handle is the address of this field, and the functions below
    // cast it back to the whole block.
    char* ptr;
    GSSize size;
};

// A pointer is preceded by its size, keeping 16-byte alignment.
struct alignas(16) PtrHeader {
    GSSize size;
};

std::atomic<int64_t> g_live{0};

bool NeedsSwap(int16_t platformSign) { return platformSign == GS_MAC_PLATFORM_SIGN; }

}  // namespace

GSHandle BMAllocateHandle(GSSize size, int flags, int)
{
    if (size < 0)
        return nullptr;
    auto* block = static_cast<HandleBlock*>(std::malloc(sizeof(HandleBlock)));
    if (block == nullptr)
        return nullptr;
    // A size of 0 still gets one byte, since malloc(0) may return null and would look like a
    // failure.
    block->ptr = static_cast<char*>(std::malloc(size > 0 ? size_t(size) : 1));
    if (block->ptr == nullptr) {
        std::free(block);
        return nullptr;
    }
    if (flags & ALLOCATE_CLEAR)
        std::memset(block->ptr, 0, size_t(size));
    block->size = size;
    ++g_live;
    return &block->ptr;
}

GSErrCode BMKillHandle(GSHandle* handle)
{
    if (handle == nullptr || *handle == nullptr)
        return NoError;
    auto* block = reinterpret_cast<HandleBlock*>(*handle);
    std::free(block->ptr);
    std::free(block);
    *handle = nullptr;
    --g_live;
    return NoError;
}

GSSize BMGetHandleSize(GSHandle handle)
{
    if (handle == nullptr)
        return 0;
    return reinterpret_cast<HandleBlock*>(handle)->size;
}

GSHandle BMReallocHandle(GSHandle handle, GSSize newSize, int flags, int reserved)
{
    if (handle == nullptr)
        return BMAllocateHandle(newSize, flags, reserved);
    if (newSize < 0)
        return nullptr;
    auto* block = reinterpret_cast<HandleBlock*>(handle);
    // The new address goes into the block only on success. If realloc fails, the old data and size
    // remain valid and the caller still owns the handle.
    char* p = static_cast<char*>(std::realloc(block->ptr, newSize > 0 ? size_t(newSize) : 1));
    if (p == nullptr)
        return nullptr;
    // Clears just the added part: growing from 10 to 16 bytes zeroes 6 bytes from offset 10.
    if ((flags & ALLOCATE_CLEAR) && newSize > block->size)
        std::memset(p + block->size, 0, size_t(newSize - block->size));
    block->ptr = p;
    block->size = newSize;
    return handle;
}

GSPtr BMAllocatePtr(GSSize size, int flags, int)
{
    if (size < 0)
        return nullptr;
    auto* h = static_cast<PtrHeader*>(std::malloc(sizeof(PtrHeader) + size_t(size)));
    if (h == nullptr)
        return nullptr;
    h->size = size;
    char* p = reinterpret_cast<char*>(h + 1);
    if (flags & ALLOCATE_CLEAR)
        std::memset(p, 0, size_t(size));
    ++g_live;
    return p;
}

GSErrCode BMKillPtr(GSPtr* ptr)
{
    if (ptr == nullptr || *ptr == nullptr)
        return NoError;
    // The allocation began one header before the address the caller holds, so that is what free
    // must get.
    std::free(reinterpret_cast<PtrHeader*>(*ptr) - 1);
    *ptr = nullptr;
    --g_live;
    return NoError;
}

GSSize BMGetPtrSize(GSPtr ptr)
{
    return ptr == nullptr ? 0 : (reinterpret_cast<PtrHeader*>(ptr) - 1)->size;
}

int64_t BMLiveHandleCount() { return g_live.load(); }

void IVULong(int16_t platformSign, uint32_t* value)
{
    // Only values with the Mac sign are reversed, 0x12345678 becoming 0x78563412; others stay as
    // they are.
    if (NeedsSwap(platformSign))
        *value = __builtin_bswap32(*value);
}

void IVUShort(int16_t platformSign, uint16_t* value)
{
    if (NeedsSwap(platformSign))
        *value = __builtin_bswap16(*value);
}

void IVLong(int16_t platformSign, int32_t* value)
{
    IVULong(platformSign, reinterpret_cast<uint32_t*>(value));
}

void IVShort(int16_t platformSign, int16_t* value)
{
    IVUShort(platformSign, reinterpret_cast<uint16_t*>(value));
}

namespace {
unsigned char FoldLetter(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return c + 32;
    // 0xD7 is the multiplication sign, which sits among the accented capitals but has no lower
    // case.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return c + 32;
    if (c == 0x8A || c == 0x8C || c == 0x8E)
        return c + 16;
    // The capital Y with diaeresis has its small form at 0xFF, outside both regular offsets.
    if (c == 0x9F)
        return 0xFF;
    return c;
}
}  // namespace

int CHCompareTexts(const char* text1, const char* text2, int caseMode, int)
{
    const unsigned char* a = reinterpret_cast<const unsigned char*>(text1 != nullptr ? text1 : "");
    const unsigned char* b = reinterpret_cast<const unsigned char*>(text2 != nullptr ? text2 : "");
    if (caseMode == 0) {
        for (size_t i = 0;; ++i) {
            const int d = int(FoldLetter(a[i])) - int(FoldLetter(b[i]));
            if (d != 0)
                return d;
            if (a[i] == 0)
                break;
        }
    }
    // Case mode 0 gets here when the folded texts are equal: "abc" against "ABC" then gives 97 -
    // 65 = 32, not 0.
    for (size_t i = 0;; ++i) {
        const int d = int(a[i]) - int(b[i]);
        if (d != 0 || a[i] == 0)
            return d;
    }
}
