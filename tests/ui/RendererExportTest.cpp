// The export to the renderer against the simulated host: the host refusing the command's
// parameter list is a failed save (the user told with the host's error name, nothing
// started, the list freed); Shift for an untitled project opens the save dialog with no
// file proposed; a titled one proposes its DAE file in the project's folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "AddOnCommands.h"
#include "ApiGoodies.h"
#include "ApiNotify.h"
#include "Attributes.h"
#include "HostApp.h"
#include "HostOpsImpl.h"
#include "HostUi.h"
#include "Prompts.h"
#include "ShellServices.h"
#include "UiTestSupport.h"
#include "shell/AddOnExports.h"
#include "ui/base/RendererExport.h"

namespace {

// The selector the host refuses in the table below (0 none), and its answer.
uint32_t g_refusedSelector = 0;
GSErrCode g_refusal = APIERR_BADPARS;

GSErrCode RefusingGoodies(uint32_t code, void* par1, void* par2, void* par3)
{
    if (code == g_refusedSelector)
        return g_refusal;
    return Host_ACAPI_Goodies(code, par1, par2, par3);
}

class RendererExport : public uitest::UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        hostapp::HostUi::Get().SetCurrentWindowType(APIWind_3DModelID);
        hostapp::ProjectFileLocation() = "c:\\woxout\\house.pln";
        // The renderer where the add-on looks for it by default is not there: one chosen once.
        std::snprintf(WoxSettings().Prefs().rendererPath, 256, "%s", "c:\\woxout\\GwPower.exe");
        woxtest::WriteRealFile(outDir_ + "/GwPower.exe", "");
    }
};

TEST_F(RendererExport, RefusedParameterListIsAFailedSave)
{
    struct Row {
        const char* name;
        uint32_t refused;
        GSErrCode refusal;
        const char* message;
    };
    const Row rows[] = {
        {"the list is not made", APIAny_InitMDCLParameterListID, APIERR_BADPARS,
         "Saving file c:\\woxout\\house.dae failed: APIERR_BADPARS"},
        {"a parameter is not added", APIAny_AddMDCLParameterID, APIERR_BADPARS,
         "Saving file c:\\woxout\\house.dae failed: APIERR_BADPARS"},
        {"the list is not made, the host out of memory", APIAny_InitMDCLParameterListID, APIERR_MEMFULL,
         "Saving file c:\\woxout\\house.dae failed: APIERR_MEMFULL"},
        {"a parameter is not added, the host out of memory", APIAny_AddMDCLParameterID, APIERR_MEMFULL,
         "Saving file c:\\woxout\\house.dae failed: APIERR_MEMFULL"},
    };
    API_FuncTable table = hostapp::Application::Get().FuncTable();
    table.slots[3] = reinterpret_cast<void*>(&RefusingGoodies);
    SetImportedFuncAddrs(&table);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        g_refusedSelector = row.refused;
        g_refusal = row.refusal;
        const size_t calls = hostapp::AddOnCommandCalls().size();
        hostapp::QueueMessageBoxAnswer(IDOK, row.message, row.name);
        ExportToRenderer();
        EXPECT_EQ(hostapp::AddOnCommandCalls().size(), calls) << "the export add-on is not called";
        EXPECT_TRUE(hostapp::ProgramStarts().empty()) << "the renderer is not started";
        EXPECT_EQ(hostapp::OpenParameterLists(), 0u) << "the list is freed";
    }
    // With the host answering, the same export saves and starts.
    g_refusedSelector = 0;
    ExportToRenderer();
    ASSERT_EQ(hostapp::ProgramStarts().size(), 1u);
    EXPECT_EQ(hostapp::ProgramStarts()[0].commandLine, "\"c:\\woxout\\GwPower.exe\" \"c:\\woxout\\house.dae\"");
    EXPECT_EQ(hostapp::ProgramStarts()[0].directory, "c:\\woxout\\");
    EXPECT_EQ(hostapp::OpenParameterLists(), 0u);
    SetImportedFuncAddrs(&hostapp::Application::Get().FuncTable());
}

TEST_F(RendererExport, ShiftProposesTheProjectsDaeFile)
{
    struct Row {
        const char* name;
        const char* project;  // "" untitled
        const char* proposed;
    };
    const Row rows[] = {
        {"titled", "c:\\woxout\\house.pln", "c:\\woxout\\house.dae"},
        {"untitled: no proposed file", "", ""},
    };
    hostapp::HostUi::Get().SetKeyDown(0x10, true);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        hostapp::ProjectFileLocation() = row.project;
        hostapp::QueueFileAnswer(hostapp::FilePrompt::Save, false, "", row.name);
        ExportToRenderer();
        ASSERT_FALSE(hostapp::ShownFileDialogs().empty());
        EXPECT_EQ(hostapp::ShownFileDialogs().back().initialFile, row.proposed);
        EXPECT_EQ(hostapp::ShownFileDialogs().back().title, "Save as DAE");
    }
    hostapp::HostUi::Get().SetKeyDown(0x10, false);
    EXPECT_TRUE(hostapp::AddOnCommandCalls().empty()) << "a cancelled save dialog saves nothing";
    EXPECT_TRUE(hostapp::ProgramStarts().empty());
}

TEST_F(RendererExport, ProgramPathTooLongForTheRecordIsUsedNotStored)
{
    // 256 bytes: one more than the record keeps; stored cut, it would name "...GwPower.ex".
    const std::string exe = "c:\\woxout\\" + std::string(234, 'd') + "\\GwPower.exe";
    ASSERT_EQ(exe.size(), 256u);
    std::filesystem::create_directories(outDir_ + "/" + std::string(234, 'd'));
    woxtest::WriteRealFile(outDir_ + "/" + std::string(234, 'd') + "/GwPower.exe", "");
    std::filesystem::create_directories(outDir_ + "/other");
    woxtest::WriteRealFile(outDir_ + "/other/GwPower.exe", "");
    hostapp::HostUi::Get().SetKeyDown(0x11, true);
    hostapp::QueueMessageBoxAnswer(IDYES, "Cannot find Glowcaster executable.", "ask");
    hostapp::QueueFileAnswer(hostapp::FilePrompt::Open, true, exe, "the long one");
    ExportToRenderer();
    hostapp::HostUi::Get().SetKeyDown(0x11, false);
    EXPECT_STREQ(WoxSettings().Prefs().rendererPath, "c:\\woxout\\GwPower.exe") << "the stored path stays";
    ASSERT_EQ(hostapp::ProgramStarts().size(), 1u) << "the chosen program serves this export";
    EXPECT_EQ(hostapp::ProgramStarts()[0].commandLine, "\"" + exe + "\" \"c:\\woxout\\house.dae\"");
    // A chosen path that fits is stored.
    hostapp::HostUi::Get().SetKeyDown(0x11, true);
    hostapp::QueueMessageBoxAnswer(IDYES, "Cannot find Glowcaster executable.", "ask again");
    hostapp::QueueFileAnswer(hostapp::FilePrompt::Open, true, "c:\\woxout\\other\\GwPower.exe", "a short one");
    ExportToRenderer();
    hostapp::HostUi::Get().SetKeyDown(0x11, false);
    EXPECT_STREQ(WoxSettings().Prefs().rendererPath, "c:\\woxout\\other\\GwPower.exe");
}

}  // namespace
