// Texts and error reporting: string look-up with the English fallback, the host-error
// exception and its message, message boxes, reports of exceptions, the log window, element
// ID texts and item texts.

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "ApiMemo.h"
#include "ApiWindows.h"
#include "DG.h"
#include "DGHost.h"
#include "HostApp.h"
#include "HostEdits.h"
#include "HostFixture.h"
#include "HostUi.h"
#include "Prompts.h"
#include "shell/AcadLogWnd.h"
#include "shell/Messages.h"
#include "shell/WoxSettings.h"

namespace {

// Runs the message, exception and log functions against a simulated host and checks what the user
// would see. SetUp clears earlier prompts and sets the title that later appears as the box
// caption. Tests that show a box first queue its answer, then make the call, then read the
// recorded boxes and ask FinishPrompts for complaints. Log tests look at two places: the log
// window's edit item and the host's report, which goes on receiving lines when the window is gone.
class MessagesTest : public woxtest::HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        hostapp::ResetPrompts();
        SetMessageBoxTitle("Woxbuilder");
    }

    // Finds the open panel by its resource ID and reads the edit item's text. A missing window
    // gives a marker text, so it can't be mistaken for an open but empty one.
    static std::string LogText()
    {
        const DG::Panel* p = hostdg::FindOpenPanel(vx::CAcadLogWnd::kResId);
        hostdg::ItemInfo info;
        if (p == nullptr || !hostdg::GetItemInfo(*p, vx::CAcadLogWnd::kEditItem, info))
            return "<no log window>";
        return info.text;
    }
};

// Takes a plain function pointer, so the lambdas passed in can't capture anything; data they need
// must be static or written in place. A call that throws nothing gives a marker that differs from
// the expected messages.
std::string Thrown(void (*raise)())
{
    try {
        raise();
    } catch (const vx::CAcadException& e) {
        return e.what();
    }
    return "<nothing thrown>";
}

TEST_F(MessagesTest, ThrowAcadErrorMessage)
{
    // The message comes first, then an empty line, then the name of the code. Without a message
    // the name stands alone, as in the next check.
    EXPECT_EQ(Thrown([] { ThrowAcadError(0x81060001, "CWoxSettings::GetOpEnvX: No environment"); }),
              "CWoxSettings::GetOpEnvX: No environment\n\nAPIERR_GENERAL");
    EXPECT_EQ(Thrown([] { ThrowAcadError(APIERR_BADINDEX); }), "APIERR_BADINDEX");
    // A code without a known name is written as eight upper-case hex digits, padded with zeros:
    // 0x1f becomes 0000001F.
    EXPECT_EQ(Thrown([] { ThrowAcadError(int32_t(0x8106ABCDu), "%d pcs", 3); }), "3 pcs\n\n8106ABCD");
    EXPECT_EQ(Thrown([] { ThrowAcadError(0x1f); }), "0000001F");
    std::string longText(600, 'x');
    // Static because the lambda below has to convert to a function pointer and so can't capture
    // the local string.
    static std::string s_long;
    s_long = longText;
    // Too long a message loses its own end, not the code: of 600 characters 478 stay, and the line
    // breaks and the 14-character name follow whole, 494 in all.
    EXPECT_EQ(Thrown([] { ThrowAcadError(APIERR_GENERAL, "%s", s_long.c_str()); }),
              std::string(478, 'x') + "\n\nAPIERR_GENERAL");
    EXPECT_STREQ(ApiErrName(APIERR_MISSINGCODE), "APIERR_MISSINGCODE");
}

// The exception carries the element's GUID besides the code, so that a handler can find the
// element, as ShowExceptionAndSelect does.
TEST_F(MessagesTest, ThrowAcadErrorElemCarriesTheElement)
{
    API_Guid wall = hostapp::Application::Get().AddElement(API_WallID);
    try {
        ThrowAcadErrorElem(APIERR_DELETED, wall, "gone");
        FAIL();
    } catch (const vx::CAcadException& e) {
        EXPECT_EQ(e.ErrCode(), APIERR_DELETED);
        EXPECT_EQ(e.ElemGuid(), wall);
        EXPECT_STREQ(e.what(), "gone\n\nAPIERR_DELETED");
    }
}

TEST_F(MessagesTest, GetElemOfTypeXChecksTheType)
{
    API_Guid wall = hostapp::Application::Get().AddElement(API_WallID);
    API_Element elem;
    GetElemOfTypeX(API_WallID, wall, &elem);
    EXPECT_EQ(elem.header.typeID, API_WallID);
    // API_ZombieElemID as the wanted type accepts an element of another type, here a wall.
    GetElemOfTypeX(API_ZombieElemID, wall, &elem);

    try {
        // The element exists but is a wall, so the error is a bad index and not a deleted element;
        // the GUID still goes along.
        GetElemOfTypeX(API_SlabID, wall, &elem);
        FAIL();
    } catch (const vx::CAcadException& e) {
        EXPECT_EQ(e.ErrCode(), APIERR_BADINDEX);
        EXPECT_EQ(e.ElemGuid(), wall);
    }
    hostapp::Application::Get().DeleteElement(wall);
    try {
        // After the deletion even the request that takes other types fails, now with
        // APIERR_DELETED and no text of its own.
        GetElemOfTypeX(API_ZombieElemID, wall, &elem);
        FAIL();
    } catch (const vx::CAcadException& e) {
        EXPECT_EQ(e.ErrCode(), APIERR_DELETED);
        EXPECT_STREQ(e.what(), "APIERR_DELETED");
    }
}

// RethrowException throws its argument again as the closest type it knows. The handlers go from
// narrow to wide because the first one that fits is taken; a wider one placed first would hide the
// type being checked.
TEST_F(MessagesTest, RethrowExceptionKeepsTheMostDerivedKnownType)
{
    API_Guid g = hostapp::Application::Get().AddElement(API_WallID);
    try {
        RethrowException(vx::CAcadException(APIERR_NOSEL, g, "none"));
    } catch (const vx::CAcadException& e) {
        EXPECT_EQ(e.ErrCode(), APIERR_NOSEL);
        EXPECT_EQ(e.ElemGuid(), g);
        EXPECT_STREQ(e.what(), "none");
    }
    try {
        // std::out_of_range is a std::logic_error, which isn't among the kept types, so it arrives
        // as a plain std::exception. Its text must survive the change.
        RethrowException(std::out_of_range("range"));
    } catch (const std::out_of_range&) {
        FAIL() << "only the known types are kept";
    } catch (const std::runtime_error& e) {
        FAIL() << "a logic error is no runtime error";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "range");
    }
    try {
        RethrowException(std::runtime_error("rt"));
    } catch (const vx::CAcadException&) {
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "rt");
    }
}

TEST_F(MessagesTest, StringLookUpFallsBackToEnglish)
{
    char eng[256], fin[256];
    // The same string number is read from two bases, 31200 for English and 31000 for Finnish. The
    // Finnish look-up must return the English text.
    LoadIndString(eng, sizeof eng, 31200, 5);
    LoadIndString(fin, sizeof fin, 31000, 5);
    EXPECT_STREQ(eng, "%d elements");
    EXPECT_STREQ(fin, eng) << "Finnish gives no text of its own";
    EXPECT_STREQ(LoadIndString(fin, sizeof fin, 31000, 57), "WoxbuilderEng.pdf");
    // A number found in neither language gives a text naming the requested base and number, so the
    // caller still has something to show.
    EXPECT_STREQ(LoadIndString(fin, sizeof fin, 31000, 9999), "string #31000/9999 not found");
    // The size includes the terminator: 4 bytes hold the three characters "%d " of "%d elements".
    EXPECT_STREQ(LoadIndString(fin, 4, 31200, 5), "%d ");
}

TEST_F(MessagesTest, MessageBoxesAndApiErrors)
{
    // Answers are queued before the calls and used in order: IDOK goes to the error box and IDNO
    // to the question.
    hostapp::QueueMessageBoxAnswer(IDOK, "", "api error");
    hostapp::QueueMessageBoxAnswer(IDNO, "", "question");
    EXPECT_EQ(ShowApiError(APIERR_BADINDEX, "Layer %d", 4), IDOK);
    EXPECT_EQ(MessageBoxF(MB_YESNOCANCEL | MB_ICONWARNING, "Delete %s?", "all"), IDNO);
    const auto& shown = hostapp::ShownMessageBoxes();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "Layer 4\n\nArchiCad error [APIERR_BADINDEX]");
    EXPECT_EQ(shown[0].caption, "Woxbuilder");
    EXPECT_EQ(shown[1].text, "Delete all?");
    EXPECT_EQ(shown[1].type, MB_YESNOCANCEL | MB_ICONWARNING);
    EXPECT_TRUE(hostapp::FinishPrompts().empty());
}

TEST_F(MessagesTest, ReportsOfExceptions)
{
    hostapp::QueueMessageBoxAnswer(IDOK, "", "report");
    hostapp::QueueMessageBoxAnswer(IDOK, "", "show");
    hostapp::QueueMessageBoxAnswer(IDOK, "", "select");
    WoxSettings().ReportException(std::runtime_error("no planks"), "while %s", "joining");
    // The null format means that no context is added, so the text ends after the exception's
    // message. The null GUID names no element, and the selection stays empty.
    ShowExceptionAndSelect(0, vx::CAcadException(APIERR_GENERAL, APINULLGuid, "failed"), nullptr);
    EXPECT_TRUE(hostapp::HostEdits::Get().Selection().empty());
    // The element named by the host error is selected after the box.
    API_Guid wall = hostapp::Application::Get().AddElement(API_WallID);
    ShowExceptionAndSelect(32590, vx::CAcadException(APIERR_GENERAL, wall, "bad wall"), "%d", 1);
    ASSERT_EQ(hostapp::HostEdits::Get().Selection().size(), 1u);
    EXPECT_TRUE(hostapp::HostEdits::Get().Selection()[0] == wall);
    const auto& shown = hostapp::ShownMessageBoxes();
    ASSERT_EQ(shown.size(), 3u);
    // The report names the exception type and its message, then after an empty line the formatted
    // context, here "while joining".
    EXPECT_EQ(shown[0].text, "Woxbuilder exception std::runtime_error: no planks\n\nwhile joining");
    EXPECT_EQ(shown[1].text, "Exception vx::CAcadException: failed");
    EXPECT_EQ(shown[2].text, "Exception vx::CAcadException: bad wall\n\n1");
    EXPECT_TRUE(hostapp::FinishPrompts().empty());
}

TEST_F(MessagesTest, LogWindowCollectsLinesAndRefusesTheHostsClose)
{
    hostdg::EventScope scope;
    LogPrintf("%d planks\n", 3);
    // One byte in the host code page becomes two in the window's UTF-8 text: C5 turns into C3 85.
    AppendLog("\xC5s\n");  // Ås in the host code page
    EXPECT_EQ(LogText(), "3 planks\n\xC3\x85s\n");
    DG::Panel* p = hostdg::FindOpenPanel(vx::CAcadLogWnd::kResId);
    ASSERT_NE(p, nullptr);
    hostdg::ItemInfo info;
    ASSERT_TRUE(hostdg::GetItemInfo(*p, vx::CAcadLogWnd::kEditItem, info));
    EXPECT_TRUE(info.visible);
    EXPECT_EQ(hostdg::ResizePanel(*p, 500, 300), "");
    short l, t, r, b;
    ASSERT_TRUE(DGGetItemRect(p->GetId(), vx::CAcadLogWnd::kEditItem, &l, &t, &r, &b));
    // The edit item follows the panel: after resizing to 500 by 300 its rectangle spans the same
    // width and height.
    EXPECT_EQ(r - l, 500);
    EXPECT_EQ(b - t, 300);
    // The host's report keeps the lines too.
    EXPECT_EQ(hostapp::HostUi::Get().ReportLines().size(), 2u);
    EXPECT_TRUE(hostdg::TakeFailures().empty());
}

TEST_F(MessagesTest, LoggingAfterTheUserClosedTheWindowOpensANewEmptyOne)
{
    {
        hostdg::EventScope scope;
        OpenLogWindow("Woxbuilder log");
        LogPrintf("first\n");
        DG::Panel* p = hostdg::FindOpenPanel(vx::CAcadLogWnd::kResId);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->GetTitle().ToUTF8(), "Woxbuilder log");
        bool closed = false;
        EXPECT_EQ(hostdg::RequestClose(*p, closed), "");
        // Closing by the user must remove both the panel and the current window object. A pointer
        // left in Current() would make the next line go to a window that no longer exists.
        EXPECT_EQ(hostdg::FindOpenPanel(vx::CAcadLogWnd::kResId), nullptr) << "the window closed itself";
        EXPECT_EQ(vx::CAcadLogWnd::Current(), nullptr);
    }
    hostdg::EventScope scope;
    LogPrintf("second\n");
    // The new window starts empty: "first" belonged to the closed one and isn't brought back.
    EXPECT_EQ(LogText(), "second\n");
    CloseLogWindow();
    EXPECT_EQ(hostdg::FindOpenPanel(vx::CAcadLogWnd::kResId), nullptr);

    // At unload the window closes for good: later lines reach the host's report only.
    LogPrintf("third\n");
    // The argument true makes the closing final. The next line must not open a window again, yet
    // it has to reach the report.
    CloseLogWindow(true);
    LogPrintf("at unload\n");
    EXPECT_EQ(hostdg::FindOpenPanel(vx::CAcadLogWnd::kResId), nullptr);
    EXPECT_EQ(hostapp::HostUi::Get().ReportLines().back(), "at unload\n");
    EXPECT_TRUE(hostdg::TakeFailures().empty());
}

TEST_F(MessagesTest, AfterTheUnloadStepNoLineOpensTheWindowAgain)
{
    hostdg::EventScope scope;
    LogPrintf("before\n");
    ASSERT_NE(hostdg::FindOpenPanel(vx::CAcadLogWnd::kResId), nullptr);
    CloseLogWindow(true);
    // Each entry is a different way to the log window. All of them must respect the final close,
    // since one that didn't would open a panel after the unload step.
    const struct {
        const char* name;
        void (*log)();
    } ways[] = {
        {"a printf line", [] { LogPrintf("%s\n", "a printf line"); }},
        {"an appended text", [] { AppendLog("an appended text\n"); }},
        {"a line about an element", [] { WoxSettings().LogElemMessage(nullptr, "a line about an element"); }},
        {"a line from a string", [] { WoxSettings().LogElemResPrintf(nullptr, 27); }},
        {"opening the window", [] { OpenLogWindow("Woxbuilder notices"); }},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.name);
        w.log();
        EXPECT_EQ(hostdg::FindOpenPanel(vx::CAcadLogWnd::kResId), nullptr);
        EXPECT_EQ(vx::CAcadLogWnd::Current(), nullptr);
    }
    const auto& report = hostapp::HostUi::Get().ReportLines();
    // Opening the window with a title leaves a trace even now: the title itself goes to the report
    // as a line.
    EXPECT_EQ(std::vector<std::string>(report.end() - 4, report.end()),
              (std::vector<std::string>{"a printf line\n", "an appended text\n", "a line about an element\n",
                                        "Woxbuilder notices\n"}))
        << "the host's report still gets every line";
}

TEST_F(MessagesTest, ElementIdAndItemTexts)
{
    auto& app = hostapp::Application::Get();
    API_Element elem;
    std::memset(&elem, 0, sizeof elem);
    elem.header.guid = app.AddElement(API_ObjectID);
    // The string starts with other content, so a look-up that finds no ID must clear it and not
    // leave "x" behind.
    std::string id = "x";
    EXPECT_EQ(GetElemIdByGuid(elem, id), "");
    // The literal is split because a hex escape takes all hex digits that follow; unsplit, the
    // "01" would become part of the escape.
    app.FindElement(elem.header.guid)->idText = "P-\xC3\x84" "01";  // Ä
    EXPECT_EQ(GetElemIdByGuid(elem, id), "P-\xC4" "01");
    elem.header.guid = APINULLGuid;
    EXPECT_EQ(GetElemIdByGuid(elem, id), "");

    API_ElementMemo memo{};
    id = "x";
    EXPECT_EQ(GetMemoElemId(memo, id), "") << "a memo without an ID text";
    // The memo's string is allocated here and deleted here after the look-up; GetMemoElemId only
    // reads it.
    memo.elemInfoString = new GS::UniString(u"P-\u00C401");
    EXPECT_EQ(GetMemoElemId(memo, id), "P-\xC4" "01");
    delete memo.elemInfoString;

    hostdg::EventScope scope;
    OpenLogWindow();
    DG::TextEdit edit(vx::CAcadLogWnd::Get(), vx::CAcadLogWnd::kEditItem);
    SetItemTextA(edit, "\xD6ljy");  // Öljy
    char buf[16];
    EXPECT_STREQ(GetItemTextA(edit, buf, sizeof buf), "\xD6ljy");
    // A size of 3 leaves room for two characters and the terminator. The text is cut after
    // conversion to one byte per character, so "\xD6l" remains.
    EXPECT_STREQ(GetItemTextA(edit, buf, 3), "\xD6l");
    CloseLogWindow();
}

}  // namespace
