// The commands of the element add and edit page: creating an element from a selected wall,
// an undefined type, the messages when nothing fitting is selected, the element command's
// undo step taking back a failed command whole, and one setting applied to the selected
// elements by change kind.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "ApiWinServices.h"
#include "HostApp.h"
#include "HostEdits.h"
#include "HostUi.h"
#include "LibraryParts.h"
#include "PointInput.h"
#include "ToolBox.h"
#include "UiTestSupport.h"
#include "elements/Elem.h"
#include "elements/ElemDoc.h"
#include "elements/ElemParent.h"
#include "elements/ElemSettings.h"
#include "pieces/ElemRefs.h"
#include "pieces/OpEnv.h"
#include "shell/AcadException.h"
#include "shell/ApiForward.h"
#include "ui/elements/ElemAddEditTool.h"
#include "ui/elements/ElemCornerTool.h"
#include "ui/elements/ElemPalette.h"

// A named namespace, not an anonymous one: the tests derive from its fixture.
namespace elemcmdtest {

using hostapp::Application;
using hostapp::HostEdits;
using uitest::UiFixture;
using Tool = CWoxElemAddEditTool;

// Panel() looks the open page up by this number, so it must be the resource number the page was
// opened with. With another number each press and status read throws "no open element page".
constexpr short kElemCommandsPageRes = 31216;

// Types without drawings: a one-layer wall, a two-layer wall, a type without layers and a
// floor; the plank numbering settings.
const char* const kCommandTypes =
    "<woxbuilder><elem><elemtypes>\n"
    "  <elemtype id='W1' name='Log wall'><layers><layer type='core' thickness='0.145'/></layers></elemtype>\n"
    "  <elemtype id='W2' name='Clad wall'><layers><layer type='core' thickness='0.145'/>"
    "<layer type='outer' thickness='0.048' spacepre='0.0'/></layers></elemtype>\n"
    "  <elemtype id='NONE' name='No layers'><layers/></elemtype>\n"
    "  <elemtype id='F1' name='Floor'><layers><layer type='core' thickness='0.2'/></layers></elemtype>\n"
    "</elemtypes><settings><plank><misc idstr='%s-001' boardidstr='%s#01' sort='yx' minlen='0.1' mindist='0'/>"
    "</plank></settings></elem></woxbuilder>\n";

// Fixture for the tests below. SetUp writes the element types and opens the palette on a page with
// empty settings. A test then puts walls into the host, stores a settings record, selects elements
// and presses a page button. Results are read back from the status item, the undo depth and the
// elements themselves, opened anew, so a value that only the page holds does not pass for one that
// was saved.
class ElemCommandsTest : public UiFixture {
protected:
    // The order matters: the base fixture comes first, then language, library and type file, and
    // the palette last, because the page reads part of its data when it is made. ASSERT is used
    // where going on would only produce follow-up failures.
    void SetUp() override
    {
        UiFixture::SetUp();
        // The size 4 leaves room for exactly three letters and the terminating zero. The texts the
        // tests compare with are the English ones.
        std::snprintf(WoxEnvOwn().ConfigRecord().langCode, 4, "%s", "eng");
        std::string error;
        ASSERT_TRUE(woxtest::LoadLibraryFolders({std::string(WOX_SOURCE_DIR) + "/data/library"}, error)) << error;
        WoxSettings().UpdateLibraryKinds();
        woxtest::WriteRealFile(dataDir_ + "/WoxbuilderElements.xml", kCommandTypes);
        // The document is reached through a global accessor, so it is reset after the type file is
        // written. Reset before that, it could be filled again from an older file.
        GetElemDoc().Reset();
        // A record of length 0 without data takes the place of the stored page settings, so
        // settings written by an earlier test do not reach the page opened next.
        WoxSettings().WritePref(kElemPageSettingsTag, 0, 0, nullptr, 0);
        ASSERT_TRUE(PaletteToggle(2, true));
    }
    // Takes SetUp back in reverse: the palettes opened last go first, then the collected dialog
    // objects, and the base fixture last.
    void TearDown() override
    {
        CloseAllPalettes();
        hostdg::DeleteCollected();
        UiFixture::TearDown();
    }
    // The current element page. The cast gives null when the palette shows another kind of page,
    // and the exception then ends the test with a clear text. Fetch the reference anew after the
    // palettes were closed and reopened: the old page is gone then.
    static Tool& Page()
    {
        auto* page = dynamic_cast<Tool*>(GetElemPalette()->CurrentPage());
        if (page == nullptr)
            throw std::runtime_error("no element page");
        return *page;
    }
    // The open dialog panel of the page, for pressing items and reading them as a user would,
    // whereas Page() gives the tool object behind it.
    static DG::Panel& Panel()
    {
        DG::Panel* p = hostdg::FindOpenPanel(kElemCommandsPageRes);
        if (p == nullptr)
            throw std::runtime_error("no open element page");
        return *p;
    }
    // Reads the text of the status item in the dialog, so a test sees what the user sees.
    static std::string Status()
    {
        hostdg::ItemInfo info;
        hostdg::GetItemInfo(Panel(), Tool::kStatus, info);
        return info.text;
    }
    // A wall 4 m long along x at y, 0.2 thick and 2.5 high.
    static API_Guid Wall(double y)
    {
        // The wall's record is filled directly in the host's data. Its body lies to the right of
        // its line: Wall(3) covers y 2.8 to 3.0 and x 0 to 4. Callers get the guid, which is what
        // selecting and finding elements takes.
        Application& app = Application::Get();
        hostapp::ElementRec* wall = app.FindElement(app.AddElement(API_WallID));
        wall->rec.wall.begC = {0, y};
        wall->rec.wall.endC = {4, y};
        wall->rec.wall.thickness = 0.2;
        wall->rec.wall.height = 2.5;
        return wall->rec.header.guid;
    }
    // The page's record with the type id, stored as the page keeps it, then shown.
    static void UseType(const char* id)
    {
        // A fresh record each time: every field but the type id and the anchor goes back to its
        // default, so UseType also wipes levels, oversizes and roof raise set before.
        CWoxElemSettings record;
        CWoxElemSettings::SetText(record.typeId, id);
        record.wallAnchor = 2;
        // The record is stored as one block of bytes with its size. It has to be stored before
        // LoadSettings, which takes the page's values from there.
        WoxSettings().WritePref(kElemPageSettingsTag, int32_t(CWoxElemSettings::kSize), 0, record.Bytes(), 1);
        Page().LoadSettings();
    }
    // Collects every object element of the project, whichever command made it; walls, roofs,
    // windows and lines are passed over by their type. The result has one entry per layer, not per
    // element: two elements of type W2 give four. It keeps the order of ElementGuids, and tests
    // that cut off the first entries to get the new ones rely on new elements coming last.
    static std::vector<API_Guid> LayerObjects()
    {
        std::vector<API_Guid> r;
        for (const API_Guid& g : Application::Get().ElementGuids()) {
            API_Element e{};
            e.header.guid = g;
            if (ACAPI_Element_Get(&e) == NoError && e.header.typeID == API_ObjectID)
                r.push_back(g);
        }
        return r;
    }
    // Presses a page button, answering the message box expected (none: no text).
    static void Press(short item, const std::string& box = "")
    {
        // The count is taken before the press, so that afterwards exactly one more box must have
        // been shown when a text is expected, and none otherwise. The answer has to be queued
        // first because the box opens while the button is being handled. The checks are EXPECT, so
        // the caller still runs its own after a failure here.
        const size_t boxes = hostapp::ShownMessageBoxes().size();
        if (!box.empty())
            hostapp::QueueMessageBoxAnswer(IDOK, box, box);
        EXPECT_EQ(hostdg::PressItem(Panel(), item), "");
        EXPECT_EQ(hostapp::ShownMessageBoxes().size(), boxes + (box.empty() ? 0 : 1));
    }
};

TEST_F(ElemCommandsTest, CreateFromASelectedWall)
{
    const API_Guid wall = Wall(0);
    UseType("W2");
    HostEdits::Get().Select({wall}, true);
    // The depth is read after the wall is in place and selected, so the difference below belongs
    // to the command alone.
    const size_t steps = HostEdits::Get().UndoDepth();
    Press(Tool::kCreate);
    EXPECT_EQ(Status(), "Worked on 1 element(s).");
    const std::vector<API_Guid> layers = LayerObjects();
    ASSERT_EQ(layers.size(), 2u) << "one object per layer of the type";
    EXPECT_EQ(HostEdits::Get().UndoDepth(), steps + 1) << "one undo step";
    // Two selected elements are the two layer objects; with the source wall still selected there
    // would be three.
    EXPECT_EQ(HostEdits::Get().Selection().size(), 2u) << "the new element is selected";
    {
        // The block closes the opened element and its environment before the undo below removes
        // the objects they refer to.
        CWoxOpEnv env;
        CWoxElemParent parent;
        ASSERT_TRUE(parent.Open(layers[0], true, nullptr, 0));
        EXPECT_EQ(parent.Layers().size(), 2u);
        EXPECT_EQ(parent.GetElemTypeId(), "W2");
        double bottom = 0, top = 0;
        ASSERT_TRUE(parent.GetLevels(bottom, top));
        EXPECT_NEAR(top - bottom, 2.5, 1e-6) << "as high as the wall";
    }
    // One undo has to remove both layer objects, which shows that they were made in the same step.
    ASSERT_TRUE(HostEdits::Get().Undo());
    EXPECT_TRUE(LayerObjects().empty());

    // With the element selected the command only updates it from its wall.
    HostEdits::Get().ClearSelection();
    // The redo brings the objects back under their old guids, so layers[0] can be selected again.
    // The selection is emptied before it so that only this one object counts.
    ASSERT_TRUE(HostEdits::Get().Redo());
    // One layer is enough to stand for its element: the status speaks of 1 element although the
    // type has two layers. The same button creates from a wall and updates when an element object
    // is selected.
    HostEdits::Get().Select({layers[0]}, true);
    Press(Tool::kCreate);
    EXPECT_EQ(Status(), "Updated 0, no change 1");
    EXPECT_EQ(LayerObjects().size(), 2u) << "nothing created";
}

TEST_F(ElemCommandsTest, AnUndefinedTypeMakesNothing)
{
    // Two ways of having no usable type: an empty id, which no type in the file has, and "NONE",
    // which is in the file but has an empty layer list. Both must end in the same message.
    const struct {
        const char* name;
        const char* type;
    } cases[] = {{"no type (\"Unknown\")", ""}, {"a type without layers", "NONE"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const API_Guid wall = Wall(0);
        UseType(c.type);
        HostEdits::Get().ClearSelection();
        HostEdits::Get().Select({wall}, true);
        // Both counts are taken after the new wall of this round is there, so they change only if
        // the command leaves something behind.
        const size_t steps = HostEdits::Get().UndoDepth();
        const size_t elements = Application::Get().ElementGuids().size();
        // The type id is put between escaped quotes. For the first case the text ends in: the
        // element type "" is not defined; for the second the quotes hold NONE.
        const std::string box = std::string("Woxbuilder exception vx::CAcadException: CWoxElemAddEditTool::"
                                            "CreateFromSources: the element type \"") +
                                c.type + "\" is not defined";
        Press(Tool::kCreate, box);
        EXPECT_EQ(Application::Get().ElementGuids().size(), elements);
        EXPECT_EQ(HostEdits::Get().UndoDepth(), steps);
        // The status must not report success after the box was shown. What it does say is left
        // open here.
        EXPECT_NE(Status(), "Worked on 1 element(s).");
    }
}

TEST_F(ElemCommandsTest, NothingFittingSelected)
{
    // A command reports the missing selection either in a message box or on the status line, not
    // in both: in each row one of the two texts is empty. The last row needs a page that has not
    // made a fill yet, which holds because SetUp opens a new one.
    const struct {
        const char* name;
        short item;
        const char* box;
        const char* status;
    } cases[] = {
        {"create", Tool::kCreate, "Please select source elements first (walls, slabs or roofs)", ""},
        {"create planks", Tool::kCreatePlanks, "Please select element object first", ""},
        {"swap", Tool::kSwapView, "Please select element object first", ""},
        {"to fill: the status line only", Tool::kToFill, "", "Please select element object first"},
        {"pick from fill before to fill", Tool::kPickFromFill, "", "Target not known - please create fill first"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HostEdits::Get().ClearSelection();
        // Whatever the way of reporting, a command without a fitting selection must leave no undo
        // step and no element.
        const size_t steps = HostEdits::Get().UndoDepth();
        const size_t elements = Application::Get().ElementGuids().size();
        Press(c.item, c.box);
        EXPECT_EQ(Status(), c.status);
        EXPECT_EQ(HostEdits::Get().UndoDepth(), steps);
        EXPECT_EQ(Application::Get().ElementGuids().size(), elements);
    }
}

// What the element commands' body wrote before it failed does not stay.
TEST_F(ElemCommandsTest, AFailedElementCommandIsTakenBackWhole)
{
    // The text in each row is what the caller of RunElemUndoStep must see. Exceptions derived from
    // std::exception keep their own text; anything else arrives as an exception with a general
    // text.
    const struct {
        const char* name;
        int fail;  // 0 none, 1 vx::CAcadException, 2 std::runtime_error, 3 an int
        const char* what;
    } cases[] = {
        {"no failure", 0, ""},
        {"a host error", 1, "split"},
        {"a runtime error", 2, "failed"},
        {"anything else", 3, "Unknown exception inside Undo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const API_Guid wall = Wall(0);
        const size_t steps = HostEdits::Get().UndoDepth();
        const size_t elements = Application::Get().ElementGuids().size();
        std::string caught;
        try {
            // The body writes first and fails afterwards. A failure before the write would prove
            // nothing, as there would be nothing to take back.
            RunElemUndoStep([&] {
                API_Element line{};
                line.header.typeID = API_LineID;
                ACAPI_Element_GetDefaults(&line, nullptr);
                // Inside the lambda ASSERT leaves only the lambda, not the test. The counts below
                // then still run and show the failure.
                ASSERT_EQ(ACAPI_Element_Create(&line, nullptr), NoError);
                if (c.fail == 1)
                    throw vx::CAcadException(APIERR_GENERAL, wall, "split");
                if (c.fail == 2)
                    throw std::runtime_error("failed");
                if (c.fail == 3)
                    throw 3;
            });
        } catch (const std::exception& e) {
            // Only std::exception is caught here. The int of the last case therefore passes only
            // if RunElemUndoStep turns it into such an exception; thrown through unchanged it
            // would escape the test body.
            caught = e.what();
        }
        EXPECT_EQ(caught, c.what);
        // Without a failure the line stays and makes one undo step. After a failure both counts
        // are as before: the line is gone, and no empty step is left for the user to undo.
        EXPECT_EQ(Application::Get().ElementGuids().size(), elements + (c.fail == 0 ? 1 : 0));
        EXPECT_EQ(HostEdits::Get().UndoDepth(), steps + (c.fail == 0 ? 1 : 0));
    }
}

TEST_F(ElemCommandsTest, ApplyToSelectionByKind)
{
    const API_Guid wall = Wall(0);
    UseType("W1");
    HostEdits::Get().Select({wall}, true);
    Press(Tool::kCreate);
    const std::vector<API_Guid> layers = LayerObjects();
    ASSERT_EQ(layers.size(), 1u);
    // Opens the element anew at each call, so the levels are those stored with the element. The
    // environment and the parent end with the call; only the two numbers leave it.
    auto levels = [&] {
        CWoxOpEnv env;
        CWoxElemParent parent;
        EXPECT_TRUE(parent.Open(layers[0], true, nullptr, 0));
        double bottom = 0, top = 0;
        parent.GetLevels(bottom, top);
        return std::make_pair(bottom, top);
    };
    // Runs the given reader on the element's master layer. The result is returned by value, which
    // it must be: the layer belongs to the parent, and that is destroyed when the lambda returns.
    auto layerSetting = [&](auto read) {
        CWoxOpEnv env;
        CWoxElemParent parent;
        EXPECT_TRUE(parent.Open(layers[0], true, nullptr, 0));
        return read(parent.GetMasterElemX());
    };
    // The kind tells ApplyToSelection which field of the record to apply. The status column is not
    // used for the marquee row, where the status must stay untouched instead.
    const struct {
        const char* name;
        int32_t kind;
        bool marquee;
        const char* status;
        bool changes;
    } cases[] = {
        {"top level", 3, false, "", true},
        {"bottom level", 2, false, "", true},
        {"a kind the page does not raise", 5, false, "Setting failed for 1 elements", false},
        {"a host marquee applies nothing", 2, true, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HostEdits::Get().ClearSelection();
        HostEdits::Get().Select({layers[0]}, true);
        // The box from -1 to 5 and -1 to 1 encloses the whole wall, so it is the marquee being
        // there, not its place, that keeps the setting from being applied.
        if (c.marquee) {
            hostapp::Marquee m;
            m.kind = API_MarqueeHorBox;
            m.box = {-1, -1, 5, 1};
            HostEdits::Get().SetMarquee(m);
        }
        // Read anew in every round, because the changes add up: the second case starts from the
        // top level the first one left.
        const auto before = levels();
        CWoxElemSettings record;
        // Both levels differ from the present ones by 0.25, though the kind asks for one of them:
        // from 0 and 2.5 the record would hold 0.25 and 2.25. The values are thus real changes
        // whichever kind is applied.
        record.bottomLevel = before.first + 0.25;
        record.topLevel = before.second - 0.25;
        const size_t steps = HostEdits::Get().UndoDepth();
        // A marker text that tells two outcomes apart: a command that ran without failures clears
        // the status, one that did nothing leaves "before" standing.
        Page().SetStatus("before");
        Page().ApplyToSelection(record, c.kind);
        // An empty marquee takes the place of the one set above; otherwise it would still be there
        // for the later calls of ApplyToSelection.
        HostEdits::Get().SetMarquee(hostapp::Marquee{});
        const auto after = levels();
        if (!c.changes) {
            EXPECT_EQ(Status(), c.marquee ? "before" : c.status);
            // Compared as exact doubles, without the 1e-6 allowed below: nothing was written, so
            // the levels cannot have been calculated anew.
            EXPECT_DOUBLE_EQ(after.first, before.first);
            EXPECT_DOUBLE_EQ(after.second, before.second);
            continue;
        }
        EXPECT_EQ(Status(), c.status);
        EXPECT_EQ(HostEdits::Get().UndoDepth(), steps + 1);
        // Each changing case checks the one level its kind sets.
        if (c.kind == 2)
            EXPECT_NEAR(after.first, record.bottomLevel, 1e-6);
        else
            EXPECT_NEAR(after.second, record.topLevel, 1e-6);
    }
    auto manualIds = [&] {
        CWoxOpEnv env;
        CWoxElemParent parent;
        EXPECT_TRUE(parent.Open(layers[0], true, nullptr, 0));
        return parent.IsManualPlankIds();
    };
    // Kind 7: the settings dialog's fields reach every layer; unchanged fields save nothing.
    HostEdits::Get().ClearSelection();
    HostEdits::Get().Select({layers[0]}, true);
    CWoxElemSettings record;
    // Several fields are changed at once; together they must make one undo step, and both the plan
    // cut values and the manual ids must be found on the element afterwards.
    record.manualPlankIds = 1;
    record.planCut.use = 1;
    record.planCut.absolute = 1;
    record.planCut.height = 1.2;
    size_t steps = HostEdits::Get().UndoDepth();
    Page().ApplyToSelection(record, 7);
    EXPECT_EQ(HostEdits::Get().UndoDepth(), steps + 1);
    EXPECT_TRUE(layerSetting([](CWoxElem& l) { return l.Settings().planCut.use != 0; }));
    EXPECT_NEAR(layerSetting([](CWoxElem& l) { return l.Settings().planCut.height; }), 1.2, 1e-9);
    EXPECT_TRUE(manualIds());
    // The modification stamp of the layer object changes when the element is saved, so comparing
    // two stamps tells whether a save took place even when all values are equal.
    auto stamp = [&] {
        API_Element e{};
        e.header.guid = layers[0];
        EXPECT_EQ(ACAPI_Element_Get(&e), NoError);
        return e.header.modiStamp;
    };
    // Taken after the first application. The same record applied again has to leave it alone, and
    // the record with one field changed has to move it.
    const auto saved = stamp();
    Page().ApplyToSelection(record, 7);
    EXPECT_EQ(stamp(), saved) << "nothing changed: nothing saved";
    record.manualPlankIds = 0;
    Page().ApplyToSelection(record, 7);
    EXPECT_NE(stamp(), saved) << "one field changed: saved";
    EXPECT_FALSE(manualIds());
}

TEST_F(ElemCommandsTest, SwapTurnsEachElementOnce)
{
    const API_Guid wall = Wall(0);
    UseType("W2");
    HostEdits::Get().Select({wall}, true);
    Press(Tool::kCreate);
    const std::vector<API_Guid> layers = LayerObjects();
    ASSERT_EQ(layers.size(), 2u);
    // One value per layer of the first element. A swap changes its sign, so one swap gives the
    // negated values and two give the first ones back.
    auto normals = [&] {
        CWoxOpEnv env;
        CWoxElemParent parent;
        EXPECT_TRUE(parent.Open(layers[0], true, nullptr, 0));
        std::vector<double> r;
        for (auto& l : parent.Layers())
            r.push_back(l->Outline().placement.plane.b);
        return r;
    };
    const std::vector<double> before = normals();
    // Both layers of the one element selected: it is turned once.
    HostEdits::Get().ClearSelection();
    // With both layers selected a command that worked per selected object would turn the element
    // twice and end where it began. The negated values below and the count of 1 rule that out.
    HostEdits::Get().Select(layers, true);
    const size_t steps = HostEdits::Get().UndoDepth();
    Press(Tool::kSwapView);
    EXPECT_EQ(Status(), "Worked on 1 element(s).");
    EXPECT_EQ(HostEdits::Get().UndoDepth(), steps + 1);
    const std::vector<double> after = normals();
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i)
        EXPECT_NEAR(after[i], -before[i], 1e-9) << i;

    // Two elements: each turned.
    HostEdits::Get().ClearSelection();
    HostEdits::Get().Select({Wall(5)}, true);
    Press(Tool::kCreate);
    HostEdits::Get().ClearSelection();
    // Selects four objects, two layers of each of the two elements; the status must count 2
    // elements.
    HostEdits::Get().Select(LayerObjects(), true);
    Press(Tool::kSwapView);
    EXPECT_EQ(Status(), "Worked on 2 element(s).");
    // The first element has now been turned a second time, so its values are those from before the
    // first swap. For the second element only the count in the status is checked.
    const std::vector<double> back = normals();
    for (size_t i = 0; i < back.size(); ++i)
        EXPECT_NEAR(back[i], before[i], 1e-9) << i;
}

TEST_F(ElemCommandsTest, ToFillAndBack)
{
    const API_Guid wall = Wall(0);
    UseType("W1");
    HostEdits::Get().Select({wall}, true);
    Press(Tool::kCreate);
    const std::vector<API_Guid> layers = LayerObjects();
    ASSERT_EQ(layers.size(), 1u);
    HostEdits::Get().ClearSelection();
    HostEdits::Get().Select(layers, true);
    // The command asks for a point while the button is being handled, so the click has to wait in
    // the queue before Press.
    hostapp::QueuedClick click;
    click.point = {10, 5, 0};
    hostapp::QueueClick(click);
    const size_t steps = HostEdits::Get().UndoDepth();
    Press(Tool::kToFill);
    EXPECT_EQ(Status(), "Moving fill moves the element also");
    EXPECT_EQ(HostEdits::Get().UndoDepth(), steps + 1);
    // The page remembers which fill belongs to which element. The guid is taken from there because
    // the test moves exactly this fill later.
    ASSERT_EQ(Page().ShapeLink().Fills().records.size(), 1u);
    const API_Guid fill = Page().ShapeLink().Fills().records[0].fillGuid;
    // After the command only the fill is selected and the host's fill tool is active, so the user
    // can go on editing the fill at once.
    EXPECT_EQ(HostEdits::Get().Selection(), std::vector<API_Guid>{fill});
    EXPECT_EQ(hostapp::ToolBoxType(), API_HatchID);
    // The wall element stands: looked at from above (no Shift) its outline is the floor
    // plan's footprint, 4 m by its thickness; with Shift its own face, 4 m by 2.5 m.
    EXPECT_TRUE(Page().ShapeLink().Fills().floorPlanAxes);
    const Box2DData fromAbove = Page().ShapeLink().Fills().records[0].polygon.Box();
    EXPECT_NEAR(fromAbove.xMax - fromAbove.xMin, 4.0, 1e-6);

    // The user moves the fill 1 m along x: "Pick from fill" moves the element with it.
    auto origin = [&] {
        // The origin of the master layer's outline, read from the stored element. It shows a move
        // that leaves size and shape as they were.
        CWoxOpEnv env;
        CWoxElemParent parent;
        EXPECT_TRUE(parent.Open(layers[0], true, nullptr, 0));
        return parent.GetMasterElemX().Outline().origin;
    };
    const Vector3D before = origin();
    // The host itself drags the fill, without the page taking part. The page has to find out about
    // the move by comparing the fill with what it remembers.
    API_ActTranPars drag{};
    drag.typeID = APIEdit_Drag;
    drag.theDisp = {1.0, 0.0, 0.0};
    HostEdits::Get().Transform({fill}, drag);
    HostEdits::Get().ClearSelection();
    HostEdits::Get().Select({fill}, true);
    Press(Tool::kPickFromFill);
    EXPECT_EQ(Status(), "Worked on 1 element(s).");
    const Vector3D after = origin();
    // The drag had no y part, so x differs by 1.0 and y by 0; a mix-up of the axes between fill
    // and floor plan would show here.
    EXPECT_NEAR(after.x - before.x, 1.0, 1e-6);
    EXPECT_NEAR(after.y - before.y, 0.0, 1e-6);

    // With Shift held the element's own plane.
    HostEdits::Get().ClearSelection();
    HostEdits::Get().Select(layers, true);
    // Shift is down only while the command runs and is released right after it, so that the key
    // state does not leak into later calls.
    hostapp::HostUi::Get().SetKeyDown(VK_SHIFT, true);
    click.point = {20, 5, 0};
    hostapp::QueueClick(click);
    Press(Tool::kToFill);
    hostapp::HostUi::Get().SetKeyDown(VK_SHIFT, false);
    // Still one record although this is the second fill: the new link takes the place of the
    // earlier one.
    ASSERT_EQ(Page().ShapeLink().Fills().records.size(), 1u);
    EXPECT_FALSE(Page().ShapeLink().Fills().floorPlanAxes);
    // Seen in its own plane the wall layer is 4 m long and 2.5 m high, so the y extent is now the
    // height of the wall and not its thickness.
    const Box2DData own = Page().ShapeLink().Fills().records[0].polygon.Box();
    EXPECT_NEAR(own.xMax - own.xMin, 4.0, 1e-6);
    EXPECT_NEAR(own.yMax - own.yMin, 2.5, 1e-6);
}

}  // namespace elemcmdtest

using namespace elemcmdtest;

namespace {

// Levels of the page's record: bottom and top given or not.
void UseElemLevels(bool bottomSet, double bottom, bool topSet, double top)
{
    // Only stores the record. The caller has to call Page().LoadSettings() afterwards, which
    // UseType does itself.
    CWoxElemSettings record;
    CWoxElemSettings::SetText(record.typeId, "W1");
    record.wallAnchor = 2;
    // The level values are stored even when their flag is 0. A case without a bottom therefore
    // still has 0.5 in the record, and it is the flag that must keep it from being used.
    record.bottomSet = bottomSet ? 1 : 0;
    record.bottomLevel = bottom;
    record.topSet = topSet ? 1 : 0;
    record.topLevel = top;
    WoxSettings().WritePref(kElemPageSettingsTag, int32_t(CWoxElemSettings::kSize), 0, record.Bytes(), 1);
}

// A click for the line input, with the prompt that belongs to it. The moves are cursor positions
// that come with the click; they are needed only where the feedback drawn at the cursor is looked
// at.
hostapp::QueuedClick LineClick(double x, double y, std::vector<API_Coord3D> moves = {})
{
    hostapp::QueuedClick click;
    click.point = {x, y, 0};
    click.prompt = "Enter line for the object";
    click.moves = std::move(moves);
    return click;
}

}  // namespace

TEST_F(ElemCommandsTest, PlaceWithLineShowsTheWallsOnTheLine)
{
    // Two walls in a row along x, each 4 m, 0.2 thick to the right of its line (y -0.2 to 0).
    Wall(0);
    // Wall() makes walls from x 0 to 4 only, so the second one, from 4 to 8, is filled in by hand
    // with the same thickness and height.
    Application& app = Application::Get();
    hostapp::ElementRec* second = app.FindElement(app.AddElement(API_WallID));
    second->rec.wall.begC = {4, 0};
    second->rec.wall.endC = {8, 0};
    second->rec.wall.thickness = 0.2;
    second->rec.wall.height = 2.5;
    UseType("W1");
    HostEdits::Get().ClearSelection();
    const size_t steps = HostEdits::Get().UndoDepth();
    // The line runs at y -0.1, the middle of the walls' thickness, from x -1 to 9, and so passes
    // both outer ends at 0 and 8.
    hostapp::QueueClick(LineClick(-1, -0.1));
    hostapp::QueueClick(LineClick(9, -0.1, {{9, -0.1, 0}}));
    Press(Tool::kPlaceWithLine);
    // The feedback at the cursor: the footprint of each wall between the line's ends.
    std::vector<std::string> edges;
    // Each edge is turned into a text so that a wrong count prints the edges that were drawn.
    for (const API_RubberLineType& l : hostapp::RubberLines()) {
        char text[96];
        std::snprintf(text, sizeof text, "%g %g - %g %g", l.c1.x, l.c1.y, l.c2.x, l.c2.y);
        edges.push_back(text);
    }
    // Two walls with four edges each. The walls touch at x = 4, and that edge is drawn for both.
    EXPECT_EQ(edges.size(), 8u) << ::testing::PrintToString(edges);
    // Both walls together give one element, not one each; with the single layer of W1 that is one
    // object.
    EXPECT_EQ(Status(), "Worked on 1 element(s).");
    EXPECT_EQ(HostEdits::Get().UndoDepth(), steps + 1);
    const std::vector<API_Guid> layers = LayerObjects();
    ASSERT_EQ(layers.size(), 1u);
    CWoxOpEnv env;
    CWoxElemParent parent;
    ASSERT_TRUE(parent.Open(layers[0], true, nullptr, 0));
    double bottom = 0, top = 0;
    ASSERT_TRUE(parent.GetLevels(bottom, top));
    EXPECT_NEAR(top - bottom, 2.5, 1e-6) << "as high as the walls";
}

TEST_F(ElemCommandsTest, PlaceWithLineAlongNoWall)
{
    // No wall exists in this test, so the levels can come only from the page. The flags say which
    // of them the page holds, and made says whether an element must result.
    const struct {
        const char* name;
        bool bottomSet, topSet;
        bool cancelLine;
        bool made;
    } cases[] = {
        {"top and bottom given", true, true, false, true},
        {"Esc at the second click", true, true, true, false},
        {"no bottom", false, true, false, false},
        {"no top", true, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UseElemLevels(c.bottomSet, 0.5, c.topSet, 3.2);
        Page().LoadSettings();
        HostEdits::Get().ClearSelection();
        const size_t steps = HostEdits::Get().UndoDepth();
        // The object made in the first case stays for the later ones, so the count is compared
        // with the one before each round.
        const size_t before = LayerObjects().size();
        hostapp::QueueClick(LineClick(0, 5));
        hostapp::QueuedClick second = LineClick(3, 5);
        second.cancel = c.cancelLine;
        hostapp::QueueClick(second);
        Page().SetStatus("");
        // The message is due only when the line was finished and a level is missing. Esc at the
        // second click ends the command before that, without any box.
        const bool levelsMessage = !c.cancelLine && !(c.bottomSet && c.topSet);
        Press(Tool::kPlaceWithLine, levelsMessage ? "Levels must be defined when adding element with line without "
                                                    "any walls on line."
                                                  : "");
        EXPECT_EQ(HostEdits::Get().UndoDepth(), steps + (c.made ? 1 : 0));
        const std::vector<API_Guid> layers = LayerObjects();
        ASSERT_EQ(layers.size(), before + (c.made ? 1 : 0));
        if (!c.made) {
            EXPECT_EQ(Status(), "");
            continue;
        }
        CWoxOpEnv env;
        CWoxElemParent parent;
        // New objects come last in the list, so the last one is the element of this round.
        ASSERT_TRUE(parent.Open(layers.back(), true, nullptr, 0));
        double bottom = 0, top = 0;
        ASSERT_TRUE(parent.GetLevels(bottom, top));
        EXPECT_NEAR(bottom, 0.5, 1e-6);
        EXPECT_NEAR(top, 3.2, 1e-6);
        // The value is half of pi, 90 degrees in radians: without a wall to follow, the element
        // stands upright, from 0.5 to 3.2.
        EXPECT_NEAR(parent.GetMasterElemX().Settings().tilt, 1.5707963267948966, 1e-9);
    }
}

TEST_F(ElemCommandsTest, RoofsRaisedForTheCommandAreBackAfterIt)
{
    const API_Guid wall = Wall(0);
    Application& app = Application::Get();
    const API_Guid roof = app.AddElement(API_RoofID);
    {
        hostapp::ElementRec& r = *app.FindElement(roof);
        // Over the wall, rising from its pivot at y = -1 towards +y at 3 m.
        r.rec.roof.roofClass = API_PlaneRoofID;
        r.rec.roof.planeRoof.angle = 0.5;
        r.rec.roof.planeRoof.baseLine[0] = {-1, -1};
        r.rec.roof.planeRoof.baseLine[1] = {5, -1};
        r.rec.roof.planeRoof.posSign = true;
        // The roof reaches from x -1 to 5 and y -1 to 1, so the wall, at y -0.2 to 0, lies wholly
        // below it.
        r.geometry.points = {{-1, -1}, {5, -1}, {5, 1}, {-1, 1}};
        r.geometry.thickness = 0.2;
        r.geometry.level = 3.0;
        HostEdits::Get().Place(roof);
    }
    // Reads the level from the host's own record. It looks the roof up at each call instead of
    // keeping a pointer across commands that add elements.
    auto roofLevel = [&] { return app.FindElement(roof)->geometry.level; };
    CWoxElemSettings record;
    CWoxElemSettings::SetText(record.typeId, "W1");
    record.wallAnchor = 2;
    // With this value the roof, at 3.0, is raised by 0.5 while the command runs; the checks below
    // see only the state after it.
    record.roofRaise = 0.5;
    WoxSettings().WritePref(kElemPageSettingsTag, int32_t(CWoxElemSettings::kSize), 0, record.Bytes(), 1);
    Page().LoadSettings();
    // A box of nullptr stands for success. The second case fails after the page was given a roof
    // together with a wall, and the roof must be back at its level there, too.
    const struct {
        const char* name;
        std::vector<API_Guid> sources;
        const char* box;
    } cases[] = {
        {"the wall alone", {wall}, nullptr},
        {"the roof and the wall: not one surface", {roof, wall}, "Elements do not form parallel surface."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HostEdits::Get().ClearSelection();
        HostEdits::Get().Select(c.sources, true);
        const size_t steps = HostEdits::Get().UndoDepth();
        const size_t layers = LayerObjects().size();
        Press(Tool::kCreate, c.box != nullptr ? c.box : "");
        EXPECT_DOUBLE_EQ(roofLevel(), 3.0) << "the roof is at its level again";
        EXPECT_EQ(HostEdits::Get().UndoDepth(), steps + (c.box == nullptr ? 1 : 0));
        EXPECT_EQ(LayerObjects().size(), layers + (c.box == nullptr ? 1 : 0));
        if (c.box == nullptr) {
            // Raised and put back inside the step: undo finds the roof as it was, too.
            ASSERT_TRUE(HostEdits::Get().Undo());
            EXPECT_DOUBLE_EQ(roofLevel(), 3.0);
            // The redo restores the element, so the project is the same for the next round as
            // after a plain success.
            ASSERT_TRUE(HostEdits::Get().Redo());
        }
    }
}

TEST_F(ElemCommandsTest, ReplankAndUpdate)
{
    UseType("W1");
    std::vector<API_Guid> layers;
    // Makes two elements, at y 0 and 3. The list is read again in each round and ends with both,
    // so layers[1] below belongs to the second element.
    for (double y : {0.0, 3.0}) {
        HostEdits::Get().ClearSelection();
        HostEdits::Get().Select({Wall(y)}, true);
        Press(Tool::kCreate);
        layers = LayerObjects();
    }
    ASSERT_EQ(layers.size(), 2u);
    // The popup item picks an entry of the button's own menu; 0 is the plain press. Only the last
    // case runs with an empty selection, and there the command has to take in both elements.
    const struct {
        const char* name;
        short item;
        int popupItem;
        bool selectOne;
        const char* status;
    } cases[] = {
        {"create planks", Tool::kCreatePlanks, 0, true, "Worked on 1 element(s)."},
        {"recreate just the selected layer", Tool::kCreatePlanks, 1, true, "Worked on 1 element(s)."},
        {"update", Tool::kUpdate, 0, true, "Worked on 1 element(s)."},
        {"update, regenerate", Tool::kUpdate, 1, true, "Worked on 1 element(s)."},
        {"update, regenerate allowing reposition", Tool::kUpdate, 2, true, "Worked on 1 element(s)."},
        {"update with nothing selected: every element of the floor plan", Tool::kUpdate, 0, false,
         "Worked on 2 element(s)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HostEdits::Get().ClearSelection();
        if (c.selectOne)
            HostEdits::Get().Select({layers[1]}, true);
        const size_t steps = HostEdits::Get().UndoDepth();
        // Five of the six cases expect the same text, so the status is emptied first; otherwise a
        // command that did nothing could pass on the text of the case before.
        Page().SetStatus("");
        EXPECT_EQ(hostdg::PressItem(Panel(), c.item, c.popupItem), "");
        EXPECT_EQ(Status(), c.status);
        // Still one undo step when two elements are updated together.
        EXPECT_EQ(HostEdits::Get().UndoDepth(), steps + 1);
        EXPECT_EQ(LayerObjects().size(), 2u) << "no element made";
    }
    // The report is checked once for all cases together.
    EXPECT_TRUE(hostapp::HostUi::Get().ReportLines().empty()) << "nothing logged";
}

TEST_F(ElemCommandsTest, UpdateStopsAtAnElementDrawing)
{
    UseType("W1");
    const API_Guid wall = Wall(0);
    HostEdits::Get().Select({wall}, true);
    Press(Tool::kCreate);
    const std::vector<API_Guid> layers = LayerObjects();
    ASSERT_EQ(layers.size(), 1u);
    // The layer object has a drawing border: element drawings are not built yet.
    woxtest::InUndoStep([&] {
        CWoxElemRefList refs;
        refs.Load(layers[0], false);
        ASSERT_TRUE(refs.Elem().header.guid == layers[0]);
        // The wall's guid is used as the border's here; the update has to stop at the presence of
        // a reference of this kind.
        refs.Refs().Add(kRefLayerBorder, wall);
        ASSERT_EQ(refs.Save(true), NoError);
    });
    HostEdits::Get().ClearSelection();
    HostEdits::Get().Select(layers, true);
    const size_t steps = HostEdits::Get().UndoDepth();
    // The depth shows that no step was recorded, the stamp that the element was not saved either.
    const auto stamp = Application::Get().FindElement(layers[0])->rec.header.modiStamp;
    Press(Tool::kUpdate,
          "Woxbuilder exception std::runtime_error: CWoxProjHandler::CollectFloor: element drawings are not built yet");
    EXPECT_EQ(HostEdits::Get().UndoDepth(), steps) << "no undo step";
    EXPECT_EQ(Application::Get().FindElement(layers[0])->rec.header.modiStamp, stamp) << "the element as it was";
}

TEST_F(ElemCommandsTest, ApplyToSelectionReachesEveryLayer)
{
    const API_Guid wall = Wall(0);
    UseType("W1");
    HostEdits::Get().Select({wall}, true);
    Press(Tool::kCreate);
    std::vector<API_Guid> layers = LayerObjects();
    ASSERT_EQ(layers.size(), 1u);
    // Opens the element of layers[0] and runs the reader on it. The list is captured by reference,
    // so once it has been read anew after the type change, the lambda uses the new first object.
    auto open = [&](auto read) {
        CWoxOpEnv env;
        CWoxElemParent parent;
        EXPECT_TRUE(parent.Open(layers[0], true, nullptr, 0));
        return read(parent);
    };
    auto selectElement = [&] {
        HostEdits::Get().ClearSelection();
        HostEdits::Get().Select({layers[0]}, true);
    };
    // Kind 0: the element becomes one of the type chosen, all its layers.
    selectElement();
    // One record is used for the whole test and fields are added to it as it goes. Each call names
    // the kind to apply, so values left from earlier parts have no say.
    CWoxElemSettings record;
    CWoxElemSettings::SetText(record.typeId, "W2");
    Page().ApplyToSelection(record, 0);
    EXPECT_EQ(open([](CWoxElemParent& p) { return p.Layers().size(); }), 2u);
    EXPECT_EQ(open([](CWoxElemParent& p) { return p.GetElemTypeId(); }), "W2");
    // The change from W1 to W2 gives the element a second layer. The list has to be read again,
    // because the parts below need both objects.
    layers = LayerObjects();
    ASSERT_EQ(layers.size(), 2u);
    // An empty type id changes nothing.
    selectElement();
    // A default record has no type id. Without this rule the element would be turned into one of
    // no type at all and lose its layers.
    Page().ApplyToSelection(CWoxElemSettings(), 0);
    EXPECT_EQ(LayerObjects().size(), 2u);
    // Kind 6: continuity on the selected layer's element.
    selectElement();
    record.continuous = 1;
    Page().ApplyToSelection(record, 6);
    EXPECT_TRUE(open([](CWoxElemParent& p) { return p.IsContinuous(); }));
    // Kind 4: the host layer of offset 136, on the selected layer object alone; a hidden one
    // the user will not show applies nothing.
    API_Attribute hidden{};
    hidden.header.typeID = API_LayerID;
    std::strcpy(hidden.header.name, "Hidden walls");
    hidden.header.flags = APILay_Hidden;
    // Creating an attribute changes the project and is done within an undo step. The host gives
    // the index, which is read from the header afterwards.
    woxtest::InUndoStep([&] { ASSERT_EQ(ACAPI_Attribute_Create(&hidden, nullptr), NoError); });
    API_Attribute shown{};
    shown.header.typeID = API_LayerID;
    std::strcpy(shown.header.name, "Element walls");
    woxtest::InUndoStep([&] { ASSERT_EQ(ACAPI_Attribute_Create(&shown, nullptr), NoError); });
    auto hostLayer = [&](const API_Guid& g) {
        API_Element e{};
        e.header.guid = g;
        EXPECT_EQ(ACAPI_Element_Get(&e), NoError);
        return e.header.layer;
    };
    selectElement();
    CWoxElemSettings::SetText(record.hostLayer, "Element walls", true);
    // Taken from the layer that is not selected: it must keep its host layer while the selected
    // one gets the new one.
    const int16_t before = hostLayer(layers[1]);
    Page().ApplyToSelection(record, 4);
    EXPECT_EQ(hostLayer(layers[0]), shown.header.index) << "the selected layer";
    EXPECT_EQ(hostLayer(layers[1]), before) << "the element's other layer is not opened";
    selectElement();
    CWoxElemSettings::SetText(record.hostLayer, "Hidden walls", true);
    const size_t steps = HostEdits::Get().UndoDepth();
    // The page asks before it uses a hidden layer. Cancel must end the change, so the object stays
    // on "Element walls" from the step before.
    hostapp::QueueMessageBoxAnswer(IDCANCEL, "Hidden walls", "the user keeps the layer hidden");
    Page().ApplyToSelection(record, 4);
    EXPECT_EQ(HostEdits::Get().UndoDepth(), steps);
    EXPECT_EQ(hostLayer(layers[0]), shown.header.index);
    // Kinds 9 and 11: the offsets dialog cancelled ends the change.
    CWoxElemSettings::SetText(record.hostLayer, "", true);
    for (int32_t kind : {9, 11}) {
        SCOPED_TRACE(kind);
        selectElement();
        // The queued answer closes the dialog as cancelled. That no answer is left pending
        // afterwards proves that the dialog did open; without this check a kind that did nothing
        // would pass.
        hostdg::QueueDialogAnswer([](DG::ModalDialog&) { return false; }, "offsets dialog cancelled");
        Page().ApplyToSelection(record, kind);
        EXPECT_EQ(hostdg::PendingDialogAnswers(), 0u);
        // The depth is still the one read before the hidden layer was tried, as nothing since then
        // may have added a step.
        EXPECT_EQ(HostEdits::Get().UndoDepth(), steps);
    }
}

// Choosing an offset group in the page's popups applies it to the selected elements at once.
TEST_F(ElemCommandsTest, OffsetGroupsChosenInThePopups)
{
    const API_Guid wall = Wall(0);
    UseType("W2");
    HostEdits::Get().Select({wall}, true);
    Press(Tool::kCreate);
    const std::vector<API_Guid> layers = LayerObjects();
    ASSERT_EQ(layers.size(), 2u);
    for (short popup : {Tool::kEdgeOffsets, Tool::kOpeningOffsets}) {
        SCOPED_TRACE(popup);
        HostEdits::Get().ClearSelection();
        // The second layer is selected on purpose: any layer stands for the element, not just the
        // first one.
        HostEdits::Get().Select({layers[1]}, true);
        const size_t steps = HostEdits::Get().UndoDepth();
        Page().SetStatus("before");
        const size_t boxes = hostapp::ShownMessageBoxes().size();
        // Setting the popup is all the user does; no button follows. The change has to be applied
        // by the choice itself, in one undo step and without a box.
        EXPECT_EQ(hostdg::SetItemValue(Panel(), popup, 2), "");
        EXPECT_EQ(hostapp::ShownMessageBoxes().size(), boxes);
        EXPECT_EQ(HostEdits::Get().UndoDepth(), steps + 1) << "one undo step";
        EXPECT_EQ(Status(), "") << "no element failed";
    }
}

TEST_F(ElemCommandsTest, PlaceWithLineOfAnUndefinedTypeMakesNothing)
{
    // "Unknown" on the page, the levels given.
    CWoxElemSettings record;
    // Both levels are given, 0 and 2.5, so the message about missing levels cannot come up and the
    // undefined type is the only reason left to fail.
    record.bottomSet = record.topSet = 1;
    record.topLevel = 2.5;
    WoxSettings().WritePref(kElemPageSettingsTag, int32_t(CWoxElemSettings::kSize), 0, record.Bytes(), 1);
    Page().LoadSettings();
    const size_t steps = HostEdits::Get().UndoDepth();
    const size_t elements = Application::Get().ElementGuids().size();
    hostapp::QueueClick(LineClick(0, 5));
    hostapp::QueueClick(LineClick(3, 5));
    Press(Tool::kPlaceWithLine, "CWoxElemAddEditTool::PlaceWithLine: the element type \"\" is not defined");
    EXPECT_EQ(Application::Get().ElementGuids().size(), elements);
    EXPECT_EQ(HostEdits::Get().UndoDepth(), steps);
}

// A floor's layer lies flat: it takes no bottom or top level. The element is counted as
// failed and saved all the same.
TEST_F(ElemCommandsTest, ALevelRefusedIsCountedAndTheElementSaved)
{
    Application& app = Application::Get();
    const API_Guid slab = app.AddElement(API_SlabID);
    // A floor outline of 4 by 3 m. The points run round the corner by corner, and Place then puts
    // the slab into the plan.
    app.FindElement(slab)->geometry = {{{0, 0}, {4, 0}, {4, 3}, {0, 3}}, 0.25, 0, 0, 0};
    HostEdits::Get().Place(slab);
    UseType("F1");
    HostEdits::Get().Select({slab}, true);
    Press(Tool::kCreate);
    const std::vector<API_Guid> layers = LayerObjects();
    ASSERT_EQ(layers.size(), 1u);
    HostEdits::Get().ClearSelection();
    HostEdits::Get().Select(layers, true);
    const auto stamp = app.FindElement(layers[0])->rec.header.modiStamp;
    CWoxElemSettings record;
    // A level of a lying layer is refused, so the value itself does not matter here.
    record.bottomLevel = -1.0;
    Page().ApplyToSelection(record, 2);
    EXPECT_EQ(Status(), "Setting failed for 1 elements");
    // The failure is only counted; it does not take the save back, so the stamp has to differ.
    EXPECT_NE(app.FindElement(layers[0])->rec.header.modiStamp, stamp) << "saved all the same";
}

// An element brought up to date from its wall: a window put into the wall since is cut out
// of the layer, grown by the opening oversizes the page holds now (top 0.1, bottom 0.02,
// sides 0.05: the 0.8 x 1.2 window on its 0.9 sill makes a hole 0.9 x 1.32 from 0.88 up).
TEST_F(ElemCommandsTest, UpdateCutsANewWindowGrownByThePagesOversizes)
{
    hostapp::LibraryPart part;
    std::string error;
    ASSERT_TRUE(hostapp::Library::ParsePart(
        woxtest::ReadRealFile(std::string(WOX_SOURCE_DIR) + "/data/library/11-window.json"), part, error))
        << error;
    hostapp::Library::Get().Add(part);
    // The part was added last, so its index is the number of parts: the library counts from 1.
    const int32_t libInd = hostapp::Library::Get().Count();
    // Stores the page's record with the three oversizes and loads it. It is called twice: with
    // zeros before the element is made, and with real values before the update, so that the update
    // must take them from the page and not from the element.
    auto usePage = [](double top, double bottom, double side) {
        CWoxElemSettings record;
        CWoxElemSettings::SetText(record.typeId, "W1");
        record.wallAnchor = 2;
        record.forceOversizes = 1;
        record.topOversize = top;
        record.bottomOversize = bottom;
        record.sideOversize = side;
        WoxSettings().WritePref(kElemPageSettingsTag, int32_t(CWoxElemSettings::kSize), 0, record.Bytes(), 1);
        Page().LoadSettings();
    };
    const API_Guid wall = Wall(0);
    usePage(0, 0, 0);
    HostEdits::Get().Select({wall}, true);
    Press(Tool::kCreate);
    const std::vector<API_Guid> layers = LayerObjects();
    ASSERT_EQ(layers.size(), 1u);

    Application& app = Application::Get();
    hostapp::ElementRec* o = app.FindElement(app.AddElement(API_WindowID));
    // The owner ties the window to the wall; through it the update finds an opening in a wall that
    // had none when the element was made.
    o->rec.window.owner = wall;
    o->rec.window.openingBase.libInd = libInd;
    o->libInd = libInd;
    o->libPartGuid = part.mainGuid;
    o->params = part.params;
    // The user places it: the host takes place, size and sill from the placement.
    o->geometry = {{{1.0, 0.0}}, 0.8, 1.2, 0.9, 0.0};
    HostEdits::Get().Place(o->rec.header.guid);

    usePage(0.1, 0.02, 0.05);
    HostEdits::Get().ClearSelection();
    HostEdits::Get().Select(layers, true);
    const size_t steps = HostEdits::Get().UndoDepth();
    // The same button as for creating, now with the element selected: it is updated, and the count
    // of objects stays at 1.
    Press(Tool::kCreate);
    EXPECT_EQ(Status(), "Updated 1, no change 0");
    EXPECT_EQ(HostEdits::Get().UndoDepth(), steps + 1);
    EXPECT_EQ(LayerObjects().size(), 1u) << "nothing created";
    {
        CWoxOpEnv env;
        CWoxElemParent parent;
        ASSERT_TRUE(parent.Open(layers[0], true, nullptr, 0));
        const PolyShapeList& polys = parent.GetMasterElemX().Outline().polys;
        ASSERT_EQ(polys.Size(), 1u);
        const PolyShape& shape = polys.items.front();
        PolyShapePtrList holes;
        ASSERT_TRUE(shape.GetHoles(holes));
        ASSERT_EQ(holes.Size(), 1u);
        const Box2DData& b = holes.Front()->Box();
        // The width is 0.8 + 2 * 0.05 = 0.9. The lower edge lies at 0.9 - 0.02 = 0.88 and the
        // upper one at 0.9 + 1.2 + 0.1 = 2.2.
        EXPECT_NEAR(b.xMax - b.xMin, 0.9, 1e-6);
        EXPECT_NEAR(b.yMin, 0.88, 1e-6);
        EXPECT_NEAR(b.yMax, 2.2, 1e-6);
        EXPECT_NEAR(parent.GetMasterElemX().Settings().sideOversize, 0.05, 1e-12) << "kept on the layer";
    }
    // Nothing new since: the element is as its wall.
    Press(Tool::kCreate);
    // A second run right away must find no difference. If the grown hole were compared with the
    // bare window, the element would count as changed each time.
    EXPECT_EQ(Status(), "Updated 0, no change 1");
}

// The roofs a wall is trimmed to (the wall's links) are raised while the element is made from
// the wall and are at their level again afterwards. A raise the host refuses (the roof on a
// locked layer) fails the command: nothing is made, no undo step.
TEST_F(ElemCommandsTest, TheWallsRoofsAreRaisedForTheCommand)
{
    Application& app = Application::Get();
    const API_Guid wall = Wall(0);
    const API_Guid roof = app.AddElement(API_RoofID);
    {
        hostapp::ElementRec& r = *app.FindElement(roof);
        r.rec.roof.roofClass = API_PlaneRoofID;
        r.rec.roof.planeRoof.angle = 0.5;
        r.rec.roof.planeRoof.baseLine[0] = {-1, -1};
        r.rec.roof.planeRoof.baseLine[1] = {5, -1};
        r.rec.roof.planeRoof.posSign = true;
        r.geometry.points = {{-1, -1}, {5, -1}, {5, 1}, {-1, 1}};
        r.geometry.thickness = 0.2;
        r.geometry.level = 3.0;
        HostEdits::Get().Place(roof);
    }
    // The link is what leads from the wall to its roof. Only the wall is selected below, so
    // without the link the roof would not be touched.
    app.FindElement(wall)->links.push_back({0, roof, 0, 0});
    // Asks through the programming interface, as the command would see the level, and not from the
    // host's own record.
    auto roofLevel = [&] {
        API_Element e{};
        e.header.guid = roof;
        EXPECT_EQ(ACAPI_Element_Get(&e), NoError);
        return e.roof.planeRoof.levelHeight;
    };
    // The level is read instead of assuming 3.0, so the test holds whatever the host reports for
    // the roof as placed.
    const double level = roofLevel();
    CWoxElemSettings record;
    CWoxElemSettings::SetText(record.typeId, "W1");
    record.wallAnchor = 2;
    record.roofRaise = 0.5;
    WoxSettings().WritePref(kElemPageSettingsTag, int32_t(CWoxElemSettings::kSize), 0, record.Bytes(), 1);
    Page().LoadSettings();

    HostEdits::Get().Select({wall}, true);
    size_t steps = HostEdits::Get().UndoDepth();
    Press(Tool::kCreate);
    EXPECT_EQ(Status(), "Worked on 1 element(s).");
    EXPECT_EQ(HostEdits::Get().UndoDepth(), steps + 1);
    EXPECT_DOUBLE_EQ(roofLevel(), level) << "the roof is back at its level";
    ASSERT_EQ(LayerObjects().size(), 1u);

    API_Attribute locked{};
    locked.header.typeID = API_LayerID;
    std::strcpy(locked.header.name, "Locked roofs");
    locked.header.flags = APILay_Locked;
    woxtest::InUndoStep([&] { ASSERT_EQ(ACAPI_Attribute_Create(&locked, nullptr), NoError); });
    // The roof is moved to the locked layer directly in its record. By now the first element
    // exists, so nothing made means still 1 object.
    app.FindElement(roof)->rec.header.layer = locked.header.index;
    HostEdits::Get().ClearSelection();
    HostEdits::Get().Select({wall}, true);
    steps = HostEdits::Get().UndoDepth();
    Press(Tool::kCreate, "Lifting roofs failed");
    EXPECT_EQ(HostEdits::Get().UndoDepth(), steps) << "no undo step";
    EXPECT_EQ(LayerObjects().size(), 1u) << "nothing made";
    EXPECT_DOUBLE_EQ(roofLevel(), level);
}

// The edge offset group chosen in the page's popup (nothing selected: only chosen) shapes the
// element made next: the group "Wide" puts the outer layer's left and right sides 0.1 beyond
// the core's, so the outer layer is 0.2 longer than the core.
TEST_F(ElemCommandsTest, EdgeOffsetGroupChosenBeforeCreation)
{
    CWoxPrefsRecord& prefs = WoxSettings().Prefs();
    // The field has a fixed size and is cleared whole first, so nothing of a longer earlier path
    // stays behind the new one. The folder given here is the "own" folder created under outDir_
    // just below.
    std::memset(prefs.ownFilesFolder, 0, sizeof prefs.ownFilesFolder);
    std::snprintf(prefs.ownFilesFolder, sizeof prefs.ownFilesFolder, "c:\\woxout\\own\\");
    std::filesystem::create_directories(outDir_ + "/own");
    woxtest::WriteRealFile(outDir_ + "/own/WoxbuilderOffsetsEdge.xml",
                           "<offitems>\n<offsetgroup id=\"Wide\">\n<offitem layertype=\"core\" layerind=\"0\">\n"
                           "<left is=\"0\" off=\"0\"/>\n<right is=\"0\" off=\"0\"/>\n"
                           "<bottom is=\"0\" off=\"0\"/>\n<top is=\"0\" off=\"0\"/>\n</offitem>\n"
                           "<offitem layertype=\"outer\" layerind=\"1\">\n"
                           "<left is=\"1\" off=\"0.1\"/>\n<right is=\"1\" off=\"0.1\"/>\n"
                           "<bottom is=\"0\" off=\"0\"/>\n<top is=\"0\" off=\"0\"/>\n</offitem>\n</offsetgroup>\n"
                           "</offitems>\n");
    // The page reads the groups when it is made.
    CloseAllPalettes();
    // Opened anew after the group file is in place. UseType has to follow it, since it loads the
    // settings into the page that is open now.
    ASSERT_TRUE(PaletteToggle(2, true));
    UseType("W2");
    // The extent along x of each layer, in the order of the type: first the core, then the outer
    // layer.
    auto lengths = [&](const std::vector<API_Guid>& layers) {
        CWoxOpEnv env;
        CWoxElemParent parent;
        EXPECT_TRUE(parent.Open(layers.at(0), true, nullptr, 0));
        std::vector<double> r;
        for (auto& l : parent.Layers()) {
            Box2DData b;
            l->Outline().polys.GetBounds(b);
            r.push_back(b.xMax - b.xMin);
        }
        return r;
    };
    const struct {
        const char* name;
        int entry;  // of the edge popup: 2 the group, 5 "Unknown"
        double outerLonger;
    } cases[] = {{"no group", 5, 0.0}, {"the group Wide", 2, 0.2}};
    double y = 0;
    std::vector<API_Guid> first;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HostEdits::Get().ClearSelection();
        // The selection is emptied before the popup is set; with an element selected the choice
        // would change that element instead of only being kept for the next one.
        EXPECT_EQ(hostdg::SetItemValue(Panel(), Tool::kEdgeOffsets, c.entry), "");
        const size_t before = LayerObjects().size();
        // Each wall is 3 m further on, at y 3 and 6, so the elements do not touch each other.
        HostEdits::Get().Select({Wall(y += 3)}, true);
        Press(Tool::kCreate);
        EXPECT_EQ(Status(), "Worked on 1 element(s).");
        std::vector<API_Guid> made = LayerObjects();
        // Cuts off the objects that were there before this round. What is left are the two layers
        // just made.
        made.erase(made.begin(), made.begin() + std::ptrdiff_t(before));
        ASSERT_EQ(made.size(), 2u);
        const std::vector<double> l = lengths(made);
        ASSERT_EQ(l.size(), 2u);
        EXPECT_NEAR(l[0], 4.0, 1e-6) << "the core as long as the wall";
        // For "Wide" the outer layer gains 0.1 at the left and 0.1 at the right: 4.2 against 4.0.
        // Without a group both are 4.0.
        EXPECT_NEAR(l[1] - l[0], c.outerLonger, 1e-6);
        // Keeps the element made without a group; it is the one that gets the group at the end.
        if (first.empty())
            first = made;
    }
    // The group chosen with the first element selected: applied to it at once.
    HostEdits::Get().ClearSelection();
    HostEdits::Get().Select({first[0]}, true);
    // The popup still shows the group from the last case. It is set to "Unknown" first so that
    // choosing the group is a change again, and the depth is read only after that.
    EXPECT_EQ(hostdg::SetItemValue(Panel(), Tool::kEdgeOffsets, 5), "");
    const size_t steps = HostEdits::Get().UndoDepth();
    EXPECT_EQ(hostdg::SetItemValue(Panel(), Tool::kEdgeOffsets, 2), "");
    EXPECT_EQ(HostEdits::Get().UndoDepth(), steps + 1);
    const std::vector<double> l = lengths(first);
    ASSERT_EQ(l.size(), 2u);
    EXPECT_NEAR(l[1] - l[0], 0.2, 1e-6);
}

// The opening offset group chosen in the page's popup shapes the openings of the element made
// next: the group "Wider" gives the outer layer's hole of the wall's 0.8 m window 0.1 more on
// its left and right than the core's.
TEST_F(ElemCommandsTest, OpeningOffsetGroupChosenBeforeCreation)
{
    CWoxPrefsRecord& prefs = WoxSettings().Prefs();
    std::memset(prefs.ownFilesFolder, 0, sizeof prefs.ownFilesFolder);
    std::snprintf(prefs.ownFilesFolder, sizeof prefs.ownFilesFolder, "c:\\woxout\\own\\");
    std::filesystem::create_directories(outDir_ + "/own");
    woxtest::WriteRealFile(outDir_ + "/own/WoxbuilderOffsetsOpening.xml",
                           "<offitems>\n<offsetgroup id=\"Wider\">\n<offitem layertype=\"core\" layerind=\"0\">\n"
                           "<left is=\"0\" off=\"0\"/>\n<right is=\"0\" off=\"0\"/>\n"
                           "<bottom is=\"0\" off=\"0\"/>\n<top is=\"0\" off=\"0\"/>\n</offitem>\n"
                           "<offitem layertype=\"outer\" layerind=\"1\">\n"
                           "<left is=\"1\" off=\"0.1\"/>\n<right is=\"1\" off=\"0.1\"/>\n"
                           "<bottom is=\"0\" off=\"0\"/>\n<top is=\"0\" off=\"0\"/>\n</offitem>\n</offsetgroup>\n"
                           "</offitems>\n");
    CloseAllPalettes();
    ASSERT_TRUE(PaletteToggle(2, true));
    UseType("W2");
    // The width of the one hole in each layer, core first. A layer without a hole adds 0, so the
    // list keeps one entry per layer and the empty list is not read.
    auto holeWidths = [&](const std::vector<API_Guid>& layers) {
        CWoxOpEnv env;
        CWoxElemParent parent;
        EXPECT_TRUE(parent.Open(layers.at(0), true, nullptr, 0));
        std::vector<double> r;
        for (auto& l : parent.Layers()) {
            PolyShape front(l->Outline().FrontPolyX());
            PolyShapePtrList holes;
            front.GetHolesClosingNotches(holes);
            EXPECT_EQ(holes.Size(), 1u);
            r.push_back(holes.Empty() ? 0.0 : holes.Front()->Box().xMax - holes.Front()->Box().xMin);
        }
        return r;
    };
    Application& app = Application::Get();
    const struct {
        const char* name;
        int entry;  // of the opening popup: 2 the group, 4 "Unknown"
        double outerWider;
    } cases[] = {{"no group", 4, 0.0}, {"the group Wider", 2, 0.2}};
    double y = 0;
    std::vector<API_Guid> first;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HostEdits::Get().ClearSelection();
        EXPECT_EQ(hostdg::SetItemValue(Panel(), Tool::kOpeningOffsets, c.entry), "");
        // The window is put into the wall before the element is made, so the hole comes from the
        // creation and not from a later update.
        const API_Guid wall = Wall(y += 3);
        hostapp::ElementRec* o = app.FindElement(app.AddElement(API_WindowID));
        o->rec.window.owner = wall;
        o->geometry = {{{2.0, 0.0}}, 0.8, 1.2, 0.9, 0.0};
        HostEdits::Get().Place(o->rec.header.guid);
        // The window is no object element and does not count here, so the difference is the two
        // new layers.
        const size_t before = LayerObjects().size();
        HostEdits::Get().Select({wall}, true);
        Press(Tool::kCreate);
        EXPECT_EQ(Status(), "Worked on 1 element(s).");
        std::vector<API_Guid> made = LayerObjects();
        made.erase(made.begin(), made.begin() + std::ptrdiff_t(before));
        ASSERT_EQ(made.size(), 2u);
        const std::vector<double> w = holeWidths(made);
        ASSERT_EQ(w.size(), 2u);
        EXPECT_NEAR(w[0], 0.8, 1e-6) << "the core's hole is the window's";
        // With "Wider" the outer hole is 0.8 + 0.1 + 0.1 = 1.0 wide, 0.2 more than the core's;
        // without a group both are 0.8.
        EXPECT_NEAR(w[1] - w[0], c.outerWider, 1e-6);
        if (first.empty())
            first = made;
    }
    // The group chosen with the first element selected: applied to it at once.
    HostEdits::Get().ClearSelection();
    HostEdits::Get().Select({first[0]}, true);
    // As the last case left the group chosen, the popup goes back to "Unknown" before the group is
    // chosen for the selected element.
    EXPECT_EQ(hostdg::SetItemValue(Panel(), Tool::kOpeningOffsets, 4), "");
    const size_t steps = HostEdits::Get().UndoDepth();
    EXPECT_EQ(hostdg::SetItemValue(Panel(), Tool::kOpeningOffsets, 2), "");
    EXPECT_EQ(HostEdits::Get().UndoDepth(), steps + 1);
    const std::vector<double> w = holeWidths(first);
    ASSERT_EQ(w.size(), 2u);
    EXPECT_NEAR(w[1] - w[0], 0.2, 1e-6);
}

// Along a line on a wall, the roofs the wall is trimmed to are raised for the command, too:
// the roof is at its level afterwards, and a raise the host refuses (the roof's layer locked)
// fails the command with nothing made.
TEST_F(ElemCommandsTest, PlaceWithLineRaisesTheRoofsOfTheWallsOnTheLine)
{
    Application& app = Application::Get();
    const API_Guid wall = Wall(0);
    const API_Guid roof = app.AddElement(API_RoofID);
    {
        hostapp::ElementRec& r = *app.FindElement(roof);
        r.rec.roof.roofClass = API_PlaneRoofID;
        r.rec.roof.planeRoof.angle = 0.5;
        r.rec.roof.planeRoof.baseLine[0] = {-1, -1};
        r.rec.roof.planeRoof.baseLine[1] = {5, -1};
        r.rec.roof.planeRoof.posSign = true;
        r.geometry.points = {{-1, -1}, {5, -1}, {5, 1}, {-1, 1}};
        r.geometry.thickness = 0.2;
        r.geometry.level = 3.0;
        HostEdits::Get().Place(roof);
    }
    app.FindElement(wall)->links.push_back({0, roof, 0, 0});
    auto roofLevel = [&] {
        API_Element e{};
        e.header.guid = roof;
        EXPECT_EQ(ACAPI_Element_Get(&e), NoError);
        return e.roof.planeRoof.levelHeight;
    };
    const double level = roofLevel();
    CWoxElemSettings record;
    CWoxElemSettings::SetText(record.typeId, "W1");
    record.wallAnchor = 2;
    record.roofRaise = 0.5;
    WoxSettings().WritePref(kElemPageSettingsTag, int32_t(CWoxElemSettings::kSize), 0, record.Bytes(), 1);
    Page().LoadSettings();

    API_Attribute locked{};
    locked.header.typeID = API_LayerID;
    std::strcpy(locked.header.name, "Locked roofs");
    locked.header.flags = APILay_Locked;
    woxtest::InUndoStep([&] { ASSERT_EQ(ACAPI_Attribute_Create(&locked, nullptr), NoError); });
    // The layer the roof was placed on, kept so that a round can put the roof back there.
    const int16_t open = app.FindElement(roof)->rec.header.layer;
    const struct {
        const char* name;
        bool lockRoof;
    } cases[] = {{"the roof raised and put back", false}, {"the raise refused", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set in every round, either way, so that no case depends on the one before it.
        app.FindElement(roof)->rec.header.layer = c.lockRoof ? locked.header.index : open;
        HostEdits::Get().ClearSelection();
        const size_t steps = HostEdits::Get().UndoDepth();
        const size_t before = LayerObjects().size();
        // The line passes the wall at both ends, from x -1 to 5, and runs inside its thickness.
        // Nothing is selected: the wall, and through its link the roof, has to be found from the
        // line.
        hostapp::QueueClick(LineClick(-1, -0.1));
        hostapp::QueueClick(LineClick(5, -0.1));
        Press(Tool::kPlaceWithLine, c.lockRoof ? "Lifting roofs failed" : "");
        EXPECT_DOUBLE_EQ(roofLevel(), level);
        // A refused raise fails the whole command: the element count and the undo depth stay as
        // they were.
        EXPECT_EQ(HostEdits::Get().UndoDepth(), steps + (c.lockRoof ? 0 : 1));
        EXPECT_EQ(LayerObjects().size(), before + (c.lockRoof ? 0 : 1));
    }
}

namespace {

// An element whose only change is its own corner type is re-planked: the corners page's first
// phase saves each element after its corner scripts ran, and the second phase still counts
// the corner types that phase wrote as changed. Box 6 unchecked re-planks nothing.
TEST_F(ElemCommandsTest, OwnCornerTypeChangeReplanks)
{
    // Takes the place of the fixture's type file, so W1 is defined here once more. The scripts
    // have empty bodies: they run but change nothing, which leaves the corner type as the only
    // difference.
    woxtest::WriteRealFile(dataDir_ + "/WoxbuilderElements.xml",
                           "<woxbuilder><elem><corners>\n"
                           "  <corner id='LAP' name='Lap'><script>function Set(t, g, n) end</script></corner>\n"
                           "  <corner id='BUTT' name='Butt'><script>function Set(t, g, n) end</script></corner>\n"
                           "</corners><elemtypes>\n"
                           "  <elemtype id='W1' name='Log wall'><layers><layer type='core' thickness='0.145'/>"
                           "</layers></elemtype>\n"
                           "</elemtypes></elem></woxbuilder>\n");
    GetElemDoc().Reset();
    CloseAllPalettes();
    ASSERT_TRUE(PaletteToggle(2, true));
    UseType("W1");
    HostEdits::Get().Select({Wall(0)}, true);
    Press(Tool::kCreate);
    const std::vector<API_Guid> layers = LayerObjects();
    ASSERT_EQ(layers.size(), 1u);
    API_Guid master{};
    {
        CWoxOpEnv env;
        CWoxElemParent parent;
        ASSERT_TRUE(parent.Open(layers[0], true, nullptr, 0));
        // The corners page lists re-planked elements by the guid of their master layer, so this is
        // the value to compare with.
        master = parent.GetMasterElemX().Guid();
    }
    auto* palette = dynamic_cast<CWoxToolPaletteElem*>(GetElemPalette());
    ASSERT_NE(palette, nullptr);
    // The corners are on another page of the same palette. From here on Page() would throw, as it
    // expects the add and edit page; the test uses the corners page's own panel instead.
    palette->SwitchPage(2);
    auto* corners = dynamic_cast<CWoxElemCornerTool*>(palette->CurrentPage());
    ASSERT_NE(corners, nullptr);
    DG::Panel* page = hostdg::FindOpenPanel(31225);
    ASSERT_NE(page, nullptr);
    HostEdits::Get().ClearSelection();
    HostEdits::Get().Select({layers[0]}, true);
    // Ticks the left side, for which the popup below then chooses the corner type.
    ASSERT_EQ(hostdg::SetItemValue(*page, CWoxElemCornerTool::kLeftCheck, 1), "");

    using Ids = std::vector<API_Guid>;
    // The cases build on each other: every row starts from the corner type the row before left.
    // The row with box 6 unchecked still goes from BUTT to LAP, which is why the removal after it
    // finds something to remove.
    const struct {
        const char* name;
        int32_t entry;  // 1 removes the corner type, 2 LAP, 3 BUTT
        bool replank;
        bool replanked;
    } cases[] = {
        {"LAP given", 2, true, true},
        {"LAP again: nothing changed", 2, true, false},
        {"BUTT instead", 3, true, true},
        {"LAP with box 6 unchecked", 2, false, false},
        {"the corner type removed", 1, true, true},
        {"nothing to remove", 1, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(hostdg::SetItemValue(*page, CWoxElemCornerTool::kLeftPopup, c.entry), "");
        ASSERT_EQ(hostdg::SetItemValue(*page, CWoxElemCornerTool::kReplank, c.replank ? 1 : 0), "");
        const size_t steps = HostEdits::Get().UndoDepth();
        EXPECT_EQ(hostdg::PressItem(*page, CWoxElemCornerTool::kApply), "");
        // The command makes one undo step in every case, even when the corner type stays the same.
        // The depth therefore says nothing about re-planking; the list below does.
        EXPECT_EQ(HostEdits::Get().UndoDepth(), steps + 1);
        // Compared as a whole list: the master must be there once, or the list must be empty, so a
        // result left over from the run before shows as a failure.
        EXPECT_EQ(corners->Replanked(), c.replanked ? Ids{master} : Ids{});
    }
}

}  // namespace
