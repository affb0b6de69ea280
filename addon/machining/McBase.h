#pragma once
// A machining: one processing feature of a framing piece (an end cut, an end joint, a
// groove, a drilling, a marking, ...). Every machining is the same small record, a type
// code, sixteen real parameters and a text; the code picks the class, and the class reads
// the parameters in its own way and answers the common operations below.
//
// Conventions every class keeps:
// - par[0] is the type code, par[15] the id of the joint operation that made the machining
//   (0 when made by hand). Angles are degrees in the parameters; constructors take radians.
// - Sides 1..6: 1 top, 2 right, 3 bottom, 4 left (the four long faces), 5 the begin face,
//   6 the end face; side n lies on face n - 1 of the plank body. On a long face x runs
//   along the piece from its begin and y across the face; on an end face x runs across the
//   width and y up the height. Codes 1xx are endings of the begin, 2xx of the end.
// - The parameters are values users can edit, so every integer read from them (the code, a
//   side, a kind) goes through McValueToInt, which is defined for every double.

#include <cstdint>

#include "Geom3D.h"
#include "UniString.h"

class CWoxPlankBody;
struct McClipData;

// A parameter as an integer: truncated towards zero. A value that is not finite or lies
// outside the 32-bit range gives kMcNoIntValue, which no type code, side or kind has.
constexpr int32_t kMcNoIntValue = INT32_MIN;
int32_t McValueToInt(double value);

// The leading part of an entry of the machining palette's list.
struct McInfo {
    char name[64];
    double pos;
    int32_t side;
    int32_t extra;
};

// How many entries an edit mask has: one per parameter and one for the text.
constexpr int kMcEditMaskSize = 17;

class CWoxMcBase {
public:
    // How the machining entered its list: 0 loaded from the piece, 1 added, 2 added without
    // merging, 3 updated by a later operation, 4 re-found identical.
    int32_t state = 0;
    // 1 when read from a log piece's legacy machining table, which the log piece writes back.
    int32_t legacy = 0;
    int32_t legacyRow = 0;
    GS::UniString text;
    double par[16] = {};
    // Set by the list to select machinings for removal; never copied, never stored.
    uint8_t removeMark = 0;

    virtual ~CWoxMcBase() = default;

    // The type code of par[0].
    int32_t GetCode() const { return McValueToInt(par[0]); }
    // Clears the record; the class stays.
    void Reset();

    // The operations, in slot order.
    // Copies the parameters (and with the last entry the text) whose mask entries are not
    // 0; true when some parameter entry was not 0.
    virtual bool ApplyEdit(const CWoxMcBase& edited, const double mask[kMcEditMaskSize]);
    virtual CWoxMcBase* Clone() const = 0;
    // Position along the piece for sorting: -1000 the begin, 1000 the end.
    virtual double GetPos() const = 0;
    virtual int32_t GetSide() const = 0;
    // The parameter that holds the side, for a class placed on a side its row names; -1 for
    // one whose side follows from its code or that has none.
    virtual int32_t SideParam() const { return -1; }
    // 0 unrelated, 1 same kind and overlapping, 2 the other is covered by this one.
    virtual int32_t Compare(const CWoxMcBase& other) const;
    // Fits the machining to the piece; false when nothing of it is left there.
    virtual bool ClipToPlank(const CWoxPlankBody& body, McClipData& clip);
    // Widens this machining to cover the other when it can; the other stays as it is.
    virtual bool Merge(const CWoxMcBase& other);
    // Shifts by dx along the length and dy along the height.
    virtual void Move(double dx, double dy) = 0;
    // Shifts an ending's anchor along the length.
    virtual void ExtendEnd(double x) = 0;
    // The piece turned end for end (a half turn about its height axis).
    virtual void MirrorLength(const CWoxPlankBody& body) = 0;
    // The piece mirrored across its width.
    virtual void MirrorAcross(const CWoxPlankBody& body) = 0;
    virtual bool IsSymmetricAcross() const = 0;
    // An empty name, the position and the side.
    virtual void GetInfo(McInfo& out) const;
    // An ending's end plane (unit normal pointing out of the kept material): -1 or 1 for
    // the begin or the end, -2 or 2 for a tenon ending, whose shoulder plane comes with
    // tenonFlag; 0, the plane untouched, for a machining that is no ending.
    virtual int32_t GetEndPlane(const CWoxPlankBody& body, PlaneEq& plane, bool tenonFlag) const;
    // For a machining on an end face: that face's plane moved into the piece by the
    // machining's depth, and -1 or 1 for the begin or the end; 0 otherwise.
    virtual int32_t GetEndFacePlane(const CWoxPlankBody& body, PlaneEq& plane) const;
    // Makes this machining, computed on the source piece, on the target piece: 1 done,
    // -1 failed, 0 not supported.
    virtual int32_t Realize(const CWoxPlankBody& source, const CWoxPlankBody& target);

    // A copy has a clear removal mark; assignment leaves the target's as it was.
    CWoxMcBase(const CWoxMcBase& other);
    CWoxMcBase& operator=(const CWoxMcBase& other);

protected:
    CWoxMcBase() = default;
};

// Any code without a class of its own (300 among them): the row is kept as it came, through
// every operation.
class CWoxMcUnknown : public CWoxMcBase {
public:
    CWoxMcUnknown() = default;
    CWoxMcUnknown* Clone() const override { return new CWoxMcUnknown(*this); }
    double GetPos() const override { return 1000.0; }
    int32_t GetSide() const override { return 0; }
    void Move(double, double) override {}
    void ExtendEnd(double) override {}
    void MirrorLength(const CWoxPlankBody&) override {}
    void MirrorAcross(const CWoxPlankBody&) override {}
    bool IsSymmetricAcross() const override { return false; }
};

// The largest magnitude a parameter of a machining may have: far beyond any piece, count or
// flag, and far inside the integer range of the polygon engine.
constexpr double kMcParamLimit = 1e9;

// Whether the machining is a damaged row: its class is placed on a side its row names and
// the row names none of 1..6 (a side that is no number, infinite, beyond every integer, or an
// integer outside 1..6), or a parameter of a class with geometry is no number or lies beyond
// kMcParamLimit. A damaged row stays in its list as it was stored, takes part in no geometry
// (clipping, merging, moving, mirroring, realizing) and is written back unchanged.
bool McIsDamaged(const CWoxMcBase& mc);

// A new machining of the class for the code, every field 0 but par[0] = code; null for 0.
CWoxMcBase* McCreate(int32_t code);

// Orders two machinings by their values: par[0] to par[15] within 1e-4 (a NaN equal to a
// NaN and after every number), then the text. 0 when they are equal, else -1 or 1.
int32_t CompareMcValues(const CWoxMcBase& a, const CWoxMcBase& b);
