#pragma once
// Machinings on the faces of a piece: drillings, markings, reinforcements, saw cuts and
// balk narrowings.

#include "machining/McBase.h"

class CWoxPlankHandlerPlank;
class XmlNode;

// 302: par1 and par2 the centre on the face, par3 diameter, par4 depth (0 through), par5
// side 1..6.
class CWoxMcDrill : public CWoxMcBase {
public:
    CWoxMcDrill() { par[0] = 302; }
    CWoxMcDrill* Clone() const override { return new CWoxMcDrill(*this); }
    double GetPos() const override;
    int32_t GetSide() const override;
    int32_t Compare(const CWoxMcBase& other) const override;
    bool ClipToPlank(const CWoxPlankBody& body, McClipData& clip) override;
    bool Merge(const CWoxMcBase& other) override;
    void Move(double dx, double dy) override;
    void ExtendEnd(double) override {}
    void MirrorLength(const CWoxPlankBody& body) override;
    void MirrorAcross(const CWoxPlankBody& body) override;
    bool IsSymmetricAcross() const override { return true; }
    int32_t GetEndFacePlane(const CWoxPlankBody& body, PlaneEq& plane) const override;
};

// 303: par1..par4 the line, par5 text position along it (1 left, 2 middle, 3 right), par6
// across it (1 bottom, 2 middle, 3 top), par7 font size, par8 side 1..6, par9 a signed value
// that turns its sign with the line's direction, par10 flags (1 Woxbuilder manages, 2 text
// parallel with the line, 4 line not drawn, 8 only in 3D); the text is the marking's text.
class CWoxMcMarking : public CWoxMcBase {
public:
    CWoxMcMarking() { par[0] = 303; }
    CWoxMcMarking(const GS::UniString& text, double x1, double y1, double x2, double y2, double textX, double textY,
                  double fontSize, int32_t face, double textAngle);
    bool ApplyEdit(const CWoxMcBase& edited, const double mask[kMcEditMaskSize]) override;
    CWoxMcMarking* Clone() const override { return new CWoxMcMarking(*this); }
    double GetPos() const override;
    int32_t GetSide() const override;
    int32_t Compare(const CWoxMcBase& other) const override;
    // Turns a line drawn backwards round, clips it to its face and drops a marking that
    // lies inside a groove of its face (the groove outlines of face f in clip.lists[f]).
    bool ClipToPlank(const CWoxPlankBody& body, McClipData& clip) override;
    bool Merge(const CWoxMcBase& other) override;
    void Move(double dx, double dy) override;
    void ExtendEnd(double) override {}
    void MirrorLength(const CWoxPlankBody& body) override;
    void MirrorAcross(const CWoxPlankBody& body) override;
    bool IsSymmetricAcross() const override { return false; }

    // The text placement of a settings node: "markxpos", "markypos", "marksize" and
    // "marktextdir"; attributes that are missing leave their fields.
    void ReadMarkSettings(const XmlNode& node);
};

// 304: the text names a reinforcement preset (or is empty); par1 and par2 the centre on the
// face, par3 extent along the length (0 the whole length), par4 height, par5 thickness, par6
// side 1..6, par7 on both sides, par8 inside the plank, par9 material number, par11 flags.
class CWoxMcReinforce : public CWoxMcBase {
public:
    CWoxMcReinforce() { par[0] = 304; }
    CWoxMcReinforce* Clone() const override { return new CWoxMcReinforce(*this); }
    double GetPos() const override;
    int32_t GetSide() const override;
    int32_t Compare(const CWoxMcBase& other) const override;
    bool ClipToPlank(const CWoxPlankBody& body, McClipData& clip) override;
    // Of the flags (par11) only the bits of the mask entry change.
    bool ApplyEdit(const CWoxMcBase& edited, const double mask[kMcEditMaskSize]) override;
    bool Merge(const CWoxMcBase& other) override;
    void Move(double dx, double dy) override;
    void ExtendEnd(double) override {}
    void MirrorLength(const CWoxPlankBody& body) override;
    void MirrorAcross(const CWoxPlankBody& body) override;
    bool IsSymmetricAcross() const override { return false; }

    // Sets the new plank up as this reinforcement's support plank on the face (0..3) of the
    // reinforced piece's body: tied to that piece, on its story and layer, lying on the face
    // (inside the piece with par8), and with the piece's machinings made real on it.
    void PlaceSupportPlank(const CWoxPlankBody& body, int32_t face, CWoxPlankHandlerPlank& plank) const;
};

// 305: par1 side, par2 start along the length, par3 length (0 to the end of the piece),
// par4 and par5 the cut's A and B, par6 and par7 its angles C and D (degrees), par8 sides
// (0 just sawing, 1 a cutter for square edges).
class CWoxMcSaw : public CWoxMcBase {
public:
    CWoxMcSaw() { par[0] = 305; }
    CWoxMcSaw* Clone() const override { return new CWoxMcSaw(*this); }
    double GetPos() const override { return par[2]; }
    int32_t GetSide() const override;
    int32_t Compare(const CWoxMcBase& other) const override;
    bool ClipToPlank(const CWoxPlankBody& body, McClipData& clip) override;
    bool Merge(const CWoxMcBase& other) override;
    void Move(double dx, double dy) override;
    void ExtendEnd(double) override {}
    void MirrorLength(const CWoxPlankBody& body) override;
    void MirrorAcross(const CWoxPlankBody& body) override;
    bool IsSymmetricAcross() const override;
};

// 401: par1 centre along the length, par2 length, par3..par5 the cuts at the top, the
// bottom and the sides.
class CWoxMcBalkJoint : public CWoxMcBase {
public:
    CWoxMcBalkJoint() = default;
    CWoxMcBalkJoint(double position, double length, double cutTop, double cutBottom, double cutSides);
    CWoxMcBalkJoint* Clone() const override { return new CWoxMcBalkJoint(*this); }
    double GetPos() const override { return par[1]; }
    int32_t GetSide() const override { return 1; }
    int32_t Compare(const CWoxMcBase& other) const override;
    bool ClipToPlank(const CWoxPlankBody& body, McClipData& clip) override;
    bool Merge(const CWoxMcBase& other) override;
    void Move(double dx, double) override { par[1] += dx; }
    void ExtendEnd(double) override {}
    void MirrorLength(const CWoxPlankBody& body) override;
    void MirrorAcross(const CWoxPlankBody&) override {}
    bool IsSymmetricAcross() const override { return true; }
};
