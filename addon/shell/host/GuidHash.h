#pragma once
// A hash of an element's GUID, for look-ups by GUID that never walk their entries in order.
// A command over thousands of planks looks each one up several times; a hash finds it in one
// or two reads of memory where a sorted tree walks a dozen nodes, each as likely out of the
// cache as the plank's own data.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "ApiTypes.h"

struct ApiGuidHash {
    size_t operator()(const API_Guid& g) const noexcept
    {
        uint64_t a, b;
        std::memcpy(&a, &g, sizeof a);
        std::memcpy(&b, reinterpret_cast<const char*>(&g) + sizeof a, sizeof b);
        // Every bit of both halves reaches the low bits the table's buckets are taken from.
        uint64_t x = a ^ (b * 0x9E3779B97F4A7C15ull);
        x ^= x >> 33;
        x *= 0xFF51AFD7ED558CCDull;
        x ^= x >> 33;
        return size_t(x);
    }
};

struct ApiGuidPairHash {
    size_t operator()(const std::pair<API_Guid, API_Guid>& p) const noexcept
    {
        const ApiGuidHash h;
        return h(p.first) * 31u + h(p.second);
    }
};
