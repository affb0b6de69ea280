// The multiply command: the spacing of the copies as a table of lines and settings, and the
// command played against the simulated host (the dialog, the two clicks, the drag
// feedback, the copies and their follow-ups, the drawing plane, a refused copy).
//
// The model is tests/scenarios/fixtures/maintained_joints.json: a stud from (0, 3) along +x
// holding the main operation of a tenon into a plate along +y at x = 1.05 (y 2 to 4), and a
// post standing in a sill; a wall is placed beside them.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "DGHost.h"
#include "HostApp.h"
#include "HostEdits.h"
#include "HostFixture.h"
#include "PlankObjects.h"
#include "PointInput.h"
#include "Prompts.h"
#include "TestScenario.h"
#include "geometry/ShapePrimCollector.h"
#include "scripting/Multiply.h"
#include "shell/WoxEnv.h"
#include "shell/WoxSettings.h"
#include "shell/host/AcadElemNotify.h"

namespace {

TEST(MultiplyStep, CopiesAlongTheLine)
{
    using S = WoxMultiplySettings;
    const struct {
        const char* name;
        int32_t mode, byCount;
        double spacing;
        int32_t count;
        double length;
        int32_t copies;
        double step;
    } rows[] = {
        {"increment 0.6 on 3.0: the last copy at the end", S::kIncrement, 0, 0.6, 0, 3.0, 5, 0.6},
        {"increment 0.7 on 3.0: the last at 2.8", S::kIncrement, 0, 0.7, 0, 3.0, 4, 0.7},
        {"distribute, at most 0.7 on 3.0: five intervals of 0.6", S::kDistribute, 0, 0.7, 0, 3.0, 5, 0.6},
        {"distribute -1, at most 0.7 on 3.0: four copies", S::kDistributeLessOne, 0, 0.7, 0, 3.0, 4, 0.6},
        {"distribute, at most 0.75 on 3.0: a whole multiple", S::kDistribute, 0, 0.75, 0, 3.0, 4, 0.75},
        {"distribute -1, at most 0.75 on 3.0", S::kDistributeLessOne, 0, 0.75, 0, 3.0, 3, 0.75},
        {"distribute by count 4 on 3.0", S::kDistribute, 1, 1.0, 4, 3.0, 4, 0.75},
        {"distribute -1 by count 4 on 3.0: one interval left free", S::kDistributeLessOne, 1, 1.0, 4, 3.0, 4, 0.6},
        {"increment by count 4 on 3.0", S::kIncrement, 1, 1.0, 4, 3.0, 4, 0.75},
        {"by count 0", S::kDistribute, 1, 1.0, 0, 3.0, 0, 0.0},
        {"by count 4, a line of 0.0005", S::kDistribute, 1, 1.0, 4, 0.0005, 0, 0.0},
        {"increment 1.0, a line of 0.0005", S::kIncrement, 0, 1.0, 0, 0.0005, 0, 0.0},
        {"distribute 1.0, a line of 0.0005: one copy at its end", S::kDistribute, 0, 1.0, 0, 0.0005, 1, 0.0005},
        {"distribute -1 1.0, a line of 0.0005", S::kDistributeLessOne, 0, 1.0, 0, 0.0005, 0, 0.0},
        {"spacing 0", S::kIncrement, 0, 0.0, 0, 3.0, 0, 0.0},
        {"spacing below 1e-4", S::kDistribute, 0, 0.5e-4, 0, 3.0, 0, 0.0},
        {"increment 0.6, 5e-5 short of 3.0: still five", S::kIncrement, 0, 0.6, 0, 3.0 - 5e-5, 5, 0.6},
        {"distribute 0.6, 5e-5 short of 3.0: five intervals", S::kDistribute, 0, 0.6, 0, 3.0 - 5e-5, 5,
         (3.0 - 5e-5) / 5},
        {"distribute 0.6, 0.01 short of 3.0: still five", S::kDistribute, 0, 0.6, 0, 2.99, 5, 2.99 / 5},
        {"increment 0.6, 0.01 short of 3.0: four", S::kIncrement, 0, 0.6, 0, 2.99, 4, 0.6},
        {"a line of length 0, distribute", S::kDistribute, 0, 1.0, 0, 0.0, 0, 0.0},
    };
    for (const auto& row : rows) {
        WoxMultiplySettings settings;
        settings.mode = row.mode;
        settings.byCount = row.byCount;
        settings.spacing = row.spacing;
        settings.count = row.count;
        // Along a slanted line, so that the length is the 3D distance.
        const Vector3D p1(1, 2, 3), dir = Vector3D(2, -1, 2) * (1.0 / 3.0);
        int32_t copies = -1;
        const double step = ComputeMultiplyStep(settings, p1, p1 + dir * row.length, copies);
        EXPECT_EQ(copies, row.copies) << row.name;
        EXPECT_NEAR(step, row.step, 1e-12) << row.name;
    }
    // The command's own settings start as documented.
    const WoxMultiplySettings& own = MultiplySettings();
    EXPECT_EQ(own.mode, 0);
    EXPECT_EQ(own.byCount, 0);
    EXPECT_EQ(own.spacing, 1.0);
    EXPECT_EQ(own.count, 10);
}

class MultiplyCommand : public woxtest::HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        ASSERT_GT(woxtest::LoadDataLibrary(), 0);
        InitConfigRecord(WoxEnvOwn().ConfigRecord());
        vx::CAcadElemNotify* notify = vx::CAcadElemNotify::GetGlobal();
        ASSERT_NE(notify, nullptr);
        ASSERT_EQ(notify->Install(), NoError);
        notify->AddListener(&WoxSettings(), 1);
        WoxSettings().UpdateLibraryKinds();
        scenario_ = std::make_unique<woxtest::TestScenario>(outDir_, dataDir_, configDir_);
        const std::string dir = std::string(WOX_SOURCE_DIR) + "/tests/scenarios/";
        S("h = dofile('" + dir + "lib/helpers.lua')\n"
          "wox.open_project('" + dir + "fixtures/maintained_joints.json')\n"
          "wox.project_event('input_finished')\n"
          "local p = wox.elements()\n"
          "stud, plate, post = p[3], p[4], p[6]\n"
          "wall = wox.place_wall{from={0, -2}, to={4, -2}}\n"
          // The copies among the elements, in the host's order.
          "function new_since(before)\n"
          "  local seen, out = {}, {}\n"
          "  for _, g in ipairs(before) do seen[g] = true end\n"
          "  for _, g in ipairs(wox.elements()) do if not seen[g] then out[#out + 1] = g end end\n"
          "  return out\n"
          "end\n"
          // What the follow-ups leave on a piece: its place, its machinings' codes and
          // operation ids, its parameters and its ID text.
          "function pieces(list)\n"
          "  local out = {}\n"
          "  for _, g in ipairs(list) do\n"
          "    local e = wox.element(g)\n"
          "    local t = {string.format('%.6f %.6f %.6f', e.points[1][1], e.points[1][2], e.level)}\n"
          "    for _, r in ipairs(h.stored(g)) do t[#t + 1] = r[1] .. '/' .. r[16] end\n"
          "    local p, names = wox.params(g), {}\n"
          "    for k in pairs(p) do names[#names + 1] = k end\n"
          "    table.sort(names)\n"
          "    for _, k in ipairs(names) do\n"
          "      local v = p[k]\n"
          "      if type(v) == 'table' then\n"
          "        local parts = {}\n"
          "        for i, x in ipairs(v) do parts[i] = type(x) == 'number' and string.format('%.9g', x) or tostring(x) end\n"
          "        v = table.concat(parts, ',')\n"
          "      elseif type(v) == 'number' then v = string.format('%.9g', v) end\n"
          "      t[#t + 1] = k .. '=' .. tostring(v)\n"
          "    end\n"
          "    t[#t + 1] = 'id=' .. tostring(e.id)\n"
          "    out[#out + 1] = table.concat(t, ' ')\n"
          "  end\n"
          "  table.sort(out)\n"
          "  return table.concat(out, '\\n')\n"
          "end\n"
          // The dialog set to distribute by count.
          "function answer_by_count(n, mode_item)\n"
          "  wox.answer_dialog(function(d)\n"
          "    wox.set_value(d, mode_item or 11, true)\n"
          "    wox.set_value(d, 7, true)\n"
          "    wox.set_value(d, 9, n)\n"
          "    return true\n"
          "  end, 31214)\n"
          "end\n");
    }
    void TearDown() override
    {
        EXPECT_EQ(hostdg::PendingDialogAnswers(), 0u);
        EXPECT_TRUE(hostapp::FinishInputs().empty());
        EXPECT_TRUE(hostdg::TakeFailures().empty());
        scenario_.reset();
        vx::CAcadElemNotify::GetGlobal()->RemoveListener(&WoxSettings());
        HostFixture::TearDown();
    }
    void S(const std::string& chunk) { scenario_->Run(chunk); }
    // The value of a Lua expression as text, carried out by an error.
    std::string Text(const std::string& expr)
    {
        const std::string error = scenario_->Error("error('\\1' .. tostring(" + expr + "), 0)");
        const size_t at = error.find('\1');
        return at == std::string::npos ? error : error.substr(at + 1);
    }

    std::unique_ptr<woxtest::TestScenario> scenario_;
};

// Two planks (the stud holding a tenon pair) and a wall selected, distributed by count 2 on a
// 3 m line along +y: four new objects in one undo step, selected, each with its source's
// ID text, and parameters, machinings and stored operations as the user's copies with the same offsets
// leave them; one undo removes them.
TEST_F(MultiplyCommand, CopiesAsTheUserCopies)
{
    S("wox.select({stud, post, wall})\n"
      "before = wox.elements()\n"
      "depth = wox.undo_depth()\n"
      "answer_by_count(2)\n"
      "wox.answer_point({0, 0}, {prompt = 'Give multiply line.'})\n"
      "wox.answer_point({0, 3}, {prompt = 'Give multiply line.'})\n");
    MultiplyElems();
    S("made = new_since(before)\n"
      "assert(#made == 4, 'four new objects: ' .. #made)\n"
      "assert(wox.undo_depth() == depth + 1, 'one undo step')\n"
      "local sel, isnew = wox.selection(), {}\n"
      "for _, g in ipairs(made) do isnew[g] = true end\n"
      "assert(#sel == 4, 'the copies are selected: ' .. #sel)\n"
      "for _, g in ipairs(sel) do assert(isnew[g], 'only the copies are selected') end\n"
      "local src = {}\n"
      "for _, g in ipairs(made) do\n"
      "  local e = wox.element(g)\n"
      "  local from = (math.abs(e.points[1][1] - wox.element(stud).points[1][1]) < 1e-9) and stud or post\n"
      "  local dy = e.points[1][2] - wox.element(from).points[1][2]\n"
      "  assert(math.abs(dy - 1.5) < 1e-9 or math.abs(dy - 3) < 1e-9, 'offset ' .. dy)\n"
      "  assert(wox.element(g).id == wox.element(from).id, 'the ID text is the source\\'s')\n"
      "end\n"
      "multiplied = pieces(made) .. '\\n' .. pieces({plate, stud, post})\n"
      "assert(wox.undo(), 'the step is undone')\n"
      "assert(#new_since(before) == 0, 'one undo removes every copy')\n"
      "before = wox.elements()\n"
      "wox.copy({stud, post}, 0, 1.5)\n"
      "wox.copy({stud, post}, 0, 3)\n"
      "copied = pieces(new_since(before)) .. '\\n' .. pieces({plate, stud, post})\n");
    EXPECT_EQ(Text("multiplied"), Text("copied"));
}

// The feedback while the line's end is dragged: the outlines' lines once per copy, shifted
// along the line.
TEST_F(MultiplyCommand, RubberLinesPerCopy)
{
    // The line primitives of the stud as the command collects them.
    API_Guid stud = scenario_->Guid("stud");
    ShapePrimCollector prims(0);
    prims.BeginCollect(nullptr);
    API_Elem_Head head{};
    head.guid = stud;
    head.typeID = API_ObjectID;
    ASSERT_EQ(prims.AddElement(head), NoError);
    std::vector<API_LineType> lines;
    for (const ShapePrimItem& item : prims.items)
        if (item.record.header.typeID == API_LineID)
            lines.push_back(ElemRecordAs<API_LineType>(item.record));
    ASSERT_FALSE(lines.empty());

    S("wox.select({stud})\n"
      "depth = wox.undo_depth()\n"
      "answer_by_count(2)\n"
      "wox.answer_point({0, 0})\n"
      "wox.answer_point(false, {moves = {{0.3, 0.4}}})\n");
    MultiplyElems();
    const std::vector<API_RubberLineType>& rubber = hostapp::RubberLines();
    ASSERT_EQ(rubber.size(), 2 * lines.size());
    for (size_t i = 0; i < rubber.size(); ++i) {
        const API_LineType& l = lines[i % lines.size()];
        const double shift = 0.25 * double(1 + i / lines.size());  // 0.5 long, two copies
        EXPECT_NEAR(rubber[i].c1.x, l.begC.x + 0.6 * shift, 1e-9) << i;
        EXPECT_NEAR(rubber[i].c1.y, l.begC.y + 0.8 * shift, 1e-9) << i;
        EXPECT_NEAR(rubber[i].c2.x, l.endC.x + 0.6 * shift, 1e-9) << i;
        EXPECT_NEAR(rubber[i].c2.y, l.endC.y + 0.8 * shift, 1e-9) << i;
    }
    // Cancelled at the line: nothing made, no undo step.
    S("assert(wox.undo_depth() == depth, 'no undo step')");
}

// Cancels and refusals: nothing selected (the message, no dialog), the dialog cancelled,
// the point cancelled: no undo step, nothing made.
TEST_F(MultiplyCommand, NothingToDoMakesNothing)
{
    S("depth = wox.undo_depth()\n"
      "before = wox.elements()\n"
      "wox.deselect()\n"
      "wox.answer_message('ok', 'Please first select the objects to multiply.')\n");
    MultiplyElems();
    // A wall alone is no object.
    S("wox.select({wall})\n"
      "wox.answer_message('ok', 'Please first select the objects to multiply.')\n");
    MultiplyElems();
    S("wox.select({stud})\n"
      "wox.answer_dialog(function(d) return false end, 31214)\n");
    MultiplyElems();
    S("answer_by_count(2)\n"
      "wox.answer_point(false)\n");
    MultiplyElems();
    S("assert(wox.undo_depth() == depth, 'no undo step')\n"
      "assert(#new_since(before) == 0, 'nothing made')\n");
}

// The dialog's states: "Drag" disabled; increment disables "Number of copies:" and selects
// "Maximum spacing:" instead, which then reads "Spacing"; the values chosen stay for the
// next run.
TEST_F(MultiplyCommand, DialogStates)
{
    S("wox.select({stud})\n"
      "wox.answer_dialog(function(d)\n"
      "  assert(not wox.item(d, 4).enabled, 'Drag is disabled')\n"
      "  assert(wox.item(d, 10).value == 1 and wox.item(d, 6).value == 1, 'increment by spacing')\n"
      "  assert(wox.item(d, 6).text == 'Spacing', wox.item(d, 6).text)\n"
      "  assert(not wox.item(d, 7).enabled and not wox.item(d, 9).enabled, 'no count in increment')\n"
      "  assert(wox.item(d, 8).value == 1 and wox.item(d, 9).value == 10, 'spacing 1, count 10')\n"
      "  assert(wox.item(d, 14).text == '', 'no drawing plane in use')\n"
      "  wox.set_value(d, 12, true)\n"
      "  assert(wox.item(d, 6).text == 'Maximum spacing:', wox.item(d, 6).text)\n"
      "  assert(wox.item(d, 7).enabled, 'count offered when distributing')\n"
      "  wox.set_value(d, 7, true)\n"
      "  assert(wox.item(d, 9).enabled and not wox.item(d, 8).enabled, 'the count counts')\n"
      "  wox.set_value(d, 9, 3)\n"
      "  wox.set_value(d, 10, true)\n"
      "  assert(wox.item(d, 6).value == 1 and not wox.item(d, 7).enabled, 'back to the spacing')\n"
      "  assert(wox.item(d, 8).enabled and not wox.item(d, 9).enabled, 'the spacing counts')\n"
      "  wox.set_value(d, 11, true)\n"
      "  wox.set_value(d, 7, true)\n"
      "  return true\n"
      "end, 31214)\n"
      "wox.answer_point(false)\n");
    MultiplyElems();
    const WoxMultiplySettings& kept = MultiplySettings();
    EXPECT_EQ(kept.mode, 1);
    EXPECT_EQ(kept.byCount, 1);
    EXPECT_EQ(kept.count, 3);
    S("wox.answer_dialog(function(d)\n"
      "  assert(wox.item(d, 11).value == 1 and wox.item(d, 7).value == 1, 'the last values')\n"
      "  return false\n"
      "end, 31214)\n");
    MultiplyElems();
}

// With an inclined drawing plane in use both clicks go onto it and the copies climb with it.
TEST_F(MultiplyCommand, InclinedDrawingPlaneRaisesTheCopies)
{
    // z = 0.5 y: the normal (0, -0.5, 1) made unit.
    const double n = std::sqrt(1.25);
    const double plane[4] = {0.0, -0.5 / n, 1.0 / n, 0.0};
    WoxSettings().SetWorkPlane(plane);
    S("wox.select({stud})\n"
      "before = wox.elements()\n"
      "wox.answer_dialog(function(d)\n"
      "  assert(wox.item(d, 14).text == 'Using current drawing plane', wox.item(d, 14).text)\n"
      "  wox.set_value(d, 11, true)\n"
      "  wox.set_value(d, 7, true)\n"
      "  wox.set_value(d, 9, 2)\n"
      "  return true\n"
      "end, 31214)\n"
      "wox.answer_point({0, 0})\n"
      "wox.answer_point({0, 3})\n");
    MultiplyElems();
    S("made = new_since(before)\n"
      "assert(#made == 2, 'two copies: ' .. #made)\n"
      "levels = {}\n"
      "for _, g in ipairs(made) do\n"
      "  local e = wox.element(g)\n"
      "  levels[#levels + 1] = string.format('%.6f %.6f', e.points[1][2] - 3, e.level - wox.element(stud).level)\n"
      "end\n"
      "table.sort(levels)\n"
      "levels = table.concat(levels, ', ')\n");
    EXPECT_EQ(Text("levels"), "1.500000 0.750000, 3.000000 1.500000");
}

// The second source on a locked layer: its copy is refused. The copies made before it are
// kept with their follow-ups, the refusal leaves the command after its undo step, and one
// undo removes them.
TEST_F(MultiplyCommand, RefusedCopyEndsTheCommandAfterItsStep)
{
    S("local layer = wox.create_attribute('layer', {name = 'Held'})\n"
      "held = wox.place_object('Woxbuilder Plank', {pos = {0, 8}, layer = layer, params = {iEndX = 1}})\n"
      "wox.select({stud, held})\n"
      "wox.set_attribute('layer', layer, {locked = true})\n"
      "before = wox.elements()\n"
      "depth = wox.undo_depth()\n"
      "answer_by_count(1)\n"
      "wox.answer_point({0, 0})\n"
      "wox.answer_point({0, 0.5})\n");
    std::string what;
    try {
        MultiplyElems();
    } catch (const std::exception& e) {
        what = e.what();
    }
    EXPECT_NE(what.find("Create failed"), std::string::npos) << what;
    EXPECT_FALSE(hostapp::HostEdits::Get().InUndoableCommand());
    S("made = new_since(before)\n"
      "assert(#made == 1, 'the stud\\'s copy stays: ' .. #made)\n"
      "assert(wox.undo_depth() == depth + 1, 'in one undo step')\n"
      "multiplied = pieces(made) .. '\\n' .. pieces({plate, stud})\n"
      "assert(wox.undo(), 'undone')\n"
      "assert(#new_since(before) == 0, 'one undo removes the copy')\n"
      "before = wox.elements()\n"
      "wox.copy({stud}, 0, 0.5)\n"
      "copied = pieces(new_since(before)) .. '\\n' .. pieces({plate, stud})\n");
    EXPECT_EQ(Text("multiplied"), Text("copied"));
}

}  // namespace
