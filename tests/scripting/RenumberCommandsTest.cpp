// The renumber commands of the element and truss palettes and the renumber dialog, played
// against the simulated host: the stored choices of each kind (damaged blocks among them),
// the part of the starting ID the user selects, elements always numbered uniquely, trusses
// never, no target, Cancel, and the target list of the plank command. The plank palette's
// command is played by tests/scenarios/renumber_planks.lua.
//
// Element layers are one-layer TF145 walls of the shipped elements file, 4 m along x at
// y = 6, 0 and 3 (placed in that order), so that "y first" numbers them 0, 3, 6.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "DG.h"
#include "DGHost.h"
#include "DGState.h"
#include "GSResources.h"
#include "HostApp.h"
#include "HostFixture.h"
#include "LibraryParts.h"
#include "PlankObjects.h"
#include "TestScenario.h"
#include "elements/ElemDoc.h"
#include "scripting/Renumber.h"
#include "scripting/RenumberCommands.h"
#include "scripting/RenumberDlg.h"
#include "scripting/RenumberSettings.h"
#include "shell/DataBlockStore.h"
#include "shell/Messages.h"
#include "shell/WoxEnv.h"
#include "shell/WoxSettings.h"
#include "shell/host/AcadElemNotify.h"
#include "shell/host/LibPartGuidMap.h"

// A named namespace, not an anonymous one: the tests derive from its fixture.
namespace renumcmdtest {

constexpr int32_t kStatusPanelRes = 9160;

// A panel with a status line, as the palettes' pages have.
class StatusPanel : public DG::Palette {
public:
    StatusPanel() : DG::Palette(0, kStatusPanelRes, 0, APINULLGuid), status(*this, 1) {}
    DG::LeftText status;
};

// The stored block of a tag, as bytes and version; empty with version -1 when there is none.
struct RenumStoredBlock {
    std::string bytes;
    int32_t version = -1;
};
RenumStoredBlock RenumStored(const char tag[4])
{
    const DataBlockHeader* header = nullptr;
    const char* data = WoxSettings().ReadPref(tag, &header, 1);
    if (data == nullptr || header == nullptr)
        return {};
    return {std::string(data, size_t(header->size)), header->version};
}

std::string RenumBlock(const std::string& startId, uint8_t unique, uint8_t order, uint8_t reverse, size_t size = 40)
{
    std::string b(40, '\0');
    std::memcpy(&b[0], startId.data(), std::min<size_t>(startId.size(), 32));
    b[32] = char(unique);
    b[33] = char(order);
    b[34] = char(reverse);
    b.resize(size, '\0');
    return b;
}

class RenumberCommands : public woxtest::HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        ASSERT_GT(woxtest::LoadDataLibrary(), 0);
        InitConfigRecord(WoxEnvOwn().ConfigRecord());
        std::snprintf(WoxEnvOwn().ConfigRecord().langCode, 4, "%s", "eng");
        vx::CAcadElemNotify* notify = vx::CAcadElemNotify::GetGlobal();
        ASSERT_NE(notify, nullptr);
        ASSERT_EQ(notify->Install(), NoError);
        notify->AddListener(&WoxSettings(), 1);
        WoxSettings().UpdateLibraryKinds();
        GetLibPartGuidMap().Build();
        // The shipped element types.
        woxtest::WriteRealFile(dataDir_ + "/WoxbuilderElements.xml",
                      woxtest::ReadRealFile(std::string(WOX_SOURCE_DIR) + "/data/WoxbuilderElements.xml"));
        GetElemDoc().Reset();
        GS::DialogResource res;
        res.id = kStatusPanelRes;
        res.kind = "palette";
        res.title = "Status";
        res.width = 200;
        res.height = 30;
        GS::DialogItemResource text;
        text.id = 1;
        text.kind = "lefttext";
        text.width = 190;
        text.height = 20;
        res.items = {text};
        GS::RegisterDialog(res);
        panel_ = std::make_unique<StatusPanel>();
        scenario_ = std::make_unique<woxtest::TestScenario>(outDir_, dataDir_, configDir_);
        S("RENUM = 31213\n"
          // A one-layer TF145 wall 4 m long and 2.5 m high along x at y.
          "function wall_at(y, floor)\n"
          "  return wox.place_object('WoxElement', {pos = {0, y}, floor = floor or 0, params = {\n"
          "    iElemTypeId = 'TF145', iThickness = 0.145, iTiltAngle = math.pi / 2,\n"
          "    iPolygon = {0, 0, 0, 4, 0, 0, 4, 2.5, 0, 0, 2.5, -1}}})\n"
          "end\n"
          "function ids(list)\n"
          "  local out = {}\n"
          "  for i, g in ipairs(list) do out[i] = wox.element_id(g) end\n"
          "  return table.concat(out, ' ')\n"
          "end\n"
          "function expect(what, got, want)\n"
          "  assert(got == want, what .. ': \"' .. tostring(got) .. '\", \"' .. tostring(want) .. '\" expected')\n"
          "end\n");
    }
    void TearDown() override
    {
        EXPECT_EQ(hostdg::PendingDialogAnswers(), 0u);
        EXPECT_TRUE(hostdg::TakeFailures().empty());
        scenario_.reset();
        panel_.reset();
        vx::CAcadElemNotify::GetGlobal()->RemoveListener(&WoxSettings());
        HostFixture::TearDown();
    }
    void S(const std::string& chunk) { scenario_->Run(chunk); }
    API_Guid G(const std::string& expr) { return scenario_->Guid(expr); }
    std::string Status() const { return panel_->status.GetText().ToCP1252(); }
    void Elements(const std::vector<API_Guid>* guids)
    {
        RenumberObjects(WoxSettings().ElemSubtype(), &panel_->status, kRenumElemsTag, 85, kRenumKindElems, guids);
    }
    // Element layers at y = 6, 0 and 3 in "walls" (a Lua table) and their GUIDs.
    std::vector<API_Guid> ThreeWalls()
    {
        S("walls = {wall_at(6), wall_at(0), wall_at(3)}");
        return {G("walls[1]"), G("walls[2]"), G("walls[3]")};
    }

    std::unique_ptr<StatusPanel> panel_;
    std::unique_ptr<woxtest::TestScenario> scenario_;
};

}  // namespace renumcmdtest

using namespace renumcmdtest;

// The stored choices of the element command as the reader takes them, and what the dialog
// then shows: a block of another version is not read, a short one as far as it goes, and a
// start ID filling its whole field ends at 31 characters. Unique is on whatever is stored.
TEST_F(RenumberCommands, StoredChoices)
{
    const std::string letters32(32, 'K');
    const std::string letters31(31, 'K');
    struct Row {
        const char* name;
        bool present;
        std::string block;
        int32_t version;
        bool taken;
        std::string startId;  // as read
        int unique, order, reverse;
        std::string shown;  // in the dialog's ID field
        short orderItem;
    } rows[] = {
        {"no block: the defaults", false, "", 0, false, "", 0, 0, 0, "001", 9},
        {"another version is not read", true, RenumBlock("X-1", 1, 3, 1), 1, false, "", 0, 0, 0, "001", 9},
        {"a block of 33 bytes: up to unique", true, RenumBlock("AB-01", 1, 4, 1, 33), 0, true, "AB-01", 1, 0, 0,
         "AB-01", 9},
        {"a block of 35 bytes: up to reverse", true, RenumBlock("AB-01", 0, 4, 1, 35), 0, true, "AB-01", 0, 4, 1,
         "AB-01", 12},
        {"32 letters: the last is dropped", true, RenumBlock(letters32, 0, 1, 0), 0, true, letters31, 0, 1, 0,
         letters31, 10},
        {"a longer block is read to 40 bytes", true, RenumBlock("L-1", 0, 3, 0, 64), 0, true, "L-1", 0, 3, 0, "L-1",
         11},
        {"an order the dialog does not offer", true, RenumBlock("O-1", 0, 2, 0), 0, true, "O-1", 0, 2, 0, "O-1",
         9},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        WoxSettings().WritePref(kRenumElemsTag, 0, 0, nullptr, 0);
        if (r.present)
            WoxSettings().WritePref(kRenumElemsTag, int32_t(r.block.size()), r.version, r.block.data(), 1);
        CWoxRenumSettings read;
        std::memset(&read, 0x55, sizeof read);
        EXPECT_EQ(ReadRenumSettings(kRenumElemsTag, read), r.taken);
        EXPECT_EQ(std::string(read.startId), r.startId);
        EXPECT_EQ(read.startId[31], '\0');
        EXPECT_EQ(int(read.unique), r.unique);
        EXPECT_EQ(int(read.order), r.order);
        EXPECT_EQ(int(read.reverse), r.reverse);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(read.reserved), 5), std::string(5, '\0'));

        // The dialog starts from it; Cancel keeps the block.
        S("shown = {}\n"
          "wox.answer_dialog(function(d)\n"
          "  shown = {id = wox.item(d, 6).text, unique = wox.item(d, 7).value, reverse = wox.item(d, 13).value}\n"
          "  for item = 9, 12 do if wox.item(d, item).value == 1 then shown.order = item end end\n"
          "  return false\n"
          "end, RENUM)\n");
        const RenumStoredBlock before = RenumStored(kRenumElemsTag);
        CWoxRenumElems runner;
        vx::CElemListHolderNoDup none;
        CWoxRenumSettings record;
        EXPECT_FALSE(RunRenumberDlg(runner, kRenumElemsTag, kRenumKindElems, none, 85, kRenumFromSelection, record));
        S("expect('the ID field', shown.id, '" + r.shown + "')\n"
          "expect('unique', shown.unique, 1)\n"
          "expect('the order', shown.order, " + std::to_string(r.orderItem) + ")\n"
          "expect('reverse', shown.reverse, " + std::to_string(r.reverse) + ")\n");
        EXPECT_EQ(RenumStored(kRenumElemsTag).bytes, before.bytes);
        EXPECT_EQ(RenumStored(kRenumElemsTag).version, before.version);
    }
}

// A starting ID longer than the block holds: the run counts from the whole text, the block
// keeps its first 31 characters.
TEST_F(RenumberCommands, LongStartIdIsStoredCut)
{
    const std::string typed = std::string(36, 'L') + "-0001";
    S("wox.answer_dialog(function(d)\n"
      "  wox.set_text(d, 6, '" + typed + "')\n"
      "  wox.press(d, 1)\n"
      "end, RENUM)\n");
    CWoxRenumElems runner;
    vx::CElemListHolderNoDup none;
    CWoxRenumSettings record;
    ASSERT_TRUE(RunRenumberDlg(runner, kRenumPlanksTag, kRenumKindPlanks, none, 58, kRenumFromSelection, record));
    EXPECT_EQ(NextIdString(runner, false), typed);
    EXPECT_EQ(std::string(record.startId), typed.substr(0, 31));
    EXPECT_EQ(RenumStored(kRenumPlanksTag).bytes, RenumBlock(typed.substr(0, 31), 0, 0, 0));
    EXPECT_EQ(RenumStored(kRenumPlanksTag).version, 0);
}

// "Give IDs..." of the element palette on three elements: unique on and disabled whatever
// was stored, the count of the selection, and the IDs in the order of their places; then a
// digit the user selected counts; then nothing selected in the field and nothing in the
// model: every element of the active storey, the last digit run counting.
TEST_F(RenumberCommands, ElementsTakeTheirIds)
{
    const std::vector<API_Guid> walls = ThreeWalls();
    WoxSettings().WritePref(kRenumElemsTag, 40, 0, RenumBlock("", 0, 0, 0).data(), 1);
    S("depth = wox.undo_depth()\n"
      "wox.answer_dialog(function(d)\n"
      "  expect('the targets', wox.item(d, 4).text, 'ArchiCAD selection(3 elements)')\n"
      "  expect('unique', wox.item(d, 7).value, 1)\n"
      "  expect('unique can be changed', wox.item(d, 7).enabled, false)\n"
      "  expect('the ID field', wox.item(d, 6).text, '001')\n"
      "  wox.set_text(d, 6, 'E-01')\n"
      "  wox.press(d, 1)\n"
      "end, RENUM)\n");
    Elements(&walls);
    S("expect('the IDs', ids(walls), 'E-03 E-01 E-02')\n"
      "expect('undo steps', wox.undo_depth(), depth + 1)\n");
    EXPECT_EQ(Status(), "Gave ID to 3 elements, 3 different");
    EXPECT_EQ(RenumStored(kRenumElemsTag).bytes, RenumBlock("E-01", 1, 0, 0));

    // The user selects the 2 of P-F2-001 before OK: the 2 counts.
    S("wox.answer_dialog(function(d)\n"
      "  expect('the stored ID', wox.item(d, 6).text, 'E-01')\n"
      "  wox.set_text(d, 6, 'P-F2-001')\n"
      "  wox.select_text(d, 6, 3, 4)\n"
      "  wox.press(d, 1)\n"
      "end, RENUM)\n");
    Elements(&walls);
    S("expect('the IDs', ids(walls), 'P-F4-001 P-F2-001 P-F3-001')");

    // Nothing selected in the field, nothing in the model: the elements of the active
    // storey, and the last digits count.
    S("wox.deselect()\n"
      "wox.answer_dialog(function(d)\n"
      "  expect('the targets', wox.item(d, 4).text, 'Wox elements in active storey (3 pcs)')\n"
      "  wox.set_text(d, 6, 'A-01-B')\n"
      "  wox.idle()\n"
      "  wox.press(d, 1)\n"
      "end, RENUM)\n");
    Elements(nullptr);
    S("expect('the IDs', ids(walls), 'A-03-B A-01-B A-02-B')");
    EXPECT_EQ(Status(), "Gave ID to 3 elements, 3 different");
}

// A starting ID that cannot be parsed keeps the dialog open with the parser's text in a box;
// a part the user selected still counts after the focus has left the field.
TEST_F(RenumberCommands, TheSelectionWhileTheFieldHadTheFocus)
{
    const std::vector<API_Guid> walls = ThreeWalls();
    S("wox.answer_message('ok', 'Cannot find number part from starting ID P-A.')\n"
      "wox.answer_dialog(function(d)\n"
      "  wox.set_text(d, 6, 'P-A')\n"
      "  wox.press(d, 1)\n"
      "  expect('the dialog stays open', wox.item(d, 6).text, 'P-A')\n"
      "  wox.set_text(d, 6, 'X9-10')\n"
      "  wox.select_text(d, 6, 1, 2)\n"
      "  wox.press(d, 10)\n"
      "  wox.press(d, 13)\n"
      "  wox.idle()\n"
      "  wox.press(d, 1)\n"
      "end, RENUM)\n");
    Elements(&walls);
    // X first (all at x 0), reversed: the largest y first.
    S("expect('the IDs', ids(walls), 'X9-10 X11-10 X10-10')\n"
      "expect('boxes', #wox.message_boxes(), 1)\n");
    EXPECT_EQ(RenumStored(kRenumElemsTag).bytes, RenumBlock("X9-10", 1, 1, 1));
}

// The shared opening of the add-on's modal dialogs may turn idle events off; this dialog
// needs them to see the part of the ID the user selects, so it asks for them after it.
TEST_F(RenumberCommands, TheDialogAsksForIdleEvents)
{
    bool idle = false;
    hostdg::QueueDialogAnswer(
        [&](DG::ModalDialog& d) {
            idle = d.State()->idleEnabled;
            return false;
        },
        "the renumber dialog", "31213");
    CWoxRenumElems runner;
    vx::CElemListHolderNoDup none;
    CWoxRenumSettings record;
    EXPECT_FALSE(RunRenumberDlg(runner, kRenumPlanksTag, kRenumKindPlanks, none, 58, kRenumFromSelection, record));
    EXPECT_TRUE(idle);
}

// Trusses: unique off and disabled, the count of the active storey from entry 84; the run
// reads the trusses, which cannot be opened yet: it fails naming that and numbers nothing,
// the model as it was, the choices stored all the same.
TEST_F(RenumberCommands, TrussesAreNotNumberedYet)
{
    WoxSettings().WritePref(kRenumTrussesTag, 40, 0, RenumBlock("T-9", 1, 0, 0).data(), 1);
    S("trusses = {wox.place_object('Woxbuilder Truss', {pos = {0, 0}}),\n"
      "  wox.place_object('Woxbuilder Truss', {pos = {0, 2}})}\n"
      "wox.set_element_id(trusses[1], 'old')\n"
      "model = wox.dump()\n"
      "depth = wox.undo_depth()\n"
      "wox.answer_dialog(function(d)\n"
      "  expect('the targets', wox.item(d, 4).text, 'Trusses in active storey (2 pcs)')\n"
      "  expect('unique', wox.item(d, 7).value, 0)\n"
      "  expect('unique can be changed', wox.item(d, 7).enabled, false)\n"
      "  wox.set_text(d, 6, 'T-1')\n"
      "  wox.press(d, 10)\n"
      "  wox.press(d, 1)\n"
      "end, RENUM)\n");
    SetItemTextA(panel_->status, "before");
    try {
        RenumberObjects(WoxSettings().TrussSubtype(), &panel_->status, kRenumTrussesTag, 84, kRenumKindTrusses,
                        nullptr);
        ADD_FAILURE() << "the run over trusses does not fail";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "CWoxTruss::Open: trusses are not available");
    }
    S("expect('the IDs', ids(trusses), 'old ')\n"
      "assert(wox.dump() == model, 'the model is as it was')\n"
      "expect('undo steps', wox.undo_depth(), depth)\n");
    EXPECT_EQ(Status(), "");
    EXPECT_EQ(RenumStored(kRenumTrussesTag).bytes, RenumBlock("T-1", 0, 1, 0));

    // In the 3D window: the trusses of every storey.
    S("wox.set_stories{{index = 0, level = 0, name = 'Ground floor'}, {index = 1, level = 3, name = 'First floor'}}\n"
      "wox.place_object('Woxbuilder Truss', {pos = {0, 0}, floor = 1})\n"
      "wox.set_window(4)\n"
      "wox.answer_dialog(function(d)\n"
      "  expect('the targets', wox.item(d, 4).text, 'All trusses (3 pcs)')\n"
      "  return false\n"
      "end, RENUM)\n");
    RenumberObjects(WoxSettings().TrussSubtype(), &panel_->status, kRenumTrussesTag, 84, kRenumKindTrusses, nullptr);
    EXPECT_EQ(Status(), "");
}

// No element to number: no dialog, and the status says so with two zeros. Cancel: nothing
// changes, the block stays and the status stays empty.
TEST_F(RenumberCommands, NoTargetAndCancel)
{
    SetItemTextA(panel_->status, "before");
    Elements(nullptr);
    EXPECT_EQ(Status(), "Gave ID to 0 elements, 0 different");
    const std::vector<API_Guid> none;
    Elements(&none);
    EXPECT_EQ(Status(), "Gave ID to 0 elements, 0 different");

    const std::vector<API_Guid> walls = ThreeWalls();
    const std::string kept = RenumBlock("K-5", 1, 3, 1);
    WoxSettings().WritePref(kRenumElemsTag, 40, 0, kept.data(), 1);
    S("wox.set_element_id(walls[1], 'W1')\n"
      "depth = wox.undo_depth()\n"
      "wox.answer_dialog(function(d)\n"
      "  expect('the stored ID', wox.item(d, 6).text, 'K-5')\n"
      "  wox.set_text(d, 6, 'C-1')\n"
      "  wox.press(d, 2)\n"
      "end, RENUM)\n");
    Elements(&walls);
    S("expect('the IDs', ids(walls), 'W1  ')\n"
      "expect('undo steps', wox.undo_depth(), depth)\n");
    EXPECT_EQ(Status(), "");
    EXPECT_EQ(RenumStored(kRenumElemsTag).bytes, kept);
}

// The plank command's target list refuses the objects of one part family and takes every
// other element.
TEST_F(RenumberCommands, PlankTargetListRefusesOnePartFamily)
{
    hostapp::LibraryPart refused;
    refused.name = "Woxbuilder Marker";
    ASSERT_TRUE(GS::StringToGuid("65EE3FDB-9C3C-4696-B045-B52104D04BA7", refused.mainGuid));
    ASSERT_TRUE(GS::StringToGuid("5C0D1E2F-0000-4000-8000-0000000000A1", refused.revisionGuid));
    refused.type = "object";
    hostapp::Library::Get().Add(refused);
    GetLibPartGuidMap().Build();
    S("marker = wox.place_object('Woxbuilder Marker', {pos = {1, 1}})\n"
      "plank = wox.place_object('Woxbuilder Plank', {pos = {0, 0}})\n"
      "wall = wox.place_wall{from = {0, 5}, to = {4, 5}}\n"
      "wox.select({marker, plank, wall})\n");
    CWoxRenumElemList targets;
    targets.CollectSelection(API_ZombieElemID, false, false, false, true);
    std::vector<API_Guid> taken;
    for (size_t i = 0; i < targets.GetCount(); ++i)
        taken.push_back(targets.GetElemPtr(i)->guid);
    EXPECT_EQ(taken, (std::vector<API_Guid>{G("plank"), G("wall")}));
}

// The host refuses the ID of the last element in the order (its layer is locked): the run
// fails, and what it wrote before is taken back with it; no undo step is left.
TEST_F(RenumberCommands, AFailedRunIsTakenBackWhole)
{
    S("locked = wox.create_attribute('layer', {name = 'Locked walls'})\n"
      "walls = {wall_at(0), wall_at(3), wox.place_object('WoxElement', {pos = {0, 6}, layer = locked, params = {\n"
      "    iElemTypeId = 'TF145', iThickness = 0.145, iTiltAngle = math.pi / 2,\n"
      "    iPolygon = {0, 0, 0, 4, 0, 0, 4, 2.5, 0, 0, 2.5, -1}}})}\n"
      "wox.set_attribute('layer', locked, {locked = true})\n"
      "depth = wox.undo_depth()\n"
      "model = wox.dump()\n"
      "wox.answer_dialog(function(d)\n"
      "  wox.set_text(d, 6, 'E-01')\n"
      "  wox.press(d, 1)\n"
      "end, RENUM)\n");
    const std::vector<API_Guid> walls = {G("walls[1]"), G("walls[2]"), G("walls[3]")};
    try {
        Elements(&walls);
        ADD_FAILURE() << "the run does not fail";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("not every change was written"), std::string::npos) << e.what();
    }
    S("expect('the IDs', ids(walls), '  ')\n"
      "assert(wox.dump() == model, 'the model is as it was')\n"
      "expect('undo steps', wox.undo_depth(), depth)\n");
}
