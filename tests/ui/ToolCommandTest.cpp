// The command wrapper of the tool pages: one undo step a run, nothing of the add-on's
// failures reaching the host, each kept failure thrown again after the step as the kind the
// page reports, the wait cursor restored, and the close of the environment checked.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "DGHost.h"
#include "HostApp.h"
#include "HostEdits.h"
#include "HostUi.h"
#include "ApiAttributes.h"
#include "Attributes.h"
#include "PieceTestSupport.h"
#include "PlankObjects.h"
#include "UiTestSupport.h"
#include "machining/JoinEnds.h"
#include "pieces/OpEnv.h"
#include "pieces/PlankHandler.h"
#include "shell/AddOnExports.h"
#include "pieces/PlankList.h"
#include "shell/AcadException.h"
#include "ui/base/ToolCommand.h"

namespace {

using hostapp::HostEdits;

void SelectOnly(const std::vector<API_Guid>& guids)
{
    HostEdits::Get().ClearSelection();
    HostEdits::Get().Select(guids, true);
}

class ToolCommandTest : public uitest::UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        part_ = woxtest::LoadDataLibrary();
        ASSERT_GT(part_, 0);
        WoxSettings().UpdateLibraryKinds();
    }
    API_Guid Plank(double y, int16_t layer = 1)
    {
        API_Elem_Head h = woxtest::PlacePlankObject(part_, {0, y, 0, 0}, {{"iEndX", {2}}});
        woxtest::PieceFixture::Model(h.guid).rec.header.layer = layer;
        return h.guid;
    }
    // Runs the wrapper on the selection with the operation; the exception it throws, if any.
    std::string Run(const CWoxToolCommand::Operation& operation, bool* done = nullptr)
    {
        try {
            CWoxToolCommand::Run(
                [](CWoxPlankList& planks) {
                    return ToolGatherTargets(planks, kToolTargetMask, nullptr, nullptr, 0, nullptr, nullptr);
                },
                operation, [&] {
                    if (done != nullptr)
                        *done = true;
                });
        } catch (const std::exception& e) {
            return ExceptionTypeName(e) + ": " + e.what();
        }
        return "";
    }

    int32_t part_ = 0;
};

// Each failure inside the step comes out after it as the kind it was kept as; the step is
// made once, the host hears of nothing, and the cursor is the one before.
TEST_F(ToolCommandTest, FailuresAreKeptAndThrownAfterTheStep)
{
    const API_Guid g = Plank(0), other = Plank(1);
    const struct {
        const char* name;
        std::function<void()> fail;
        std::string shown;
    } rows[] = {
        {"a host error naming an element",
         [&] { throw vx::CAcadException(0x81060001, other, "Join failed"); }, "vx::CAcadException: Join failed"},
        {"a runtime error", [] { throw std::range_error("CWoxTest: out of range"); },
         "std::runtime_error: CWoxTest: out of range"},
        {"another standard exception", [] { throw std::logic_error("CWoxTest: logic"); }, ": CWoxTest: logic"},
        {"something else", [] { throw 7; }, "std::runtime_error: Unknown exception inside Undo"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        SelectOnly({g});
        const size_t depth = HostEdits::Get().UndoDepth();
        const short cursor = DGGetCursor();
        const int waits = hostdg::WaitCursorCount();
        bool done = false;
        const std::string shown = Run([&](CWoxPlankList& planks) {
            EXPECT_EQ(planks.Count(), 1u);
            r.fail();
        }, &done);
        EXPECT_NE(shown.find(r.shown), std::string::npos) << shown;
        EXPECT_FALSE(done) << "no result text after a failure";
        EXPECT_EQ(HostEdits::Get().UndoDepth(), depth + 1);
        EXPECT_EQ(DGGetCursor(), cursor);
        EXPECT_GT(hostdg::WaitCursorCount(), waits);
        EXPECT_TRUE(hostdg::TakeFailures().empty()) << "nothing reached the host";
        EXPECT_FALSE(HostEdits::Get().TakeCommandFailure().exception);
    }
    // The page shows a host error and selects the element it names.
    hostapp::QueueMessageBoxAnswer(IDOK, "Woxbuilder exception vx::CAcadException: Join failed", "report");
    try {
        SelectOnly({g});
        CWoxToolCommand::Run([](CWoxPlankList& p) { return ToolGatherTargets(p, kToolTargetMask, nullptr, nullptr, 0, nullptr, nullptr); },
                             [&](CWoxPlankList&) { throw vx::CAcadException(0x81060001, other, "Join failed"); },
                             [] {});
    } catch (const std::exception& e) {
        WoxSettings().ReportException(e);
    }
    ASSERT_FALSE(BoxTexts().empty());
    EXPECT_EQ(BoxTexts().back().rfind("Woxbuilder exception vx::CAcadException: Join failed", 0), 0u);
    EXPECT_EQ(HostEdits::Get().Selection(), std::vector<API_Guid>{other});
}

TEST_F(ToolCommandTest, NothingSelectedMakesNoStep)
{
    Plank(0);
    HostEdits::Get().ClearSelection();
    const size_t depth = HostEdits::Get().UndoDepth();
    bool ran = false;
    hostapp::QueueMessageBoxAnswer(IDOK, "Please select targets", "no targets");
    EXPECT_EQ(Run([&](CWoxPlankList&) { ran = true; }), "");
    EXPECT_FALSE(ran);
    EXPECT_EQ(HostEdits::Get().UndoDepth(), depth);
    ASSERT_FALSE(BoxTexts().empty());
    EXPECT_EQ(BoxTexts().back(), "Please select targets with ArchiCAD selection tool");
}

// A run that changes a plank writes it back in its one step; the result text follows.
TEST_F(ToolCommandTest, OneStepWritesTheChanges)
{
    const API_Guid g = Plank(0);
    SelectOnly({g});
    const size_t depth = HostEdits::Get().UndoDepth();
    bool done = false;
    EXPECT_EQ(Run([](CWoxPlankList& planks) { planks.Entries()[0].piece->SetElemId("P1"); }, &done), "");
    EXPECT_TRUE(done);
    EXPECT_EQ(HostEdits::Get().UndoDepth(), depth + 1);
    EXPECT_EQ(woxtest::PieceFixture::Model(g).idText, "P1");
}

// Which of three targets a run changes: the user is told only when none changed, and every
// changed target is written, wherever it stands in the list.
TEST_F(ToolCommandTest, NothingChangedIsToldOnlyWhenNoTargetChanged)
{
    const struct {
        const char* name;
        std::vector<bool> changes;
    } rows[] = {
        {"none", {false, false, false}},
        {"the first", {true, false, false}},
        {"the last", {false, false, true}},
        {"all", {true, true, true}},
        {"the first and the last", {true, false, true}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const std::vector<API_Guid> targets{Plank(0), Plank(1), Plank(2)};
        SelectOnly(targets);
        // A run that changes nothing itself writes the new planks as the add-on keeps them.
        EXPECT_EQ(Run([](CWoxPlankList&) {}), "");
        ASSERT_TRUE(hostapp::FinishPrompts().empty());
        const size_t boxes = BoxTexts().size();
        const bool none = std::find(r.changes.begin(), r.changes.end(), true) == r.changes.end();
        if (none)
            hostapp::QueueMessageBoxAnswer(IDOK, "Operation did not affect any element.", "nothing changed");
        bool done = false;
        EXPECT_EQ(Run(
                      [&](CWoxPlankList& planks) {
                          ASSERT_EQ(planks.Count(), targets.size());
                          for (const auto& e : planks.Entries()) {
                              const size_t k = size_t(std::find(targets.begin(), targets.end(), e.piece->Guid()) -
                                                      targets.begin());
                              ASSERT_LT(k, targets.size());
                              if (r.changes[k])
                                  e.piece->SetElemId(("T" + std::to_string(k)).c_str());
                          }
                      },
                      &done),
                  "");
        EXPECT_TRUE(done);
        ASSERT_EQ(BoxTexts().size(), boxes + (none ? 1 : 0));
        if (none) {
            EXPECT_EQ(BoxTexts().back(), "Operation did not affect any element.");
        }
        for (size_t k = 0; k < targets.size(); ++k)
            EXPECT_EQ(woxtest::PieceFixture::Model(targets[k]).idText, r.changes[k] ? "T" + std::to_string(k) : "")
                << "target " << k;
    }
}

// Joining a corner a second time cuts the ends as they are: nothing changes, the user is
// told so, and the result text still comes.
TEST_F(ToolCommandTest, ASecondJoinChangesNothingAndSaysSo)
{
    const API_Guid g = Plank(0);
    const API_Guid h = woxtest::PlacePlankObject(part_, {2, 0, 0, std::acos(0.0)}, {{"iEndX", {2}}}).guid;
    SelectOnly({g, h});
    const auto join = [](CWoxPlankList& planks) {
        CWoxJoinEndsParams params;
        EXPECT_EQ(JoinPlankEnds(planks, params), 1);
    };
    bool done = false;
    EXPECT_EQ(Run(join, &done), "");
    EXPECT_TRUE(done);
    const size_t boxes = BoxTexts().size();
    const auto numbers = [&] {
        std::vector<double> all;
        for (const API_Guid& p : {g, h})
            for (const hostapp::LibParam& param : woxtest::PieceFixture::Model(p).params)
                all.insert(all.end(), param.numbers.begin(), param.numbers.end());
        return all;
    };
    const std::vector<double> joined = numbers();
    hostapp::QueueMessageBoxAnswer(IDOK, "Operation did not affect any element.", "nothing changed");
    done = false;
    EXPECT_EQ(Run(join, &done), "");
    EXPECT_TRUE(done) << "the result text is set all the same";
    ASSERT_EQ(BoxTexts().size(), boxes + 1);
    EXPECT_EQ(BoxTexts().back(), "Operation did not affect any element.");
    EXPECT_EQ(numbers(), joined);
}

// A target on a locked layer is not written: the close says so, the result text is not set
// and the page is told after the step.
TEST_F(ToolCommandTest, ACloseThatDidNotWriteEverythingIsAFailure)
{
    API_Attribute layer{};
    layer.header.typeID = API_LayerID;
    std::snprintf(layer.header.name, sizeof layer.header.name, "%s", "Locked");
    layer.header.flags = 2;
    ASSERT_EQ(hostapp::Attributes().Create(layer, nullptr), NoError);
    const short locked = short(layer.header.index);
    const API_Guid g = Plank(0, locked), h = Plank(1);
    SelectOnly({g, h});
    bool done = false;
    const std::string shown = Run(
        [](CWoxPlankList& planks) {
            for (const auto& e : planks.Entries())
                e.piece->SetElemId("X");
        },
        &done);
    EXPECT_EQ(shown, "std::runtime_error: CWoxOpEnv::Close: not every change was written, see the log");
    EXPECT_FALSE(done);
    EXPECT_EQ(woxtest::PieceFixture::Model(h).idText, "X") << "what could be written was";
    EXPECT_EQ(woxtest::PieceFixture::Model(g).idText, "");
}

// Without the host's undoable command nothing runs; the log says why.
TEST_F(ToolCommandTest, WithoutTheUndoableCommand)
{
    const API_Guid g = Plank(0);
    SelectOnly({g});
    ASSERT_TRUE(hostapp::Application::Get().ClearSlot("ACAPI_CallUndoableCommand"));
    SetImportedFuncAddrs(&hostapp::Application::Get().FuncTable());
    bool ran = false;
    EXPECT_EQ(Run([&](CWoxPlankList&) { ran = true; }), "");
    EXPECT_FALSE(ran);
    bool logged = false;
    for (const std::string& line : hostapp::HostUi::Get().ReportLines())
        logged |= line.find("ERROR: ACAPI_CallUndoableCommand() returned -2130312313, operation aborted") !=
                  std::string::npos;
    EXPECT_TRUE(logged);
}

// A selected section element stands for the plank it shows: the plank is the target, once
// when it is selected itself too.
TEST_F(ToolCommandTest, ASelectedSectionElementTargetsThePlankItShows)
{
    const API_Guid a = Plank(0), b = Plank(1);
    hostapp::Application& app = hostapp::Application::Get();
    const API_Guid section = app.AddElement(API_SectElemID);
    app.FindElement(section)->rec.sectElem.parentID = API_ObjectID;
    app.FindElement(section)->rec.sectElem.parentGuid = b;
    SelectOnly({section, a, b});
    CWoxOpEnv env;
    CWoxPlankList planks;
    ASSERT_TRUE(ToolGatherTargets(planks, kToolTargetMask, nullptr, nullptr, 0, nullptr, nullptr));
    std::vector<API_Guid> targets;
    for (const auto& entry : planks.Entries())
        targets.push_back(entry.piece->Guid());
    std::sort(targets.begin(), targets.end());
    std::vector<API_Guid> expected{a, b};
    std::sort(expected.begin(), expected.end());
    EXPECT_TRUE(targets == expected);
}

// Operators: the page's list, or the whole model when it is empty (what lies on a hidden
// layer left out); projections allowed only when picking.
TEST_F(ToolCommandTest, GatherTargetsAndOperators)
{
    API_Attribute layer{};
    layer.header.typeID = API_LayerID;
    std::snprintf(layer.header.name, sizeof layer.header.name, "%s", "Hidden");
    layer.header.flags = APILay_Hidden;
    ASSERT_EQ(hostapp::Attributes().Create(layer, nullptr), NoError);
    const API_Guid a = Plank(0), b = Plank(1), c = Plank(2);
    Plank(3, short(layer.header.index));
    SelectOnly({a});
    {
        CWoxOpEnv env;
        CWoxPlankList planks;
        vx::CElemListHolderNoDup operators;
        ASSERT_TRUE(ToolGatherTargets(planks, kToolTargetMask, nullptr, &operators, kToolJoinOperatorMask, nullptr,
                                      nullptr));
        ASSERT_EQ(planks.Count(), 3u) << "the selected target and every other visible plank of the model";
        EXPECT_EQ(planks.Entries()[0].flags, 0x6005u);
        EXPECT_EQ(planks.Entries()[1].flags, 0x6006u);
    }
    {
        CWoxOpEnv env;
        CWoxPlankList planks;
        vx::CElemListHolderNoDup operators;
        operators.AddByGuid(API_ObjectID, c, nullptr);
        HostEdits::Get().ClearSelection();
        ASSERT_TRUE(ToolGatherTargets(planks, kToolTargetMask, nullptr, &operators, kToolJoinOperatorMask, nullptr,
                                      nullptr))
            << "operators alone are enough";
        ASSERT_EQ(planks.Count(), 1u);
        EXPECT_EQ(planks.Entries()[0].piece->Guid(), c);
    }
    SelectOnly({b, c});
    vx::CElemListHolderNoDup picked;
    CollectSelectedPlanks(picked, kToolPickMask);
    EXPECT_EQ(picked.GetCount(), 2u);
    HostEdits::Get().ClearSelection();
    SelectElemsOfList(picked);
    EXPECT_EQ(HostEdits::Get().Selection().size(), 2u);
}

}  // namespace
