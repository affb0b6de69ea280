#pragma once
// The groove (301): a straight slot in one face of a piece. par1..par4 its reference line
// (x1, y1)-(x2, y2) on the face, par5 depth, par6 width (towards the line's left), par7
// cross angle and par9 tilt (degrees), par8 face 1..6, par10 type (0 normal, 1 round,
// 2 drip groove, 3 saw groove), par11 flags (bit value 1: Woxbuilder manages).

#include "machining/McBase.h"

struct Vector3D;
struct CWoxBottomLine3D;
struct Line2D;
class PolyShape;
class IWoxPlankHandler;

// A line of a groove's projection on a plank face, in that face's coordinates.
struct GrooveInfoLine {
    double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
    double length = 0.0;  // 0 for a chord shorter than 5e-4
};

// How a groove shows on one long face of its plank: where the face meets the groove's box
// on the reference side, at the bottom and on the other side.
struct GrooveInfoProjection {
    int32_t side = 0;  // 1..6
    GrooveInfoLine lineref, linebot, lineother;
};

// A groove described for listing and CNC scripts; the names are the script's keys.
struct GrooveInfo {
    // A bird's mouth: one side wall runs inside the plank, the other leaves it.
    bool isBird = false;
    bool isBirdBeg90 = false, isBirdEnd90 = false;
    int32_t birdBegCutFace = 0, birdEndCutFace = 0;
    // par0 to par11 of the groove the box makes in the plank seen as a crossing; its face
    // (index 8) stays 0 when there is none.
    double birdAltGro[12] = {};
    // A V cut at an end: two walls left, cut only by the begin (vBeg) or the end (vEnd),
    // which then holds the long face 1..4 their meeting line leaves through.
    int32_t vBeg = 0, vEnd = 0, vHun = 0;
    double vAngleR = 0.0, vBevelR = 0.0, vAngleL = 0.0, vBevelL = 0.0;  // radians
    double vFaceX = 0.0, vFaceY = 0.0;
    // Whether the plank goes on beyond the groove's start, reference side, left side, end.
    bool begIn = false, refIn = false, leftIn = false, endIn = false;
    GrooveInfoProjection projside1, projside2;
    // Set by the caller: the V cut's angles are taken on the face the cut leaves through
    // rather than on the one after it.
    bool vCutToCurrent = false;
};

class CWoxMcGroove : public CWoxMcBase {
public:
    // A view of a groove's parameters, without a copy. In the face's own axes x and y lie
    // in the face as for every machining and z is the face's outward normal; a groove goes
    // into the piece, against z.
    class SParams {
    public:
        explicit SParams(double* p) : p_(p) {}

        double& x1() { return p_[1]; }
        double x1() const { return p_[1]; }
        double& y1() { return p_[2]; }
        double y1() const { return p_[2]; }
        double& x2() { return p_[3]; }
        double x2() const { return p_[3]; }
        double& y2() { return p_[4]; }
        double y2() const { return p_[4]; }
        double& depth() { return p_[5]; }
        double depth() const { return p_[5]; }
        double& width() { return p_[6]; }
        double width() const { return p_[6]; }
        double& crossAngle() { return p_[7]; }
        double crossAngle() const { return p_[7]; }
        double& face() { return p_[8]; }
        double face() const { return p_[8]; }
        double& tilt() { return p_[9]; }
        double tilt() const { return p_[9]; }
        double& type() { return p_[10]; }
        double type() const { return p_[10]; }
        double& flags() { return p_[11]; }
        double flags() const { return p_[11]; }

        // The face index 0..5; std::out_of_range for a face outside 1..6.
        int32_t GetSideZeroBasedX() const;
        // Brings the cross angle and the tilt into (-270, 270).
        void NormalizeAngles();
        // The groove's mouth on the face: the line and the line moved across by the width to
        // its left, finished; false when it has no area (a line shorter than 1e-5 keeps its
        // two points).
        bool GetOutline(PolyShape& out) const;
        // The reference line moved to its left by the distance, measured across the sloping
        // wall (divided by the cosine of the cross angle unless the wall stands square to
        // the face).
        void GetOffsetLine(double distance, Line2D& out) const;
        // The groove's axes in the face's axes: along the bottom, across to the left and down
        // into the piece. Returns the length projected onto the face, 0 (axes untouched)
        // for a line shorter than 1e-4.
        double CalcAxes(Vector3D& along, Vector3D& across, Vector3D& third) const;
        // CalcAxes turned into the world (unless the face is outside 1..6), written into the
        // record of nine reals when one is given, then expressed in the piece's own axes.
        double CalcAxesOnPlank(const CWoxPlankBody& body, Vector3D& along, Vector3D& across, Vector3D& third,
                               double* record) const;
        // Moves the reference line to the groove's other long edge; the groove stays where
        // it is.
        void SwapRefSide();
        // Describes a tilted groove again with its reference line turned a quarter turn;
        // false when its axes miss the face.
        bool Rotate();
        // Describes the groove from its other end.
        void Reverse();
        // The groove's box as a body, with a height margin and begin and end extensions.
        bool CalcGroBody(const CWoxPlankBody& body, CWoxPlankBody& out, double margin, double begExt,
                         double endExt) const;

    private:
        double* p_;
    };

    CWoxMcGroove() { par[0] = 301; }
    // Angles in radians; the angles are normalised.
    CWoxMcGroove(double x1, double y1, double x2, double y2, double depth, double width, double crossAngle,
                 double tilt, int32_t face);

    SParams Params() { return SParams(par); }
    const SParams Params() const { return SParams(const_cast<double*>(par)); }

    bool ApplyEdit(const CWoxMcBase& edited, const double mask[kMcEditMaskSize]) override;
    CWoxMcGroove* Clone() const override { return new CWoxMcGroove(*this); }
    double GetPos() const override;
    int32_t GetSide() const override;
    int32_t SideParam() const override { return 8; }
    int32_t Compare(const CWoxMcBase& other) const override;
    bool ClipToPlank(const CWoxPlankBody& body, McClipData& clip) override;
    bool Merge(const CWoxMcBase& other) override;
    void Move(double dx, double dy) override;
    void ExtendEnd(double) override {}
    void MirrorLength(const CWoxPlankBody& body) override;
    void MirrorAcross(const CWoxPlankBody& body) override;
    bool IsSymmetricAcross() const override;
    int32_t GetEndFacePlane(const CWoxPlankBody& body, PlaneEq& plane) const override;
    int32_t Realize(const CWoxPlankBody& source, const CWoxPlankBody& target) override;

    // The groove's box on the piece (no margin, no extensions) and its bottom line; false
    // when it cannot be built. std::out_of_range for a face outside 1..6.
    bool CalcGroAxes(const CWoxPlankBody& body, CWoxBottomLine3D& line, CWoxPlankBody& box) const;
    // The groove's description for listing and CNC scripts (vCutToCurrent set by the
    // caller). std::out_of_range for a face outside 1..6.
    void GetGroInfo(IWoxPlankHandler* plank, GrooveInfo& info) const;
};
