#pragma once
// Large texts and byte streams built in memory: TextBuffer (a growable NUL-terminated
// text), CMemWriter (written bytes never move: it adds chunks) and CMemReader (a bounds
// checked reader over a byte block).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "shell/TextUtils.h"

// Owned by its user; the text lives on the C heap.
struct TextBuffer {
    char* text = nullptr;
    size_t length = 0;
    size_t capacity = 0;
    unsigned char error = 0;

    static constexpr size_t kGrowStep = 16384;

    TextBuffer() = default;
    ~TextBuffer() { Free(); }
    TextBuffer(const TextBuffer&) = delete;
    TextBuffer& operator=(const TextBuffer&) = delete;

    // An empty text of 16384 bytes (capacity 0 when the allocation fails).
    void Init();
    void Free();
    void Reset();
    // Empties the text and clears the error; the capacity stays.
    void Clear() { Reset(); }
    // Appends n bytes (n = -1: up to the first NUL). Null with the error flag set when the
    // buffer cannot grow; the text is then unchanged.
    char* Append(const char* bytes, ptrdiff_t n = -1);
    // Formats into 4096 bytes and appends; null with the error flag set when the buffer
    // cannot grow (the text stays as it was).
    char* AppendF(const char* format, ...) WOX_PRINTF(2, 3);
    char* AppendFLong(const char* format, ...) WOX_PRINTF(2, 3);
    char* AppendChar(char c)
    {
        if (length + 2 <= capacity) {
            text[length++] = c;
            text[length] = 0;
            return text;
        }
        return Append(&c, 1);
    }
};

class CMemWriter {
public:
    explicit CMemWriter(int32_t chunkSize = 65536);
    ~CMemWriter();
    CMemWriter(const CMemWriter&) = delete;
    CMemWriter& operator=(const CMemWriter&) = delete;

    // Appends a chunk of max(needed, chunk size) bytes; std::bad_alloc when it cannot.
    void AddChunk(int32_t needed);
    void Write(const void* bytes, int32_t n);
    void AppendWriter(const CMemWriter& other);
    // Copies everything written to destination (total bytes).
    void Flatten(void* destination) const;
    // A new malloc'd buffer of total bytes (at least 1 allocated); free it with free.
    char* ToBuffer() const;

    int32_t Total() const { return total_; }

private:
    struct Chunk {
        int32_t capacity;
        std::unique_ptr<char[]> bytes;
    };
    template <class F> void ForEachPiece(F f) const;

    int32_t total_ = 0;
    int32_t chunkSize_;
    uint32_t fill_ = 0;
    std::vector<Chunk> chunks_;
};

class CMemReader {
public:
    CMemReader(const void* data, int32_t size) : data_(static_cast<const char*>(data)), size_(size) {}

    // std::runtime_error "CMemReader eof" when fewer than n bytes remain.
    void Require(int32_t n) const;

    void Read(void* out, int32_t n);
    void Skip(int32_t n);
    int8_t ReadInt8();
    int16_t ReadInt16();
    int32_t ReadInt32();
    double ReadDouble();
    // The next n bytes in place, after checking they are there.
    const char* Take(int32_t n);

    int32_t Position() const { return position_; }
    int32_t Size() const { return size_; }
    int32_t Remaining() const { return size_ - position_; }
    bool AtEnd() const { return position_ >= size_; }

private:
    const char* data_;
    int32_t size_;
    int32_t position_ = 0;
};
