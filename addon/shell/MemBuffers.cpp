/*
 * Builds texts and byte streams in memory and reads byte blocks back. TextBuffer keeps one block
 * that realloc may move, so a pointer it returned holds only until the next append; it reports
 * failed growth by its error flag. CMemWriter fills a list of chunks, of which only the last may
 * be partly full, and joins them in Flatten or ToBuffer. CMemReader sends its reads through Take,
 * which checks the range before it moves on.
 */
#include "shell/MemBuffers.h"

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

// --- TextBuffer ---

void TextBuffer::Init()
{
    // Freeing first lets Init be called again on a buffer in use.
    Free();
    text = static_cast<char*>(std::malloc(kGrowStep));
    if (text != nullptr) {
        capacity = kGrowStep;
        text[0] = 0;
    }
}

void TextBuffer::Free()
{
    std::free(text);
    text = nullptr;
    length = 0;
    capacity = 0;
}

void TextBuffer::Reset()
{
    length = 0;
    if (text != nullptr)
        text[0] = 0;
    else
        capacity = 0;
    error = 0;
}

char* TextBuffer::Append(const char* bytes, ptrdiff_t n)
{
    size_t count = n < 0 ? std::strlen(bytes) : size_t(n);
    if (capacity < length + count + 1) {
        // Rounds down to whole steps after adding one step and a byte, which still leaves room for
        // the text and its NUL. With length 16000 and count 1000 the sum is 49385, so 3 steps or
        // 49152 bytes are taken.
        size_t wanted = (count + 2 * length + 16385) / kGrowStep * kGrowStep;
        char* grown = static_cast<char*>(std::realloc(text, wanted));
        if (grown == nullptr) {
            // A failed realloc leaves the old block valid, so text is replaced only after the
            // check.
            error = 1;
            return nullptr;
        }
        text = grown;
        capacity = wanted;
    }
    if (count > 0)
        std::memcpy(text + length, bytes, count);
    length += count;
    text[length] = 0;
    return text;
}

char* TextBuffer::AppendF(const char* format, ...)
{
    char line[4096];
    va_list args;
    va_start(args, format);
    int n = VFormatText(line, sizeof line, format, args);
    va_end(args);
    return Append(line, n);
}

char* TextBuffer::AppendFLong(const char* format, ...)
{
    std::unique_ptr<char[]> line(new char[32000]);
    va_list args;
    va_start(args, format);
    int n = VFormatText(line.get(), 32000, format, args);
    va_end(args);
    return Append(line.get(), n);
}

// --- CMemWriter ---

CMemWriter::CMemWriter(int32_t chunkSize) : chunkSize_(chunkSize > 0 ? chunkSize : 1) {}

CMemWriter::~CMemWriter() = default;

// The last chunk must be full when another is added: fill_ describes the last one only, and
// ForEachPiece counts those before it at full capacity.
void CMemWriter::AddChunk(int32_t needed)
{
    int32_t capacity = std::max(needed, chunkSize_);
    Chunk c{capacity, std::unique_ptr<char[]>(new char[size_t(capacity)])};
    chunks_.push_back(std::move(c));
    fill_ = 0;
}

// Fills the last chunk and puts the rest into a new one. With chunk size 10, writes of 7 and 5
// bytes leave 10 bytes in the first chunk and 2 in the second. The size check comes before any
// copying, so an oversized write changes nothing.
void CMemWriter::Write(const void* bytes, int32_t n)
{
    if (n <= 0)
        return;
    // The total is an int32 in the stored formats built from it.
    if (n > INT32_MAX - total_)
        throw std::length_error("CMemWriter::Write: more than 2 GB");
    const char* src = static_cast<const char*>(bytes);
    if (chunks_.empty())
        AddChunk(n);
    int32_t remaining = n;
    for (;;) {
        Chunk& last = chunks_.back();
        int32_t room = last.capacity - int32_t(fill_);
        int32_t now = std::min(room, remaining);
        std::memcpy(last.bytes.get() + fill_, src, size_t(now));
        fill_ += uint32_t(now);
        total_ += now;
        src += now;
        remaining -= now;
        if (remaining == 0)
            break;
        AddChunk(remaining);
    }
}

template <class F> void CMemWriter::ForEachPiece(F f) const
{
    for (size_t i = 0; i < chunks_.size(); ++i) {
        int32_t n = i + 1 == chunks_.size() ? int32_t(fill_) : chunks_[i].capacity;
        f(chunks_[i].bytes.get(), n);
    }
}

void CMemWriter::AppendWriter(const CMemWriter& other)
{
    // Writing to itself would add chunks to the list being walked, so a flat copy is made first.
    if (&other == this) {
        std::unique_ptr<char, decltype(&std::free)> copy(ToBuffer(), &std::free);
        Write(copy.get(), total_);
        return;
    }
    other.ForEachPiece([this](const char* p, int32_t n) { Write(p, n); });
}

void CMemWriter::Flatten(void* destination) const
{
    char* dst = static_cast<char*>(destination);
    ForEachPiece([&dst](const char* p, int32_t n) {
        std::memcpy(dst, p, size_t(n));
        dst += n;
    });
}

char* CMemWriter::ToBuffer() const
{
    // An empty writer still asks for 1 byte, since malloc(0) may return null and would pass for a
    // failure.
    char* buffer = static_cast<char*>(std::malloc(total_ > 0 ? size_t(total_) : 1));
    if (buffer == nullptr)
        throw std::bad_alloc();
    Flatten(buffer);
    return buffer;
}

// --- CMemReader ---

void CMemReader::Require(int32_t n) const
{
    // The 64-bit difference cannot overflow. At position 8 of 10, n = 2 passes and n = 3 raises.
    if (n < 0 || int64_t(size_) - int64_t(position_) < int64_t(n))
        throw std::runtime_error("CMemReader eof");
}

void CMemReader::Read(void* out, int32_t n)
{
    const char* p = Take(n);
    if (n > 0)
        std::memcpy(out, p, size_t(n));
}

void CMemReader::Skip(int32_t n) { Take(n); }

const char* CMemReader::Take(int32_t n)
{
    // Checking first means that a failed read leaves the position where it was.
    Require(n);
    const char* p = data_ + position_;
    position_ += n;
    return p;
}

int8_t CMemReader::ReadInt8()
{
    int8_t v;
    Read(&v, 1);
    return v;
}

// The stored formats are little-endian, as is every platform this builds for.
int16_t CMemReader::ReadInt16()
{
    // Copying into a local works at odd positions too, where a cast pointer could be misaligned.
    int16_t v;
    Read(&v, 2);
    return v;
}

int32_t CMemReader::ReadInt32()
{
    int32_t v;
    Read(&v, 4);
    return v;
}

double CMemReader::ReadDouble()
{
    double v;
    Read(&v, 8);
    return v;
}
