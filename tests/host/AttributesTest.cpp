// The host's attribute store through its operations: the default set of a new project,
// searching, creating, changing and counting, and the errors of each.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ApiAttributes.h"
#include "Attributes.h"
#include "GSRoot.h"
#include "HostApp.h"
#include "HostOpsImpl.h"

namespace {

// Clears the whole record first, so index, guid, flags and the kind's own fields start at zero and
// a test sets just what it needs. A name too long for the field is cut short and still terminated.
API_Attribute Record(API_AttrTypeID type, const char* name)
{
    API_Attribute a;
    std::memset(&a, 0, sizeof a);
    a.header.typeID = type;
    std::snprintf(a.header.name, sizeof a.header.name, "%s", name);
    return a;
}

// Looks up by kind and name alone, since the rest of the head is zero. Indexes start at 1, which
// leaves 0 free to mean that the search failed.
int16_t Search(API_AttrTypeID type, const char* name)
{
    API_Attr_Head head{};
    head.typeID = type;
    std::snprintf(head.name, sizeof head.name, "%s", name);
    return Host_ACAPI_Attribute_Search(&head) == NoError ? head.index : 0;
}

class AttributesTest : public ::testing::Test {
protected:
    // The application object is shared by the tests, so each one starts from a new project and
    // sees no attributes created by another.
    void SetUp() override { hostapp::Application::Get().NewProject(); }
};

TEST_F(AttributesTest, NewProjectHasTheDefaultSet)
{
    struct Row {
        API_AttrTypeID type;
        int32_t atLeast;
    };
    const Row rows[] = {{API_PenID, 255}, {API_LayerID, 3},    {API_LinetypeID, 3},         {API_FilltypeID, 3},
                        {API_CompWallID, 1}, {API_MaterialID, 3}, {API_BuildingMaterialID, 3}, {API_FontID, 1}};
    for (const Row& r : rows) {
        int32_t n = 0;
        ASSERT_EQ(Host_ACAPI_Attribute_GetNum(r.type, &n), NoError);
        EXPECT_GE(n, r.atLeast) << r.type;
        // Indexes must run from 1 to the count without gaps: each one has to be readable, return
        // its own number and carry a name.
        for (int32_t i = 1; i <= n; ++i) {
            API_Attribute a{};
            a.header.typeID = r.type;
            a.header.index = static_cast<int16_t>(i);
            ASSERT_EQ(Host_ACAPI_Attribute_Get(&a), NoError);
            EXPECT_EQ(a.header.index, i);
            EXPECT_NE(a.header.name[0], 0);
        }
    }
    int32_t pens = 0;
    Host_ACAPI_Attribute_GetNum(API_PenID, &pens);
    EXPECT_EQ(pens, 255);

    // Every building material names an existing fill and surface material; every composite
    // skin an existing building material, and the record sums the skins.
    int32_t n = 0;
    Host_ACAPI_Attribute_GetNum(API_BuildingMaterialID, &n);
    for (int16_t i = 1; i <= n; ++i) {
        hostapp::AttrEntry* b = hostapp::Attributes().Find(API_BuildingMaterialID, i);
        EXPECT_NE(hostapp::Attributes().Find(API_FilltypeID, b->rec.buildingMaterial.cutFill), nullptr);
        EXPECT_NE(hostapp::Attributes().Find(API_MaterialID, b->rec.buildingMaterial.surfaceMaterial), nullptr);
    }
    hostapp::AttrEntry* c = hostapp::Attributes().Find(API_CompWallID, 1);
    ASSERT_NE(c, nullptr);
    double total = 0;
    // The skins are added up independently here, to be compared with the count and total thickness
    // stored in the composite's record.
    for (const auto& k : c->skins) {
        EXPECT_NE(hostapp::Attributes().Find(API_BuildingMaterialID, k.buildingMaterial), nullptr);
        EXPECT_NE(k.fillIndex, 0);
        total += k.thickness;
    }
    EXPECT_EQ(c->rec.compWall.skinCount, static_cast<int16_t>(c->skins.size()));
    EXPECT_DOUBLE_EQ(c->rec.compWall.totalThickness, total);
}

TEST_F(AttributesTest, CreateSearchModify)
{
    API_Attribute layer = Record(API_LayerID, "ZZ Temp");
    layer.header.flags = APILay_Hidden;
    layer.layer.intersectionGroup = 7;
    // Create writes the new index and guid back into the record passed in, and the steps below
    // rely on both. The index equals the new layer count, so the layer was added at the end. The
    // search after it uses lower case, which shows that names match regardless of case.
    ASSERT_EQ(Host_ACAPI_Attribute_Create(&layer, nullptr), NoError);
    int32_t n = 0;
    Host_ACAPI_Attribute_GetNum(API_LayerID, &n);
    EXPECT_EQ(layer.header.index, n);
    EXPECT_EQ(Search(API_LayerID, "zz temp"), layer.header.index);

    // By GUID, with or without the kind.
    API_Attr_Head byGuid{};
    // Kind and name stay empty, so the guid alone must find the layer, and the search fills in the
    // kind and index.
    byGuid.guid = layer.header.guid;
    ASSERT_EQ(Host_ACAPI_Attribute_Search(&byGuid), NoError);
    EXPECT_EQ(byGuid.typeID, API_LayerID);
    EXPECT_EQ(byGuid.index, layer.header.index);

    layer.header.flags = 0;
    layer.layer.intersectionGroup = 0;
    // The record still carries the layer's own name, which must not count as a duplicate of
    // itself. Reading back into a fresh record shows that the store changed, not just the caller's
    // copy, and that the guid survives.
    ASSERT_EQ(Host_ACAPI_Attribute_Modify(&layer, nullptr), NoError);
    API_Attribute read{};
    read.header.typeID = API_LayerID;
    read.header.index = layer.header.index;
    ASSERT_EQ(Host_ACAPI_Attribute_Get(&read), NoError);
    EXPECT_EQ(read.header.flags, 0);
    EXPECT_EQ(read.layer.intersectionGroup, 0);
    EXPECT_EQ(read.header.guid, layer.header.guid);

    // A new project forgets it.
    hostapp::Application::Get().NewProject();
    EXPECT_EQ(Search(API_LayerID, "ZZ Temp"), 0);
}

TEST_F(AttributesTest, CompositeDefinitions)
{
    API_CompositeSkin skins[2] = {};
    // This skin's fillIndex stays 0, so the host is expected to take the cut fill of building
    // material 1. The second skin names fill 1 itself and must keep it.
    skins[0].buildingMaterial = 1;
    skins[0].thickness = 0.1;
    skins[1].buildingMaterial = 2;
    skins[1].fillIndex = 1;
    skins[1].thickness = 0.05;
    API_AttributeDef defs{};
    defs.compositeSkins = BMAllocateHandle(sizeof skins, 0, 0);
    std::memcpy(*defs.compositeSkins, skins, sizeof skins);
    API_Attribute comp = Record(API_CompWallID, "Two Skins");
    ASSERT_EQ(Host_ACAPI_Attribute_Create(&comp, &defs), NoError);
    // The caller owns this handle and may free it once Create returns, because the store keeps its
    // own skins: GetDef below still delivers them. Count 2 and total 0.1 + 0.05 = 0.15 were filled
    // in by Create.
    BMKillHandle(&defs.compositeSkins);
    EXPECT_EQ(comp.compWall.skinCount, 2);
    EXPECT_DOUBLE_EQ(comp.compWall.totalThickness, 0.15);

    API_AttributeDef got{};
    ASSERT_EQ(Host_ACAPI_Attribute_GetDef(API_CompWallID, comp.header.index, &got), NoError);
    // The handle's size tells how many skins it holds, so it must be exactly two records long
    // before s[1] is read. This handle, too, is the caller's to free.
    ASSERT_EQ(BMGetHandleSize(got.compositeSkins), static_cast<GSSize>(sizeof skins));
    auto* s = reinterpret_cast<API_CompositeSkin*>(*got.compositeSkins);
    EXPECT_EQ(s[0].fillIndex, hostapp::Attributes().Find(API_BuildingMaterialID, 1)->rec.buildingMaterial.cutFill);
    EXPECT_EQ(s[1].fillIndex, 1);
    BMKillHandle(&got.compositeSkins);
}

TEST_F(AttributesTest, Refusals)
{
    // Differs from the default material "Glass" only in case, and is still a duplicate.
    API_Attribute dup = Record(API_MaterialID, "GLASS");
    API_Attribute pen = Record(API_PenID, "Pen 256");
    API_Attribute noName = Record(API_FontID, "");
    // A composite can't be created without skin definitions, and none are passed below.
    API_Attribute noSkins = Record(API_CompWallID, "No Skins");
    API_Attribute badKind = Record(static_cast<API_AttrTypeID>(11), "Kind 11");  // a kind the host lacks
    EXPECT_EQ(Host_ACAPI_Attribute_Create(&dup, nullptr), APIERR_ATTREXIST);
    EXPECT_EQ(Host_ACAPI_Attribute_Create(&pen, nullptr), APIERR_REFUSEDCMD);
    EXPECT_EQ(Host_ACAPI_Attribute_Create(&noName, nullptr), APIERR_BADNAME);
    EXPECT_EQ(Host_ACAPI_Attribute_Create(&noSkins, nullptr), APIERR_BADPARS);
    EXPECT_EQ(Host_ACAPI_Attribute_Create(&badKind, nullptr), APIERR_BADPARS);

    API_Attribute unterminated = Record(API_FontID, "x");
    // Fills the name field to its last byte, leaving no terminating zero; the host must notice
    // this within the field's length instead of reading on.
    std::memset(unterminated.header.name, 'x', sizeof unterminated.header.name);
    EXPECT_EQ(Host_ACAPI_Attribute_Create(&unterminated, nullptr), APIERR_BADNAME);

    API_Attribute rename = Record(API_MaterialID, "Glass");
    rename.header.index = 1;  // another material's name
    EXPECT_EQ(Host_ACAPI_Attribute_Modify(&rename, nullptr), APIERR_ATTREXIST);
    // The name still clashes with an existing material, yet the expected error is the bad index,
    // so the index has to be checked before the name.
    rename.header.index = 999;
    EXPECT_EQ(Host_ACAPI_Attribute_Modify(&rename, nullptr), APIERR_BADINDEX);

    API_Attribute missing{};
    missing.header.typeID = API_LayerID;
    missing.header.index = 0;
    EXPECT_EQ(Host_ACAPI_Attribute_Get(&missing), APIERR_BADINDEX);
    EXPECT_EQ(Search(API_LayerID, "No Such Layer"), 0);
    API_AttributeDef defs{};
    // Materials have no definition to hand out; the call must fail and leave the handle null, so
    // there is nothing to free.
    EXPECT_EQ(Host_ACAPI_Attribute_GetDef(API_MaterialID, 1, &defs), APIERR_BADPARS);
    EXPECT_EQ(defs.compositeSkins, nullptr);
}

}  // namespace
