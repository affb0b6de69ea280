// The custom layer offsets dialog against the simulated host, played by a scenario as a user
// would: opening for an element, the rows made per layer, Shift-ticking a column, ids that
// clash, copying, deleting, loading, adding and saving files, and what OK and Cancel leave.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "DG.h"
#include "DGHost.h"
#include "GSResources.h"
#include "HostUi.h"
#include "IOFiles.h"
#include "OffsetsFixture.h"
#include "Prompts.h"
#include "TestScenario.h"
#include "UC.h"
#include "elements/CustomLayerOffsets.h"
#include "shell/WoxSettings.h"

namespace woxtest {

namespace {

using Offsets = CWoxCustomLayerOffsets;
using Group = Offsets::COffsetGroup;
using GroupPtr = Offsets::COffsetGroupPtr;

GroupPtr Named(const char* id, size_t items)
{
    GroupPtr g(new Group());
    g->id = id;
    g->items.resize(items);
    for (size_t i = 0; i < items; ++i) {
        g->items[i].layerType = "t" + std::to_string(i);
        g->items[i].layerIndex = int32_t(i) - 1;
    }
    return g;
}

std::vector<std::string> Ids(const Offsets& o)
{
    std::vector<std::string> ids;
    for (const auto& g : o.Groups())
        ids.push_back(g->id + (g->builtIn ? "*" : ""));
    return ids;
}

std::string GroupsXml(const std::vector<std::string>& ids)
{
    std::string text = "<offitems>\n";
    for (const std::string& id : ids)
        text += "<offsetgroup id=\"" + id +
                "\"><offitem layertype=\"core\" layerind=\"0\"><left is=\"1\" off=\"0.01\"/>"
                "<right is=\"0\" off=\"0\"/><bottom is=\"0\" off=\"0\"/><top is=\"0\" off=\"0\"/></offitem>"
                "</offsetgroup>\n";
    return text + "</offitems>\n";
}

// Ids of the row items made at run time: after the resource's 14 items, nine a row (label,
// then check box and length edit of left, right, bottom, top).
int RowCheck(int row, int side) { return 16 + 9 * row + 2 * side; }
int RowEdit(int row, int side) { return 17 + 9 * row + 2 * side; }

}  // namespace

class CustomLayerOffsetsDlgTest : public OffsetsElemFixture {
protected:
    void SetUp() override
    {
        OffsetsElemFixture::SetUp();
        std::filesystem::create_directories(outDir_ + "/own");
        CWoxPrefsRecord& prefs = WoxSettings().Prefs();
        std::memset(prefs.ownFilesFolder, 0, sizeof prefs.ownFilesFolder);
        std::snprintf(prefs.ownFilesFolder, sizeof prefs.ownFilesFolder, "c:\\woxout\\own\\");
        scenario_ = std::make_unique<TestScenario>(outDir_, dataDir_, configDir_);
    }
    void TearDown() override
    {
        EXPECT_TRUE(hostdg::TakeFailures().empty());
        EXPECT_TRUE(hostapp::FinishPrompts().empty());
        scenario_.reset();
        OffsetsElemFixture::TearDown();
    }
    std::string Own(const char* name) const { return outDir_ + "/own/" + name; }
    void Run(const std::string& chunk) { scenario_->Run(chunk); }

    // A palette holding a page popup.
    UC::UC257& PagePopup()
    {
        hostdg::ResetHostState();
        GS::DialogResource d;
        d.id = 9313;
        d.kind = "palette";
        d.title = "Page";
        d.width = 200;
        d.height = 100;
        GS::DialogItemResource popupItem;
        popupItem.id = 1;
        popupItem.kind = "popup";
        popupItem.width = 100;
        popupItem.height = 20;
        d.items = {popupItem};
        GS::RegisterDialog(d);
        palette_ = std::make_unique<DG::Palette>(0, 9313, 0, APINULLGuid);
        palette_->BeginEventProcessing();
        popup_ = std::make_unique<UC::UC257>(*palette_, 1);
        return *popup_;
    }

    std::unique_ptr<TestScenario> scenario_;
    std::unique_ptr<DG::Palette> palette_;
    std::unique_ptr<UC::UC257> popup_;
};

// Opened for an element: on the page's group when the element's offsets are that group's,
// else on an unnamed group made from the element, which leaves the list on close. OK on the
// unnamed group hands it back unnamed, the popup showing "Unknown", and the file never holds
// it.
TEST_F(CustomLayerOffsetsDlgTest, OpensForTheElement)
{
    auto wall = Wall();
    UC::UC257& popup = PagePopup();
    Offsets edges(false);
    edges.Load();
    GroupPtr g(new Group());
    g->InitFromEdges(*wall, true);
    g->id = "G";
    edges.Groups().insert(edges.Groups().begin(), g);
    const std::vector<std::string> before = Ids(edges);

    const char* const look =
        "wox.answer_dialog(function(d)\n"
        "  seen = {id = wox.item(d, 13).text, popup = wox.item(d, 3).value, count = wox.item(d, 3).count,\n"
        "          ok = wox.item(d, 1).enabled, four = wox.item(d, 4).enabled, five = wox.item(d, 5).enabled,\n"
        "          status = wox.item(d, 14).text, label = wox.item(d, 15).text, bold = wox.item(d, 15).bold}\n"
        "  for _, p in ipairs(wox.panels()) do if p.resource == d then seen.title = p.title; seen.height = p.height end end\n"
        "  return ANSWER\n"
        "end, 31254)\n";
    auto answer = [&](const char* result) {
        std::string chunk = look;
        chunk.replace(chunk.find("ANSWER"), 6, result);
        Run(chunk);
    };
    // The element's offsets are G's: G shown.
    answer("false");
    GroupPtr inout = g;
    EXPECT_FALSE(edges.RunDialog(wall.get(), inout, nullptr));
    Run("assert(seen.id == 'G', seen.id)\n"
        "assert(seen.popup == 1 and seen.count == 4, seen.popup .. '/' .. seen.count)\n"
        "assert(seen.title:find('^Custom Layer Edge Offsets'), seen.title)\n"
        "assert(seen.height == 361, seen.height)\n"
        "assert(seen.ok and not seen.four and not seen.five)\n"
        "assert(seen.status == 'All offsets are relative to core layer. Positive expands, negative shrinks. "
        "Shift-click checks/unchecks whole column.', seen.status)\n"
        "assert(seen.label == 'Layer number -1 (ext)' and seen.bold, seen.label)\n");
    EXPECT_EQ(Ids(edges), before) << "Cancel: the list as it was";
    EXPECT_FALSE(std::filesystem::exists(Own("WoxbuilderOffsetsEdge.xml")));

    // Offsets that differ: the unnamed group, last in the popup.
    edges.Groups().front()->items[0].sides[Offsets::kTop].offset = 0.3;
    answer("true");
    inout = edges.Groups().front();
    EXPECT_TRUE(edges.RunDialog(wall.get(), inout, &popup));
    Run("assert(seen.id == '', seen.id)\nassert(seen.popup == 4 and seen.count == 4, seen.popup)\n");
    ASSERT_TRUE(inout);
    EXPECT_EQ(inout->id, "");
    EXPECT_EQ(inout->items.size(), 3u);
    EXPECT_EQ(edges.Selected(), inout);
    EXPECT_EQ(Ids(edges), (std::vector<std::string>{"G", "None bottom+top*", "None left+right*"}))
        << "the unnamed group left the list, which OK saved sorted";
    EXPECT_EQ(popup.GetItemText(popup.GetValue()).ToUTF8(), "Unknown");
    const std::string file = ReadRealFile(Own("WoxbuilderOffsetsEdge.xml"));
    EXPECT_NE(file.find("id=\"G\""), std::string::npos);
    EXPECT_EQ(file.find("id=\"\""), std::string::npos);

    // An opening object shows the second title line.
    Offsets openings(true);
    openings.Load();
    Run("wox.answer_dialog(function(d)\n"
        "  for _, p in ipairs(wox.panels()) do if p.resource == d then seen = p.title end end\n"
        "end)\n");
    GroupPtr none;
    EXPECT_FALSE(openings.RunDialog(nullptr, none, nullptr));
    Run("assert(seen:find('^Custom Layer Opening Offsets'), seen)");
}

// An element of seven layers, each 0.01 further left than the one before: the dialog opens
// on its unnamed group, 561 high with seven rows, the core's row without active sides and the
// wall's layers without left and right.
TEST_F(CustomLayerOffsetsDlgTest, SevenLayerElement)
{
    std::vector<PolyShape> shapes;
    for (int i = 0; i < 7; ++i)
        shapes.push_back(Shape(WallContour(-0.01 * i, 6, 0.5, 1.5), kWindows, 1));
    auto e = Make(shapes, true, "T7");
    Offsets edges(false);
    edges.Load();
    Run("wox.answer_dialog(function(d)\n"
        "  for _, p in ipairs(wox.panels()) do if p.resource == d then height = p.height end end\n"
        "  labels, ticks = {}, {}\n"
        "  for k = 0, 6 do\n"
        "    labels[k + 1] = wox.item(d, 15 + 9 * k).text .. '@' .. wox.item(d, 15 + 9 * k).y\n"
        "    ticks[k + 1] = wox.item(d, 16 + 9 * k).value + wox.item(d, 20 + 9 * k).value\n"
        "  end\n"
        "  edit = wox.item(d, 17).value\n"
        "end)\n");
    GroupPtr none;
    EXPECT_FALSE(edges.RunDialog(e.get(), none, nullptr));
    Run("assert(height == 561, height)\n"
        "local want = {'Layer number -2 (ext2)@155', 'Layer number -1 (ext)@205', 'Layer number 0 (core)@255',\n"
        "  'Layer number 1 (int)@305', 'Layer number 2 (int2)@355', 'Layer number 3 (int3)@405',\n"
        "  'Layer number 4 (int4)@455'}\n"
        "for k = 1, 7 do assert(labels[k] == want[k], labels[k]) end\n"
        "for k = 1, 7 do assert(ticks[k] == (k == 3 and 0 or 1), 'bottom ticked, left not: ' .. k) end\n"
        "assert(math.abs(edit + 0.02) < 1e-9, 'the first layer stops 0.02 short of the core: ' .. edit)\n");
}

// The rows of a group of seven items: height 561, rows every 50 from 155, the side controls
// at 5, 115, 225 and 335; Shift-ticking L ticks the column, without Shift one box changes;
// edits go into the items.
TEST_F(CustomLayerOffsetsDlgTest, RowsAndShiftClick)
{
    Offsets edges(false);
    edges.Load();
    edges.Groups().insert(edges.Groups().begin(), Named("Seven", 7));
    GroupPtr three = Named("Three", 3);
    edges.Groups().insert(edges.Groups().begin(), three);
    Run("wox.answer_dialog(function(d)\n"
        "  for _, p in ipairs(wox.panels()) do if p.resource == d then h3 = p.height end end\n"
        "  wox.set_value(d, 3, 2)\n"
        "  for _, p in ipairs(wox.panels()) do if p.resource == d then h7 = p.height end end\n"
        "  rows = {}\n"
        "  for k = 0, 6 do\n"
        "    local l, c, e = wox.item(d, 15 + 9 * k), wox.item(d, 16 + 9 * k + 4), wox.item(d, 17 + 9 * k + 4)\n"
        "    rows[k + 1] = {l.y, l.height, c.x, c.y, c.width, e.x, e.y, e.width, e.height, c.text}\n"
        "  end\n"
        "  ok = {wox.item(d, 1).y, wox.item(d, 2).y, wox.item(d, 14).y}\n"
        "  wox.set_value(d, 3, 1)\n"
        "  wox.set_key(0x10, true)\n"
        "  wox.press(d, " + std::to_string(RowCheck(1, 0)) + ")\n"
        "  wox.set_key(0x10, false)\n"
        "  wox.press(d, " + std::to_string(RowCheck(0, 1)) + ")\n"
        "  wox.set_value(d, " + std::to_string(RowEdit(2, 3)) + ", 0.25)\n"
        "  shown = {wox.item(d, " + std::to_string(RowCheck(0, 0)) + ").value, wox.item(d, " +
        std::to_string(RowCheck(2, 0)) + ").value, wox.item(d, " + std::to_string(RowCheck(2, 1)) + ").value}\n"
        "  return true\n"
        "end)\n");
    GroupPtr inout;
    EXPECT_TRUE(edges.RunDialog(nullptr, inout, nullptr));
    Run("assert(h3 == 361 and h7 == 561, h3 .. ' ' .. h7)\n"
        "for k = 0, 6 do\n"
        "  local r = rows[k + 1]\n"
        "  local y = 155 + 50 * k\n"
        "  assert(r[1] == y and r[2] == 20, 'label ' .. k .. ' at ' .. r[1])\n"
        "  assert(r[3] == 225 and r[4] == y + 24 and r[5] == 50, 'bottom check ' .. k)\n"
        "  assert(r[6] == 275 and r[7] == y + 22 and r[8] == 50 and r[9] == 22, 'bottom edit ' .. k)\n"
        "  assert(r[10] == 'B', r[10])\n"
        "end\n"
        "assert(ok[1] == 176 + 350 and ok[2] == 177 + 350 and ok[3] == 177 + 350, ok[1] .. ' ' .. ok[3])\n"
        "assert(shown[1] == 1 and shown[2] == 1 and shown[3] == 0)\n");
    ASSERT_EQ(inout, three);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(three->items[i].sides[Offsets::kLeft].active) << i << ": the whole column";
    EXPECT_TRUE(three->items[0].sides[Offsets::kRight].active);
    EXPECT_FALSE(three->items[1].sides[Offsets::kRight].active) << "without Shift one box";
    EXPECT_DOUBLE_EQ(three->items[2].sides[Offsets::kTop].offset, 0.25);
    EXPECT_EQ(edges.Selected(), three);
}

// Typing an id another group has: the message, OK disabled; a fresh id enables it again. The
// fault case: B given A's id, then C a fresh one; OK stays disabled while A and B share an
// id, and the file never gets two groups of one id.
TEST_F(CustomLayerOffsetsDlgTest, IdsMustDiffer)
{
    Offsets edges(false);
    edges.Load();
    edges.Groups().insert(edges.Groups().begin(), {Named("A", 1), Named("B", 1), Named("C", 1)});
    GroupPtr b = edges.Groups()[1];
    WriteRealFile(Own("one.xml"), GroupsXml({"New"}));
    Run("wox.answer_dialog(function(d)\n"
        "  wox.set_text(d, 13, 'A')\n"
        "  s1, ok1 = wox.item(d, 14).text, wox.item(d, 1).enabled\n"
        "  wox.set_text(d, 13, 'B2')\n"
        "  s2, ok2 = wox.item(d, 14).text, wox.item(d, 1).enabled\n"
        "  wox.set_text(d, 13, '')\n"
        "  s3, ok3, p3 = wox.item(d, 14).text, wox.item(d, 1).enabled, wox.item(d, 3).value\n"
        "  wox.set_text(d, 13, 'A')\n"
        "  wox.set_value(d, 3, 3)\n"
        "  wox.set_text(d, 13, 'Fresh')\n"
        "  s4, ok4 = wox.item(d, 14).text, wox.item(d, 1).enabled\n"
        "  wox.answer_open('c:\\\\woxout\\\\own\\\\one.xml')\n"
        "  wox.press(d, 9)\n"
        "  s5, ok5 = wox.item(d, 14).text, wox.item(d, 1).enabled\n"
        "  return false\n"
        "end)\n");
    GroupPtr inout = b;
    EXPECT_FALSE(edges.RunDialog(nullptr, inout, nullptr));
    Run("assert(s1 == 'ID A is already used. Please edit the ID.' and not ok1, s1)\n"
        "assert(s2 == '' and ok2, s2)\n"
        "assert(s3 == '' and ok3 and p3 == 2, 'an empty text leaves the id: ' .. s3)\n"
        "assert(s4 == 'ID A is already used. Please edit the ID.' and not ok4, 'fault case: ' .. s4)\n"
        "assert(s5 == 'ID A is already used. Please edit the ID.' and not ok5, 'a file added: ' .. s5)\n");
    EXPECT_EQ(Ids(edges), (std::vector<std::string>{"A", "B", "C", "None left+right*", "None bottom+top*"}))
        << "Cancel restores the ids";
}

// Duplicate shows the copy; deleting the last group leaves "Empty", OK then asks and saves a
// file without groups.
TEST_F(CustomLayerOffsetsDlgTest, DuplicateAndDeleteAll)
{
    Offsets openings(true);
    const GroupPtr only = Named("Only", 2);
    openings.Groups().push_back(only);
    Run("wox.answer_dialog(function(d)\n"
        "  wox.press(d, 6)\n"
        "  dup = {wox.item(d, 13).text, wox.item(d, 3).count, wox.item(d, 3).value}\n"
        "  wox.press(d, 7)\n"
        "  after1 = {wox.item(d, 13).text, wox.item(d, 3).count}\n"
        "  wox.press(d, 7)\n"
        "  after2 = {wox.item(d, 3).count, wox.item(d, 3).value, wox.panel_text(d), wox.item(d, 13).text}\n"
        "  wox.set_value(d, " + std::to_string(RowEdit(0, 0)) + ", 0.5)\n"
        "  wox.press(d, 7)\n"
        "  wox.answer_message('cancel', 'Item(s) deleted')\n"
        "  wox.press(d, 1)\n"
        "  for _, p in ipairs(wox.panels()) do if p.resource == d then kept = true end end\n"
        "  wox.answer_message('ok', 'Item(s) deleted, save changed list and close the dialog?')\n"
        "  wox.press(d, 1)\n"
        "end)\n");
    GroupPtr inout;
    EXPECT_TRUE(openings.RunDialog(nullptr, inout, nullptr));
    Run("assert(dup[1] == 'Only - Copy' and dup[2] == 2 and dup[3] == 2, dup[1])\n"
        "assert(after1[1] == 'Only' and after1[2] == 1, after1[1])\n"
        "assert(after2[1] == 1 and after2[2] == 1 and after2[3]:find('3 popup 1 \"Empty\" of 1', 1, true), after2[3])\n"
        "assert(after2[4] == 'Only', 'the rows and id of the deleted group stay: ' .. after2[4])\n"
        "assert(kept, 'Cancel in the box keeps the dialog')\n");
    EXPECT_FALSE(inout);
    EXPECT_TRUE(openings.Groups().empty());
    EXPECT_EQ(only->items[0].sides[Offsets::kLeft].offset, 0.0) << "the rows left behind do nothing";
    EXPECT_EQ(ReadRealFile(Own("WoxbuilderOffsetsOpening.xml")), "<offitems>\n</offitems>\n");
}

// Load types... of three groups over five user groups: the list holds the three and the
// built-in groups, the message counts them, the path is kept for the next choice; Cancel
// brings the five back. Add types... counts a replaced group. An unreadable file changes
// nothing.
TEST_F(CustomLayerOffsetsDlgTest, LoadAndAddTypes)
{
    WriteRealFile(Own("three.xml"), GroupsXml({"X", "Y", "Z"}));
    WriteRealFile(Own("add.xml"), GroupsXml({"B", "New"}));
    Offsets edges(false);
    edges.Load();
    edges.Groups().insert(edges.Groups().begin(),
                          {Named("A", 1), Named("B", 1), Named("C", 1), Named("D", 1), Named("E", 1)});
    const std::vector<std::string> before = Ids(edges);
    Run("wox.answer_dialog(function(d)\n"
        "  wox.answer_open('c:\\\\woxout\\\\own\\\\three.xml')\n"
        "  wox.press(d, 8)\n"
        "  loaded = {wox.item(d, 14).text, wox.item(d, 3).count, wox.item(d, 13).text}\n"
        "  return false\n"
        "end)\n");
    GroupPtr inout = edges.Groups()[2];
    EXPECT_FALSE(edges.RunDialog(nullptr, inout, nullptr));
    Run("assert(loaded[1] == 'Added 3, replaced 0, skipped 0. You can cancel import by canceling this dialog.', "
        "loaded[1])\n"
        "assert(loaded[2] == 5, loaded[2])\n"
        "assert(loaded[3] == 'X', 'C is gone: the first group')\n");
    EXPECT_EQ(Ids(edges), before) << "Cancel brings the five back";
    EXPECT_EQ(edges.ReadLastPath(), "c:\\woxout\\own\\three.xml") << "offered by the next Load types...";
    EXPECT_EQ(Offsets(true).ReadLastPath(), "") << "the opening offsets' path is apart";

    Run("wox.answer_dialog(function(d)\n"
        "  wox.answer_open('c:\\\\woxout\\\\own\\\\add.xml')\n"
        "  wox.press(d, 9)\n"
        "  added = {wox.item(d, 14).text, wox.item(d, 3).count, wox.item(d, 13).text}\n"
        "  return true\n"
        "end)\n");
    EXPECT_EQ(inout->id, "X") << "Cancel hands back the last group shown, which the page ignores";
    inout = edges.FindGroup("C");
    EXPECT_TRUE(edges.RunDialog(nullptr, inout, nullptr));
    {
        // The file dialog of Add types... offered the path Load types... chose.
        const auto& shown = hostapp::ShownFileDialogs();
        ASSERT_GE(shown.size(), 2u);
        const hostapp::ShownFileDialog& d = shown.back();
        EXPECT_EQ(d.kind, hostapp::FilePrompt::Open);
        EXPECT_EQ(d.initialFile, "c:\\woxout\\own\\three.xml");
        EXPECT_EQ(d.title, "Open File");
        EXPECT_EQ(d.defExt, "xml");
        EXPECT_EQ(d.filter, (std::vector<std::string>{"XML-files (*.xml)", "*.xml", "All (*.*)", "*.*"}));
    }
    Run("assert(added[1] == 'Added 1, replaced 1, skipped 0. You can cancel import by canceling this dialog.', "
        "added[1])\n"
        "assert(added[2] == 8 and added[3] == 'C', added[3])\n");
    EXPECT_EQ(Ids(edges),
              (std::vector<std::string>{"A", "B", "C", "D", "E", "New", "None bottom+top*", "None left+right*"}));
    EXPECT_TRUE(edges.FindGroup("B")->items[0].sides[Offsets::kLeft].active) << "B took the file's items";

    Run("wox.answer_dialog(function(d)\n"
        "  wox.answer_open('c:\\\\woxout\\\\own\\\\add.xml')\n"
        "  wox.press(d, 8)\n"
        "  failed = {wox.item(d, 14).text, wox.item(d, 3).count}\n"
        "  return false\n"
        "end)\n");
    IO::InjectLockedFile("c:\\woxout\\own\\add.xml");
    EXPECT_FALSE(edges.RunDialog(nullptr, inout, nullptr));
    IO::InjectLockedFile("");
    Run("assert(failed[1] == 'Error opening file c:\\\\woxout\\\\own\\\\add.xml for reading.', failed[1])\n"
        "assert(failed[2] == 8, failed[2])\n");
}

// Save As writes the list in its order, built-in and unnamed groups left out, and changes
// neither the list nor the user file; a file that cannot be written is reported.
TEST_F(CustomLayerOffsetsDlgTest, SaveAs)
{
    Offsets edges(false);
    edges.Load();
    edges.Groups().insert(edges.Groups().begin(), {Named("b", 1), Named("A", 1)});
    const std::vector<std::string> before = Ids(edges);
    Run("wox.answer_dialog(function(d)\n"
        "  wox.answer_save('c:\\\\woxout\\\\own\\\\saved.xml')\n"
        "  wox.press(d, 10)\n"
        "  s1 = wox.item(d, 14).text\n"
        "  wox.answer_save('c:\\\\woxout\\\\own\\\\locked.xml')\n"
        "  wox.press(d, 10)\n"
        "  s2 = wox.item(d, 14).text\n"
        "  return false\n"
        "end)\n");
    IO::InjectLockedFile("c:\\woxout\\own\\locked.xml");
    GroupPtr inout;
    EXPECT_FALSE(edges.RunDialog(nullptr, inout, nullptr));
    IO::InjectLockedFile("");
    Run("assert(s1 == '', s1)\n"
        "assert(s2 == 'Writing file c:\\\\woxout\\\\own\\\\locked.xml failed.', s2)\n");
    const auto& shown = hostapp::ShownFileDialogs();
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown.back().kind, hostapp::FilePrompt::Save);
    EXPECT_EQ(shown.back().title, "Save as");
    EXPECT_EQ(shown.back().defExt, "xml");
    EXPECT_EQ(shown.back().initialFile, "c:\\woxout\\own\\saved.xml") << "the path chosen before";
    const std::string saved = ReadRealFile(Own("saved.xml"));
    EXPECT_LT(saved.find("id=\"b\""), saved.find("id=\"A\"")) << "the list's order";
    EXPECT_EQ(saved.find("None"), std::string::npos);
    EXPECT_EQ(Ids(edges), before);
    EXPECT_FALSE(std::filesystem::exists(Own("WoxbuilderOffsetsEdge.xml")));
    EXPECT_EQ(edges.ReadLastPath(), "c:\\woxout\\own\\locked.xml");
}

}  // namespace woxtest
