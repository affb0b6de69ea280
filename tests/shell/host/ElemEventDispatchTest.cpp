// Element and selection notifications as the host delivers them, through the dispatcher.

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "ElemRecords.h"
#include "GSGuid.h"
#include "HostApp.h"
#include "HostEdits.h"
#include "HostFixture.h"
#include "HostUi.h"
#include "shell/ApiForward.h"
#include "shell/host/AcadElemNotify.h"

namespace {

using hostapp::Application;
using hostapp::HostEdits;

// Records every call as "op:type[:parent type]".
class Recorder : public vx::IAcadElemNotifyEvents {
public:
    // The calls vector is held by reference, so several recorders can write into one list and show
    // the order across listeners; it must outlive the recorder. The name is put before each entry.
    // throwOn names one op, such as "changed", and an empty one means no throw.
    explicit Recorder(std::vector<std::string>& calls, std::string name = "", std::string throwOn = "")
        : calls_(calls), name_(std::move(name)), throwOn_(std::move(throwOn))
    {
    }
    // The three element callbacks differ in their op word alone, and that word is also what
    // throwOn is compared with.
    void OnElemNew(const API_Element& e, const vx::AcadEventInfo& i) override { Rec("new", e, i); }
    void OnElemChanged(const API_Element& e, const vx::AcadEventInfo& i) override { Rec("changed", e, i); }
    void OnElemDeleted(const API_Element& e, const vx::AcadEventInfo& i) override { Rec("deleted", e, i); }
    // Begin and end push straight into the list without going through Rec, so a recorder set to
    // throw still records the bracket around an event.
    void OnBeginEvents(const vx::AcadEventInfo&) override { calls_.push_back(name_ + "begin"); }
    void OnEndEvents(const vx::AcadEventInfo&) override { calls_.push_back(name_ + "end"); }
    // A null element is written as type 0, so a cleared selection reads "selection:0" and a
    // selected slab "selection:8".
    void OnSelectionChanged(const API_Element* e, const API_Neig*) override
    {
        calls_.push_back(name_ + "selection:" + std::to_string(e != nullptr ? int(e->header.typeID) : 0));
    }
    // No expected list in these tests holds "lost", so such a call makes an exact comparison fail.
    void OnUndoLostElem(vx::CAcadElemNotify&) override { calls_.push_back(name_ + "lost"); }
    void OnProjectEvent(int32_t, int32_t) override {}

    // Holds the GUID from the latest event that had a parent; an event without one leaves the old
    // value in place.
    API_Guid lastParent = APINULLGuid;
    // Refreshed on each element event, so after an edit it holds what the last callback saw.
    API_ActTranPars lastTran{};

private:
    // Builds one entry and takes down the parent and transformation while the callback is still
    // running. A slab dragged by the user gives "changed:8:4:p8": op, element type 8, info code 4,
    // parent type 8.
    void Rec(const char* op, const API_Element& e, const vx::AcadEventInfo& i)
    {
        std::string s = name_ + op + ":" + std::to_string(int(e.header.typeID)) + ":" + std::to_string(i.code);
        // Some events come without a parent, for example "deleted:8:13", and their entry then ends
        // after the code.
        if (i.parent != nullptr) {
            s += ":p" + std::to_string(int(i.parent->header.typeID));
            // The GUID is copied out, so the tests don't depend on the parent pointer once the
            // callback has returned.
            lastParent = i.parent->header.guid;
        }
        ACAPI_Notify_GetTranParams(&lastTran);
        calls_.push_back(s);
        // Comes after the push, so the failing call is still seen in the list. The comparison uses
        // the bare op: a recorder named "bad-" with throwOn "changed" throws after writing
        // "bad-changed:8:4:p8".
        if (!throwOn_.empty() && throwOn_ == op)
            throw std::runtime_error("listener failed");
    }
    std::vector<std::string>& calls_;
    std::string name_;
    std::string throwOn_;
};

// Connects the simulated host's edits with the global notifier. A test places elements, observes
// those whose changes it wants, adds recorders, makes an edit through HostEdits and compares the
// recorded calls.
class ElemEventDispatch : public woxtest::HostFixture {
protected:
    void SetUp() override
    {
        // The base fixture goes first, because Install below needs the host to be there. A failed
        // ASSERT in SetUp keeps the test body from running.
        HostFixture::SetUp();
        notify_ = vx::CAcadElemNotify::GetGlobal();
        ASSERT_NE(notify_, nullptr);
        ASSERT_EQ(notify_->Install(), NoError);
    }
    // Adds the record, fills in its geometry and then has the host place it. The placing is an
    // undo step of its own, which UndoAndRedoCodes takes back with its second Undo. The owner
    // matters for windows and doors alone.
    API_Guid Place(API_ElemTypeID type, const hostapp::ElemGeometry& g, const API_Guid& owner = APINULLGuid)
    {
        API_Guid guid = Application::Get().AddElement(type);
        hostapp::ElementRec* e = Application::Get().FindElement(guid);
        e->geometry = g;
        // Both types take their owner through rec.window; for a door this is the link by which its
        // wall is found.
        if (type == API_WindowID || type == API_DoorID)
            e->rec.window.owner = owner;
        HostEdits::Get().Place(guid);
        return guid;
    }
    // Runs along the x axis from (0,0) to (4,0), which keeps the expected drag, mirror and
    // rotation results easy to work out.
    API_Guid Wall() { return Place(API_WallID, {{{0, 0}, {4, 0}}, 0.3, 2.7, 0, 0}); }
    // The first corner lies at x = 0, so a drag by (1, 0) shows up as 1.0 in points[0][0].
    API_Guid Slab() { return Place(API_SlabID, {{{0, 0}, {4, 0}, {4, 3}, {0, 3}}, 0.2, 0, 0, 0}); }
    // Returns void because ASSERT_EQ needs that. The GUID is enough to name the element, so the
    // rest of the head stays zero.
    void Observe(const API_Guid& g)
    {
        API_Elem_Head h{};
        h.guid = g;
        ASSERT_EQ(ACAPI_Element_AttachObserver(&h, 0), NoError);
    }
    static API_ActTranPars Drag(double dx, double dy)
    {
        API_ActTranPars t{};
        t.typeID = APIEdit_Drag;
        t.theDisp = {dx, dy, 0};
        return t;
    }
    vx::CAcadElemNotify* notify_ = nullptr;
};

TEST_F(ElemEventDispatch, DoorChangeReachesItsWallWithTheSameInfo)
{
    API_Guid wall = Wall();
    API_Guid door = Place(API_DoorID, {{{1.5, 0}}, 0.9, 2.1, 0, 0}, wall);
    // The wall itself gets no observer, so its entry in the list has to come from the door's
    // change being passed on.
    Observe(door);
    std::vector<std::string> calls;
    Recorder r(calls);
    notify_->AddListener(&r, 0);
    HostEdits::Get().Transform({door}, Drag(0.5, 0.2));
    // Type 5 is the door and type 1 its wall. Both entries carry code 4 and the door as parent
    // ("p5"), the door's own entry coming first.
    EXPECT_EQ(calls, (std::vector<std::string>{"begin", "changed:5:4:p5", "changed:1:4:p5", "end"}));
    EXPECT_EQ(r.lastParent, door);
    // The wall's event came last, so this also shows that the drag can still be read while the
    // change is passed on.
    EXPECT_EQ(r.lastTran.typeID, APIEdit_Drag);
    // The door moved along its wall by the drag's part along it.
    EXPECT_DOUBLE_EQ(Application::Get().FindElement(door)->rec.door.objLoc, 2.0);
}

// No observer is attached here: the copy is reported as new all the same.
TEST_F(ElemEventDispatch, CopyGivesNewWithItsSourceAsParent)
{
    API_Guid slab = Slab();
    std::vector<std::string> calls;
    Recorder r(calls);
    notify_->AddListener(&r, 0);
    std::vector<API_Guid> copies = HostEdits::Get().Copy({slab});
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(calls, (std::vector<std::string>{"begin", "new:8:2:p8", "end"}));
    // Source and copy are both slabs, so "p8" alone can't tell them apart; the GUID shows that the
    // parent is the source.
    EXPECT_EQ(r.lastParent, slab);
}

TEST_F(ElemEventDispatch, MirrorAndRotateReportTheirTransformation)
{
    API_Guid wall = Wall();
    Observe(wall);
    std::vector<std::string> calls;
    Recorder r(calls);
    notify_->AddListener(&r, 0);
    API_ActTranPars m{};
    // The mirror axis is the horizontal line y = 1, given by two points on it. The wall at y = 0
    // therefore lands at 2 * 1 - 0 = 2, and mirroring also sets its flipped flag.
    m.typeID = APIEdit_Mirror;
    m.theMirrorBeg = {0, 1};
    m.theMirrorEnd = {1, 1};
    HostEdits::Get().Transform({wall}, m);
    EXPECT_EQ(r.lastTran.typeID, APIEdit_Mirror);
    EXPECT_DOUBLE_EQ(r.lastTran.theMirrorEnd.x, 1.0);
    const API_WallType& w = Application::Get().FindElement(wall)->rec.wall;
    EXPECT_DOUBLE_EQ(w.begC.y, 2.0);
    EXPECT_TRUE(w.flipped);
    // Just type and angle are set, the rest is zero, so the turn is about the origin. The wall's
    // end is at (4, 2) after the mirroring, and 90 degrees takes (x, y) to (-y, x), giving (-2,
    // 4).
    API_ActTranPars rot{};
    rot.typeID = APIEdit_Rotate;
    rot.theAngle = M_PI / 2;
    HostEdits::Get().Transform({wall}, rot);
    EXPECT_EQ(r.lastTran.typeID, APIEdit_Rotate);
    // Compared with a tolerance because the cosine of M_PI / 2 is not exactly zero in floating
    // point.
    EXPECT_NEAR(Application::Get().FindElement(wall)->rec.wall.endC.x, -2.0, 1e-12);
}

// Walks two steps, placing and drag, back and forward again. The codes tell the cases apart: 12
// for an undone change, 13 for an undone placing, 14 and 15 for the same two steps redone.
TEST_F(ElemEventDispatch, UndoAndRedoCodes)
{
    API_Guid slab = Slab();
    Observe(slab);
    std::vector<std::string> calls;
    Recorder r(calls);
    notify_->AddListener(&r, 0);
    HostEdits::Get().Transform({slab}, Drag(1, 0));
    // Drops the entries of the drag itself, so that the next comparison sees the undo alone.
    calls.clear();
    ASSERT_TRUE(HostEdits::Get().Undo());  // the drag: a change with the moved slab as parent
    EXPECT_EQ(calls, (std::vector<std::string>{"begin", "changed:8:12:p8", "end"}));
    EXPECT_DOUBLE_EQ(Application::Get().FindElement(slab)->geometry.points[0][0], 0.0);
    calls.clear();
    ASSERT_TRUE(HostEdits::Get().Undo());  // the placing: the slab goes
    EXPECT_EQ(calls, (std::vector<std::string>{"begin", "deleted:8:13", "end"}));
    EXPECT_EQ(Application::Get().FindElement(slab), nullptr);
    calls.clear();
    ASSERT_TRUE(HostEdits::Get().Redo());
    // The slab comes back under its old GUID, as the lookup below shows, and the event has no
    // parent.
    EXPECT_EQ(calls, (std::vector<std::string>{"begin", "new:8:14", "end"}));
    EXPECT_NE(Application::Get().FindElement(slab), nullptr);
    calls.clear();
    ASSERT_TRUE(HostEdits::Get().Redo());
    // Still reported although Observe was called once, before the slab went away and came back.
    EXPECT_EQ(calls, (std::vector<std::string>{"begin", "changed:8:15:p8", "end"}));
    EXPECT_DOUBLE_EQ(Application::Get().FindElement(slab)->geometry.points[0][0], 1.0);
    // Both steps have been redone, so there is nothing left and Redo answers false.
    EXPECT_FALSE(HostEdits::Get().Redo());
}

TEST_F(ElemEventDispatch, UndoOfDeletionGivesNew)
{
    API_Guid slab = Slab();
    Observe(slab);
    std::vector<std::string> calls;
    Recorder r(calls);
    notify_->AddListener(&r, 0);
    HostEdits::Get().Delete({slab});
    HostEdits::Get().Undo();
    // The list isn't cleared between the two edits, so it shows each with its own begin and end.
    // Code 5 is the user's deletion, 11 its undoing; neither event has a parent.
    EXPECT_EQ(calls, (std::vector<std::string>{"begin", "deleted:8:5", "end", "begin", "new:8:11", "end"}));
}

// Two listeners share one list, one registered with kNotifyFloorPlanOnly and one without, so each
// window type shows what the flag holds back.
TEST_F(ElemEventDispatch, FloorPlanOnlyListenerByDatabase)
{
    API_Guid slab = Slab();
    Observe(slab);
    std::vector<std::string> calls;
    Recorder plan(calls, "plan-"), all(calls, "all-");
    notify_->AddListener(&plan, vx::kNotifyFloorPlanOnly);
    notify_->AddListener(&all, 0);
    hostapp::HostUi& ui = hostapp::HostUi::Get();
    ui.SetCurrentWindowType(APIWind_SectionID);
    HostEdits::Get().Transform({slab}, Drag(1, 0));
    // In a section the plan listener misses the element event but still gets begin and end. Each
    // phase goes through the listeners in the order they were added.
    EXPECT_EQ(calls, (std::vector<std::string>{"plan-begin", "all-begin", "all-changed:8:4:p8", "plan-end", "all-end"}));
    calls.clear();
    ui.SetCurrentWindowType(APIWind_3DModelID);
    HostEdits::Get().Transform({slab}, Drag(1, 0));
    // With the 3D window in front the plan listener does get the change. Entries 0 and 1 are the
    // two begins.
    EXPECT_EQ(calls[2], "plan-changed:8:4:p8");
    EXPECT_EQ(calls[3], "all-changed:8:4:p8");
    EXPECT_EQ(ui.CurrentDatabaseType(), APIWind_3DModelID);  // put back after the dispatch
}

TEST_F(ElemEventDispatch, ListenerExceptionIsLoggedAndStopsOnlyThatEvent)
{
    API_Guid slab = Slab();
    Observe(slab);
    std::vector<std::string> calls;
    // The failing recorder is added first on purpose: it is the good one behind it that shows what
    // the exception stops.
    Recorder bad(calls, "bad-", "changed"), good(calls, "good-");
    notify_->AddListener(&bad, 0);
    notify_->AddListener(&good, 0);
    HostEdits::Get().Transform({slab}, Drag(1, 0));
    // No "good-changed" appears, because the exception ends the delivery of that event. The end
    // calls still reach both listeners.
    EXPECT_EQ(calls, (std::vector<std::string>{"bad-begin", "good-begin", "bad-changed:8:4:p8", "bad-end", "good-end"}));
    bool logged = false;
    // One and the same report line must hold both the exception's text and the notifier's class
    // name.
    for (const auto& line : hostapp::HostUi::Get().ReportLines())
        logged = logged || (line.find("listener failed") != std::string::npos &&
                            line.find("vx::CAcadElemNotify") != std::string::npos);
    EXPECT_TRUE(logged);
    calls.clear();
    // A copy is reported as "new", which is not the op the bad recorder throws on.
    HostEdits::Get().Copy({slab});  // the next event reaches both
    EXPECT_EQ(calls, (std::vector<std::string>{"bad-begin", "good-begin", "bad-new:8:2:p8", "good-new:8:2:p8", "bad-end",
                                               "good-end"}));
}

TEST_F(ElemEventDispatch, UnobservedChangesAndPassedOverTypesReachNobody)
{
    API_Guid slab = Slab();
    API_Guid camera = Place(API_CameraID, {{{0, 0}}, 0, 0, 0, 0});
    Observe(camera);
    std::vector<std::string> calls;
    Recorder r(calls);
    notify_->AddListener(&r, 0);
    // The slab has no observer, so its drag doesn't even produce a begin and end pair.
    HostEdits::Get().Transform({slab}, Drag(1, 0));
    EXPECT_TRUE(calls.empty());
    HostEdits::Get().Transform({camera}, Drag(1, 0));
    // The observed camera opens and closes a dispatch, but its type is passed over, so no element
    // event stands between the two.
    EXPECT_EQ(calls, (std::vector<std::string>{"begin", "end"}));
}

// Each call is compared with a snapshot of the last selection reported. The wall is type 1 and the
// slab type 8, and no observers are needed.
TEST_F(ElemEventDispatch, SelectionNotifiesOnlyRealChanges)
{
    API_Guid a = Slab(), b = Wall();
    std::vector<std::string> calls;
    Recorder r(calls);
    notify_->AddListener(&r, 0);
    HostEdits& edits = HostEdits::Get();
    edits.Select({a}, true);
    edits.Select({a}, true);  // the same click again
    EXPECT_EQ(calls, (std::vector<std::string>{"selection:8"}));
    edits.ClearSelection();
    edits.Select({a}, true);
    // Clearing and selecting again are two real changes, which brings the count from 1 to 3.
    EXPECT_EQ(calls.size(), 3u);
    // Same GUID in the selection, but the element itself has been changed, and that is enough for
    // a new notification.
    Application::Get().TouchElement(*Application::Get().FindElement(a));
    edits.Select({a}, true);  // a selected element changed meanwhile
    EXPECT_EQ(calls.size(), 4u);
    notify_->SuspendSelection();
    // Nothing is recorded while suspended, although the host's selection does change here.
    edits.Select({b}, true);
    EXPECT_EQ(calls.size(), 4u);
    notify_->ResumeSelection();
    edits.Select({b}, true);  // the suspended change was not taken into the snapshot
    EXPECT_EQ(calls, (std::vector<std::string>{"selection:8", "selection:0", "selection:8", "selection:8",
                                               "selection:1"}));
}

}  // namespace
