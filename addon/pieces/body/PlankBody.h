#pragma once
// The solid of one framing piece as six planar faces with outward normals. A body is a
// plain value: built for one question, copied freely, owning nothing but its faces. A
// point is inside when its signed distance n.p + d is not positive for all six planes.
//
// Faces, in this fixed order (origin, local x, local y, rectangle):
//   0 top        +Z  P0 + h*Z - w/2*Y   X   Y   L x w
//   1 right side -Y  P0 - w/2*Y         X   Z   L x h
//   2 bottom     -Z  P0 - w/2*Y         X   Y   L x w
//   3 left side  +Y  P0 + w/2*Y         X   Z   L x h
//   4 begin end  -X  P0 + w/2*Y         -Y  Z   w x h
//   5 end        +X  P0 + L*X + w/2*Y   -Y  Z   w x h
// So on faces 0 to 3 local x is the position along the piece from its begin; on faces 0
// and 2 local y is the distance from the right side, on 1 and 3 the height above the
// bottom; on 4 and 5 local x runs from the left side to the right side.

#include <cstdint>
#include <string>
#include <vector>

#include "geometry/BottomLine3D.h"
#include "geometry/PolyShape.h"
#include "geometry/Vector3D.h"

class IWoxPlankHandler;
class CWoxMcList;
class CWoxMcGroove;

// The opposite faces, in the order the crossed-pair search tries them.
constexpr int kOppositeFacePairs[3][2] = {{1, 3}, {0, 2}, {4, 5}};

// Grows, shrinks or moves a body as it is built; all zero is the plain piece.
struct PlankBodyOffsets {
    double top = 0.0;        // height added above
    double bottom = 0.0;     // height added below (the bottom line is lowered by it)
    double left = 0.0;       // width added on the +Y side
    double right = 0.0;      // width added on the -Y side
    double lift = 0.0;       // move along +Z
    double sideShift = 0.0;  // move along +Y
    double refX = 0.0, refY = 0.0, refZ = 0.0;
    // When set, the sideways move goes to the side of the piece on which the reference
    // point lies (mirrored when it lies on the right).
    uint8_t useRefPoint = 0;
    double widthOverride = 0.0;   // when not 0 it replaces the width
    double heightOverride = 0.0;  // when not 0 it replaces the height
    double begExt = 0.0;          // the begin moves back along -X (negative shortens)
    double endExt = 0.0;          // the end moves on along +X
};

// What one face of another body answers to this body's prism.
struct BodyFaceHit {
    bool lineMeetsPlane = false;  // this body's infinite bottom line meets the face's plane
    bool inBand = false;
    Vector3D point;               // where it meets
    double position = 0.0;        // signed distance of the point from P0 along the line
    PolyShape cut;                // the quadrilateral this body's four long sides cut out of the plane
    PolyShape overlap;            // the cut within the face polygon
};

struct BodyHits {
    BodyFaceHit faces[6];  // indexed like the other body's faces
    int32_t overlapCount = 0;
    int32_t bandCount = 0;

    void Clear();
};

// One long side of a body: the face and what is left of it.
struct PlankSidePolygons {
    PlanePolygon face;
    PolyShapeList polygons;  // in the face's local coordinates
};

// What a body hands to a machining that clips itself to the piece, built once per save of
// the piece's machining list.
struct McClipData {
    // The face areas nailing may use, filled by the first nail clipping that needs them.
    std::vector<PlankSidePolygons> sides;
    // Per face (index 0..5), the outlines of the grooves lying on it.
    std::vector<PolyShapeList> lists;
    // The list being saved: a machining that splits while it is clipped appends its other
    // pieces here (state 2), and the save writes them too. Not owned.
    CWoxMcList* list = nullptr;

    // Destroys and frees the polygon lists, then the side records.
    void Clear();
};

// Where another body's end planes lie along this body's bottom line: slot 0 the begin
// side (and the long faces), slot 1 the end face. Every plane's normal points out of the
// other body, whether its end is plain or shaped by an ending.
struct EndFacePlanes {
    struct Slot {
        PlaneEq plane{0, 0, 0, 0};
        uint8_t lineMeets = 0;
        Vector3D point;
        double position = 0.0;
    };
    Slot slots[2];
};

// The part of one body inside another as a clip gathers it, in the first body's box: along
// its length from P0, across its width from the right side, up its height from the bottom.
// Each range counts once touched.
struct PlankBodyClipRanges {
    struct Range {
        double lo = 1e100;
        double hi = -1e100;
        bool touched = false;
        void Add(double v);
        void Add(double a, double b)
        {
            Add(a);
            Add(b);
        }
    };
    Range along, across, up;

    // What is left of face i (0 to 5) cut by the other body, as its local box, widens the two
    // ranges the face's axes run along (w: the body's width).
    void AddFaceBox(int i, const Box2DData& b, double w);
    // Face i lying inside the other body bounds the third range at the face's own position.
    void AddFaceInside(int i, double len, double w, double h);
    // A corner of the other body inside this one, at its box position, widens all three ranges
    // where they do not already hold it within the on-plane band.
    void AddCorner(const double at[3]);
    // Holds each range within the one of the bounds where that is touched (an untouched range
    // takes the bound's); false when the bounds touch none, or a range is left empty.
    bool Limit(const PlankBodyClipRanges& bounds);
    // The offsets that build the body's box over the touched ranges.
    PlankBodyOffsets Offsets(double len, double w, double h) const;
};

class CWoxPlankBody {
public:
    PlanePolygon faces[6];
    IWoxPlankHandler* handler = nullptr;  // the piece the body was made from; borrowed
    CWoxBottomLine3D bottomLine;          // after the offsets

    CWoxPlankBody() = default;
    // With a piece, SetPlank.
    explicit CWoxPlankBody(IWoxPlankHandler* piece);

    // Clears the body and takes the piece (may be null): its bottom line, and the faces of
    // the plain piece.
    void SetPlank(IWoxPlankHandler* piece);
    // The same with the offsets; BuildFaces' answer, false without a piece.
    bool SetPlankOffset(IWoxPlankHandler* piece, const PlankBodyOffsets& offsets);

    // Sets the bottom line and the six faces. False when the width or height comes out
    // below 1e-4: the bottom line is then already replaced and the faces left as they were.
    bool BuildFaces(const CWoxBottomLine3D& line, const PlankBodyOffsets& offsets);
    // The planes of the six faces BuildFaces would set, without the faces' polygons: false
    // where BuildFaces would be.
    static bool FacePlanes(const CWoxBottomLine3D& line, const PlankBodyOffsets& offsets, PlaneEq planes[6]);

    // The box of the eight corners of the top and bottom faces.
    void GetBoundingBox(API_Box3D& box) const;
    // A world vector in the piece's axes: (v.X, v.Y, v.Z).
    void VectorToLocal(Vector3D& v) const;
    // X turned about the world vertical by the angle.
    void GetRotatedLengthDir(double angle, Vector3D& out) const;
    // The smallest and largest signed distance of the body's eight corners from the plane.
    void GetPlaneRange(const PlaneEq& plane, double& min, double& max) const;
    // The eight corners of the box: those of the top face's rectangle, then the bottom's.
    void GetCorners(Vector3D out[8]) const;
    // Whether the face's polygon is still the rectangle it was set up with (not cut open).
    static bool IsPlainFace(const PlanePolygon& face);
    // Whether the point lies inside every face plane of the body by more than the on-plane
    // band (kOnPlane).
    static bool WithinFacePlanes(const CWoxPlankBody& body, const Vector3D& p);
    // The point's position in the body's box, each held within it: along the length from P0,
    // across the width from the right side, up the height from the bottom.
    void GetBoxPosition(const Vector3D& p, double out[3]) const;
    // The begin or end face as the piece's ending machinings shape it: the plane of the
    // first machining whose end plane answers -1 (begin) or 1 (end), through EndFaceAtPlane.
    void GetEndFace(bool atBegin, PlanePolygon& out) const;
    // The begin or end face where the plane cuts the four long edges, its origin on the
    // bottom left edge and its x axis towards the bottom right one; its normal is the
    // plane's, turned round for the end, so that its y axis runs up the section. False,
    // with out unchanged, when an edge runs parallel to the plane.
    bool EndFaceAtPlane(bool atBegin, const PlaneEq& plane, PlanePolygon& out) const;
    // tran[1] takes a face's local coordinates (x, y, along the normal) to the axes the
    // piece is drawn in, tran[0] back: a projection piece is drawn in its view's axes from
    // its position in the drawing, any other body where it stands, in the world axes.
    // Throws std::out_of_range for a face outside 0..5.
    void Get2DTran(int face, TranMat3D tran[2]) const;

    // Whether the other body's faces cut into this body's long sides within its length;
    // hits tells face by face.
    bool IntersectWithBody(const CWoxPlankBody& other, BodyHits& hits) const;
    // The same answer without the hits: the length is looked at first, and the faces only
    // until one of them overlaps.
    bool IntersectsBody(const CWoxPlankBody& other) const;
    // Whether some face of the other body leaves a section inside this body's four long
    // sides, whatever IntersectWithBody answers about the length.
    bool Touches(const CWoxPlankBody& other) const;
    // Shrinks this body to its part inside the other: 0 none (this body may have changed),
    // 1 this body lies inside the other, 2 they cross, 3 the other lies inside this one
    // (this body becomes its box).
    int ClipToBody(const CWoxPlankBody& other);

    // The section of the body by the polygon's plane, in that polygon's local coordinates.
    static bool SectionByPlane(const CWoxPlankBody& body, const PlanePolygon& plane, PolyShape& out);
    // The body's outline projected onto the target plane, in its local coordinates, cut by
    // the end planes: the caller's (or none), and with useEnding those of the piece's
    // ending machinings appended, sides getting -1 (begin) or +1 (end) for each of these.
    bool GetOutlineInPlane(const PlanePolygon& target, PolyShape& out, bool useEnding,
                           std::vector<PlaneEq>* endPlanes, std::vector<int>* sides) const;
    // The four long faces trimmed by the piece's end planes and notched by its grooves.
    void GetSidePolygons(std::vector<PlankSidePolygons>& out, bool everyGroove) const;

    // Machines the piece to the outline drawn in the local coordinates of long face k (0..3):
    // an outline edge that crosses the face from one long edge to the other cuts the end
    // (an angled ending where it is not square), an end the outline stops short of is cut
    // square there, an edge that runs from end to end saws the side (a groove along it where
    // it leans more than a degree), any other edge with the whole outline on one side is a
    // groove, a triangle cut into an end is a V-cut end, and a rectangular recess is a groove
    // of its size. Arcs are followed by chords. The body is set again from the piece
    // afterwards. Throws std::out_of_range for another face, and std::runtime_error, before
    // anything is changed, when there is no piece or the outline cannot be cut (see
    // CheckOutlineCut).
    void CutToOutline(const PolyShape& outline, int32_t face);
    // Whether CutToOutline can cut a face of that polygon (its local coordinates) to the
    // outline: false, with the reason, when the outline misses the face, leaves it in
    // pieces, or has a recess that is neither cut off along a straight line, nor a V into an
    // end, nor a rectangle.
    static bool CheckOutlineCut(const PolyShape& outline, const PolyShape& facePolygon, std::string* why);

private:
    // The end planes of the piece's ending machinings (every machining of its list whose
    // GetEndPlane answers), in list order, with -1 or 1 for the begin or the end. None
    // without a piece.
    void GetPieceEndPlanes(std::vector<PlaneEq>& planes, std::vector<int>* sides) const;
    // The piece's machining list; null without a piece.
    CWoxMcList* PieceMcList() const;
    // Subtracts the groove's footprint from each side it notches.
    void NotchSidesByGroove(const CWoxMcGroove& groove, std::vector<PlankSidePolygons>& sides, bool everyGroove) const;
};

// The pair of opposite faces of B that A passes through, the one A's bottom line meets
// first coming first; faces whose bit is set in skipMask are not examined. With ends, B's
// end planes as A's bottom line meets them.
bool FindCrossedFacePair(const BodyHits& hits, const CWoxPlankBody& a, const CWoxPlankBody& b, int& first,
                         int& second, EndFacePlanes* ends, int skipMask);

// The face polygon with the part beyond each plane (on its positive side) removed; false
// when a plane leaves nothing.
bool TrimPolygonByPlanes(const std::vector<PlaneEq>& planes, const PlanePolygon& face, PolyShape& polygon);
