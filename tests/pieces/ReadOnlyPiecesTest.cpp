// The read-only pieces of host roofs and other host elements: their bottom lines, computed
// by hand and held against the host's bodies, what they answer as pieces, and that they
// refuse every change and save nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ElemRecords.h"
#include "GeometryTestUtils.h"
#include "HostApp.h"
#include "LibraryParts.h"
#include "PieceTestSupport.h"
#include "PlankObjects.h"
#include "UndoStep.h"
#include "geometry/BottomLine3D.h"
#include "machining/McList.h"
#include "pieces/OpEnv.h"
#include "pieces/PieceKinds.h"
#include "pieces/body/PlankBody.h"
#include "pieces/handlers/PlankHandlerAcElem.h"
#include "pieces/handlers/PlankHandlerRoof.h"
#include "shell/AcadException.h"
#include "shell/WoxSettings.h"

namespace {

using hostapp::Application;
using hostapp::ElementRec;
using woxtest::kPi;

class ReadOnlyPiecesTest : public woxtest::PieceFixture {
protected:
    void SetUp() override
    {
        PieceFixture::SetUp();
        Application::Get().Stories().push_back({1, 3.0, "First floor"});
    }

    static ElementRec& Make(API_ElemTypeID type, int16_t floor = 0)
    {
        Application& app = Application::Get();
        return *app.FindElement(app.AddElement(type, floor, 1));
    }

    // A plane roof over the outline, pivoting on the line, 0.2 thick, its underside at
    // level 1 on the pivot line.
    static API_Guid Roof(const std::vector<std::array<double, 2>>& outline, API_Coord a, API_Coord b, double slope,
                         bool risesLeft, int16_t floor = 0)
    {
        ElementRec& e = Make(API_RoofID, floor);
        e.geometry.points = outline;
        e.geometry.thickness = 0.2;
        e.geometry.level = 1;
        hostapp::RecordFromGeometry(e);
        API_PlaneRoofData& p = e.rec.roof.planeRoof;
        p.baseLine[0] = a;
        p.baseLine[1] = b;
        p.angle = slope;
        p.levelHeight = 1;
        p.thickness = 0.2;
        p.posSign = risesLeft;
        return e.rec.header.guid;
    }

    static CWoxBottomLine3D Line(IWoxPlankHandler& piece)
    {
        CWoxBottomLine3D line;
        piece.GetBottomLine3D(line, 0);
        return line;
    }

    static void ExpectPoint(const Vector3D& p, double x, double y, double z)
    {
        EXPECT_NEAR(p.x, x, 1e-9);
        EXPECT_NEAR(p.y, y, 1e-9);
        EXPECT_NEAR(p.z, z, 1e-9);
    }

    // Runs the call and expects vx::CAcadException with the code and a text starting so.
    static void ExpectAcad(const std::function<void()>& call, int32_t code, const std::string& text,
                           const API_Guid& guid)
    {
        try {
            call();
            ADD_FAILURE() << "no exception, expected " << text;
        } catch (const vx::CAcadException& e) {
            EXPECT_EQ(uint32_t(e.ErrCode()), uint32_t(code));
            EXPECT_EQ(std::string(e.what()).rfind(text, 0), 0u) << e.what();
            EXPECT_EQ(e.ElemGuid(), guid);
        }
    }
};

// The block lies in the roof's underside, from the outline's far side across the pivot line.
TEST_F(ReadOnlyPiecesTest, RoofBottomLines)
{
    const double s = 0.5, t = std::tan(s), c = std::cos(s);
    struct Row {
        const char* name;
        API_Guid roof;
        double x0, y0, z0;  // the begin point
        double x1, y1, z1;  // the end point
        double width;
    } rows[] = {
        {"an outline left of its pivot line, rising left", Roof({{0, 0}, {4, 0}, {4, 3}, {0, 3}}, {0, 0}, {4, 0}, s, true),
         2, 3, 1 + 3 * t, 2, 0, 1, 4},
        {"on the first floor", Roof({{0, 0}, {4, 0}, {4, 3}, {0, 3}}, {0, 0}, {4, 0}, s, true, 1), 2, 3, 4 + 3 * t, 2, 0,
         4, 4},
        {"the pivot line along y", Roof({{0, 0}, {0, 4}, {-2, 4}, {-2, 0}}, {0, 0}, {0, 4}, s, true), -2, 2, 1 + 2 * t,
         0, 2, 1, 4},
        {"an outline on both sides starts at its far side", Roof({{0, -1}, {4, -1}, {4, 3}, {0, 3}}, {0, 0}, {4, 0}, s,
                                                                 true),
         2, 3, 1 + 3 * t, 2, -1, 1 - t, 4},
        {"an outline right of its pivot line, rising right", Roof({{0, 0}, {4, 0}, {4, -3}, {0, -3}}, {0, 0}, {4, 0}, s,
                                                                  false),
         2, 0, 1, 2, -3, 1 + 3 * t, 4},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CWoxPlankHandlerRoof roof(Fetch(r.roof));
        const CWoxBottomLine3D line = Line(roof);
        ExpectPoint(line.p0, r.x0, r.y0, r.z0);
        ExpectPoint(line.p1, r.x1, r.y1, r.z1);
        EXPECT_NEAR(line.width, r.width, 1e-9);
        EXPECT_NEAR(line.height, 0.2, 1e-12);
        EXPECT_NEAR(line.length, std::hypot(r.x1 - r.x0, r.y1 - r.y0) / c, 1e-9);
        EXPECT_GT(line.zDir.z, 0.0) << "the block stands on the underside";
    }
}

// Wherever the outline lies against the pivot line (left, right, across it, or on the right
// clear of it), the block's bottom face covers exactly the outline's extent across and along
// the line and lies in the roof's underside: level 1 on the pivot line, rising by tan(s) per
// metre towards the side the roof rises to. Pivot lines along x and turned, at two scales.
// The outline is kept to the micrometre, as the polygon engine keeps every polygon.
TEST_F(ReadOnlyPiecesTest, RoofBlockCoversTheOutline)
{
    const double s = 0.5, t = std::tan(s), tol = 1e-6;
    struct Row {
        const char* name;
        double h0, h1;  // the outline's reach across the pivot line, negative on its left
    } rows[] = {
        {"wholly left, touching the line", -3, 0},
        {"wholly right, touching the line", 0, 3},
        {"across the line", -1, 3},
        {"wholly right, clear of the line", 1, 3},
        {"wholly left, clear of the line", -3, -1},
    };
    for (const double scale : {1.0, 25.0})
        for (const double turn : {0.0, 0.7})
            for (const bool risesLeft : {true, false})
                for (const Row& r : rows) {
                    SCOPED_TRACE(std::string(r.name) + (risesLeft ? ", rising left" : ", rising right") +
                                 ", turned " + std::to_string(turn) + ", scale " + std::to_string(scale));
                    // Plan points from distances along (p) and across (h) the pivot line.
                    const double ox = 2 * scale, oy = -1 * scale;
                    const double ux = std::cos(turn), uy = std::sin(turn);
                    const double nx = -uy, ny = ux;  // the line's left normal
                    auto plan = [&](double p, double h) -> std::array<double, 2> {
                        return {ox + ux * p - nx * h, oy + uy * p - ny * h};
                    };
                    const double p0 = 0.5 * scale, p1 = 3.5 * scale, h0 = r.h0 * scale, h1 = r.h1 * scale;
                    const std::vector<std::array<double, 2>> outline = {
                        plan(p0, h0), plan(p1, h0 + (h1 - h0) / 4), plan(3 * scale, h1), plan(1 * scale, h1)};
                    const API_Guid g = Roof(outline, {ox, oy}, {ox + ux * 4 * scale, oy + uy * 4 * scale}, s,
                                            risesLeft);
                    CWoxPlankHandlerRoof roof(Fetch(g));
                    const CWoxBottomLine3D line = Line(roof);
                    double minP = 1e100, maxP = -1e100, minH = 1e100, maxH = -1e100;
                    const Vector3D half = line.yDir * (line.width / 2);
                    for (const Vector3D& c : {line.p0 + half, line.p0 - half, line.p1 + half, line.p1 - half}) {
                        const double p = (c.x - ox) * ux + (c.y - oy) * uy;
                        const double h = -((c.x - ox) * nx + (c.y - oy) * ny);
                        minP = std::min(minP, p);
                        maxP = std::max(maxP, p);
                        minH = std::min(minH, h);
                        maxH = std::max(maxH, h);
                        const double underside = 1 - (risesLeft ? 1 : -1) * t * h;
                        EXPECT_NEAR(c.z, underside, tol) << "a corner off the roof's underside";
                    }
                    EXPECT_NEAR(minP, p0, tol);
                    EXPECT_NEAR(maxP, p1, tol);
                    EXPECT_NEAR(minH, h0, tol);
                    EXPECT_NEAR(maxH, h1, tol);
                    EXPECT_GT(line.zDir.z, 0.0) << "the block stands on the underside";
                }
}

TEST_F(ReadOnlyPiecesTest, RoofsThatGiveNoBlock)
{
    const API_Guid steep = Roof({{0, 0}, {4, 0}, {4, 3}}, {0, 0}, {4, 0}, kPi / 2, true);
    CWoxPlankHandlerRoof a(Fetch(steep));
    ExpectAcad([&] { Line(a); }, int32_t(0x81060001), "Roof angle too close to 90 deg", steep);

    const API_Guid multi = Roof({{0, 0}, {4, 0}, {4, 3}}, {0, 0}, {4, 0}, 0.5, true);
    Model(multi).rec.roof.roofClass = API_PolyRoofID;
    CWoxPlankHandlerRoof b(Fetch(multi));
    ExpectAcad([&] { Line(b); }, int32_t(0x81060001), "Unsupported roof type", multi);

    const API_Guid bare = PlaceElement(API_RoofID);
    Model(bare).rec.roof.planeRoof.angle = 0.5;
    CWoxPlankHandlerRoof d(Fetch(bare));
    ExpectAcad([&] { Line(d); }, int32_t(0x81060001), "CWoxPlankHandlerRoof::GetBottomLine3D not inited", bare);
}

// Each kind of host element: the bottom line is the element's axis above its story.
TEST_F(ReadOnlyPiecesTest, HostElementBottomLines)
{
    ElementRec& wall = Make(API_WallID, 1);
    wall.rec.wall.begC = {0, 0};
    wall.rec.wall.endC = {0, 4};
    wall.rec.wall.thickness = 0.2;
    wall.rec.wall.height = 2.4;
    wall.rec.wall.bottomOffset = 0.1;
    hostapp::GeometryFromRecord(wall);
    const API_Guid wallGuid = wall.rec.header.guid;

    ElementRec& column = Make(API_ColumnID);
    column.rec.column.origoPos = {1, 2};
    column.rec.column.height = 2.5;
    column.rec.column.coreWidth = 0.2;
    column.rec.column.coreDepth = 0.3;
    column.rec.column.axisRotationAngle = 0.5;
    hostapp::GeometryFromRecord(column);
    const API_Guid columnGuid = column.rec.header.guid;

    ElementRec& beam = Make(API_BeamID);
    beam.rec.beam.begC = {0, 0};
    beam.rec.beam.endC = {4, 0};
    beam.rec.beam.width = 0.2;
    beam.rec.beam.height = 0.4;
    beam.rec.beam.level = 3;
    beam.rec.beam.isSlanted = true;
    beam.rec.beam.slantAngle = kPi / 6;
    hostapp::GeometryFromRecord(beam);
    const API_Guid beamGuid = beam.rec.header.guid;

    ElementRec& slab = Make(API_SlabID, 1);
    slab.geometry.points = {{1, 1}, {5, 1}, {5, 4}};
    slab.geometry.thickness = 0.25;
    slab.geometry.level = 0.5;
    hostapp::RecordFromGeometry(slab);
    const API_Guid slabGuid = slab.rec.header.guid;

    // A library-part object read as a steel section: the tests' section part, 3 long at
    // (1, 2) on the first floor, turned by 0.5, hanging from its insertion point on its top.
    hostapp::LibraryPart steelPart;
    std::string error;
    ASSERT_TRUE(hostapp::Library::ParsePart(
        woxtest::ReadRealFile(std::string(WOX_SOURCE_DIR) + "/tests/data/library/01-steel-section-gs.json"), steelPart,
        error))
        << error;
    hostapp::Library::Get().Add(steelPart);
    const API_Guid steelGuid = PlaceObject(hostapp::Library::Get().Count(), 1, 2);
    ElementRec& steel = Model(steelGuid);
    steel.rec.header.floorInd = 1;
    steel.rec.object.angle = steel.geometry.angle = 0.5;
    steel.rec.object.xRatio = 1;  // the part's default A, 3
    for (hostapp::LibParam& p : steel.params)
        if (p.name == "gs_stationary")
            p.strings = {"Top"};

    const double c30 = std::cos(kPi / 6), s30 = std::sin(kPi / 6);
    const double c05 = std::cos(0.5), s05 = std::sin(0.5);
    struct Row {
        const char* name;
        API_Guid elem;
        double x0, y0, z0, x1, y1, z1, width, height;
    } rows[] = {
        // The plan outline of a wall drawn along +y lies right of its line (+x).
        {"a wall on the first floor", wallGuid, 0.1, 0, 3.1, 0.1, 4, 3.1, 0.2, 2.4},
        {"an upright column", columnGuid, 1 + 0.15 * std::cos(0.5), 2 + 0.15 * std::sin(0.5), 0,
         1 + 0.15 * std::cos(0.5), 2 + 0.15 * std::sin(0.5), 2.5, 0.2, 0.3},
        // Its whole length along the slant, from the plumb plane through its line's begin.
        {"a slanted beam", beamGuid, 0, 0, 3 - 0.4 / c30, 4, 0, 3 - 0.4 / c30 + 4 * s30 / c30, 0.2, 0.4},
        {"a slab on the first floor", slabGuid, 1, 2.5, 3.25, 5, 2.5, 3.25, 3, 0.25},
        // The part's section is 100 x 200 mm; its top lies at the story's level 3.
        {"a steel section on the first floor", steelGuid, 1, 2, 2.8, 1 + 3 * c05, 2 + 3 * s05, 2.8, 0.1, 0.2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CWoxPlankHandlerAcElem piece(Fetch(r.elem));
        const CWoxBottomLine3D line = Line(piece);
        ExpectPoint(line.p0, r.x0, r.y0, r.z0);
        ExpectPoint(line.p1, r.x1, r.y1, r.z1);
        EXPECT_NEAR(line.width, r.width, 1e-12);
        EXPECT_NEAR(line.height, r.height, 1e-12);
    }
    // The column's box is the host's.
    CWoxPlankHandlerAcElem piece(Fetch(columnGuid));
    API_Box3D box;
    piece.GetBox(box, 0);
    woxtest::ExpectBoxNear(box, woxtest::BoxOf(woxtest::BodiesOf(Fetch(columnGuid).header).verts), 1e-9);

    // An element that can no longer be read as a piece.
    CWoxPlankHandlerAcElem later(Fetch(columnGuid));
    later.Elem().column.isSlanted = true;
    ExpectAcad([&] { Line(later); }, int32_t(0x81060387), "CWoxPlankHandlerAcElem::GetBottomLine3D", columnGuid);
}

// What the read-only pieces answer, what they refuse with their texts, and that a save and a
// command's close write nothing.
TEST_F(ReadOnlyPiecesTest, AnswersRefusalsAndSaves)
{
    const API_Guid roofGuid = Roof({{0, 0}, {4, 0}, {4, 3}}, {0, 0}, {4, 0}, 0.5, true);
    const API_Guid wallGuid = PlaceElement(API_WallID);
    Model(wallGuid).rec.wall.endC = {3, 0};
    Model(wallGuid).rec.wall.thickness = 0.2;
    Model(wallGuid).rec.wall.height = 2;
    struct Row {
        const char* cls;
        API_Guid guid;
    } rows[] = {{"CWoxPlankHandlerRoof", roofGuid}, {"CWoxPlankHandlerAcElem", wallGuid}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.cls);
        const uint64_t stamp = Model(r.guid).rec.header.modiStamp;
        CWoxOpEnv env;
        std::unique_ptr<IWoxPlankHandler> piece(CreatePlankHandlerForElem(Fetch(r.guid), false));
        ASSERT_NE(piece, nullptr);
        double value = 5;
        char text[8] = "x";
        for (int32_t kind = 0; kind <= 6; ++kind) {
            EXPECT_FALSE(piece->GetNumProp(kind, value));
            EXPECT_EQ(value, 0.0);
            EXPECT_FALSE(piece->SetNumProp(kind, 1.0));
            EXPECT_FALSE(piece->GetTextProp(kind, text, sizeof text));
            EXPECT_STREQ(text, "");
            EXPECT_EQ(piece->GetTolerance(kind), 0.0);
        }
        EXPECT_FALSE(piece->Reverse());
        EXPECT_EQ(piece->GetProjInfo(nullptr), 0);
        EXPECT_EQ(piece->UpdateDependents(), 0);
        EXPECT_EQ(piece->GetMcList().Size(), 0u);

        const std::string tail = " - operation not supported for this elem type (is read-only). Limit operation elements.";
        ExpectAcad([&] { piece->GetElemMask(); }, int32_t(0x8106038A), std::string(r.cls) + "::GetElemMask" + tail,
                   r.guid);
        ExpectAcad([&] { piece->Duplicate(nullptr, 0); }, int32_t(0x8106038A),
                   std::string(r.cls) + "::Duplicate" + tail, r.guid);
        ExpectAcad([&] { piece->ProjInit(WoxProjRecord(), nullptr, 0); }, int32_t(0x8106038A),
                   std::string(r.cls) + "::ProjInit" + tail, r.guid);
        CWoxPlankBody body(piece.get());
        ExpectAcad([&] { piece->MoveBegEnd(body, 0.1, 0.1); }, int32_t(0x8106038A),
                   "IWoxPlankHandler::MoveBegEnd" + tail, r.guid);

        // Even after an edit of its working copy nothing reaches the host.
        piece->Elem().header.layer = 7;
        EXPECT_EQ(woxtest::InUndoStep([&] { return piece->SaveElem(true, true); }), 0);
        CWoxElemBase* cached = env.Container().FindOrCreate(r.guid, kPieceMaskWithReadOnly);
        ASSERT_NE(cached, nullptr);
        cached->Elem().header.layer = 7;
        EXPECT_TRUE(woxtest::InUndoStep([&] { return env.Close(nullptr, true); }));
        EXPECT_EQ(Model(r.guid).rec.header.modiStamp, stamp);
        EXPECT_EQ(Model(r.guid).rec.header.layer, 1);
    }
    // An element that is no piece refuses to be made one.
    const API_Guid line = PlaceElement(API_LineID);
    ExpectAcad([&] { CWoxPlankHandlerAcElem piece(Fetch(line)); }, int32_t(0x8106038A),
               "CWoxPlankHandlerAcElem::CWoxPlankHandlerAcElem - operation not supported", line);
}

// Two read-only pieces are one piece only when they wrap the same element; otherwise each
// comes before the other exactly one way round, whatever kinds they are.
TEST_F(ReadOnlyPiecesTest, ComparePieceIsAnOrder)
{
    std::vector<std::unique_ptr<IWoxPlankHandler>> pieces;
    for (int i = 0; i < 3; ++i) {
        pieces.emplace_back(new CWoxPlankHandlerRoof(Fetch(Roof({{0, 0}, {4, 0}, {4, 3}}, {0, 0}, {4, 0}, 0.5, true))));
        pieces.emplace_back(new CWoxPlankHandlerAcElem(Fetch(PlaceElement(API_WallID))));
    }
    for (auto& a : pieces) {
        EXPECT_EQ(a->ComparePiece(*a, false), 0);
        for (auto& b : pieces) {
            if (a == b)
                continue;
            const int32_t ab = a->ComparePiece(*b, false), ba = b->ComparePiece(*a, true);
            EXPECT_NE(ab, 0);
            EXPECT_EQ(ab, -ba);
            EXPECT_EQ(ab < 0, a->Guid() < b->Guid());
        }
    }
    // Another handler of the same element is the same piece.
    CWoxPlankHandlerRoof again(Fetch(pieces[0]->Guid()));
    EXPECT_EQ(again.ComparePiece(*pieces[0], false), 0);
    EXPECT_EQ(pieces[0]->ComparePiece(again, false), 0);
}

}  // namespace
