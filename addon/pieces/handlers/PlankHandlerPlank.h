#pragma once
// The handler of one plank piece: its library-part parameters and the operations that keep
// the plank's shape consistent with them. The parameters are here today; the shape
// operations come with the framing model and refuse to run until then.

#include "shell/host/ParamHandler.h"

class CWoxPlankHandlerPlank {
public:
    CWoxPlankHandlerPlank() = default;
    CWoxPlankHandlerPlank(const CWoxPlankHandlerPlank&) = delete;
    CWoxPlankHandlerPlank& operator=(const CWoxPlankHandlerPlank&) = delete;

    vx::CParamHandler& GetParams() { return params_; }

    // Width (iWidth) and height (iHeight), at least the minimum; false when clamped.
    bool SetWidth(double value, double minimum = 1e-4);
    bool SetHeight(double value, double minimum = 1e-4);
    // The material's fixed length (iMatFixLen, 0 for none); the end follows a non-zero one.
    void SetMatFixLen(double length);

private:
    vx::CParamHandler params_;
};
