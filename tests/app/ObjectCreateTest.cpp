// Library-part objects made through the API, and bringing elements to the front of the
// drawing order.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "ApiAttributes.h"
#include "ApiGroups.h"
#include "ApiModel3D.h"
#include "Attributes.h"
#include "GSGuid.h"
#include "GSRoot.h"
#include "HostApp.h"
#include "HostFixture.h"
#include "HostOpsImpl.h"
#include "LibraryParts.h"
#include "ParamMemo.h"
#include "UniString.h"

using hostapp::Application;
using hostapp::LibParam;

namespace {

// The kind is fixed to length and there is exactly one number, which is all these tests need; a
// parameter of another kind has to be filled in by hand.
LibParam Num(const char* name, double v)
{
    LibParam p;
    p.name = name;
    p.kind = "length";
    p.numbers = {v};
    return p;
}

// Each test starts with a library holding one part, so library index 1 is that part and index 2 is
// out of range. Tests build a record with GetDefaults and a memo with Memo(), pass both to Create
// inside an undo step, and then look the element up in Application by the GUID that Create wrote
// into the record.
class ObjectCreate : public woxtest::HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        // A plank part: the host builds its body from these parameters.
        hostapp::LibraryPart part;
        part.name = "Plank";
        GS::StringToGuid("B42736C9-1A6B-4166-BC7C-6F3634E90C73", part.mainGuid);
        part.revisionGuid = GS::NewGuid();
        // Other tests lean on these defaults: five parameters in all, A at 0.1 as the base of the
        // x ratio, and iWidth spelled with a small i.
        part.params = {Num("A", 0.1), Num("B", 0.2), Num("iEndX", 1), Num("iWidth", 0.1), Num("iHeight", 0.2)};
        // The library is reached through a single shared instance, so it is emptied first.
        // Otherwise a part left from an earlier test would take index 1.
        hostapp::Library::Get().Clear();
        hostapp::Library::Get().Add(part);
    }

    // The part's defaults with iEndX set, and an ID text, as a memo the caller owns.
    // aScale: the object's A as a multiple of the part's.
    API_ElementMemo Memo(double length, const char* extraName = nullptr, double aScale = 1.0)
    {
        // Zeroed, so the handles this helper does not fill are null when the caller disposes of
        // the memo.
        API_ElementMemo memo{};
        // Only the parameter handle is wanted, so the other outputs are passed as null. EXPECT is
        // used because gtest's ASSERT macros need a function that returns void.
        EXPECT_EQ(Host_ACAPI_LibPart_GetParams(1, nullptr, nullptr, nullptr, &memo.params), NoError);
        std::vector<LibParam> params;
        std::string why;
        // The handle is turned into a vector, edited there and turned back, which spares the
        // helper from resizing a raw handle when a parameter is added.
        hostapp::ParamsFromHandle(memo.params, params, why);
        // Only iEndX and A differ from the part's defaults. With aScale 2.5, A becomes 2.5 * 0.1 =
        // 0.25, while B stays at 0.2.
        for (LibParam& p : params)
            if (p.name == "iEndX")
                p.numbers = {length};
            else if (p.name == "A")
                p.numbers = {aScale * p.numbers[0]};
        // Appended after the part's own parameters, so a name the part does not know reaches
        // Create next to five valid ones.
        if (extraName != nullptr)
            params.push_back(Num(extraName, 1));
        // The first handle is released before memo.params is filled again, since nothing else
        // would still point to it.
        hostapp::DisposeParamsHandle(&memo.params);
        hostapp::ParamsToHandle(params, &memo.params);
        // Allocated with new and handed over with the memo; callers release it, like the
        // parameters, through Host_ACAPI_DisposeElemMemoHdls.
        memo.elemInfoString = new GS::UniString(u"P-1");
        return memo;
    }
    size_t Count() { return Application::Get().ElementGuids().size(); }
};

TEST_F(ObjectCreate, ObjectToolDefaults)
{
    // A second story is made current so that the expected floorInd of 1 can only come from the
    // current story and not from a zeroed field.
    Application::Get().Stories().push_back({1, 3.0, "Upper floor"});
    Application::Get().SetCurrentStory(1);
    API_Element e;
    // Both structures start as garbage bytes, so a field that GetDefaults forgets to write shows
    // up in the checks. The type is set after the fill because it is the one input of the call.
    std::memset(static_cast<void*>(&e), 0xAB, sizeof e);
    e.header.typeID = API_ObjectID;
    API_ElementMemo memo;
    std::memset(static_cast<void*>(&memo), 0xAB, sizeof memo);
    ASSERT_EQ(Host_ACAPI_Element_GetDefaults(&e, &memo), NoError);
    EXPECT_EQ(e.header.typeID, API_ObjectID);
    EXPECT_EQ(e.header.floorInd, 1);
    EXPECT_EQ(e.header.layer, 1);
    EXPECT_FALSE(e.object.isMirrored);
    EXPECT_TRUE(e.header.guid == APINULLGuid);
    // The pointers held garbage before the call, so null here shows they were written. A caller
    // may then dispose of the memo without freeing a stray address.
    EXPECT_EQ(memo.params, nullptr);
    EXPECT_EQ(memo.elemInfoString, nullptr);
}

TEST_F(ObjectCreate, MadeWithGuidParametersAndBody)
{
    API_Element e{};
    e.header.typeID = API_ObjectID;
    ASSERT_EQ(Host_ACAPI_Element_GetDefaults(&e, nullptr), NoError);
    e.object.libInd = 1;
    e.object.pos = {2, 3};
    e.object.level = 0.5;
    e.object.angle = 0.25;
    // Length 2.5 for iEndX, no extra parameter, and A at 2.5 times the part's value.
    API_ElementMemo memo = Memo(2.5, nullptr, 2.5);
    ASSERT_EQ(woxtest::InUndoStep([&] { return Host_ACAPI_Element_Create(&e, &memo); }), NoError);
    // The memo is gone before the element's parameters and ID text are read below, so Create must
    // have taken its own copies.
    Host_ACAPI_DisposeElemMemoHdls(&memo);

    ASSERT_FALSE(e.header.guid == APINULLGuid);
    const hostapp::ElementRec* made = Application::Get().FindElement(e.header.guid);
    ASSERT_NE(made, nullptr);
    EXPECT_GT(made->index, 0);
    EXPECT_EQ(made->libInd, 1);
    EXPECT_EQ(made->idText, "P-1");
    EXPECT_DOUBLE_EQ(made->geometry.points[0][0], 2);
    EXPECT_DOUBLE_EQ(made->geometry.level, 0.5);
    EXPECT_DOUBLE_EQ(made->geometry.angle, 0.25);
    // The ratio is read from the record passed in, not from the model: Create writes it back. A is
    // 0.25 in the memo and 0.1 in the part, and 0.25 / 0.1 = 2.5.
    EXPECT_DOUBLE_EQ(e.object.xRatio, 2.5) << "A and B follow the parameters, as ratios to the part's";
    for (const LibParam& p : made->params) {
        if (p.name == "iEndX") {
            EXPECT_DOUBLE_EQ(p.numbers[0], 2.5);
        }
    }

    API_ElemInfo3D info{};
    ASSERT_EQ(Host_ACAPI_Element_Get3DInfo(&e.header, &info), NoError);
    // The body range includes both ends, so equal first and last indices mean exactly one body.
    EXPECT_EQ(info.lbody - info.fbody, 0) << "the part's body";

    // Add-on data and an observer are taken afterwards.
    GSHandle data = BMAllocateHandle(8, ALLOCATE_CLEAR, 0);
    API_ElementUserData user{};
    user.platformSign = GS_WIN_PLATFORM_SIGN;
    user.dataHdl = data;
    EXPECT_EQ(woxtest::InUndoStep([&] { return Host_ACAPI_Element_SetUserData(&e.header, &user); }), NoError);
    // The data handle stays with the caller after SetUserData, so the test frees it.
    BMKillHandle(&data);
    EXPECT_EQ(Host_ACAPI_Element_AttachObserver(&e.header, 0), NoError);
}

TEST_F(ObjectCreate, MemoNamesMeetTheParametersWithoutRegardToCase)
{
    API_Element e{};
    e.header.typeID = API_ObjectID;
    ASSERT_EQ(Host_ACAPI_Element_GetDefaults(&e, nullptr), NoError);
    e.object.libInd = 1;
    API_ElementMemo memo{};
    // The memo holds a single parameter, in capitals. The other four have to come from the part,
    // which the count of five below confirms.
    hostapp::ParamsToHandle({Num("IWIDTH", 0.3)}, &memo.params);
    ASSERT_EQ(woxtest::InUndoStep([&] { return Host_ACAPI_Element_Create(&e, &memo); }), NoError);
    Host_ACAPI_DisposeElemMemoHdls(&memo);
    const hostapp::ElementRec* made = Application::Get().FindElement(e.header.guid);
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(made->params.size(), 5u) << "no parameter is added";
    for (const LibParam& p : made->params) {
        if (p.name == "iWidth") {
            EXPECT_DOUBLE_EQ(p.numbers[0], 0.3) << "the part keeps its own spelling";
        }
    }
}

TEST_F(ObjectCreate, RefusalsMakeNothing)
{
    // Makes a layer with the given flags and returns its index, which Create writes into the
    // attribute's header.
    auto layer = [](const char* name, int16_t flags) {
        API_Attribute a{};
        a.header.typeID = API_LayerID;
        std::snprintf(a.header.name, sizeof a.header.name, "%s", name);
        a.header.flags = flags;
        EXPECT_EQ(hostapp::Attributes().Create(a, nullptr), NoError);
        return int16_t(a.header.index);
    };
    const int16_t locked = layer("Locked", APILay_Locked);
    const int16_t hidden = layer("Hidden", APILay_Hidden);
    const int16_t notMine = layer("Reserved", APILay_NotMine);
    // Each row departs from a creation that would succeed in just one respect: the extra
    // parameter, the library index, the undo step or the layer. The error code therefore points to
    // that one cause.
    struct Row {
        const char* name;
        int32_t libInd;
        const char* extraParam;
        int16_t layer;
        bool inStep;
        GSErrCode expected;
    } rows[] = {
        {"a parameter the part lacks", 1, "iNoSuch", 1, true, APIERR_BADPARS},
        {"a library index no part has", 2, nullptr, 1, true, APIERR_BADINDEX},
        {"outside an undo step", 1, nullptr, 1, false, APIERR_REFUSEDCMD},
        {"on a locked layer", 1, nullptr, locked, true, APIERR_LOCKEDLAY},
        {"on a hidden layer", 1, nullptr, hidden, true, APIERR_HIDDENLAY},
        {"on a layer another user holds", 1, nullptr, notMine, true, APIERR_NOTMINE},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const size_t before = Count();
        API_Element e{};
        e.header.typeID = API_ObjectID;
        ASSERT_EQ(Host_ACAPI_Element_GetDefaults(&e, nullptr), NoError);
        e.object.libInd = r.libInd;
        e.header.layer = r.layer;
        API_ElementMemo memo = Memo(2, r.extraParam);
        auto create = [&] { return Host_ACAPI_Element_Create(&e, &memo); };
        EXPECT_EQ(r.inStep ? woxtest::InUndoStep(create) : create(), r.expected);
        // A refused creation does not take over the memo, so it is released on this path as well.
        Host_ACAPI_DisposeElemMemoHdls(&memo);
        EXPECT_EQ(Count(), before);
        // The GUID is the caller's sign of success, so it has to stay null after a refusal.
        EXPECT_TRUE(e.header.guid == APINULLGuid);
    }
}

TEST_F(ObjectCreate, BringToFront)
{
    Application& app = Application::Get();
    const API_Guid a = app.AddElement(API_LineID), b = app.AddElement(API_LineID), c = app.AddElement(API_LineID);
    // All three start at the same middle position, and c is left out of the first call to show
    // that elements not listed keep theirs.
    for (const API_Guid& g : {a, b, c})
        app.FindElement(g)->rec.header.drwIndex = 2;
    // Only the GUID of each head is filled in; the rest is zero from ALLOCATE_CLEAR, so the tool
    // has to find the elements by GUID alone.
    auto heads = [](std::vector<API_Guid> guids) {
        GSHandle h = BMAllocateHandle(GSSize(guids.size() * sizeof(API_Elem_Head)), ALLOCATE_CLEAR, 0);
        for (size_t i = 0; i < guids.size(); ++i)
            reinterpret_cast<API_Elem_Head*>(*h)[i].guid = guids[i];
        return h;
    };
    auto order = [&](const API_Guid& g) { return app.FindElement(g)->rec.header.drwIndex; };

    // The error is kept until the handle is freed, so refused calls release it too.
    auto toFront = [&](std::vector<API_Guid> guids) {
        GSHandle h = heads(guids);
        const GSErrCode err =
            Host_ACAPI_Element_Tool(reinterpret_cast<API_Elem_Head**>(h), int32_t(guids.size()), APITool_BringToFront,
                                    nullptr);
        BMKillHandle(&h);
        return err;
    };
    ASSERT_EQ(woxtest::InUndoStep([&] { return toFront({a, b}); }), NoError);
    EXPECT_EQ(order(a), API_DrawingOrderFront);
    EXPECT_EQ(order(b), API_DrawingOrderFront);
    EXPECT_EQ(order(c), 2);

    // An element the host does not have refuses the whole list, and so does an edit outside
    // an undo step.
    EXPECT_EQ(woxtest::InUndoStep([&] { return toFront({c, GS::NewGuid()}); }), APIERR_BADID);
    EXPECT_EQ(toFront({c}), APIERR_REFUSEDCMD);
    // c was a valid element and came first in the refused list, yet it still has its 2: the list
    // is applied as a whole or not at all.
    EXPECT_EQ(order(c), 2);
}

}  // namespace
