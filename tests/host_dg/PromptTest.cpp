// Prompts answered as a scenario answers them: modal dialogs, message boxes and file
// dialogs; prompts nobody expected and answers nobody used fail the run.

#include <gtest/gtest.h>

#include <filesystem>

#include "DialogTestSupport.h"
#include "HostFixture.h"
#include "Prompts.h"
#include "Scenario.h"

namespace {

using dgtest::TestPalette;

// Gives each test an open palette and a scenario that drives it by Lua. A test chooses the prompt
// by setting the palette's openDialog or messageText, then presses item 1 of palette 9100.
class PromptTest : public woxtest::HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        // Prompts are queued and finished through free functions, not through the scenario object,
        // so their state is reset here for each test.
        hostapp::ResetPrompts();
        dgtest::RegisterResources();
        palette = new TestPalette();
        palette->BeginEventProcessing();
        hostapp::ScenarioContext ctx{outDir_, dataDir_, configDir_, nullptr};
        scenario = std::make_unique<hostapp::Scenario>(ctx);
    }
    void TearDown() override
    {
        // The scenario goes first, while the palette it drives still exists. Left to the
        // unique_ptr, it would go only with the fixture object, after TearDown has deleted the
        // palette.
        scenario.reset();
        delete palette;
        HostFixture::TearDown();
    }

    // Lua uses a chunk name that starts with '=' as it stands, so positions in messages read
    // "test:2". Tests below compare against that text.
    bool Run(const std::string& lua) { return scenario->RunString(lua, "=test"); }

    TestPalette* palette = nullptr;
    std::unique_ptr<hostapp::Scenario> scenario;
};

TEST_F(PromptTest, ModalDialogAnsweredByTheScenario)
{
    palette->openDialog = true;
    // The answer drives the dialog's items and presses its OK button.
    ASSERT_TRUE(Run("wox.answer_dialog(function(d)\n"
                    "  wox.check(wox.item(d, 3).value == 1.5, 'value set when opened')\n"
                    "  wox.set_value(d, 3, 2.5)\n"
                    "  wox.press(d, 1)\n"
                    "end, 'Settings')\n"
                    "wox.press(9100, 1)\n"))
        << scenario->Error();
    // Pressing item 1 inside the dialog accepts it, and 2.5 is the value the answer put in place
    // of the initial 1.5.
    EXPECT_TRUE(palette->dialogAccepted);
    EXPECT_DOUBLE_EQ(palette->dialogResult, 2.5);

    // An answer that returns false cancels; true accepts.
    ASSERT_TRUE(Run("wox.answer_dialog(function(d) return false end)\nwox.press(9100, 1)")) << scenario->Error();
    EXPECT_FALSE(palette->dialogAccepted);
    // An answer serves one prompt only, so each press is preceded by its own answer_dialog.
    ASSERT_TRUE(Run("wox.answer_dialog(function(d) return true end)\nwox.press(9100, 1)")) << scenario->Error();
    EXPECT_TRUE(palette->dialogAccepted);
    EXPECT_TRUE(hostapp::FinishPrompts().empty());
}

// Covers both ways a prompt can go wrong: no answer is queued, or the queued one does not fit by
// its text or its button. In each case the Lua step must fail and the error must name the prompt.
TEST_F(PromptTest, UnexpectedPromptFailsWithItsName)
{
    struct Case {
        const char* name;
        bool dialog;
        const char* lua;
        const char* message;
    };
    // Each message is a part of the expected error, searched for with find, so the wording after
    // it may vary.
    const Case cases[] = {
        {"modal dialog", true, "wox.press(9100, 1)",
         "unexpected modal dialog 9102 \"Settings, Alt+Shift+F1 Help\": the scenario queued no answer"},
        {"other dialog expected", true, "wox.answer_dialog(function() return true end, 'Colours')\nwox.press(9100, 1)",
         "unexpected modal dialog 9102 \"Settings, Alt+Shift+F1 Help\": the scenario's answer"},
        {"message box", false, "wox.press(9100, 1)", "unexpected message box \"Delete 3 planks?\""},
        {"answer of another text", false, "wox.answer_message('yes', 'Rename')\nwox.press(9100, 1)",
         "unexpected message box \"Delete 3 planks?\": the scenario's answer"},
        {"button the box lacks", false, "wox.answer_message('ok')\nwox.press(9100, 1)",
         "is a button the box does not have"},
    };
    for (const auto& c : cases) {
        // Exactly one kind of prompt is set up per case: with a dialog the message text is
        // emptied, otherwise openDialog is false.
        palette->openDialog = c.dialog;
        palette->messageText = c.dialog ? "" : "Delete 3 planks?";
        EXPECT_FALSE(Run(c.lua)) << c.name;
        EXPECT_NE(scenario->Error().find(c.message), std::string::npos) << c.name << ": " << scenario->Error();
        // A prompt that fails must not count as accepted either, so the palette never acts on an
        // answer that was not given.
        EXPECT_FALSE(palette->dialogAccepted) << c.name;
    }
    // A prompt nobody answered takes its Cancel (here: No).
    EXPECT_EQ(palette->messageAnswer, IDNO);
}

// The filter 'Delete' is only part of the box's text and still matches, while 'Rename' in the test
// above does not. Lua lists start at 1, so message_boxes()[1] is the first box recorded.
TEST_F(PromptTest, MessageBoxAnsweredAndRecorded)
{
    palette->messageText = "Delete 3 planks?";
    ASSERT_TRUE(Run("wox.answer_message('yes', 'Delete')\n"
                    "wox.press(9100, 1)\n"
                    "local b = wox.message_boxes()[1]\n"
                    "wox.check(b.text == 'Delete 3 planks?' and b.answer == 'yes' and b.caption == 'Woxbuilder')\n"))
        << scenario->Error();
    // The scenario's word 'yes' reaches the palette as the Windows button code.
    EXPECT_EQ(palette->messageAnswer, IDYES);
}

TEST_F(PromptTest, UnusedAnswersAreReported)
{
    // Nothing is pressed here, so no prompt opens and all three answers stay in their queues.
    ASSERT_TRUE(Run("wox.answer_message('ok')\nwox.answer_dialog(function() end)\nwox.answer_save(false)"));
    auto problems = hostapp::FinishPrompts();
    // ASSERT, because the lines below index the vector. The expected order goes by kind (modal
    // dialog, message box, save dialog), not by queueing: the message answer was queued first, at
    // test:1, yet comes second.
    ASSERT_EQ(problems.size(), 3u);
    EXPECT_EQ(problems[0], "an answer to a modal dialog was not used (modal dialog, queued at test:2)");
    EXPECT_EQ(problems[1], "an answer to a message box was not used (message box, queued at test:1)");
    EXPECT_EQ(problems[2], "an answer to a save dialog was not used (save dialog, queued at test:3)");
    // The first call also emptied the queues, so a second one has nothing to report.
    EXPECT_TRUE(hostapp::FinishPrompts().empty());
}

// Runs the open dialog against answers that fit, cancel, name no file, belong to another kind of
// dialog or overflow the buffer. The call itself returns NoError every time, and the outcome is
// told by the chosen flag, the host's failures and the extended error.
TEST_F(PromptTest, FileDialogsTakeTheQueuedPaths)
{
    // The files are written to dataDir_ but the answers name them under c:\woxbuilder\data, so the
    // first case also shows that the host maps that folder to dataDir_.
    woxtest::WriteRealFile(dataDir_ + "/parts.csv", "x");
    woxtest::WriteRealFile(dataDir_ + "/a_rather_long_file_name.csv", "x");
    // The size matters: the path to parts.csv takes 28 characters plus the terminator and fits in
    // 32, while the long name makes 46 characters and does not.
    char path[32] = "";
    WIN_OpenFileName ofn;
    ofn.file = path;
    ofn.maxFile = sizeof path;
    ofn.title = "Open list";
    // Starts at a value that is neither 0 nor 1, so the first call has to write it.
    int32_t chosen = -1;
    struct Case {
        const char* name;
        hostapp::FilePrompt kind;
        bool chosen;
        std::string answer;
        int32_t expectChosen;
        const char* failure;  // part of the reported failure, or ""
    };
    const Case cases[] = {
        {"open existing", hostapp::FilePrompt::Open, true, "c:\\woxbuilder\\data\\parts.csv", 1, ""},
        {"cancelled", hostapp::FilePrompt::Open, false, "", 0, ""},
        {"missing file", hostapp::FilePrompt::Open, true, "c:\\woxbuilder\\data\\none.csv", 0, "no such file"},
        {"save answered for open", hostapp::FilePrompt::Save, true, "c:\\x.txt", 0, "is for a save dialog"},
        {"path too long for the buffer", hostapp::FilePrompt::Open, true,
         "c:\\woxbuilder\\data\\a_rather_long_file_name.csv", 0, ""},
    };
    for (const auto& c : cases) {
        // The answer is queued under the case's kind while the call below is always the open
        // dialog. That is how the save case becomes a mismatch.
        hostapp::QueueFileAnswer(c.kind, c.chosen, c.answer, c.name);
        EXPECT_EQ(GetOpenFileNameA(&ofn, &chosen), NoError) << c.name;
        EXPECT_EQ(chosen, c.expectChosen) << c.name;
        // Failures are taken after every case, so that one case's failure is not counted against
        // the next. A cancelled dialog and a short buffer are ordinary outcomes and add none.
        auto failures = hostdg::TakeFailures();
        EXPECT_EQ(failures.size(), std::string(c.failure).empty() ? 0u : 1u) << c.name;
        // Searching for an empty string always succeeds, so a failure where none is expected is
        // caught by the count above and not here.
        if (!failures.empty()) {
            EXPECT_NE(failures[0].find(c.failure), std::string::npos) << c.name << ": " << failures[0];
        }
    }
    // The extended error belongs to the latest dialog call, so the case with the path that is too
    // long has to stay last in the table.
    uint32_t code = 0;
    EXPECT_EQ(CommDlgExtendedError(&code), NoError);
    EXPECT_EQ(code, FNERR_BUFFERTOOSMALL);
}

// A save dialog asking for an existing file takes only a file that is there, as the real
// one does; without the flag it takes a new name.
TEST_F(PromptTest, SaveDialogHonoursFileMustExist)
{
    woxtest::WriteRealFile(dataDir_ + "/old.csv", "x");
    const struct {
        const char* name;
        uint32_t flags;
        const char* answer;
        int32_t expectChosen;
        const char* failure;  // part of the reported failure, or ""
    } cases[] = {
        {"a new file", OFN_OVERWRITEPROMPT, "c:\\woxbuilder\\data\\new.csv", 1, ""},
        {"an existing file", OFN_OVERWRITEPROMPT | OFN_FILEMUSTEXIST, "c:\\woxbuilder\\data\\old.csv", 1, ""},
        {"a new file where one must exist", OFN_OVERWRITEPROMPT | OFN_FILEMUSTEXIST,
         "c:\\woxbuilder\\data\\new.csv", 0, "OFN_FILEMUSTEXIST"},
    };
    for (const auto& c : cases) {
        // Buffer, structure and flag are made anew for each case, so no path or flags carry over
        // from the one before.
        char path[260] = "";
        WIN_OpenFileName ofn;
        ofn.file = path;
        ofn.maxFile = sizeof path;
        ofn.title = "Save list";
        ofn.flags = c.flags;
        int32_t chosen = -1;
        // Only old.csv was written. The name new.csv is accepted without OFN_FILEMUSTEXIST and
        // refused with it, and the failure then names the flag.
        hostapp::QueueFileAnswer(hostapp::FilePrompt::Save, true, c.answer, c.name);
        EXPECT_EQ(GetSaveFileNameA(&ofn, &chosen), NoError) << c.name;
        EXPECT_EQ(chosen, c.expectChosen) << c.name;
        auto failures = hostdg::TakeFailures();
        EXPECT_EQ(failures.size(), std::string(c.failure).empty() ? 0u : 1u) << c.name;
        if (!failures.empty()) {
            EXPECT_NE(failures[0].find(c.failure), std::string::npos) << c.name << ": " << failures[0];
        }
    }
}

// An exception that leaves an observer must become an error of the Lua step, naming its type, the
// event, the palette and the item. A std::exception adds its what() text, while a thrown int has
// none, so its report ends at the item.
TEST_F(PromptTest, ObserverExceptionFailsTheScenarioStep)
{
    struct Case {
        bool TestPalette::*thrower;
        const char* report;
    } cases[] = {
        {&TestPalette::throwOnClick, "std::runtime_error escaped ButtonClicked (palette 9100 \"Wox planks\", item 1): "
                                     "CWoxJoinTool::OnCommand: no planks"},
        {&TestPalette::throwIntOnClick, "an exception of type int escaped ButtonClicked (palette 9100 \"Wox planks\", item 1)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.report);
        // The member pointer selects which flag to set. Clearing it again before the second press
        // shows that the scenario can go on after the failure.
        palette->*c.thrower = true;
        EXPECT_FALSE(Run("wox.press(9100, 1)"));
        EXPECT_NE(scenario->Error().find(c.report), std::string::npos) << scenario->Error();
        palette->*c.thrower = false;
        EXPECT_TRUE(Run("wox.press(9100, 1)")) << "the next step goes on: " << scenario->Error();
    }
}

TEST_F(PromptTest, WaitCursorSeenByTheScenario)
{
    // Both calls are made before any Lua runs, so wait_cursor reports what has been recorded: n
    // counts the one switch to the wait cursor, and shown is false because the arrow came after
    // it.
    DGSetCursor(DG_CURSOR_WAIT);
    DGSetCursor(DG_CURSOR_ARROW);
    ASSERT_TRUE(Run("local n, shown = wox.wait_cursor()\nwox.check(n == 1 and not shown, 'set once, restored')"))
        << scenario->Error();
}

// The driver fails a run that leaves an answer unused, naming it.
TEST(PromptDriver, UnusedAnswerFailsTheRun)
{
    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/woxprompt-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string dir = tmpl;
    // The script queues an answer and opens no box, so it runs without a Lua error and only the
    // check for unused answers can fail it.
    woxtest::WriteRealFile(dir + "/s.lua", "wox.answer_message('ok', 'Saved')\n");
    // The error stream is merged into the output, so the message is found whichever stream the
    // driver writes it to.
    std::string cmd = std::string(WOXHOST_PATH) + " run " + dir + "/s.lua --addon " + WOX_MODULE_PATH + " --data " +
                      dir + " --out " + dir + "/out 2>&1";
    std::string out;
    const int status = woxtest::RunProgram(cmd, out);
    // Removed before the checks, so the directory does not stay behind when one of them fails.
    std::filesystem::remove_all(dir);
    EXPECT_EQ(status, 1) << out;
    EXPECT_NE(out.find("an answer to a message box was not used"), std::string::npos) << out;
}

}  // namespace
