// The help file: opened at a named destination by its registered viewer, else by itself,
// else an error box naming it.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ApiWindows.h"
#include "HostFixture.h"
#include "Prompts.h"
#include "ShellServices.h"
#include "shell/WoxEnv.h"
#include "shell/WoxSettings.h"

namespace {

// Runs OpenHelp once for each row of a table and compares the programs and files it tried to
// start, in order, with the expected list. A row sets up the registered viewer, whether that
// viewer can start, and whether the help file exists. The simulated shell records failed starts
// too, so the fallback from viewer to file shows as two entries. A box is expected just where the
// last attempt fails.
const std::string kHelp = "c:\\program files\\host\\add-ons\\woxbuilder\\WoxbuilderEng.pdf";
const std::string kQuoted = "\"" + kHelp + "\"";

// One attempt to start something. The flag tells whether it succeeded; a refused start is kept in
// the list with false.
struct Opening {
    std::string file, parameters;
    bool opened;
    bool operator==(const Opening& o) const
    {
        return file == o.file && parameters == o.parameters && opened == o.opened;
    }
};

// GoogleTest finds this function by the argument's type and uses it to print readable values when
// two lists differ.
void PrintTo(const Opening& o, std::ostream* os) { *os << "{" << o.file << " | " << o.parameters << " | " << o.opened << "}"; }

// One row of the table. With viewerPresent false the program stays registered but its start fails,
// which differs from having no viewer at all.
struct HelpCase {
    const char* name;
    const char* anchor;
    const char* viewer;  // registered for .pdf; "" none
    bool viewerPresent;
    bool helpFile;
    std::vector<Opening> openings;
    bool errorBox;
};

class OpenHelp : public woxtest::HostFixture, public ::testing::WithParamInterface<HelpCase> {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        // The configuration record gets its defaults before the case runs, and the shell's records
        // are reset so that attempts of an earlier case don't count in this one.
        InitConfigRecord(WoxEnvOwn().ConfigRecord());
        hostapp::ResetShellServices();
    }
};

TEST_P(OpenHelp, OpensTheRightThing)
{
    const HelpCase& c = GetParam();
    if (c.helpFile)
        woxtest::WriteRealFile(tempRoot_ + "/WoxbuilderEng.pdf", "%PDF");
    // Registered in upper case although the help file ends in ".pdf", so the look-up must ignore
    // case.
    if (*c.viewer != '\0')
        hostapp::SetFileProgram(".PDF", c.viewer, c.viewerPresent);
    // The answer is queued only for rows that expect a box, and it is tied to the help file's
    // path, which the box has to name.
    if (c.errorBox)
        hostapp::QueueMessageBoxAnswer(IDOK, kHelp, "error box");
    WoxSettings().OpenHelp(c.anchor);
    std::vector<Opening> got;
    for (const auto& o : hostapp::ShellOpenings())
        got.push_back({o.file, o.parameters, o.opened});
    EXPECT_EQ(got, c.openings);
    std::vector<std::string> failures = hostapp::FinishPrompts();
    EXPECT_TRUE(failures.empty()) << failures.front();
    EXPECT_EQ(hostapp::ShownMessageBoxes().size(), c.errorBox ? 1u : 0u);
}

const char* const kAcrobat = "C:\\Program Files\\Adobe\\Acrobat Reader\\AcroRd32.exe";
const char* const kAcrobatLower = "c:\\program files\\adobe\\acrobat reader\\acrord32.exe";

// With an anchor the viewer gets the destination and the quoted path, which contains spaces; "/n"
// is added for Acrobat but not for the other viewer. Without an anchor the file is opened
// directly, even when a viewer is registered. Paths are expected in lower case, as the shell
// records them.
INSTANTIATE_TEST_SUITE_P(
    Cases, OpenHelp,
    ::testing::Values(
        HelpCase{"AcrobatAtTheAnchor", "qptoc", kAcrobat, true, true,
                 {{kAcrobatLower, "/A nameddest=qptoc /n " + kQuoted, true}}, false},
        HelpCase{"OtherViewerWithoutNewWindow", "qppalselect", "C:\\Tools\\PdfView.EXE", true, true,
                 {{"c:\\tools\\pdfview.exe", "/A nameddest=qppalselect " + kQuoted, true}}, false},
        HelpCase{"NoAnchorOpensTheFile", nullptr, kAcrobat, true, true, {{kHelp, "", true}}, false},
        HelpCase{"NoViewerTriesTheFileThenNamesItInABox", "qptoc", "", true, true, {{kHelp, "", false}}, true},
        HelpCase{"FailedStartOpensTheFile", "qptoc", kAcrobat, false, true,
                 {{kAcrobatLower, "/A nameddest=qptoc /n " + kQuoted, false}, {kHelp, "", true}}, false},
        HelpCase{"MissingFileNamedInABox", "qptoc", kAcrobat, true, false, {{kHelp, "", false}}, true},
        HelpCase{"MissingFileWithoutAnchor", nullptr, "", true, false, {{kHelp, "", false}}, true}),
    [](const ::testing::TestParamInfo<HelpCase>& info) { return info.param.name; });

}  // namespace
