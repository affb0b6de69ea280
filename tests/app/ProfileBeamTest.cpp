// Complex beam profiles: profile attributes hold a drawing, a beam of the profile structure
// carries its profile's drawing in its memo, and the drawing comes from the attribute alone.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "Attributes.h"
#include "ElemRecords.h"
#include "GSRoot.h"
#include "HostApp.h"
#include "HostEdits.h"
#include "HostFixture.h"
#include "HostUi.h"
#include "Model3D.h"
#include "VectorImage.h"
#include "shell/ApiForward.h"

namespace {

using hostapp::Application;
using hostapp::ElementRec;

// Builds a line followed by a triangle, both scaled by size, so the triangle is the second item
// and drawings of different sizes compare unequal. The box is 2 * size each way: Drawing(1) spans
// x -1 to 1 and y 0 to 2.
vi::VectorImage Drawing(double size)
{
    vi::VectorImage d;
    d.AddLine({0, 0}, {size, size});
    d.AddPolygon({{-size, 0}, {size, 0}, {0, 2 * size}});
    return d;
}

// Only the type and the name are filled in; the rest stays zero, the index included, and a name
// too long for the field is cut to fit.
API_Attribute ProfileRecord(const char* name)
{
    API_Attribute a{};
    a.header.typeID = API_ProfileID;
    std::snprintf(a.header.name, sizeof a.header.name, "%s", name);
    return a;
}

// Creates a profile through the host's interface; its index.
int16_t CreateProfile(const char* name, const vi::VectorImage& drawing)
{
    API_Attribute a = ProfileRecord(name);
    API_AttributeDef defs{};
    defs.profileDrawing = drawing.ExportHandle();
    const GSErrCode err = ACAPI_Attribute_Create(&a, &defs);
    // The handle still belongs to this function after the call, so it is freed whether or not the
    // create succeeded. The attribute has to live on without it.
    BMKillHandle(&defs.profileDrawing);
    // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
    // returns a value.
    EXPECT_EQ(err, NoError);
    return a.header.index;
}

// Reads a drawing out of a handle without freeing it; the caller still has to. A failed import
// marks the test as failed but goes on with whatever the image then holds.
vi::VectorImage FromHandle(GSHandle h)
{
    vi::VectorImage d;
    EXPECT_TRUE(d.ImportHandle(h));
    return d;
}

class ProfileBeam : public woxtest::HostFixture {
protected:
    // Places a beam 3 long, 0.2 wide and 0.3 high by writing its record directly instead of going
    // through the interface. Profile 0 gives a basic beam, any other index a beam of the profile
    // structure.
    API_Guid Beam(int16_t profile)
    {
        Application& app = Application::Get();
        ElementRec& e = *app.FindElement(app.AddElement(API_BeamID));
        e.rec.beam.begC = {0, 0};
        e.rec.beam.endC = {3, 0};
        e.rec.beam.width = 0.2;
        e.rec.beam.height = 0.3;
        e.rec.beam.level = 2;
        e.rec.beam.profileAttr = profile;
        e.rec.beam.structureType = profile != 0 ? API_BeamProfileStructure : API_BeamBasicStructure;
        // The fields were written behind the host's back, so the element's geometry has to be
        // derived from them before anything reads it.
        hostapp::GeometryFromRecord(e);
        return e.rec.header.guid;
    }
};

TEST_F(ProfileBeam, AProfileNeedsADrawingWithAPolygon)
{
    vi::VectorImage linesOnly;
    linesOnly.AddLine({0, 0}, {1, 0});
    // The first 20 bytes of a real export: not empty, so the row does hand over a handle, but not
    // a whole drawing.
    const std::string damaged = Drawing(1).Export().substr(0, 20);
    const struct {
        const char* name;
        bool withDefs;
        std::string data;
    } rows[] = {
        {"no definitions", false, ""},
        {"no drawing", true, ""},
        {"a drawing of lines", true, linesOnly.Export()},
        {"damaged drawing data", true, damaged},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        API_Attribute a = ProfileRecord("P");
        API_AttributeDef defs{};
        // The first two rows both leave the handle null; they differ in whether the create call
        // gets a definitions record at all.
        if (!r.data.empty()) {
            defs.profileDrawing = BMAllocateHandle(GSSize(r.data.size()), 0, 0);
            std::memcpy(*defs.profileDrawing, r.data.data(), r.data.size());
        }
        EXPECT_EQ(ACAPI_Attribute_Create(&a, r.withDefs ? &defs : nullptr), APIERR_BADPARS);
        BMKillHandle(&defs.profileDrawing);
        // Starts at -1 so that a call which leaves the count untouched can't pass for zero. A
        // refused create must leave no attribute behind, so the count stays 0 from row to row.
        int32_t count = -1;
        ASSERT_EQ(ACAPI_Attribute_GetNum(API_ProfileID, &count), NoError);
        EXPECT_EQ(count, 0);
    }
}

TEST_F(ProfileBeam, AProfileKeepsItsDrawingUntilItIsGivenAnother)
{
    const int16_t index = CreateProfile("Tee", Drawing(1));
    API_Attribute a{};
    a.header.typeID = API_ProfileID;
    a.header.index = index;
    ASSERT_EQ(ACAPI_Attribute_Get(&a), NoError);
    // The line and the triangle make two items, of which one is a polygon.
    EXPECT_EQ(a.profile.itemCount, 2);
    EXPECT_EQ(a.profile.polygonCount, 1);
    API_AttributeDef defs{};
    ASSERT_EQ(ACAPI_Attribute_GetDef(API_ProfileID, index, &defs), NoError);
    EXPECT_TRUE(FromHandle(defs.profileDrawing) == Drawing(1));
    BMKillHandle(&defs.profileDrawing);

    // A change without definitions keeps the drawing; with them it takes the new one.
    std::snprintf(a.header.name, sizeof a.header.name, "Tee 2");
    ASSERT_EQ(ACAPI_Attribute_Modify(&a, nullptr), NoError);
    ASSERT_EQ(ACAPI_Attribute_GetDef(API_ProfileID, index, &defs), NoError);
    EXPECT_TRUE(FromHandle(defs.profileDrawing) == Drawing(1));
    BMKillHandle(&defs.profileDrawing);
    defs.profileDrawing = Drawing(2).ExportHandle();
    ASSERT_EQ(ACAPI_Attribute_Modify(&a, &defs), NoError);
    // Freed before the drawing is read back, so the comparison below sees what the attribute
    // itself holds.
    BMKillHandle(&defs.profileDrawing);
    ASSERT_EQ(ACAPI_Attribute_GetDef(API_ProfileID, index, &defs), NoError);
    EXPECT_TRUE(FromHandle(defs.profileDrawing) == Drawing(2));
    BMKillHandle(&defs.profileDrawing);
    // Only one profile was created, so the next index is free. The failed lookup must also leave
    // the handle null, so that the caller has nothing to free.
    EXPECT_EQ(ACAPI_Attribute_GetDef(API_ProfileID, index + 1, &defs), APIERR_BADINDEX);
    EXPECT_EQ(defs.profileDrawing, nullptr);
}

TEST_F(ProfileBeam, ABeamCarriesItsProfilesDrawingInItsMemo)
{
    const int16_t index = CreateProfile("Tee", Drawing(1));
    // Each call of Beam places another element, so three separate beams share the one profile
    // attribute.
    const struct {
        const char* name;
        API_Guid beam;
        uint64_t mask;
        bool carries;
    } rows[] = {
        {"a profile beam", Beam(index), APIMemoMask_Profile, true},
        {"every part", Beam(index), APIMemoMask_All, true},
        {"other parts only", Beam(index), APIMemoMask_Polygon | APIMemoMask_ElemInfoString, false},
        {"a basic beam", Beam(0), APIMemoMask_Profile, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        API_ElementMemo memo{};
        ASSERT_EQ(ACAPI_Element_GetMemo(&r.beam, &memo, r.mask), NoError);
        // The memo has a drawing only if the mask asks for it and the beam has a profile; the last
        // two rows each lack one of these.
        EXPECT_EQ(memo.profileDrawing != nullptr, r.carries);
        if (r.carries) {
            // Imported and scaled as a reader of the beam does: the profile's box to the
            // beam's width and height.
            vi::VectorImage d = FromHandle(memo.profileDrawing);
            EXPECT_TRUE(d == Drawing(1));
            // The profile's box is 2 x 2, so the factors are 0.1 and 0.15: the apex at y 2 comes
            // to 0.3, the beam's height, and the corner at x -1 to -0.1, half its width.
            d.Transform(vi::Transform2D::Scaling(0.2 / 2, 0.3 / 2));
            const vi::ImageItem& triangle = *(d.begin() + 1);
            EXPECT_EQ(triangle.kind, vi::ItemPolygon);
            EXPECT_DOUBLE_EQ(triangle.coords[2].y, 0.3);
            EXPECT_DOUBLE_EQ(triangle.coords[0].x, -0.1);
        }
        // Called for rows without a drawing too; afterwards the pointer must be null in either
        // case.
        ACAPI_DisposeElemMemoHdls(&memo);
        EXPECT_EQ(memo.profileDrawing, nullptr);
    }
}

TEST_F(ProfileBeam, TheMemoDrawingIsTakenBackOnlyUnchanged)
{
    const int16_t index = CreateProfile("Tee", Drawing(1));
    const API_Guid beam = Beam(index), plain = Beam(0);
    const struct {
        const char* name;
        API_Guid target;
        vi::VectorImage drawing;
        GSErrCode result;
    } rows[] = {
        {"its own drawing", beam, Drawing(1), NoError},
        {"another drawing", beam, Drawing(3), APIERR_BADPARS},
        {"a beam without a profile", plain, Drawing(1), APIERR_BADPARS},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // The mask stays all zero, so no field of the record is selected and the memo's drawing is
        // the only thing offered for change.
        API_Element e{}, noMask{};
        e.header.guid = r.target;
        ASSERT_EQ(ACAPI_Element_Get(&e), NoError);
        API_ElementMemo memo{};
        memo.profileDrawing = r.drawing.ExportHandle();
        EXPECT_EQ(woxtest::InUndoStep([&] { return ACAPI_Element_Change(&e, &noMask, &memo, APIMemoMask_Profile, true); }),
                  r.result);
        ACAPI_DisposeElemMemoHdls(&memo);
        if (r.result != NoError) {
            // A refusal must also be reported to the user; the latest report line has to name the
            // part of the memo that was turned down.
            const auto& lines = hostapp::HostUi::Get().ReportLines();
            ASSERT_FALSE(lines.empty());
            EXPECT_NE(lines.back().find("\"profile\""), std::string::npos) << lines.back();
        }
    }
    // Every reader still sees the attribute's drawing.
    API_ElementMemo memo{};
    ASSERT_EQ(ACAPI_Element_GetMemo(&beam, &memo, APIMemoMask_Profile), NoError);
    EXPECT_TRUE(FromHandle(memo.profileDrawing) == Drawing(1));
    ACAPI_DisposeElemMemoHdls(&memo);
}

TEST_F(ProfileBeam, TheBodyFollowsTheProfileAndUndoBringsBothBack)
{
    const int16_t index = CreateProfile("Tee", Drawing(1));
    const API_Guid beam = Beam(index);
    Application& app = Application::Get();
    API_ElemInfo3D first{}, again{};
    // A copy of the header, used for all three model queries while the attribute behind the beam
    // changes.
    API_Elem_Head head = app.FindElement(beam)->rec.header;
    ASSERT_EQ(ACAPI_Element_Get3DInfo(&head, &first), NoError);
    // Equal first and last indices mean that the beam has exactly one body.
    EXPECT_EQ(first.lbody, first.fbody);
    // A command gives the profile another drawing: the beam's model is made anew.
    API_Attribute a = hostapp::Attributes().Find(API_ProfileID, index)->rec;
    vi::VectorImage square;
    square.AddPolygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    API_AttributeDef defs{};
    defs.profileDrawing = square.ExportHandle();
    EXPECT_EQ(woxtest::InUndoStep([&] { return ACAPI_Attribute_Modify(&a, &defs); }), NoError);
    BMKillHandle(&defs.profileDrawing);
    ASSERT_EQ(ACAPI_Element_Get3DInfo(&head, &again), NoError);
    // A rebuilt model gets a new body index, so a different index shows that the old body was not
    // simply kept.
    EXPECT_NE(again.fbody, first.fbody);
    // Takes back the step in which the profile was modified. The drawing is then compared as
    // exported data, byte for byte.
    ASSERT_TRUE(hostapp::HostEdits::Get().Undo());
    EXPECT_EQ(hostapp::Attributes().Find(API_ProfileID, index)->drawing, Drawing(1).Export());
    API_ElemInfo3D undone{};
    ASSERT_EQ(ACAPI_Element_Get3DInfo(&head, &undone), NoError);
    // Undo has to rebuild the model as well. The test asks only that the body differs from the
    // square's, not that the first index returns.
    EXPECT_NE(undone.fbody, again.fbody);
}

TEST_F(ProfileBeam, ABeamMayTakeOnlyAProfileThatExists)
{
    const int16_t index = CreateProfile("Tee", Drawing(1));
    const API_Guid beam = Beam(0);
    // The rows run in order on the same beam: the first gives it the profile, the two refused ones
    // must leave that in place, and the last takes it back to basic.
    const struct {
        const char* name;
        API_BeamStructureType structure;
        int16_t profile;
        GSErrCode result;
    } rows[] = {
        {"its profile", API_BeamProfileStructure, index, NoError},
        {"a profile that is not there", API_BeamProfileStructure, int16_t(index + 1), APIERR_BADINDEX},
        {"a structure beams do not have", API_BeamStructureType(2), index, APIERR_BADPARS},
        {"back to basic", API_BeamBasicStructure, 0, NoError},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        API_Element e{}, mask{};
        e.header.guid = beam;
        ASSERT_EQ(ACAPI_Element_Get(&e), NoError);
        const API_Element before = e;
        e.beam.structureType = r.structure;
        e.beam.profileAttr = r.profile;
        // Setting every bit of a field in the mask selects it for the change. Only these two are
        // selected, so the rest of the record is left alone.
        std::memset(&mask.beam.structureType, 0xFF, sizeof mask.beam.structureType);
        std::memset(&mask.beam.profileAttr, 0xFF, sizeof mask.beam.profileAttr);
        EXPECT_EQ(woxtest::InUndoStep([&] { return ACAPI_Element_Change(&e, &mask, nullptr, 0, true); }), r.result);
        // Read from the host's own record after the change, not from the local copy, which holds
        // the requested values even when they were refused.
        const API_BeamType& now = Application::Get().FindElement(beam)->rec.beam;
        if (r.result == NoError) {
            EXPECT_EQ(now.structureType, r.structure);
        } else {
            EXPECT_EQ(now.structureType, before.beam.structureType);
            EXPECT_EQ(now.profileAttr, before.beam.profileAttr);
        }
    }
}

}  // namespace
