#pragma once
// The read-only piece of a host plane roof: a block lying in the roof's underside across
// its pivot line, so that tools can cut and fit pieces against a roof plane as against
// another piece.

#include "geometry/PolyShape.h"
#include "pieces/handlers/PlankHandlerReadOnly.h"

class CWoxPlankHandlerRoof : public CWoxPlankHandlerReadOnly {
public:
    explicit CWoxPlankHandlerRoof(const API_Element& elem);

    // From the outline's far side in the roof's underside across the pivot line, as wide as
    // the outline along it and as high as the roof is thick. vx::CAcadException 0x81060001
    // for a roof that is not a plane roof ("Unsupported roof type"), one standing at 90
    // degrees ("Roof angle too close to 90 deg") and one without outline.
    void GetBottomLine3D(CWoxBottomLine3D& line, int32_t options) override;

protected:
    const char* ClassName() const override { return "CWoxPlankHandlerRoof"; }

private:
    PolyShape outline_;
};
