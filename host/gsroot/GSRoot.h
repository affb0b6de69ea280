#pragma once
// Memory handles and pointers of the host allocator. Memory the host hands out is freed
// through these functions; they are plain malloc/free underneath, so either side of the
// boundary may release what the other allocated.

#include "ApiTypes.h"

constexpr int ALLOCATE_CLEAR = 1;

GSHandle BMAllocateHandle(GSSize size, int flags, int reserved);
GSErrCode BMKillHandle(GSHandle* handle);  // null-safe; sets *handle to null
GSSize BMGetHandleSize(GSHandle handle);    // 0 for a null handle
GSHandle BMReallocHandle(GSHandle handle, GSSize newSize, int flags, int reserved);

GSPtr BMAllocatePtr(GSSize size, int flags, int reserved);
GSErrCode BMKillPtr(GSPtr* ptr);
GSSize BMGetPtrSize(GSPtr ptr);

// Live handles and pointers, for leak checks in tests.
int64_t BMLiveHandleCount();

// Byte-order conversion of a value written on the platform with the given sign.
void IVULong(int16_t platformSign, uint32_t* value);
void IVUShort(int16_t platformSign, uint16_t* value);
void IVLong(int16_t platformSign, int32_t* value);
void IVShort(int16_t platformSign, int16_t* value);

// --- text comparison (libgsroot's CH functions) ---
// Character codes of 8-bit texts: the default is the system's code page (Windows-1252).
constexpr int CC_Default = 0;
// Compares two NUL-terminated 8-bit texts: negative, 0 or positive. Case mode 0: letters
// (Windows-1252, accented ones too) compare without regard to case, and texts equal so are
// ordered by their bytes, so that the order is total; any other mode compares the bytes.
int CHCompareTexts(const char* text1, const char* text2, int caseMode = 0, int charCode = CC_Default);
