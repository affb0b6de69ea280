// The shell's services: the program of a file type, starting programs and opening files
// (recorded, never run).

#include <gtest/gtest.h>

#include "ApiWinServices.h"
#include "ApiWindows.h"
#include "HostFixture.h"
#include "ShellServices.h"
#include "shell/ApiForward.h"

namespace {

class ShellServices : public woxtest::HostFixture {
protected:
    // Clears the associations and recorded openings, so that a test can count its own from zero.
    // The two real files give one name with an extension and one without; the tests reach them as
    // c:\woxbuilder\data.
    void SetUp() override
    {
        HostFixture::SetUp();
        hostapp::ResetShellServices();
        woxtest::WriteRealFile(dataDir_ + "/guide.pdf", "%PDF");
        woxtest::WriteRealFile(dataDir_ + "/notes", "x");
    }
};

// One lookup and what it should give: 42 with the program's path when found, otherwise an SE_ERR
// code with an empty path.
struct FindCase {
    const char* name;
    const char* file;
    const char* directory;
    intptr_t answer;
    const char* program;
};

TEST_F(ShellServices, FindExecutableAnswersAsWindowsDoes)
{
    // The type is given without its dot here and with it when removed below; both forms must mean
    // the same association.
    hostapp::SetFileProgram("pdf", "C:\\Viewer\\View.exe");
    const FindCase cases[] = {
        {"associated type", "c:\\woxbuilder\\data\\guide.pdf", nullptr, 42, "C:\\Viewer\\View.exe"},
        {"relative to the folder", "GUIDE.PDF", "c:\\woxbuilder\\data", 42, "C:\\Viewer\\View.exe"},
        {"no such file", "c:\\woxbuilder\\data\\missing.pdf", nullptr, SE_ERR_FNF, ""},
        {"no association", "c:\\woxbuilder\\data\\notes", nullptr, SE_ERR_NOASSOC, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Filled beforehand, so the rows expecting an empty path prove that a failed lookup clears
        // the buffer.
        char program[kWinMaxPath] = "junk";
        intptr_t answer = 0;
        ASSERT_EQ(FindExecutableA(c.file, c.directory, program, &answer), NoError);
        EXPECT_EQ(answer, c.answer);
        EXPECT_STREQ(program, c.program);
    }
    hostapp::SetFileProgram(".pdf", "");
    char program[kWinMaxPath];
    intptr_t answer = 0;
    FindExecutableA("c:\\woxbuilder\\data\\guide.pdf", nullptr, program, &answer);
    EXPECT_EQ(answer, SE_ERR_NOASSOC) << "an association can be removed";
}

TEST_F(ShellServices, StartingProgramsIsRecordedWithItsParameters)
{
    hostapp::SetFileProgram(".pdf", "C:\\Viewer\\View.exe");
    // The last argument marks the program as not installed: the association exists, yet starting
    // the program must fail.
    hostapp::SetFileProgram(".dwg", "C:\\Gone\\Cad.exe", false);
    const struct {
        const char* file;
        bool opened;
    } cases[] = {{"c:\\viewer\\view.exe", true},  // a present program, whatever the case
                 {"C:\\Gone\\Cad.exe", false},    // associated but not installed
                 {"c:\\other\\tool.exe", false}};
    for (const auto& c : cases) {
        intptr_t result = 0;
        ASSERT_EQ(ShellExecuteA("open", c.file, "/A nameddest=x \"a b.pdf\"", "c:\\work", SW_SHOWNORMAL, &result),
                  NoError);
        // ShellExecute reports success by a value above 32; the values up to that are errors.
        EXPECT_EQ(result > 32, c.opened) << c.file;
    }
    const auto& opened = hostapp::ShellOpenings();
    // Failed attempts are recorded too, so all three are listed though only the first opened.
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[0].parameters, "/A nameddest=x \"a b.pdf\"");
    EXPECT_EQ(opened[0].directory, "c:\\work");
    EXPECT_TRUE(opened[0].opened);
}

}  // namespace
