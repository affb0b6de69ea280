#pragma once
// The wrapper of one host element during a command. The framing model fills it in; what
// is here is what the shell already asks of a piece.

#include <cstdint>

class CWoxElemBase {
public:
    virtual ~CWoxElemBase() = default;
    // The projection type; 0 for a piece that is no projection. With a record, fills it.
    virtual int32_t GetProjInfo(void* info) = 0;
};
