// The script options dialog: ac_optiondlg's arguments, the dialog built from the row table,
// values chosen by the user going back to the table and remembered under the dialog id.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "DGHost.h"
#include "HostFixture.h"
#include "HostUi.h"
#include "scripting/WoxLuaOptDlg.h"
#include "shell/WoxSettings.h"
#include "shell/script/LuaHandler.h"

namespace {

// Plays script calls of ac_optiondlg against one Lua state and one dialog object per test. A test
// queues the user's behaviour with Answer, then Run executes a chunk that opens the dialog, which
// takes the queued answer. Results come back through the Lua global "r", through locals the answer
// captured, and through the preference block that StoredBlock reads. The answer has to be queued
// before Run, because the dialog opens and closes inside that call.
class LuaOptDlgTest : public woxtest::HostFixture {
protected:
    void SetUp() override
    {
        // The base fixture comes first and the dialog last, since AttachLua needs a state that
        // Init has already opened. If Init fails, the ASSERT leaves SetUp with dlg_ still null.
        HostFixture::SetUp();
        ASSERT_TRUE(lua_.Init());
        dlg_ = std::make_unique<CWoxLuaOptDlg>();
        dlg_->AttachLua(lua_);
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the dialog was attached to lua_, so it goes before the state is
        // closed. In MissingDialogRaises dlg_ is already null here, and reset does nothing then.
        dlg_.reset();
        lua_.Close();
        HostFixture::TearDown();
    }

    // Runs the chunk; its result is the global "r" as text ("" when nil).
    std::string Run(const std::string& chunk)
    {
        char err[1024] = {};
        // A failed chunk comes back as text starting with "error: ", so it shows up in the
        // caller's comparison instead of passing for a result.
        if (!lua_.LoadString("test", chunk.c_str(), err, sizeof err, true))
            return std::string("error: ") + err;
        std::string r;
        // "r" is a global of a state that lives for the whole test, so a chunk that does not
        // assign it would hand back the value of an earlier Run.
        lua_.GetGlobalStr("r", r);
        return r;
    }

    // Queues the reply to one dialog: play acts on the open dialog, then ok decides whether it
    // closes with OK or Cancel. Lambdas that capture locals by reference must be used up by a Run
    // while those locals still exist.
    static void Answer(std::function<void(DG::ModalDialog&)> play, bool ok)
    {
        hostdg::QueueDialogAnswer(
            [play, ok](DG::ModalDialog& d) {
                // Passing nullptr gives an empty std::function, and calling that would throw; the
                // dialog is then just closed untouched.
                if (play)
                    play(d);
                return ok;
            },
            "options");
    }

    std::string StoredBlock(const char* tag)
    {
        const DataBlockHeader* header = nullptr;
        const char* data = WoxSettings().PrefStore().Find(tag, &header);
        return data != nullptr ? std::string(data, size_t(header->size)) : std::string("<none>");
    }

    CLuaHandler lua_;
    std::unique_ptr<CWoxLuaOptDlg> dlg_;
};

// One row of each type the tests handle: popup, check, length and text. The text ends with a
// newline so that callers can append more Lua, and running it again replaces the global table,
// which drops values written by an earlier call.
const char* kRows =
    "rows = {"
    " {type=1, prompt='Wood', key='wood', defvalue=1, valuelist='1:Pine,2:Spruce'},"
    " {type=2, prompt='Nails', key='nails', defvalue=0},"
    " {type=3, prompt='Gap', key='gap', defvalue=0.25},"
    " {type=4, prompt='Name', key='name', defvalue='first'},"
    "}\n";

// The calls run without pcall, so a raised error would stop the chunk before "r" is assigned. Rows
// are numbered from 1 in the messages, and the number 1234 is refused although its text would have
// four characters.
TEST_F(LuaOptDlgTest, ArgumentErrorsAreResultsNotErrors)
{
    const struct {
        const char* name;
        const char* call;
        const char* expected;
    } cases[] = {
        {"two arguments", "ac_optiondlg('ABCD', 't')", "parameters missing"},
        {"short id", "ac_optiondlg('ABC', 't', {})", "dlgid must be string4"},
        {"number id", "ac_optiondlg(1234, 't', {})", "dlgid must be string4"},
        {"title", "ac_optiondlg('ABCD', 5, {})", "title must be string"},
        {"table", "ac_optiondlg('ABCD', 't', 5)", "tblData must be a table"},
        {"item", "ac_optiondlg('ABCD', 't', {5})", "tblData[1] is not a table"},
        {"prompt", "ac_optiondlg('ABCD', 't', {{key='k'}})", "tblData[1].prompt is not a string"},
        {"key", "ac_optiondlg('ABCD', 't', {{prompt='p', key=3}})", "tblData[1].key is not a string"},
        {"valuelist", "ac_optiondlg('ABCD', 't', {{prompt='p', key='k', valuelist={}}})",
         "tblData[1].valuelist is not a string"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Run(std::string("local ok, e = ") + c.call + " r = tostring(ok) .. '|' .. tostring(e)"),
                  std::string("false|") + c.expected)
            << c.name;
    }
    EXPECT_EQ(hostdg::PendingDialogAnswers(), 0u);
}

// Unlike wrong arguments, these ids raise an error, hence the pcall. Matching is on the whole id:
// 'TBJE' is refused but 'TBJX' passes. Among the high bytes 129 is refused while 128, 196 and 255
// pass. The doubled backslashes leave the escapes for Lua to decode.
TEST_F(LuaOptDlgTest, ReservedAndUnprintableIdsRaise)
{
    const struct {
        const char* id;
        bool refused;
    } cases[] = {
        {"'WXS1'", true}, {"'PMXM'", true}, {"'TBJE'", true},  {"'WOJS'", true}, {"'WENA'", true},
        // the element pages' records and the last paths of their files
        {"'WEBO'", true}, {"'WECC'", true}, {"'WEOO'", true}, {"'WEOE'", true}, {"'WEMR'", true},
        {"'AB\\0D'", true}, {"'AB\\nD'", true}, {"'AB\\127D'", true}, {"'AB\\129D'", true},
        {"'TBJX'", false}, {"'WOXX'", false}, {"'\\196BCD'", false}, {"'\\246\\229\\128\\255'", false},
    };
    for (const auto& c : cases) {
        std::string chunk = std::string("local ok, e = pcall(ac_optiondlg, ") + c.id + ", 't', {}) r = tostring(ok) .. '|' .. tostring(e)";
        // Only an accepted id opens a dialog. An answer queued for a refused id would stay in the
        // queue and be taken by a later case.
        if (!c.refused)
            Answer(nullptr, false);
        const std::string r = Run(chunk);
        if (c.refused) {
            EXPECT_EQ(r.rfind("false|", 0), 0u) << c.id << " " << r;
            EXPECT_NE(r.find("ac_optiondlg: the dialog id"), std::string::npos) << r;
        } else {
            // The first word is pcall's success, the second the dialog's own result, false because
            // the answer cancels.
            EXPECT_EQ(r, "true|false") << c.id;
        }
    }
    // The refused call must leave no block behind under a reserved id.
    EXPECT_EQ(WoxSettings().PrefStore().Find("WXS1"), nullptr);
}

TEST_F(LuaOptDlgTest, MissingDialogRaises)
{
    // The Lua state stays open, so the function can still be called and has to notice by itself
    // that its dialog object is gone.
    dlg_.reset();
    EXPECT_EQ(Run("local ok, e = pcall(ac_optiondlg, 'ABCD', 't', {}) r = e"), "ac_optiondlg: missing gCAcadLuaOptDlg");
}

TEST_F(LuaOptDlgTest, DialogShowsRowsAndOkWritesValuesAndRemembersThem)
{
    std::string shown;
    Answer(
        [&](DG::ModalDialog& d) {
            // Item 6 is the list, with the prompt in column 1 and the value in column 2. Clicking
            // a value cell brings up the row's editor: item 3 for the popup, 4 for the length, 5
            // for the text. A check row has no editor and changes on the click itself.
            DG::ListBox list(d, 6);
            for (short row = 1; row <= 4; ++row)
                shown += list.GetTabItemText(row, 1).ToUTF8() + "=" + list.GetTabItemText(row, 2).ToUTF8() + ";";
            // Spruce in the popup, the check clicked, a length and a text typed.
            EXPECT_EQ(hostdg::ClickListRow(d, 6, 1, 2, false), "");
            EXPECT_EQ(hostdg::SetItemValue(d, 3, 2), "");
            EXPECT_EQ(hostdg::ClickListRow(d, 6, 2, 2, false), "");
            EXPECT_EQ(hostdg::ClickListRow(d, 6, 3, 2, false), "");
            EXPECT_EQ(hostdg::SetItemValue(d, 4, 1.5), "");
            EXPECT_EQ(hostdg::ClickListRow(d, 6, 4, 2, false), "");
            EXPECT_EQ(hostdg::SetItemText(d, 5, "second"), "");
        },
        true);
    EXPECT_EQ(Run(std::string(kRows) +
                  "local ok = ac_optiondlg('OPT1', 'Options', rows)\n"
                  "r = tostring(ok)..'|'..rows[1].value..'|'..rows[2].value..'|'..rows[3].value..'|'..rows[4].value"),
              "true|2|1|1.5|second");
    // The texts were collected before any click, so they show the defaults: value 1 appears as its
    // label Pine, 0.25 as a length, and an unset check as an empty cell.
    EXPECT_EQ(shown, "Wood=Pine;Nails=;Gap=0.250 m;Name=first;");
    // Key and value alternate, each closed by a NUL, and one more NUL ends the list: 14 + 15 + 13
    // + 12 + 1 = 55 bytes. The literals are split because "\0" followed by a digit would be read
    // as a single octal escape.
    EXPECT_EQ(StoredBlock("OPT1"), std::string("wood\0" "2.000000\0" "nails\0" "1.000000\0" "gap\0" "1.500000\0"
                                               "name\0" "second\0\0",
                                               55));

    // A later run without values starts from the remembered ones; a given value wins.
    std::string again;
    Answer(
        [&](DG::ModalDialog& d) {
            DG::ListBox list(d, 6);
            for (short row = 1; row <= 4; ++row)
                again += list.GetTabItemText(row, 2).ToUTF8() + ";";
        },
        false);
    // The table is built afresh, so rows 1 to 3 carry no value and the remembered ones beat their
    // defvalue: Spruce is shown, not Pine. After Cancel rows[1].value is still nil.
    EXPECT_EQ(Run(std::string(kRows) + "rows[4].value = 'given'\n"
                                       "local ok = ac_optiondlg('OPT1', 'Options', rows)\n"
                                       "r = tostring(ok)..'|'..tostring(rows[1].value)"),
              "false|nil");
    EXPECT_EQ(again, "Spruce;;1.500 m;given;");
    EXPECT_EQ(StoredBlock("OPT1").size(), 55u) << "Cancel writes nothing";
}

TEST_F(LuaOptDlgTest, AMetamethodMayCallTheDialogAgainWhileValuesGoBack)
{
    // Writing the first row's value back runs its __newindex, which asks for another dialog
    // of more rows; the outer call goes on with its own rows and remembers its own values.
    Answer(nullptr, true);
    // The outer dialog takes the first answer and the inner one this second answer, as the inner
    // call starts only once the outer has been accepted.
    Answer(nullptr, true);
    // rawset stores the value without calling __newindex again, and the asked flag keeps the inner
    // dialog to a single opening. With 40 inner rows against 2 outer ones, row data shared between
    // the calls would be overwritten or moved.
    EXPECT_EQ(Run("local inner = {}\n"
                  "for i = 1, 40 do inner[i] = {type=4, prompt='p' .. i, key='k' .. i, defvalue='inner ' .. i} end\n"
                  "local asked = false\n"
                  "local first = setmetatable({type=1, prompt='A', key='a', defvalue=2, valuelist='1:x,2:y'},\n"
                  "  {__newindex = function(t, k, v) rawset(t, k, v)\n"
                  "     if not asked then asked = true; ac_optiondlg('INNR', 'inner', inner) end end})\n"
                  "local rows = {first, {type=4, prompt='B', key='b', defvalue='outer'}}\n"
                  "local ok = ac_optiondlg('OUT1', 'outer', rows)\n"
                  "r = tostring(ok) .. '|' .. rows[1].value .. '|' .. rows[2].value .. '|' .. inner[40].value"),
              "true|2|outer|inner 40");
    EXPECT_EQ(StoredBlock("OUT1"), std::string("a\0" "2.000000\0" "b\0" "outer\0\0", 20));
    EXPECT_EQ(StoredBlock("INNR").substr(0, 11), std::string("k1\0inner 1\0", 11));
}

// Both runs send one idle event and differ only in the clock: at 1000 ms the height stays 227, at
// 999 ms it changes.
TEST_F(LuaOptDlgTest, GrowingToTheRowsWaitsAtMostOneSecondOfTheHostClock)
{
    int late = 0, early = 0;
    Answer(
        [&](DG::ModalDialog& d) {
            hostapp::HostUi::Get().AdvanceClock(1000);
            hostdg::SendIdle();
            late = d.GetClientHeight();
        },
        false);
    const char* rows = "rows = {{type=4, prompt='a', key='a'}, {type=4, prompt='b', key='b'}}\n";
    Run(std::string(rows) + "ac_optiondlg('GROW', 't', rows)");
    Answer(
        [&](DG::ModalDialog& d) {
            hostapp::HostUi::Get().AdvanceClock(999);
            hostdg::SendIdle();
            early = d.GetClientHeight();
        },
        false);
    Run(std::string(rows) + "ac_optiondlg('GROW', 't', rows)");
    EXPECT_EQ(late, 227) << "a height not applied within 1000 ms is never applied";
    EXPECT_NE(early, 227);
    // The row height is not fixed here, so only the remainder is compared: 84 is divisible by 3,
    // so 84 plus three equal rows must be too.
    EXPECT_EQ(early % 3, 84 % 3) << "three list rows' height and 84";
}

TEST_F(LuaOptDlgTest, CheckClickedTwiceReturnsToItsValue)
{
    Answer(
        [&](DG::ModalDialog& d) {
            hostdg::ClickListRow(d, 6, 1, 2, false);
            hostdg::ClickListRow(d, 6, 1, 2, false);
        },
        true);
    // The row starts at 1, the first click makes it 0 and the second 1 again; a lost click would
    // give 0.
    EXPECT_EQ(Run("rows = {{type=2, prompt='c', key='c', value=1}} ac_optiondlg('CHK1', 't', rows) r = rows[1].value"),
              "1");
}

TEST_F(LuaOptDlgTest, StoredValuesAreBoundedByBufferAndBlock)
{
    std::vector<vx::CAcadLuaOptDlg::StoredValue> values;
    // A key longer than its buffer, a value running to the block's end without a NUL.
    std::string block = std::string(100, 'k') + '\0' + "v1" + '\0' + "dup" + '\0' + "a" + '\0' + "DUP" + '\0' +
                        "b" + '\0' + "dup" + '\0' + std::string(400, 'x');
    vx::CAcadLuaOptDlg::ParseStoredValues(block.data(), int32_t(block.size()), values);
    // Four pairs go in and three come out, because the second "dup" overwrites the first in its
    // place while "DUP" counts as another key.
    ASSERT_EQ(values.size(), 3u);
    // The 100 characters are cut to 63 plus the NUL, yet reading resumes after the key's real end,
    // which is why the value is still "v1".
    EXPECT_EQ(std::strlen(values[0].key), 63u);
    EXPECT_STREQ(values[0].value, "v1");
    EXPECT_STREQ(values[1].key, "dup");
    EXPECT_EQ(std::strlen(values[1].value), 255u) << "the later pair replaces, exactly matching keys";
    EXPECT_STREQ(values[2].key, "DUP");

    // Parsing stops at an empty key; a key cut by the block's end has an empty value.
    const char stop[] = {'a', 0, '1', 0, 0, 'b', 0, '2', 0};
    vx::CAcadLuaOptDlg::ParseStoredValues(stop, int32_t(sizeof stop), values);
    // The empty key at index 4 ends the list, so 'b' is not read. The count of 1 also shows that
    // the vector is emptied first, as it held three pairs before.
    EXPECT_EQ(values.size(), 1u);
    // A char array gets no terminating NUL, so only the size passed in can stop the parser.
    const char cut[] = {'a', 'b'};
    vx::CAcadLuaOptDlg::ParseStoredValues(cut, int32_t(sizeof cut), values);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_STREQ(values[0].key, "ab");
    EXPECT_STREQ(values[0].value, "");
}

// Blanks after a comma are dropped, quotes let a label contain a comma, and a number that is not
// listed gives an empty label.
TEST(LuaOptDlgLabels, ValueListLabels)
{
    const std::string list = "1:Pine, 2:Spruce,\"3:Oak, red\"";
    EXPECT_EQ(vx::CAcadLuaOptDlg::ValueListLabel(list, 2), "Spruce");
    EXPECT_EQ(vx::CAcadLuaOptDlg::ValueListLabel(list, 0), "");
    EXPECT_EQ(vx::CAcadLuaOptDlg::ValueListLabel(list, 3), "Oak, red");
}

}  // namespace

namespace {

TEST_F(LuaOptDlgTest, TheScriptsHelpAnchorGivesTheDialogItsHelp)
{
    char hint[64];
    // The hint is read from the settings, so the expected title follows whatever key text they
    // give.
    WoxSettings().GetHelpKeyText(hint, sizeof hint);
    const struct {
        const char* name;
        const char* prelude;
        std::string title;
        const char* anchor;
    } cases[] = {
        {"no anchor", "", "Options", ""},
        {"an anchor", "gHelpAnchor = 'qpdlgscript'\n", std::string("Options") + hint, "qpdlgscript"},
        {"an anchor taken back", "gHelpAnchor = nil\n", "Options", ""},
    };
    // The cases depend on their order: gHelpAnchor is a global of the shared Lua state, so the
    // anchor set by the second case lasts until the third sets it to nil.
    for (const auto& c : cases) {
        // Each case gets a new dialog object, so an anchor seen in it cannot be left over from the
        // previous case. AttachLua follows once the old object is destroyed.
        dlg_ = std::make_unique<CWoxLuaOptDlg>();
        dlg_->AttachLua(lua_);
        std::string title;
        Answer([&](DG::ModalDialog& d) { title = d.GetTitle().ToUTF8(); }, false);
        Run(std::string(c.prelude) + kRows + "ac_optiondlg('HLP1', 'Options', rows)");
        EXPECT_EQ(title, c.title) << c.name;
        EXPECT_STREQ(dlg_->HelpAnchor(), c.anchor) << c.name;
    }
}

}  // namespace
