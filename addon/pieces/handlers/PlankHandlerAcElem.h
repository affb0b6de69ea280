#pragma once
// The read-only piece of a host element that can be read as a plank (a wall, column, beam,
// slab or steel-section or element-layer object), so that tools can fit pieces to it as to
// another piece; element code also builds one to read a wall as a piece.

#include "pieces/handlers/PlankHandlerReadOnly.h"

class CWoxPlankHandlerAcElem : public CWoxPlankHandlerReadOnly {
public:
    // vx::CAcadException 0x8106038a naming the class when the element cannot be read as a
    // piece.
    explicit CWoxPlankHandlerAcElem(const API_Element& elem);

    // Whether the element's axis can be read: the test the factory makes before it builds
    // one. It reads the element only.
    static bool CanWrap(const API_Element& elem);

    // The element's axis above its story. vx::CAcadException 0x81060387 with the element's
    // GUID when it can no longer be read.
    void GetBottomLine3D(CWoxBottomLine3D& line, int32_t options) override;

protected:
    const char* ClassName() const override { return "CWoxPlankHandlerAcElem"; }
};
