// The record fields an add-on sets to draw an element's outline on a layer of its own, in
// place or on a copy it creates from the element's record: the element stays a valid
// element of the model (its body projects), undo restores the model, and the host refuses
// values out of range without changing anything.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "ApiDrawing.h"
#include "Attributes.h"
#include "ElemRecords.h"
#include "GSGuid.h"
#include "GSRoot.h"
#include "HostApp.h"
#include "HostEdits.h"
#include "HostFixture.h"
#include "Model3D.h"
#include "ProjectFile.h"
#include "geometry/ElemModelCut.h"
#include "shell/ApiForward.h"

namespace {

using hostapp::Application;
using hostapp::ElementRec;

// Used twice, to register the body builder and as the object's library part. The two must agree
// for the object to get a body.
const char* const kBoxPartGuid = "7E57B0C5-0000-4000-8000-0000000000B0";

// The fixture adds a layer of its own and makes elements of five kinds with header fields away
// from zero, so that a test can tell a field that was kept from one that was cleared. Changes go
// through the ACAPI calls inside undo steps, and the saved project text serves as the measure of
// whether the model is the same as before.
class OutlineRecordFields : public woxtest::HostFixture {
protected:
    void SetUp() override
    {
        woxtest::HostFixture::SetUp();
        API_Attribute layer{};
        layer.header.typeID = API_LayerID;
        std::snprintf(layer.header.name, sizeof layer.header.name, "ZZWoxbuilderTemp");
        ASSERT_EQ(hostapp::Attributes().Create(layer), NoError);
        // Create writes the new index into the attribute it was given; the tests compare element
        // layers with it.
        tempLayer_ = layer.header.index;
    }

    // One element of each kind the host makes from a record, every head field set as a
    // user's element may have it.
    API_Guid Make(API_ElemTypeID type)
    {
        Application& app = Application::Get();
        ElementRec& e = *app.FindElement(app.AddElement(type));
        // Tests rely on these values: story mask 3 and priority 10 must survive an unmarked
        // change, and the reservation and marker appear as 4 and 5 in the project text that is
        // edited later.
        e.rec.header.storyMask = 3;
        e.rec.header.intersectPriority = 10;
        e.rec.header.reservation = APIReserved_ByMe;
        e.rec.header.marker = 5;
        const std::vector<std::array<double, 2>> line = {{0, 0}, {4, 0}}, area = {{0, 0}, {4, 0}, {4, 3}, {0, 3}};
        const bool flat = type == API_SlabID || type == API_RoofID;
        e.geometry.points = type == API_ColumnID ? std::vector<std::array<double, 2>>{{1, 1}} : flat ? area : line;
        e.geometry.thickness = 0.2;
        // The three heights follow the kind: none for slabs and roofs, 0.3 for a beam's depth, and
        // 2.5 for walls and columns. Only the beam is raised, to level 2.5.
        e.geometry.height = flat ? 0.0 : type == API_BeamID ? 0.3 : 2.5;
        e.geometry.level = type == API_BeamID ? 2.5 : 0.0;
        // Derives the record from the geometry, so it has to follow the assignments above. The
        // fields that belong to one kind only are written into the record after it.
        hostapp::RecordFromGeometry(e);
        if (type == API_WallID)
            e.rec.wall.joinMask = 3;
        if (type == API_ColumnID)
            e.rec.column.coreDepth = 0.4;
        // The base line runs along the first edge of the rectangle, from which the roof plane
        // rises.
        if (type == API_RoofID) {
            e.rec.roof.planeRoof.baseLine[1] = {4, 0};
            e.rec.roof.planeRoof.angle = 0.5;
        }
        return e.rec.header.guid;
    }

    API_Element Record(const API_Guid& g)
    {
        API_Element r{};
        r.header.guid = g;
        EXPECT_EQ(ACAPI_Element_Get(&r), NoError);
        return r;
    }

    // The element's faces projected onto the plane x = 10 (normal +x, in-plane axis +y): the
    // add-on's projection of an element model, as the outline drawing uses it.
    size_t Projected(const API_Guid& g)
    {
        // The element model is dropped before and after the cut, so the projection starts from the
        // element as it is now and leaves nothing behind for the next one.
        EraseElemModel3D(g);
        PolyShapeList out;
        // The plane at x = 10 lies beyond every element Make builds, since their points reach only
        // x = 4. A section there would be empty, so the shapes counted come from projecting faces.
        EXPECT_EQ(CutElemModelByPlane(Record(g).header, {10, 0, 0}, {1, 0, 0}, {0, 1, 0}, out, ElemCutProjectFaces),
                  NoError);
        EraseElemModel3D(g);
        return out.Size();
    }

    int16_t tempLayer_ = 0;
};

// The model as a project file holds it, but for the next free index: an element made and
// undone keeps its index taken.
std::string Model()
{
    std::string text = hostapp::ProjectToJson();
    // The key must be present in the text: if find returned npos, erase would throw
    // std::out_of_range.
    const size_t at = text.find("\"nextIndex\"");
    // Removes the entry up to the end of its line but leaves the line break, so the rest of the
    // text can still be compared as it stands.
    return text.erase(at, text.find('\n', at) - at);
}

// The kinds Make can build. A kind added here also needs its points, height and level there.
const API_ElemTypeID kKinds[] = {API_WallID, API_ColumnID, API_BeamID, API_SlabID, API_RoofID};

TEST_F(OutlineRecordFields, InPlaceTheElementMovesToTheLayerAndDrawsItsOutline)
{
    for (API_ElemTypeID type : kKinds) {
        SCOPED_TRACE(type);
        const API_Guid g = Make(type);
        // The full text is compared here, next free index included, because changing an element in
        // place does not use up an index.
        const std::string before = hostapp::ProjectToJson();
        API_Element r = Record(g), mask{};
        r.header.layer = tempLayer_;
        r.header.planDisplay = APIPlanDisplay_OutlineOnly;
        r.header.storyMask = 0;  // cleared, and not marked: the element keeps its own
        r.header.intersectPriority = 0;
        // Only the marked fields may be applied. The priority is set to 0 in the record as well,
        // but not marked, so 10 is expected afterwards.
        std::memset(&mask.header.layer, 0xFF, sizeof mask.header.layer);
        std::memset(&mask.header.planDisplay, 0xFF, sizeof mask.header.planDisplay);
        // The join mask belongs to the wall part of the record, so it is touched for walls alone.
        if (type == API_WallID) {
            r.wall.joinMask = 0;
            std::memset(&mask.wall.joinMask, 0xFF, sizeof mask.wall.joinMask);
        }
        ASSERT_EQ(woxtest::InUndoStep([&] { return ACAPI_Element_Change(&r, &mask, nullptr, 0, true); }), NoError);
        const ElementRec& e = *Application::Get().FindElement(g);
        EXPECT_EQ(e.rec.header.layer, tempLayer_);
        EXPECT_EQ(e.rec.header.planDisplay, APIPlanDisplay_OutlineOnly);
        EXPECT_EQ(e.rec.header.storyMask, 3u);
        EXPECT_EQ(e.rec.header.intersectPriority, 10);
        if (type == API_WallID) {
            EXPECT_EQ(e.rec.wall.joinMask, 0u);
        }
        // Moving the element to the other layer and drawing only its outline must not cost it its
        // body.
        EXPECT_GE(Projected(g), 1u);
        // Takes back the whole change in one step, so each kind starts from a model without the
        // changes made to the one before.
        ASSERT_TRUE(hostapp::HostEdits::Get().Undo());
        EXPECT_EQ(hostapp::ProjectToJson(), before);
    }
}

TEST_F(OutlineRecordFields, AsACopyEveryKindIsCreatedFromItsRecord)
{
    for (API_ElemTypeID type : kKinds) {
        SCOPED_TRACE(type);
        const API_Guid source = Make(type);
        const std::string before = Model();
        const size_t count = Application::Get().ElementGuids().size();
        API_Element r = Record(source);
        // The record still names the source element; with a null GUID it describes a new one.
        r.header.guid = APINULLGuid;
        r.header.layer = tempLayer_;
        r.header.planDisplay = APIPlanDisplay_OutlineOnly;
        r.header.storyMask = 0;
        r.header.intersectPriority = 0;
        // Needed for creation: a record still marked as reserved is refused with APIERR_BADPARS,
        // as ValuesOutOfRangeAreRefusedAndChangeNothing shows. Other bits are left alone.
        r.header.reservation &= ~(APIReserved_ByMe | APIReserved_ByOther);
        r.header.origin = APIOrigin_AddOnCopy;
        r.header.marker = 0;
        // For these two kinds the record alone does not describe the shape, so they go through a
        // refused attempt first and then a second one with the memo.
        const bool outlineInMemo = type == API_SlabID || type == API_RoofID;
        API_Guid copy = APINULLGuid;
        // Slabs and roofs keep their outline in the memo: without it there is no element.
        EXPECT_EQ(woxtest::InUndoStep([&] { return ACAPI_Element_Create(&r, nullptr); }),
                  outlineInMemo ? APIERR_BADPOLY : NoError);
        if (outlineInMemo) {
            // The refused attempt must not leave a half-made element behind.
            EXPECT_EQ(Application::Get().ElementGuids().size(), count);
            API_ElementMemo memo{};
            // Only the polygon is asked for, which is enough to create the copy. The record is
            // reused unchanged from the refused attempt.
            ASSERT_EQ(ACAPI_Element_GetMemo(&source, &memo, APIMemoMask_Polygon), NoError);
            EXPECT_EQ(woxtest::InUndoStep([&] { return ACAPI_Element_Create(&r, &memo); }), NoError);
            ACAPI_DisposeElemMemoHdls(&memo);
        }
        // Create wrote the new GUID into the record. It is read after both attempts, so it is
        // right for either path.
        copy = r.header.guid;
        ASSERT_NE(copy, APINULLGuid);
        ASSERT_NE(copy, source);
        const ElementRec& e = *Application::Get().FindElement(copy);
        EXPECT_EQ(e.rec.header.origin, APIOrigin_AddOnCopy);
        EXPECT_EQ(e.rec.header.reservation, 0u);
        EXPECT_EQ(e.rec.header.layer, tempLayer_);
        // The whole geometry is compared. For walls, columns and beams it can only have come from
        // the record, as they were created without a memo.
        EXPECT_EQ(e.geometry, Application::Get().FindElement(source)->geometry) << "the copy stands where it was";
        EXPECT_GE(Projected(copy), 1u);
        ASSERT_TRUE(hostapp::HostEdits::Get().Undo());
        EXPECT_EQ(Application::Get().FindElement(copy), nullptr);
        // Compared without the next free index, which stays advanced after the copy is undone.
        EXPECT_EQ(Model(), before);
    }
}

TEST_F(OutlineRecordFields, ValuesOutOfRangeAreRefusedAndChangeNothing)
{
    // Each row puts one field just outside its range or gives it an unknown bit. The wall's join
    // mask has one bit for each end, so 3 is the highest valid value and 4 is refused.
    const struct Row {
        const char* name;
        std::function<void(API_Element&)> set;
        GSErrCode result;
    } rows[] = {
        {"a plan display of 2", [](API_Element& r) { r.header.planDisplay = 2; }, APIERR_BADPARS},
        {"an origin of 3", [](API_Element& r) { r.header.origin = 3; }, APIERR_BADPARS},
        {"a negative origin", [](API_Element& r) { r.header.origin = -1; }, APIERR_BADPARS},
        {"an intersection priority of 256", [](API_Element& r) { r.header.intersectPriority = 256; }, APIERR_BADPARS},
        {"a negative intersection priority", [](API_Element& r) { r.header.intersectPriority = -1; }, APIERR_BADPARS},
        {"a reservation bit the host lacks", [](API_Element& r) { r.header.reservation = 0x10; }, APIERR_BADPARS},
        {"a marker of 256", [](API_Element& r) { r.header.marker = 256; }, APIERR_BADPARS},
        {"a join beyond the wall's ends", [](API_Element& r) { r.wall.joinMask = 4; }, APIERR_BADPARS},
    };
    // One wall serves all the rows, since a refused value is not supposed to alter it.
    const API_Guid wall = Make(API_WallID);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The full text again, so a refused creation must not even use up an index.
        const std::string before = hostapp::ProjectToJson();
        // Created...
        API_Element r = Record(wall);
        r.header.guid = APINULLGuid;
        // The wall is reserved, which would be enough for a refusal. Clearing this first leaves
        // the row's value as the only cause, and it comes before row.set because one row sets the
        // reservation itself.
        r.header.reservation = 0;
        row.set(r);
        EXPECT_EQ(woxtest::InUndoStep([&] { return ACAPI_Element_Create(&r, nullptr); }), row.result);
        // ... or changed to it: the mask marks the whole record.
        r = Record(wall);
        row.set(r);
        API_Element mask;
        // With every field marked, the unchanged ones are written back with the values they
        // already have, so only the row's value can be refused.
        std::memset(&mask, 0xFF, sizeof mask);
        EXPECT_EQ(woxtest::InUndoStep([&] { return ACAPI_Element_Change(&r, &mask, nullptr, 0, true); }), row.result);
        EXPECT_EQ(hostapp::ProjectToJson(), before);
    }
    // Nobody has reserved a new element yet; an element there is may be reserved.
    API_Element r = Record(wall);
    // Here the reservation from Make is left in place on purpose, and it alone makes the host
    // refuse the new element.
    r.header.guid = APINULLGuid;
    EXPECT_EQ(woxtest::InUndoStep([&] { return ACAPI_Element_Create(&r, nullptr); }), APIERR_BADPARS);
    r = Record(wall);
    r.header.reservation = APIReserved_ByOther;
    API_Element mask{};
    std::memset(&mask.header.reservation, 0xFF, sizeof mask.header.reservation);
    EXPECT_EQ(woxtest::InUndoStep([&] { return ACAPI_Element_Change(&r, &mask, nullptr, 0, true); }), NoError);
    // Outside an undo step the host makes nothing.
    r.header.guid = APINULLGuid;
    // Cleared so that the refusal is due to the missing undo step and not to the reservation set
    // above.
    r.header.reservation = 0;
    EXPECT_EQ(ACAPI_Element_Create(&r, nullptr), APIERR_REFUSEDCMD);
}

TEST_F(OutlineRecordFields, AnOutlineObjectIsDrawnWithoutItsFill)
{
    // The builder ignores the element and gives one box of 2 by 1 by 1, whose outline in plan has
    // four edges. The expected lists below count on those four lines.
    hostapp::RegisterBodyBuilder(kBoxPartGuid, [](const ElementRec&, std::vector<hostapp::Body3D>& out) {
        hostapp::BodyMaker m;
        m.AddBox(2, 1, 1);
        out.push_back(m.Body());
    });
    Application& app = Application::Get();
    ElementRec& e = *app.FindElement(app.AddElement(API_ObjectID));
    GS::StringToGuid(kBoxPartGuid, e.libPartGuid);
    e.geometry.points = {{0, 0}};
    // A copy, taken before the display is changed in the loop. The same head is passed for both
    // rows, so the host must read the plan display from its own record and not from this argument.
    const API_Elem_Head head = e.rec.header;
    // Static because the callback is a lambda without captures, passed where a plain function is
    // expected, and so cannot reach an ordinary local variable.
    static std::vector<int32_t> kinds;
    auto collect = [](const API_PrimElement* prim, const void*, const void*, const void*) -> GSErrCode {
        kinds.push_back(prim->header.typeID);
        return NoError;
    };
    // Drawn as its kind, the object gives a filled polygon between two border marks and then the
    // four lines. With outline only, the polygon and its marks go and the same four lines stay.
    const struct {
        int64_t display;
        std::vector<int32_t> kinds;
    } rows[] = {
        {APIPlanDisplay_AsKind,
         {API_PrimCtrl_HatchBorderBegID, API_PrimPolyID, API_PrimCtrl_HatchBorderEndID, API_PrimLineID, API_PrimLineID,
          API_PrimLineID, API_PrimLineID}},
        {APIPlanDisplay_OutlineOnly, {API_PrimLineID, API_PrimLineID, API_PrimLineID, API_PrimLineID}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.display);
        app.FindElement(head.guid)->rec.header.planDisplay = r.display;
        // The list outlives each pass, so it is emptied before the next drawing is collected.
        kinds.clear();
        ASSERT_EQ(ACAPI_DrawingPrimitive_ShapePrims(&head, collect), NoError);
        EXPECT_EQ(kinds, r.kinds);
    }
}

TEST_F(OutlineRecordFields, ProjectFilesKeepTheFieldsAndRefuseThemOutOfRange)
{
    const API_Guid wall = Make(API_WallID);
    ElementRec& e = *Application::Get().FindElement(wall);
    e.rec.header.origin = APIOrigin_AddOn;
    e.rec.header.planDisplay = APIPlanDisplay_OutlineOnly;
    // Sets the highest and the lowest of 64 bits. A number read through a double would come back
    // as 0x8000000000000000, losing the lowest bit, so this value shows that the mask is stored
    // exactly.
    e.rec.header.storyMask = 0x8000000000000001ull;
    // Copied by value, because loading the project replaces the element that e refers to.
    const API_Element kept = e.rec;
    const std::string text = hostapp::ProjectToJson();
    std::string error;
    ASSERT_TRUE(hostapp::ProjectFromJson(text, error)) << error;
    const API_Element& back = Application::Get().FindElement(wall)->rec;
    // Comparing the bytes of the whole record covers fields that have no check of their own here.
    EXPECT_EQ(std::memcmp(&back, &kept, sizeof back), 0);
    EXPECT_EQ(hostapp::ProjectToJson(), text);

    // Each row swaps a fragment of valid text for a bad one and expects the message to name the
    // path of the field. The fragments match the values set by Make and above, so changing those
    // means changing these. A reservation of 3 holds bits 1 and 2, neither of which is allowed.
    const struct {
        const char* from;
        const char* to;
        const char* message;
    } rows[] = {
        {"\"planDisplay\": 1", "\"planDisplay\": 2", "elements[0].state.planDisplay: is out of range (0 to 1)"},
        {"\"reservation\": 4", "\"reservation\": 3", "elements[0].state.reservation: holds bits other than 4 and 8"},
        {"\"marker\": 5", "\"marker\": -5", "elements[0].state.marker: is out of range (0 to 255)"},
        {"\"origin\": 1", "\"origin\": 1, \"colour\": 1", "elements[0].state.colour: is not a field of this schema"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.to);
        std::string bad = text;
        const size_t at = bad.find(r.from);
        // Stops the test if the fragment is not in the text; the replacement below needs a valid
        // position.
        ASSERT_NE(at, std::string::npos);
        bad.replace(at, std::strlen(r.from), r.to);
        EXPECT_FALSE(hostapp::ProjectFromJson(bad, error));
        EXPECT_EQ(error, r.message);
        // A refused file must be rejected before the open project is touched, so every row starts
        // from the same model.
        EXPECT_EQ(hostapp::ProjectToJson(), text) << "the open project stays as it was";
    }
}

}  // namespace
