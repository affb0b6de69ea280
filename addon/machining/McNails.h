#pragma once
// Nails: groups of nails in rows and columns, and nail lines.

#include "machining/McBase.h"
#include "machining/McHelpers.h"

class PolyShape;

// 306: par1 and par2 the first nail, par3 columns, par4 rows, par5 and par6 the directions
// from column to column and from row to row (degrees), par7 and par8 their spacings, par9
// flags (1 both sides, 2 Woxbuilder manages), par10 side 1..6.
class CWoxMcNailGroup : public CWoxMcBase {
public:
    CWoxMcNailGroup() { par[0] = 306; }
    CWoxMcNailGroup* Clone() const override { return new CWoxMcNailGroup(*this); }
    double GetPos() const override;
    int32_t GetSide() const override;
    int32_t Compare(const CWoxMcBase& other) const override;
    bool ClipToPlank(const CWoxPlankBody& body, McClipData& clip) override;
    bool Merge(const CWoxMcBase& other) override { return Compare(other) == 2; }
    void Move(double dx, double dy) override;
    void ExtendEnd(double) override {}
    void MirrorLength(const CWoxPlankBody& body) override;
    void MirrorAcross(const CWoxPlankBody& body) override;
    bool IsSymmetricAcross() const override { return false; }
    // Of the flags (par9) only the bits of the mask entry change: an edit of "Both sides"
    // leaves whether Woxbuilder manages the group.
    bool ApplyEdit(const CWoxMcBase& edited, const double mask[kMcEditMaskSize]) override
    {
        return mc::ApplyEditKeepingBits(*this, edited, mask, 9);
    }

    // The parallelogram the nails span on their face, grown by the margin on every side,
    // finished.
    void NailGroupOutline(double margin, PolyShape& out) const;
};

// 307: par1..par4 the line, par5 spacing, par6 flags (1 both sides, 2 Woxbuilder manages),
// par7 side 1..6.
class CWoxMcNailLine : public CWoxMcBase {
public:
    CWoxMcNailLine() { par[0] = 307; }
    CWoxMcNailLine* Clone() const override { return new CWoxMcNailLine(*this); }
    double GetPos() const override;
    int32_t GetSide() const override;
    int32_t Compare(const CWoxMcBase& other) const override;
    bool ClipToPlank(const CWoxPlankBody& body, McClipData& clip) override;
    bool Merge(const CWoxMcBase& other) override { return Compare(other) == 2; }
    void Move(double dx, double dy) override;
    void ExtendEnd(double) override {}
    void MirrorLength(const CWoxPlankBody& body) override;
    void MirrorAcross(const CWoxPlankBody& body) override;
    bool IsSymmetricAcross() const override { return false; }
    // Of the flags (par6) only the bits of the mask entry change.
    bool ApplyEdit(const CWoxMcBase& edited, const double mask[kMcEditMaskSize]) override
    {
        return mc::ApplyEditKeepingBits(*this, edited, mask, 6);
    }
};

// The angle a (degrees) of a direction on an end face after mirroring across the width.
double MirrorAngleOnEnd(double a);
