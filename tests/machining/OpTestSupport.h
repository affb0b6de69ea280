#pragma once
// Joint operations in tests: stored "WXOD" blocks built from readable values, and records
// filled with recognisable bytes.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ApiTypes.h"
#include "machining/OpBase.h"

namespace woxtest {

// Bytes appended little-endian, as the block stores them.
class OpBlockBytes {
public:
    OpBlockBytes& I32(int32_t v)
    {
        bytes_.append(reinterpret_cast<const char*>(&v), 4);
        return *this;
    }
    OpBlockBytes& Raw(const std::string& b)
    {
        bytes_ += b;
        return *this;
    }
    template <class R> OpBlockBytes& Record(const R& r)
    {
        bytes_.append(reinterpret_cast<const char*>(&r), sizeof r);
        return *this;
    }
    // The header {0, nextId, count, reserved}.
    OpBlockBytes& Header(int32_t nextId, int32_t count, int32_t reserved = 0)
    {
        return I32(0).I32(nextId).I32(count).I32(reserved);
    }
    // An operation's head.
    OpBlockBytes& Head(int32_t type, int32_t id, int32_t targets, int32_t size, int32_t r1 = 0, int32_t r2 = 0)
    {
        return I32(type).I32(id).I32(targets).I32(size).I32(r1).I32(r2);
    }
    OpBlockBytes& Target(const API_Guid& g, int32_t partnerId, int32_t last = 0)
    {
        return Record(g).I32(partnerId).I32(last);
    }
    const std::string& Str() const { return bytes_; }

private:
    std::string bytes_;
};

// A record whose every byte is a recognisable non-zero value (the index plus seed).
template <class R> R Patterned(uint8_t seed)
{
    R r;
    auto* p = reinterpret_cast<uint8_t*>(&r);
    for (size_t i = 0; i < sizeof r; ++i)
        p[i] = uint8_t(i + seed) == 0 ? 1 : uint8_t(i + seed);
    return r;
}

template <class R> R Zeroed()
{
    R r;
    std::memset(static_cast<void*>(&r), 0, sizeof r);
    return r;
}

inline std::string BytesOf(const void* p, size_t n) { return std::string(static_cast<const char*>(p), n); }

}  // namespace woxtest
