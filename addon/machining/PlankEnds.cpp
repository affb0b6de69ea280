#include "machining/PlankEnds.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>

#include "geometry/BottomLine3D.h"
#include "geometry/GeomEps.h"
#include "machining/McEndings.h"
#include "machining/McHelpers.h"
#include "machining/McList.h"
#include "pieces/PlankHandler.h"
#include "pieces/body/PlankBody.h"

namespace {

int32_t SignOf(int32_t v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

// The fixed section points (u, v): u*w along the width, v*h up the height.
constexpr double kSectionPoints[6][2] = {{0.0, 0.5}, {0.5, 0.0}, {-0.5, 0.0}, {-0.5, 1.0}, {0.5, 1.0}, {0.0, 0.0}};

// The depth behind the nominal end at which the plane meets the ray from q into the piece.
void DeepenAt(const Vector3D& q, const Vector3D& inward, const PlaneEq& plane, double& depth)
{
    double d = 0.0;
    if (DistAlongToPlane(SectorOf(q, q + inward), plane, d))
        depth = std::max(depth, d);
}

// The four corners of a tenon's tip: the base corner, stepped across and up.
void TipCorners(const Vector3D& base, const Vector3D& across, const Vector3D& up, Vector3D out[4])
{
    out[0] = base + across;
    out[1] = base - across;
    out[2] = base + across + up;
    out[3] = base - across + up;
}

// The four tip corners of a tenon ending computed against its shoulder plane; false when
// the ending is no tenon or its axes cannot be had.
bool TenonTip(const CWoxMcBase& mc, const CWoxPlankBody& body, const PlaneEq& shoulder, Vector3D corners[4])
{
    const CWoxBottomLine3D& bl = body.bottomLine;
    const Vector3D n = PlaneNormal(shoulder);
    const int32_t code = mc.GetCode();
    if ((code == 110 || code == 210) && McValueToInt(mc.par[8]) == 1) {
        Vector3D y = bl.yDir, z = bl.zDir;
        if (!ProjectDirection(shoulder, y) || !ProjectDirection(shoulder, z))
            return false;
        Vector3D c;
        bool ok = false;
        IntersectSectorPlane(c, SectorOf(bl.p0, bl.p1), shoulder, ok);
        if (!ok)
            return false;
        const double t = bl.width - 2.0 * mc.par[4], s = bl.height - (mc.par[2] + mc.par[3]);
        TipCorners(c + n * mc.par[1] + z * mc.par[3], y * (t / 2.0), z * s, corners);
        return true;
    }
    if ((code == 112 || code == 212) && McValueToInt(mc.par[7]) == 1) {
        Vector3D r, a1, a2;
        if (!static_cast<const CWoxMcEndingTenonMort&>(mc).CalcTenonAxes(body, shoulder, r, a1, a2))
            return false;
        TipCorners(r + n * mc.par[9], a1 * (mc.par[10] / 2.0), a2 * mc.par[11], corners);
        return true;
    }
    return false;
}

// The clip rule: the piece keeps its part on the negative side of the plane; false when
// nothing of it is left.
bool ClipPiece(OutlinePiece& piece, const PlaneEq& plane)
{
    Vector3D meeting;
    if (!piece.a.IntersectRayPlane(piece.dir, plane, meeting))
        return PlaneDist(plane, piece.a) <= -1e-4;
    const double e = (meeting - piece.a).Dot(piece.dir);
    const double c = piece.dir.Dot(PlaneNormal(plane));
    const double len = (piece.b - piece.a).Length();
    if (c > 0.0) {
        if (e < 1e-4)
            return false;
        if (e < len)
            piece.b = meeting;
    } else {
        if (e > len - 1e-4)
            return false;
        if (e > 0.0)
            piece.a = meeting;
    }
    return true;
}

// Where the infinite line meets both planes of a pair of opposite faces.
bool BoundedByPair(const Sector3D& line, const CWoxPlankBody& body, const int pair[2], Vector3D& a, Vector3D& b)
{
    bool okA = false, okB = false;
    IntersectSectorPlane(a, line, body.faces[pair[0]].plane, okA);
    IntersectSectorPlane(b, line, body.faces[pair[1]].plane, okB);
    return okA && okB;
}

bool PairPiece(const PlaneEq& planeA, const PlaneEq& planeB, const CWoxPlankBody& body, OutlinePiece& out)
{
    Sector3D line;
    if (!Intersect(planeA, planeB, line, nullptr))
        return false;
    // The line bounded by the pair of opposite faces it crosses over the shortest stretch.
    static const int kPairs[3][2] = {{0, 2}, {1, 3}, {4, 5}};
    double best = -1.0;
    for (const auto& pair : kPairs) {
        Vector3D a, b;
        if (!BoundedByPair(line, body, pair, a, b))
            continue;
        const double d = (b - a).Length();
        if (best < 0.0 || d < best) {
            best = d;
            out.a = a;
            out.b = b;
        }
    }
    if (best < 0.0)
        return false;
    Vector3D dir = out.b - out.a;
    Normalize3D(dir.x, dir.y, dir.z, out.dir.x, out.dir.y, out.dir.z);
    for (const PlanePolygon& face : body.faces)
        if (!ClipPiece(out, face.plane))
            return false;
    return true;
}

// The outline of one end from its entries: pieces on the faces, pieces between two planes,
// then every piece clipped by the planes it does not lie on.
void BuildOutline(const CWoxPlankBody& body, std::vector<EndPlaneEntry>& entries, std::vector<OutlinePiece>& pieces)
{
    pieces.clear();
    const int32_t n = int32_t(entries.size());
    // 4. On the faces.
    for (int32_t k = 0; k < n; ++k)
        for (const PlanePolygon& face : body.faces) {
            double uA, vA, uB, vB;
            if (face.ChordWithPlane(entries[size_t(k)].plane, uA, vA, uB, vB) != 2)
                continue;
            OutlinePiece piece;
            face.ToWorld(uA, vA, piece.a);
            face.ToWorld(uB, vB, piece.b);
            const Vector3D d = piece.b - piece.a;
            Normalize3D(d.x, d.y, d.z, piece.dir.x, piece.dir.y, piece.dir.z);
            piece.first = k;
            pieces.push_back(piece);
            ++entries[size_t(k)].pieceCount;
        }
    // 5. Between two planes.
    for (int32_t k = 0; k < n; ++k)
        for (int32_t m = k + 1; m < n; ++m) {
            OutlinePiece piece;
            if (!PairPiece(entries[size_t(k)].plane, entries[size_t(m)].plane, body, piece))
                continue;
            piece.first = k;
            piece.second = m;
            pieces.push_back(piece);
            ++entries[size_t(k)].pieceCount;
            ++entries[size_t(m)].pieceCount;
        }
    // 6. Clipped by the other endings.
    for (int32_t e = 0; e < n; ++e) {
        if (entries[size_t(e)].pieceCount == 0)
            continue;
        for (size_t i = pieces.size(); i-- > 0;) {
            OutlinePiece& piece = pieces[i];
            if (piece.first == e || piece.second == e || ClipPiece(piece, entries[size_t(e)].plane))
                continue;
            --entries[size_t(piece.first)].pieceCount;
            if (piece.second >= 0)
                --entries[size_t(piece.second)].pieceCount;
            pieces.erase(pieces.begin() + long(i));
        }
    }
}

// BuildOutline for a piece's plain body, taken from what is kept when its body and entries
// are the same, bit for bit, as when it was last worked out, and kept otherwise.
void BuildOutlineOnce(std::unique_ptr<KeptEndOutline, KeptEndOutlineDelete>& kept, const CWoxPlankBody& body,
                      std::vector<EndPlaneEntry>& entries, std::vector<OutlinePiece>& pieces)
{
    static_assert(sizeof(CWoxBottomLine3D) == 18 * sizeof(double), "a bottom line is doubles only");
    static_assert(sizeof(PlaneEq) == 4 * sizeof(double), "a plane is doubles only");
    if (kept != nullptr && std::memcmp(&kept->line, &body.bottomLine, sizeof kept->line) == 0 &&
        std::memcmp(&kept->eps, &GeomEps, sizeof GeomEps) == 0 && kept->entries.size() == entries.size() &&
        std::equal(entries.begin(), entries.end(), kept->entries.begin(),
                   [](const EndPlaneEntry& e, const EndPlaneEntry& k) {
                       return std::memcmp(&e.plane, &k.plane, sizeof k.plane) == 0;
                   })) {
        pieces.assign(kept->pieces.begin(), kept->pieces.end());
        for (size_t k = 0; k < entries.size(); ++k)
            entries[k].pieceCount = kept->entries[k].pieceCount;
        return;
    }
    BuildOutline(body, entries, pieces);
    if (kept == nullptr)
        kept.reset(new KeptEndOutline);
    kept->line = body.bottomLine;
    kept->eps = GeomEps;
    kept->entries.clear();
    for (const EndPlaneEntry& e : entries)
        kept->entries.push_back(e);
    kept->pieces.clear();
    for (const OutlinePiece& piece : pieces)
        kept->pieces.push_back(piece);
}

// The entries of one end: the planes of its endings, the old endings 100/200 left out.
// Whether some machining of the list may be an ending CollectEntries takes at that end. An
// ending's end plane is at the end its code names (below 200 the begin), whatever its class,
// so a list with no such code there has no ending there, and no body is needed to see that.
bool MayHaveEndingAt(const CWoxMcList& list, bool atBegin)
{
    for (size_t j = 0; j < list.Size(); ++j) {
        const CWoxMcBase& mc = list.At(j);
        const int32_t code = mc.GetCode();
        if (mc::IsBeginEnding(mc) == atBegin && code != 100 && code != 200)
            return true;
    }
    return false;
}

void CollectEntries(const CWoxMcList& list, const CWoxPlankBody& body, bool atBegin,
                    std::vector<EndPlaneEntry>& entries, long* oldTenon, PlaneEq* oldShoulder)
{
    const int32_t wanted = atBegin ? -1 : 1;
    for (size_t j = 0; j < list.Size(); ++j) {
        const CWoxMcBase& mc = list.At(j);
        EndPlaneEntry entry;
        const int32_t code = mc.GetCode();
        if (McIsDamaged(mc) || SignOf(mc.GetEndPlane(body, entry.plane, false)) != wanted || code == 100 ||
            code == 200)
            continue;
        entry.mcIndex = long(j);
        entries.push_back(entry);
        if (oldTenon != nullptr && code == (atBegin ? 110 : 210)) {
            *oldTenon = long(j);
            mc.GetEndPlane(body, *oldShoulder, true);
        }
    }
}

// Whether the start point of some piece (other than those on the entry skip, when it is not
// negative) lies more than 5e-4 outside the plane.
bool SomeStartOutside(const std::vector<OutlinePiece>& pieces, const PlaneEq& plane, int32_t skip)
{
    for (const OutlinePiece& piece : pieces) {
        const bool onSkipped = skip >= 0 && (piece.first == skip || piece.second == skip);
        if (!onSkipped && PlaneDist(plane, piece.a) > 5e-4)
            return true;
    }
    return false;
}

}  // namespace

void KeptEndOutlineDelete::operator()(KeptEndOutline* kept) const { delete kept; }

void PlankEndProbe::Reset()
{
    for (Point& p : points)
        p.begDepth = p.endDepth = 0.0;
    begClearance = endClearance = 2e10;
}

void CalcPlankEndPlanes(CWoxMcList& list, const CWoxPlankBody& body, double begDepth[6], double endDepth[6],
                        PlankEndProbe* probe)
{
    // 1.
    std::fill_n(begDepth, 6, 0.0);
    std::fill_n(endDepth, 6, 0.0);
    bool withTenons = false;
    if (probe != nullptr) {
        probe->Reset();
        withTenons = probe->withTenons;
    }
    const CWoxBottomLine3D& bl = body.bottomLine;
    for (size_t i = 0; i < list.Size(); ++i) {
        // 2.
        const CWoxMcBase& mc = list.At(i);
        if (McIsDamaged(mc))
            continue;
        PlaneEq plane{};
        const int32_t result = mc.GetEndPlane(body, plane, withTenons);
        if (result == 0)
            continue;
        const bool begin = result < 0;
        // 3. The room a tenon's tip leaves to the end face.
        Vector3D corners[4];
        if (withTenons && TenonTip(mc, body, plane, corners)) {
            const PlaneEq& endFace = body.faces[begin ? 4 : 5].plane;
            double m = -1e100;
            for (const Vector3D& c : corners)
                m = std::max(m, PlaneDist(endFace, c));
            double& clearance = begin ? probe->begClearance : probe->endClearance;
            clearance = std::min(clearance, std::max(-m, 0.0));
        }
        // 4. and 5. The depths along rays into the piece.
        const Vector3D& nominal = begin ? bl.p0 : bl.p1;
        const Vector3D inward = begin ? bl.xDir : -bl.xDir;
        double* depths = begin ? begDepth : endDepth;
        for (int j = 0; j < 6; ++j) {
            const Vector3D q = nominal + bl.yDir * (kSectionPoints[j][0] * bl.width) +
                               bl.zDir * (kSectionPoints[j][1] * bl.height);
            DeepenAt(q, inward, plane, depths[j]);
        }
        if (probe != nullptr)
            for (PlankEndProbe::Point& p : probe->points)
                DeepenAt(nominal + bl.yDir * p.y + bl.zDir * p.z, inward, plane, begin ? p.begDepth : p.endDepth);
    }
}

bool PlanesOutlinePiece(const PlaneEq& planeA, const PlaneEq& planeB, const CWoxPlankBody& body, OutlinePiece& out)
{
    const PlaneEq a = planeA, b = planeB;
    return PairPiece(a, b, body, out);
}

void CWoxMcList::FitPlankEnd(bool atBegin)
{
    // 1. to 3.
    if (owner_ == nullptr || !MayHaveEndingAt(*this, atBegin))
        return;
    // The body the piece keeps, read in its place; a copy of it only where the piece is
    // changed while the body is still wanted (own), or where the piece keeps none.
    CWoxPlankBody own;
    const CWoxPlankBody* body = &owner_->PlainBodyOr(own);
    auto ownCopy = [&]() -> CWoxPlankBody& {
        if (body != &own) {
            own = *body;
            body = &own;
        }
        return own;
    };
    const double L = body->bottomLine.length;
    std::vector<EndPlaneEntry> entries;
    long oldTenon = -1;
    PlaneEq oldShoulder{};
    CollectEntries(*this, *body, atBegin, entries, &oldTenon, &oldShoulder);
    if (entries.empty())
        return;
    // 4. to 7.
    std::vector<OutlinePiece> pieces;
    if (body == &own)
        BuildOutline(*body, entries, pieces);
    else
        BuildOutlineOnce(keptOutline_, *body, entries, pieces);
    // 8. How far the outline reaches along the piece.
    double lo = 0.0, hi = L;
    if (!pieces.empty()) {
        lo = 1e100;
        hi = -1e100;
        const Sector3D line = SectorOf(body->bottomLine.p0, body->bottomLine.p1);
        for (const OutlinePiece& piece : pieces) {
            const Coord3D start = piece.a;
            const Vector3D foot = CoordProjSector3D(&start, &line);
            const double s = foot.SignedDistAlong(line);
            lo = std::min(lo, s);
            hi = std::max(hi, s);
        }
    }
    int32_t oldTenonEntry = -1;
    for (size_t k = 0; k < entries.size(); ++k)
        if (entries[k].mcIndex == oldTenon)
            oldTenonEntry = int32_t(k);
    // An old tenon ending still has material beyond its shoulder: the end stays.
    if (oldTenon >= 0 && SomeStartOutside(pieces, oldShoulder, oldTenonEntry)) {
        lo = 0.0;
        hi = L;
    }
    // 9. The nominal end moves inward, never outward; the machinings keep their place on
    //    the material.
    bool moved = false;
    if (atBegin && lo > 1e-4) {
        owner_->MoveBegEnd(ownCopy(), -lo, 0.0);
        for (const EndPlaneEntry& e : entries)
            items_[size_t(e.mcIndex)]->ExtendEnd(-lo);
        MoveAll(-lo, 0.0);
        moved = true;
    } else if (!atBegin && L - hi > 1e-4) {
        owner_->MoveBegEnd(ownCopy(), 0.0, -(L - hi));
        for (const EndPlaneEntry& e : entries)
            items_[size_t(e.mcIndex)]->ExtendEnd(-(L - hi));
        moved = true;
    }
    // The planes of the endings below are asked of the piece as it now is.
    if (moved)
        ownCopy().SetPlank(owner_);
    // 10. Endings that carry nothing of the outline go, and square cuts the moved end
    //     replaces; a tenon whose tip still has material beyond its inner plane stays.
    for (size_t k = entries.size(); k-- > 0;) {
        const size_t index = size_t(entries[k].mcIndex);
        const CWoxMcBase& mc = *items_[index];
        const int32_t code = mc.GetCode();
        const bool squareCut = (code == 101 || code == 201) && std::fabs(mc.par[1] - 90.0) <= 0.1 &&
                               std::fabs(mc.par[2] - 90.0) <= 0.1 && std::fabs(mc.par[3]) < 1e-4;
        if (entries[k].pieceCount != 0 && !squareCut)
            continue;
        PlaneEq inner{};
        if (std::abs(mc.GetEndPlane(*body, inner, true)) == 2 && SomeStartOutside(pieces, inner, -1))
            continue;
        // What a removal sets off may change the piece: the body stays as it was.
        ownCopy();
        RemoveAt(index, true);
    }
    // 11.
    if (moved) {
        const int32_t code = atBegin ? 110 : 210;
        RemoveTypeRange(code, code);
    }
}

double CWoxMcList::EndOutlineDistance(bool atBegin, const PlaneEq& plane)
{
    const CWoxPlankBody body(owner_);
    std::vector<EndPlaneEntry> entries;
    CollectEntries(*this, body, atBegin, entries, nullptr, nullptr);
    EndPlaneEntry face;
    face.plane = body.faces[atBegin ? 4 : 5].plane;
    entries.push_back(face);
    std::vector<OutlinePiece> pieces;
    BuildOutline(body, entries, pieces);
    double result = -1e100;
    for (const OutlinePiece& piece : pieces)
        result = std::max(result, PlaneDist(plane, piece.a));
    return result;
}
