// The events of a user's edit as the add-on hears them: its follow-up edits belong to the
// user's undo step, its own writes are never reported back to it, and each element event
// answers its parent (record and memo) while the whole batch answers the edit's
// transformation. Copies, pastes and mirrored objects as the host makes them.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ElemRecords.h"
#include "GSRoot.h"
#include "HostApp.h"
#include "HostEdits.h"
#include "HostFixture.h"
#include "HostUi.h"
#include "ProjectFile.h"
#include "UniString.h"
#include "shell/ApiForward.h"
#include "shell/host/AcadElemNotify.h"

namespace {

using hostapp::Application;
using hostapp::ElementRec;
using hostapp::HostEdits;
using hostapp::HostUi;

constexpr uint64_t kParentMask = APIMemoMask_AddPars | APIMemoMask_ElemInfoString;

std::string TranName(const API_ActTranPars& t)
{
    if (t.typeID == 0)
        return "none";
    char c[5] = {char(t.typeID >> 24), char(t.typeID >> 16), char(t.typeID >> 8), char(t.typeID), 0};
    return c;
}

std::string Hex(GSErrCode err)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08X", unsigned(err));
    return buf;
}

// The elements of a test by name, so that logs read as text.
std::map<API_Guid, std::string> g_names;

std::string NameOf(const API_Guid& g)
{
    if (g == APINULLGuid)
        return "none";
    auto it = g_names.find(g);
    return it != g_names.end() ? it->second : "new";
}

// Hears the events through the add-on's notification dispatcher and writes each as a line:
// the operation, the host's code, the element, and what the host answers meanwhile for the
// parent (with its width parameter and ID text) and the transformation.
class Listener : public vx::IAcadElemNotifyEvents {
public:
    void OnElemNew(const API_Element& e, const vx::AcadEventInfo& i) override { Element("new", e, i); }
    void OnElemChanged(const API_Element& e, const vx::AcadEventInfo& i) override { Element("changed", e, i); }
    void OnElemDeleted(const API_Element& e, const vx::AcadEventInfo& i) override { Element("deleted", e, i); }
    void OnBeginEvents(const vx::AcadEventInfo&) override { log.push_back("begin " + Tran()); }
    void OnEndEvents(const vx::AcadEventInfo&) override
    {
        log.push_back("end " + Tran());
        if (onEnd)
            onEnd();
    }
    void OnSelectionChanged(const API_Element*, const API_Neig*) override {}
    void OnUndoLostElem(vx::CAcadElemNotify&) override { log.push_back("lost"); }
    void OnProjectEvent(int32_t, int32_t) override {}

    std::vector<std::string> log;
    std::function<void()> onEnd;                   // the add-on's commit at the end of a batch
    std::function<void(int32_t code)> onElement;  // an edit while an element event runs

private:
    static std::string Tran()
    {
        API_ActTranPars t{};
        GSErrCode err = ACAPI_Notify_GetTranParams(&t);
        return err == NoError ? TranName(t) : "error " + Hex(err);
    }
    static std::string Parent()
    {
        API_Element parent{};
        API_ElementMemo memo{};
        GSErrCode err = ACAPI_Notify_GetParentElement(&parent, &memo, kParentMask);
        if (err != NoError)
            return "parent error " + Hex(err);
        std::ostringstream s;
        s << "parent " << NameOf(parent.header.guid);
        if (memo.params != nullptr) {
            const size_t n = size_t(BMGetHandleSize(reinterpret_cast<GSHandle>(memo.params))) / sizeof(API_AddParType);
            for (size_t k = 0; k < n; ++k)
                if (std::strcmp((*memo.params)[k].name, "iWidth") == 0)
                    s << " w=" << (*memo.params)[k].value.real;
        }
        if (memo.elemInfoString != nullptr)
            s << " id=" << memo.elemInfoString->ToUTF8();
        ACAPI_DisposeElemMemoHdls(&memo);
        return s.str();
    }
    void Element(const char* op, const API_Element& e, const vx::AcadEventInfo& i)
    {
        // A door's event reaches its wall too; the element itself is what is logged.
        log.push_back(std::string(op) + " " + std::to_string(i.code) + " " + NameOf(e.header.guid) + " " + Parent() +
                      " " + Tran());
        if (onElement)
            onElement(i.code);
    }
};

std::vector<int32_t> g_projectEvents;

GSErrCode RecordProjectEvent(int32_t code, int32_t)
{
    g_projectEvents.push_back(code);
    return NoError;
}

// The model as a project file holds it, without the next free index (indices are never
// reused, so undoing a creation leaves it raised).
std::string NotifyModel()
{
    nlohmann::json j = nlohmann::json::parse(hostapp::ProjectToJson());
    j.erase("nextIndex");
    return j.dump();
}

double Level(const API_Guid& g) { return Application::Get().FindElement(g)->rec.slab.level; }

GSErrCode ChangeLevel(const API_Guid& g, double level)
{
    API_Element e{}, mask{};
    e.header.guid = g;
    ACAPI_Element_Get(&e);
    e.slab.level = level;
    std::memset(&mask.slab.level, 0xFF, sizeof mask.slab.level);
    return ACAPI_Element_Change(&e, &mask, nullptr, 0, false);
}

class EditNotify : public woxtest::HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        g_names.clear();
        g_projectEvents.clear();
        notify_ = vx::CAcadElemNotify::GetGlobal();
        ASSERT_NE(notify_, nullptr);
        ASSERT_EQ(notify_->Install(), NoError);
        notify_->AddListener(&listener_, 0);
    }
    void TearDown() override
    {
        notify_->RemoveListener(&listener_);
        HostFixture::TearDown();
    }
    API_Guid Named(const API_Guid& g, const std::string& name)
    {
        g_names[g] = name;
        API_Elem_Head h{};
        h.guid = g;
        EXPECT_EQ(ACAPI_Element_AttachObserver(&h, 0), NoError);
        return g;
    }
    API_Guid Slab(const std::string& name, double x)
    {
        API_Guid g = Application::Get().AddElement(API_SlabID);
        Application::Get().FindElement(g)->geometry = {{{x, 0}, {x + 1, 0}, {x + 1, 1}}, 0.2, 0, 0, 0};
        HostEdits::Get().Place(g);
        return Named(g, name);
    }
    // A library-part object with a width parameter and an ID text.
    API_Guid Object(const std::string& name, double width, const API_Coord& pos = {0, 0}, double angle = 0)
    {
        API_Guid g = Application::Get().AddElement(API_ObjectID);
        ElementRec& e = *Application::Get().FindElement(g);
        e.params = {{"A", "length", 0, 0, {0.5}, {}}, {"B", "length", 0, 0, {0.25}, {}},
                    {"iWidth", "length", 0, 0, {width}, {}}};
        e.idText = name + "-id";
        e.geometry.points = {{pos.x, pos.y}};
        e.geometry.angle = angle;
        HostEdits::Get().Place(g);
        return Named(g, name);
    }
    // The user sets the width in the object's settings.
    static void SetWidth(const API_Guid& g, double width)
    {
        ElementRec& e = *Application::Get().FindElement(g);
        const ElementRec before = e;
        e.params[2].numbers[0] = width;
        Application::Get().TouchElement(e);
        HostEdits::Get().Changed(before);
    }
    static API_ActTranPars Tran(int32_t type)
    {
        API_ActTranPars t{};
        t.typeID = type;
        return t;
    }
    static API_ActTranPars Drag(double dx, double dy)
    {
        API_ActTranPars t = Tran(APIEdit_Drag);
        t.theDisp = {dx, dy, 0};
        return t;
    }
    static API_ActTranPars Mirror(API_Coord a, API_Coord b)
    {
        API_ActTranPars t = Tran(APIEdit_Mirror);
        t.theMirrorBeg = a;
        t.theMirrorEnd = b;
        return t;
    }
    static API_ActTranPars Rotate(API_Coord centre, double angle)
    {
        API_ActTranPars t = Tran(APIEdit_Rotate);
        t.theOrigo = centre;
        t.theAngle = angle;
        return t;
    }
    vx::CAcadElemNotify* notify_ = nullptr;
    Listener listener_;
};

// The add-on's commit at the end of a user's edit raises a follower slab: undo takes the
// follow-up back with the user's edit, redo brings both back, and the add-on hears "all
// input finished" once the step is closed.
TEST_F(EditNotify, AHandlersEditIsUndoneAndRedoneWithTheUsersEdit)
{
    const struct Case {
        const char* name;
        std::function<void(const API_Guid& edited)> edit;
    } cases[] = {
        {"drag", [](const API_Guid& g) { HostEdits::Get().Transform({g}, Drag(1, 2)); }},
        {"copy", [](const API_Guid& g) { HostEdits::Get().Copy({g}, Drag(3, 0)); }},
        {"delete", [](const API_Guid& g) { HostEdits::Get().Delete({g}); }},
        {"change", [](const API_Guid& g) { SetWidth(g, 0.3); }},
        {"place",
         [](const API_Guid&) {
             API_Guid g = Application::Get().AddElement(API_SlabID);
             Application::Get().FindElement(g)->geometry = {{{5, 5}, {6, 5}, {6, 6}}, 0.2, 0, 0, 0};
             HostEdits::Get().Place(g);
         }},
        {"paste",
         [](const API_Guid& g) {
             ASSERT_TRUE(HostEdits::Get().ClipboardCopy({g}));
             HostEdits::Get().Paste({0, 4});
         }},
    };
    HostUi::Get().CatchProjectEvent(APINotify_All, &RecordProjectEvent);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Application::Get().NewProject();
        const API_Guid edited = Object("edited", 0.1);
        const API_Guid follower = Slab("follower", 3);
        GSErrCode followUp = -1;
        listener_.onEnd = [&] { followUp = ChangeLevel(follower, Level(follower) + 1); };
        listener_.log.clear();
        g_projectEvents.clear();
        const std::string before = NotifyModel();
        const size_t steps = HostEdits::Get().UndoDepth();

        c.edit(edited);
        ASSERT_EQ(followUp, NoError) << "the user's step is open while its events are delivered";
        EXPECT_DOUBLE_EQ(Level(follower), 1.0);
        EXPECT_EQ(HostEdits::Get().UndoDepth(), steps + 1) << "one step";
        EXPECT_EQ(g_projectEvents, std::vector<int32_t>{APINotify_AllInputFinished});
        EXPECT_EQ(listener_.log.back().substr(0, 3), "end") << "the batch ends before all input is finished";
        const std::string after = NotifyModel();

        listener_.onEnd = nullptr;
        g_projectEvents.clear();
        ASSERT_TRUE(HostEdits::Get().Undo());
        EXPECT_EQ(NotifyModel(), before);
        ASSERT_TRUE(HostEdits::Get().Redo());
        EXPECT_EQ(NotifyModel(), after);
        EXPECT_DOUBLE_EQ(Level(follower), 1.0);
        EXPECT_EQ(g_projectEvents, (std::vector<int32_t>{APINotify_AllInputFinished, APINotify_AllInputFinished}));
    }
    HostUi::Get().CatchProjectEvent(0, nullptr);
}

// Undo and redo open no step: an edit while they deliver their events would belong to no
// step, so the host refuses it.
TEST_F(EditNotify, UndoAndRedoRefuseEditsWhileTheirEventsAreDelivered)
{
    const API_Guid moved = Slab("moved", 0);
    const API_Guid other = Slab("other", 3);
    HostEdits::Get().Transform({moved}, Drag(1, 0));
    std::vector<GSErrCode> answers;
    listener_.onElement = [&](int32_t) { answers.push_back(ChangeLevel(other, 5)); };
    const std::string after = NotifyModel();
    ASSERT_TRUE(HostEdits::Get().Undo());
    ASSERT_TRUE(HostEdits::Get().Redo());
    EXPECT_EQ(answers, (std::vector<GSErrCode>{APIERR_REFUSEDCMD, APIERR_REFUSEDCMD}));
    EXPECT_EQ(NotifyModel(), after);
}

// A deleted element still answers its last parameters, ID text and add-on data as it answers
// its record: with APIERR_DELETED, so that what followed it can be found. It takes no change.
TEST_F(EditNotify, ADeletedElementAnswersItsLastDataSayingItIsGone)
{
    const API_Guid g = Object("gone", 0.4);
    ElementRec& e = *Application::Get().FindElement(g);
    e.hasUserData = true;
    e.userData.version = 2;
    e.userData.bytes = "abc";
    HostEdits::Get().Delete({g});
    API_ElementMemo memo{};
    EXPECT_EQ(ACAPI_Element_GetMemo(&g, &memo, APIMemoMask_AddPars | APIMemoMask_ElemInfoString), APIERR_DELETED);
    EXPECT_NE(memo.params, nullptr);
    ASSERT_NE(memo.elemInfoString, nullptr);
    EXPECT_EQ(memo.elemInfoString->ToCP1252(), e.idText);
    ACAPI_DisposeElemMemoHdls(&memo);
    API_Elem_Head head{};
    head.guid = g;
    API_ElementUserData data{};
    EXPECT_EQ(ACAPI_Element_GetUserData(&head, &data), APIERR_DELETED);
    ASSERT_NE(data.dataHdl, nullptr);
    EXPECT_EQ(std::string(*data.dataHdl, size_t(BMGetHandleSize(data.dataHdl))), "abc");
    BMKillHandle(&data.dataHdl);
    data.dataHdl = BMAllocateHandle(1, 0, 0);
    EXPECT_EQ(woxtest::InUndoStep([&] { return ACAPI_Element_SetUserData(&head, &data); }), APIERR_DELETED);
    BMKillHandle(&data.dataHdl);
}

// Changes, creations and deletions the add-on makes in its undoable commands and in its
// handlers are not reported to it.
TEST_F(EditNotify, TheAddOnsOwnWritesAreNotReportedToIt)
{
    const API_Guid a = Slab("a", 0), b = Slab("b", 2), c = Slab("c", 4), d = Slab("d", 6);
    const auto writeAll = [&](const API_Guid& changed, const API_Guid& deleted) {
        EXPECT_EQ(ChangeLevel(changed, 1.5), NoError);
        API_Element line{};
        line.header.typeID = API_LineID;
        ASSERT_EQ(ACAPI_Element_GetDefaults(&line, nullptr), NoError);
        EXPECT_EQ(ACAPI_Element_Create(&line, nullptr), NoError);
        API_Elem_Head head = Application::Get().FindElement(deleted)->rec.header;
        API_Elem_Head* heads = &head;
        EXPECT_EQ(ACAPI_Element_Delete(&heads, 1), NoError);
    };
    listener_.log.clear();
    woxtest::InUndoStep([&] { writeAll(a, b); });
    EXPECT_EQ(listener_.log, std::vector<std::string>{}) << "inside the add-on's command";

    listener_.onElement = [&](int32_t) { writeAll(c, d); };
    HostEdits::Get().Transform({a}, Drag(0, 1));
    EXPECT_EQ(listener_.log,
              (std::vector<std::string>{"begin DRAG", "changed 4 a parent a id= DRAG", "end DRAG"}))
        << "inside a handler";
    EXPECT_DOUBLE_EQ(Level(c), 1.5);
    EXPECT_EQ(Application::Get().FindElement(d), nullptr);
}

// Each element event answers its parent, record and memo (parameters and ID text) as they
// were; the whole batch, begin and end included, answers the edit's transformation.
TEST_F(EditNotify, ParentMemoAndTransformationAreAnsweredForTheWholeBatch)
{
    const struct Case {
        const char* name;
        std::function<void(const API_Guid& p)> edit;
        std::vector<std::string> heard;
    } cases[] = {
        {"settings change: the element before it", [](const API_Guid& p) { SetWidth(p, 0.2); },
         {"begin none", "changed 3 p parent p w=0.1 id=p-id none", "end none"}},
        {"rotation: the element before it", [](const API_Guid& p) { HostEdits::Get().Transform({p}, Rotate({1, 1}, 0.5)); },
         {"begin ROTZ", "changed 4 p parent p w=0.1 id=p-id ROTZ", "end ROTZ"}},
        {"mirrored copy: the source", [](const API_Guid& p) { HostEdits::Get().Copy({p}, Mirror({0, 0}, {0, 1})); },
         {"begin MIRR", "new 2 new parent p w=0.1 id=p-id MIRR", "end MIRR"}},
        {"copy in place: the source", [](const API_Guid& p) { HostEdits::Get().Copy({p}); },
         {"begin none", "new 2 new parent p w=0.1 id=p-id none", "end none"}},
        {"paste: nothing",
         [](const API_Guid& p) {
             HostEdits::Get().ClipboardCopy({p});
             HostEdits::Get().Paste({2, 0});
         },
         {"begin none", "new 1 new parent none none", "end none"}},
        {"deletion: nothing", [](const API_Guid& p) { HostEdits::Get().Delete({p}); },
         {"begin none", "deleted 5 p parent none none", "end none"}},
        {"undone change: the element before the undo",
         [](const API_Guid& p) {
             SetWidth(p, 0.2);
             HostEdits::Get().Undo();
         },
         {"begin none", "changed 12 p parent p w=0.2 id=p-id none", "end none"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Application::Get().NewProject();
        const API_Guid p = Object("p", 0.1);
        listener_.log.clear();
        c.edit(p);
        std::vector<std::string> last(listener_.log.end() - std::ptrdiff_t(std::min(listener_.log.size(), c.heard.size())),
                                      listener_.log.end());
        EXPECT_EQ(last, c.heard);
    }

    // Outside a batch neither is answered; a memo part other than parameters and ID text is
    // not offered.
    API_ActTranPars t{};
    EXPECT_EQ(ACAPI_Notify_GetTranParams(&t), APIERR_NOTINIT);
    API_Element parent{};
    API_ElementMemo memo{};
    EXPECT_EQ(ACAPI_Notify_GetParentElement(&parent, &memo, kParentMask), APIERR_NOTINIT);
    EXPECT_EQ(ACAPI_Notify_GetParentElement(&parent, nullptr, 0), APIERR_NOTINIT);
    GSErrCode polygonPart = -1;
    listener_.onElement = [&](int32_t) {
        API_Element pe{};
        API_ElementMemo pm{};
        polygonPart = ACAPI_Notify_GetParentElement(&pe, &pm, APIMemoMask_Polygon);
    };
    HostEdits::Get().Transform({Slab("s", 0)}, Drag(1, 0));
    EXPECT_EQ(polygonPart, APIERR_NOTSUPPORTED);
}

// Where an element's points lie in plan: its hotspots.
std::vector<API_Coord> Corners(const API_Guid& g)
{
    int32_t n = 0;
    API_ElemHotspot** h = nullptr;
    EXPECT_EQ(ACAPI_Element_GetHotspots(&g, &n, &h), NoError);
    std::vector<API_Coord> r;
    for (int32_t i = 0; i < n; ++i)
        r.push_back({(*h)[i].coord.x, (*h)[i].coord.y});
    BMKillHandle(reinterpret_cast<GSHandle*>(&h));
    return r;
}

API_Coord Reflect(const API_Coord& p, const API_Coord& a, const API_Coord& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double k = ((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy);
    return {2 * (a.x + k * dx) - p.x, 2 * (a.y + k * dy) - p.y};
}

// Every point of `want` has one of `got` within the tolerance, and they are as many.
void ExpectSamePoints(std::vector<API_Coord> got, const std::vector<API_Coord>& want, double tol)
{
    ASSERT_EQ(got.size(), want.size());
    for (const API_Coord& w : want) {
        auto it = std::find_if(got.begin(), got.end(), [&](const API_Coord& g) {
            return std::hypot(g.x - w.x, g.y - w.y) <= tol;
        });
        ASSERT_NE(it, got.end()) << w.x << ", " << w.y;
        got.erase(it);
    }
}

// Mirroring an object turns its handedness over and reflects its angle: its box lands on
// the mirror image of where it was, at several scales and mirror lines.
TEST_F(EditNotify, MirroringAnObjectSetsOrClearsItsMirroredFlagAndReflectsItsAngle)
{
    const struct Case {
        const char* name;
        API_Coord pos;
        double angle;
        API_Coord a, b;
    } cases[] = {
        {"on the y axis", {2, 1}, 0.3, {0, 0}, {0, 1}},
        {"on a slanted line", {2, 1}, 1.1, {-1, 3}, {4, -2}},
        {"far away, slanted", {5000, -3000}, 4.0, {4990, -2990}, {4995, -2970}},
        {"small, horizontal", {0.002, 0.001}, 5.9, {0, 0.0005}, {0.01, 0.0005}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Application::Get().NewProject();
        const API_Guid g = Object("o", 0.1, c.pos, c.angle);
        const double tol = 1e-9 * std::max(1.0, std::hypot(c.pos.x, c.pos.y));
        for (bool mirrored : {true, false}) {
            std::vector<API_Coord> want;
            for (const API_Coord& p : Corners(g))
                want.push_back(Reflect(p, c.a, c.b));
            HostEdits::Get().Transform({g}, Mirror(c.a, c.b));
            EXPECT_EQ(Application::Get().FindElement(g)->rec.object.isMirrored, mirrored);
            ExpectSamePoints(Corners(g), want, tol);
        }
    }
}

// A copy belongs to a group only when its whole group was copied; the copies then form a
// new group, nested as the originals were. An opening copied or moved with its wall keeps
// its place in the wall.
TEST_F(EditNotify, CopiesFormGroupsOnlyOfWholeGroupsAndOpeningsGoWithTheirWalls)
{
    Application& app = Application::Get();
    const API_Guid a = Slab("a", 0), b = Slab("b", 2), c = Slab("c", 4), d = Slab("d", 6);
    API_Guid inner, outer;
    ASSERT_EQ(HostEdits::Get().Group({c, d}, inner), NoError);
    ASSERT_EQ(HostEdits::Get().Group({a, c}, outer), NoError);  // c brings its group along
    ASSERT_EQ(app.Groups()[inner].parent, outer);
    const auto groupOf = [&](const API_Guid& g) { return app.FindElement(g)->rec.header.groupGuid; };

    std::vector<API_Guid> k = HostEdits::Get().Copy({a, c});
    EXPECT_EQ(groupOf(k[0]), APINULLGuid) << "d was left behind: the outer group is not whole";
    EXPECT_EQ(groupOf(k[1]), APINULLGuid) << "d was left behind: the inner group is not whole";

    k = HostEdits::Get().Copy({c, d}, Drag(0, 5));
    ASSERT_NE(groupOf(k[0]), APINULLGuid);
    EXPECT_NE(groupOf(k[0]), inner);
    EXPECT_EQ(groupOf(k[1]), groupOf(k[0]));
    EXPECT_EQ(app.Groups()[groupOf(k[0])].parent, APINULLGuid);

    k = HostEdits::Get().Copy({d, a, c});
    const API_Guid innerCopy = groupOf(k[0]), outerCopy = groupOf(k[1]);
    EXPECT_EQ(groupOf(k[2]), innerCopy);
    EXPECT_EQ(app.Groups()[innerCopy].parent, outerCopy);
    EXPECT_EQ(app.Groups()[outerCopy].parent, APINULLGuid);
    EXPECT_NE(outerCopy, outer);
    EXPECT_EQ(groupOf(b), APINULLGuid);
    EXPECT_EQ(groupOf(a), outer) << "the originals keep their groups";

    const API_Guid wall = app.AddElement(API_WallID);
    app.FindElement(wall)->geometry = {{{0, 0}, {6, 0}}, 0.3, 2.7, 0, 0};
    HostEdits::Get().Place(wall);
    const API_Guid door = app.AddElement(API_DoorID);
    app.FindElement(door)->rec.door.owner = wall;
    app.FindElement(door)->geometry = {{{2, 0}}, 0.9, 2.1, 0, 0};
    HostEdits::Get().Place(door);
    k = HostEdits::Get().Copy({wall, door}, Drag(1, 4));
    EXPECT_EQ(app.FindElement(k[1])->rec.door.owner, k[0]);
    EXPECT_DOUBLE_EQ(app.FindElement(k[1])->rec.door.objLoc, 2.0);
    HostEdits::Get().Transform({wall, door}, Drag(1, 0));
    EXPECT_DOUBLE_EQ(app.FindElement(door)->rec.door.objLoc, 2.0);
    EXPECT_DOUBLE_EQ(app.FindElement(wall)->rec.wall.begC.x, 1.0);
}

// Pasting makes new elements of the clipboard's elements as they were when copied: add-on
// data unchanged, moved by the offset, in no group, linked to nothing.
TEST_F(EditNotify, PasteMakesNewElementsOfTheClipboardAsItWas)
{
    Application& app = Application::Get();
    const API_Guid a = Slab("a", 0), b = Slab("b", 2);
    API_Guid group;
    ASSERT_EQ(HostEdits::Get().Group({a, b}, group), NoError);
    app.FindElement(a)->hasUserData = true;
    app.FindElement(a)->userData.bytes = "WXRE-source";
    ASSERT_TRUE(HostEdits::Get().ClipboardCopy({a, b}));
    woxtest::InUndoStep([&] { EXPECT_EQ(ChangeLevel(a, 2), NoError); });

    const std::vector<API_Guid> pasted = HostEdits::Get().Paste({10, 0});
    ASSERT_EQ(pasted.size(), 2u);
    const ElementRec& p = *app.FindElement(pasted[0]);
    EXPECT_NE(pasted[0], a);
    EXPECT_EQ(p.userData.bytes, "WXRE-source");
    EXPECT_DOUBLE_EQ(p.rec.slab.level, 0.0) << "as it was when copied";
    EXPECT_DOUBLE_EQ(p.geometry.points[0][0], 10.0);
    EXPECT_EQ(p.rec.header.groupGuid, APINULLGuid);
    EXPECT_EQ(app.FindElement(pasted[1])->rec.header.groupGuid, APINULLGuid);
    EXPECT_GT(p.index, app.FindElement(b)->index);

    // A window or door goes to the clipboard with its wall only.
    const API_Guid wall = app.AddElement(API_WallID);
    const API_Guid window = app.AddElement(API_WindowID);
    app.FindElement(window)->rec.window.owner = wall;
    EXPECT_FALSE(HostEdits::Get().ClipboardCopy({window}));
    EXPECT_EQ(HostEdits::Get().ClipboardSize(), 2u) << "the clipboard stays as it was";
    ASSERT_TRUE(HostEdits::Get().ClipboardCopy({window, wall}));
    const std::vector<API_Guid> both = HostEdits::Get().Paste({0, 3});
    EXPECT_EQ(app.FindElement(both[0])->rec.window.owner, both[1]);
}

// Undo reports the elements of a step in the order of their GUIDs, whatever order the step
// wrote them in; redo reports the elements the step made after the others, each part in GUID
// order. Enough elements that no order of writing or of a table happens to match.
TEST_F(EditNotify, UndoAndRedoReportTheStepsElementsInGuidOrder)
{
    std::vector<std::pair<API_Guid, std::string>> changed, deleted, made;
    for (int i = 0; i < 24; ++i) {
        const std::string name = "s" + std::to_string(i);
        (i < 16 ? changed : deleted).emplace_back(Slab(name, 2.0 * i), name);
    }
    woxtest::InUndoStep([&] {
        // Written in the reverse of the order they were placed in.
        for (auto it = changed.rbegin(); it != changed.rend(); ++it)
            EXPECT_EQ(ChangeLevel(it->first, 1), NoError);
        for (const auto& [g, name] : deleted) {
            API_Elem_Head head = Application::Get().FindElement(g)->rec.header;
            API_Elem_Head* heads = &head;
            EXPECT_EQ(ACAPI_Element_Delete(&heads, 1), NoError);
        }
        for (int i = 0; i < 8; ++i) {
            const API_Guid g = Application::Get().AddElement(API_SlabID);
            Application::Get().FindElement(g)->geometry = {{{2.0 * i, 5}, {2.0 * i + 1, 5}, {2.0 * i + 1, 6}}, 0.2, 0, 0, 0};
            made.emplace_back(Named(g, "n" + std::to_string(i)), "n" + std::to_string(i));
        }
    });
    // Each element event as "code name", in the order heard.
    const auto heard = [&] {
        std::vector<std::string> events;
        for (const std::string& line : listener_.log) {
            std::istringstream in(line);
            std::string op, code, name;
            in >> op >> code >> name;
            if (op != "begin" && op != "end")
                events.push_back(code + " " + name);
        }
        listener_.log.clear();
        return events;
    };
    const auto inGuidOrder = [](std::vector<std::pair<API_Guid, std::string>> elems, const char* code,
                                std::map<std::string, std::string> codes) {
        std::sort(elems.begin(), elems.end());
        std::vector<std::string> out;
        for (const auto& [g, name] : elems)
            out.push_back((codes.count(name) ? codes[name] : std::string(code)) + " " + name);
        return out;
    };
    std::map<std::string, std::string> undoCodes, redoCodes;
    for (const auto& [g, name] : deleted) {
        undoCodes[name] = "11";
        redoCodes[name] = "16";
    }
    for (const auto& [g, name] : made)
        undoCodes[name] = "13";
    std::vector<std::pair<API_Guid, std::string>> all = changed;
    all.insert(all.end(), deleted.begin(), deleted.end());
    all.insert(all.end(), made.begin(), made.end());
    listener_.log.clear();

    ASSERT_TRUE(HostEdits::Get().Undo());
    EXPECT_EQ(heard(), inGuidOrder(all, "12", undoCodes));

    ASSERT_TRUE(HostEdits::Get().Redo());
    std::vector<std::pair<API_Guid, std::string>> kept = changed;
    kept.insert(kept.end(), deleted.begin(), deleted.end());
    std::vector<std::string> expected = inGuidOrder(kept, "15", redoCodes);
    const std::vector<std::string> madeAfter = inGuidOrder(made, "14", {});
    expected.insert(expected.end(), madeAfter.begin(), madeAfter.end());
    EXPECT_EQ(heard(), expected);
}

}  // namespace
