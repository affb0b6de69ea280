#pragma once
// The ending machinings: the shapes a piece ends in. Codes 1xx sit on the begin (side 5),
// 2xx on the end (side 6), and an ending's position sorts it to its end of the piece.

#include "machining/McBase.h"

struct Vector3D;
class PlanePolygon;
class PolyShape;

// Every ending's position and side follow from its code.
double McEndingPos(const CWoxMcBase& ending);
int32_t McEndingSide(const CWoxMcBase& ending);

// 100 / 200, no longer made: par1 angle at the top, par2 angle at the side (degrees),
// par3 and par4 the straight lengths belonging to them.
class CWoxMcAngledEndingOld : public CWoxMcBase {
public:
    CWoxMcAngledEndingOld* Clone() const override { return new CWoxMcAngledEndingOld(*this); }
    double GetPos() const override { return McEndingPos(*this); }
    int32_t GetSide() const override { return McEndingSide(*this); }
    int32_t Compare(const CWoxMcBase& other) const override;
    void Move(double, double) override {}
    void ExtendEnd(double) override {}
    void MirrorLength(const CWoxPlankBody& body) override;
    void MirrorAcross(const CWoxPlankBody& body) override;
    bool IsSymmetricAcross() const override;
    int32_t GetEndPlane(const CWoxPlankBody& body, PlaneEq& plane, bool tenonFlag) const override;
};

// 101 / 201: par1 plan angle and par2 tilt (degrees, 90 square), par3..par5 the anchor
// offsets along the length (into the piece), the width and the height.
class CWoxMcAngledEnding : public CWoxMcBase {
public:
    CWoxMcAngledEnding() = default;
    // Angles in radians.
    CWoxMcAngledEnding(int32_t code, double angle, double tilt, double anchorX, double anchorY, double anchorZ);
    CWoxMcAngledEnding* Clone() const override { return new CWoxMcAngledEnding(*this); }
    double GetPos() const override { return McEndingPos(*this); }
    int32_t GetSide() const override { return McEndingSide(*this); }
    void Move(double dx, double dy) override;
    void ExtendEnd(double x) override;
    void MirrorLength(const CWoxPlankBody& body) override;
    void MirrorAcross(const CWoxPlankBody& body) override;
    bool IsSymmetricAcross() const override;
    int32_t GetEndPlane(const CWoxPlankBody& body, PlaneEq& plane, bool tenonFlag) const override;
    // Cuts the target piece at this ending's plane computed on the source piece.
    int32_t Realize(const CWoxPlankBody& source, const CWoxPlankBody& target) override;
};

// 110 / 210, the old joint ending: par1 tenon length, par2..par4 borders top, bottom and
// sides, par5 rounding radius, par6 angle at the top and par7 tilt (degrees), par8 kind
// (1 tenon and mortise, 2 dovetail), par11 widening angle (degrees).
class CWoxMcAngledEndingTenonOld : public CWoxMcBase {
public:
    CWoxMcAngledEndingTenonOld() = default;
    // Angles in radians.
    CWoxMcAngledEndingTenonOld(int32_t code, int32_t kind, double angleTop, double tiltAngle, double tenonLength,
                               double borderTop, double borderBottom, double borderSides, double roundingR,
                               double wideningAngle);
    CWoxMcAngledEndingTenonOld* Clone() const override { return new CWoxMcAngledEndingTenonOld(*this); }
    double GetPos() const override { return McEndingPos(*this); }
    int32_t GetSide() const override { return McEndingSide(*this); }
    int32_t Compare(const CWoxMcBase& other) const override;
    void Move(double, double) override {}
    void ExtendEnd(double) override {}
    void MirrorLength(const CWoxPlankBody& body) override;
    void MirrorAcross(const CWoxPlankBody& body) override;
    bool IsSymmetricAcross() const override;
    int32_t GetEndPlane(const CWoxPlankBody& body, PlaneEq& plane, bool tenonFlag) const override;
};

// 111 / 211, a hidden shoe: the text is the shoe's id in the settings; par1..par3 plate
// width, height and depth, par4 and par5 groove depth and width, par6..par9 the drills
// (topmost, from the end, diameter, spacing), par10 drill count, par11 anchor side 1..4,
// par12 the second row's drill distance.
class CWoxMcHiddenShoeEnding : public CWoxMcBase {
public:
    CWoxMcHiddenShoeEnding() = default;
    // From values; a null id gives an empty text.
    CWoxMcHiddenShoeEnding(int32_t code, const char* id, double p1, double p2, double p3, double p4, double p5,
                           double p6, double p7, double p8, double p9, int32_t drillCount, int32_t anchorSide,
                           double drillDistance2);
    // From the shoe of that id in the main settings' "balkhiddenjoints" (the first shoe
    // there when none has the id). A customY1 that is not 0 replaces the topmost drill, and
    // the plate height follows it through the shoe's "cutheight_customy1" formula.
    CWoxMcHiddenShoeEnding(int32_t code, const char* id, double customY1, int32_t anchorSide);
    CWoxMcHiddenShoeEnding* Clone() const override { return new CWoxMcHiddenShoeEnding(*this); }
    double GetPos() const override { return McEndingPos(*this); }
    int32_t GetSide() const override { return McEndingSide(*this); }
    int32_t Compare(const CWoxMcBase& other) const override;
    void Move(double, double) override {}
    void ExtendEnd(double) override {}
    void MirrorLength(const CWoxPlankBody& body) override;
    void MirrorAcross(const CWoxPlankBody&) override {}
    bool IsSymmetricAcross() const override { return true; }
    int32_t GetEndFacePlane(const CWoxPlankBody& body, PlaneEq& plane) const override;
};

// 112 / 212, tenon or mortise: par1 angle and par2 bevel (degrees, 90 square), par3..par5
// anchor offsets, par6 anchor side 1..4 (others count as 3), par7 kind (1 tenon, 2 dovetail,
// 3 mortise, 4 dovetail mortise, 5 and 6 a log-house maker's dovetail tenon and pocket),
// par8 rotation (degrees), par9 length or depth, par10 width, par11 height, par12 rounding
// radius, par13 widening angle.
class CWoxMcEndingTenonMort : public CWoxMcBase {
public:
    CWoxMcEndingTenonMort* Clone() const override { return new CWoxMcEndingTenonMort(*this); }
    double GetPos() const override { return McEndingPos(*this); }
    int32_t GetSide() const override { return McEndingSide(*this); }
    int32_t Compare(const CWoxMcBase& other) const override;
    void Move(double dx, double dy) override;
    void ExtendEnd(double x) override;
    void MirrorLength(const CWoxPlankBody& body) override;
    void MirrorAcross(const CWoxPlankBody& body) override;
    bool IsSymmetricAcross() const override;
    int32_t GetEndPlane(const CWoxPlankBody& body, PlaneEq& plane, bool tenonFlag) const override;

    // Where the tenon's line meets the end plane (r), and the plane's two section axes
    // turned by the rotation; false when the line runs parallel to the plane.
    bool CalcTenonAxes(const CWoxPlankBody& body, const PlaneEq& endPlane, Vector3D& r, Vector3D& a1,
                       Vector3D& a2) const;
    // The tenon's section rectangle in the target plane's axes; empty without an end plane.
    void GetMortiseOutline(const CWoxPlankBody& body, const PlanePolygon& targetPlane, PolyShape& out) const;
};

// 113 / 213, a scarf joint: par1 anchor side 1..4 (others count as 1), par2 anchor offset along
// the length, par3 and par4 the joint's lengths A and B, par5 drill diameter, par6 drill
// count, par7 the kind in its low three bits, par8 middle drill distance.
class CWoxMcJointEnd : public CWoxMcBase {
public:
    CWoxMcJointEnd* Clone() const override { return new CWoxMcJointEnd(*this); }
    double GetPos() const override { return McEndingPos(*this); }
    int32_t GetSide() const override { return McEndingSide(*this); }
    int32_t Compare(const CWoxMcBase& other) const override;
    void Move(double, double) override {}
    void ExtendEnd(double) override {}
    void MirrorLength(const CWoxPlankBody& body) override;
    void MirrorAcross(const CWoxPlankBody& body) override;
    bool IsSymmetricAcross() const override;
    int32_t GetEndPlane(const CWoxPlankBody& body, PlaneEq& plane, bool tenonFlag) const override;
};

// 114 / 214, a V-shaped end of two planes: par1 the face of the ridge point 1..4 (0 counts
// as 1), par2 and par3 the ridge point, par4..par7 the planes' angles, par8..par12 derived
// from them for the piece.
class CWoxMcVCutEnd : public CWoxMcBase {
public:
    CWoxMcVCutEnd* Clone() const override { return new CWoxMcVCutEnd(*this); }
    double GetPos() const override { return McEndingPos(*this); }
    int32_t GetSide() const override { return McEndingSide(*this); }
    int32_t Compare(const CWoxMcBase& other) const override;
    bool ClipToPlank(const CWoxPlankBody& body, McClipData& clip) override;
    void Move(double, double) override {}
    void ExtendEnd(double x) override;
    void MirrorLength(const CWoxPlankBody& body) override;
    void MirrorAcross(const CWoxPlankBody& body) override;
    bool IsSymmetricAcross() const override { return false; }
    int32_t GetEndPlane(const CWoxPlankBody& body, PlaneEq& plane, bool tenonFlag) const override;

    // Recomputes par8..par12 for the body.
    void UpdateDerived(const CWoxPlankBody& body);
};
