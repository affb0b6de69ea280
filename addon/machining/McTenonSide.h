#pragma once
// A tenon made on a face of a piece, for a joint onto its side (400).
//
// par1 position along the length, par2 the tenon's bottom across the face, par3 length,
// par4 width, par5 height, par6 rotation (degrees), par7 the old form's width addition,
// par8 rounding radius, par9 side (2, 4, 5 or 6), par10 kind (1 tenon and mortise,
// 2 dovetail), par11 widening angle (degrees), par12 form flags.
//
// Two forms are stored: with bit value 1 of par12 (every tenon made now) par6 is the
// rotation and par3, par4 are the length and width. Without it (older data) there is no
// rotation, and the length is par3 + par6 and the width par4 + par7.

#include "machining/McBase.h"

class PlanePolygon;
class PolyShape;

class CWoxMcTenonSide : public CWoxMcBase {
public:
    CWoxMcTenonSide() { par[12] = 1; }
    // Angles in radians; sideIndex is the face index (the side less 1).
    CWoxMcTenonSide(int32_t kind, int32_t sideIndex, double position, double bottom, double length, double width,
                    double height, double roundingR, double wideningAngle, double rotation);
    CWoxMcTenonSide* Clone() const override { return new CWoxMcTenonSide(*this); }
    double GetPos() const override;
    int32_t GetSide() const override;
    int32_t Compare(const CWoxMcBase& other) const override;
    bool ClipToPlank(const CWoxPlankBody& body, McClipData& clip) override;
    bool Merge(const CWoxMcBase& other) override;
    void Move(double dx, double dy) override;
    void ExtendEnd(double) override {}
    void MirrorLength(const CWoxPlankBody& body) override;
    void MirrorAcross(const CWoxPlankBody& body) override;
    bool IsSymmetricAcross() const override { return false; }
    // An edit that sets the current form (bit 0 of par12 in the mask) first brings an
    // older-form tenon into the current form, so that its length, width and turn stay what
    // they were; then the masked fields, of par12 only the masked bits.
    bool ApplyEdit(const CWoxMcBase& edited, const double mask[kMcEditMaskSize]) override;

    bool IsCurrentForm() const;
    double EffectiveLength() const;
    double EffectiveWidth() const;
    // The rotation in degrees; 0 in the old form.
    double Rotation() const;

    // The tenon's base rectangle on its face mapped into the target plane's axes; empty for
    // a side outside 1..6.
    void GetOutline(const CWoxPlankBody& body, const PlanePolygon& targetPlane, PolyShape& out) const;
    // 0 when the other is the same tenon; else the difference of the first differing
    // integer field (kind, side) or the sign of the first differing real one.
    int32_t CompareShape(const CWoxMcBase& other) const;

private:
    // Puts the old form's additions into the length and width and sets the current form,
    // so that mirroring keeps the tenon's size.
    void ToCurrentForm();
    // Mirrors the tenon's base across the face of width w.
    void FlipOnFace(double w);
};
