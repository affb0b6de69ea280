// Calls of other add-ons' commands through the host: the parameter lists the host makes,
// fills and frees, what it refuses, the DAE export's 'SAVE', and starting a program without
// waiting (recorded, answered by whether the program file is there).

#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "AddOnCommands.h"
#include "ApiGoodies.h"
#include "HostFixture.h"
#include "IOFiles.h"
#include "ShellServices.h"
#include "shell/ApiForward.h"

namespace {

// Drives the host's add-on command interface the way a calling add-on would: open a parameter
// list, add parameters to it by index, hand it to a command, then free it. NewList and Add wrap
// the first two steps, and each test frees the lists it opened. Answers are compared as error
// codes, and the effects are then looked up in the host's own records and in the files left in the
// output folder. Paths under c:\woxout given to the host are read back through outDir_, so the two
// must name the same folder.
class AddOnCommands : public woxtest::HostFixture {
protected:
    GSHandle NewList()
    {
        GSHandle h = nullptr;
        EXPECT_EQ(ACAPI_Goodies(APIAny_InitMDCLParameterListID, &h, nullptr, nullptr), NoError);
        return h;
    }
    static GSErrCode Add(GSHandle list, int index, const char* name, const char* text, int32_t type = MDCLPar_string)
    {
        // Value-initialised, so the fields not set below reach the host as zero rather than as
        // stack contents.
        API_MDCLParameter p{};
        p.index = index;
        p.type = type;
        p.name = name;
        p.string_par = text;
        return ACAPI_Goodies(APIAny_AddMDCLParameterID, list, &p, nullptr);
    }
};

TEST_F(AddOnCommands, ParameterListRefusals)
{
    GSHandle list = NewList();
    struct Row {
        const char* name;
        int index;
        const char* par;
        const char* text;
        int32_t type;
        GSErrCode want;
    };
    // The rows share one list and their order matters. After the first row the next free index is
    // 2, so 3 is refused as a gap, while "path" at 2 is refused for its name alone. The last row
    // still gets index 2, which shows that the refused rows took no place.
    const Row rows[] = {
        {"the first", 1, "path", "c:\\woxout\\a.dae", MDCLPar_string, NoError},
        {"an index beyond the next", 3, "x", "y", MDCLPar_string, APIERR_BADPARS},
        {"index 0", 0, "x", "y", MDCLPar_string, APIERR_BADPARS},
        {"a name the list has", 2, "path", "y", MDCLPar_string, APIERR_BADPARS},
        {"an empty name", 2, "", "y", MDCLPar_string, APIERR_BADPARS},
        {"not a string", 2, "x", "y", MDCLPar_int, APIERR_BADPARS},
        {"the second", 2, "textureDir", "c:\\woxout\\a_dae_textures", MDCLPar_string, NoError},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Add(list, row.index, row.par, row.text, row.type), row.want) << row.name;
    // The address of a local variable serves as a non-null handle value that NewList never
    // returned.
    GSHandle unknown = reinterpret_cast<GSHandle>(&list);
    EXPECT_EQ(Add(unknown, 1, "x", "y"), APIERR_BADPARS) << "a list the host did not make";
    EXPECT_EQ(hostapp::OpenParameterLists(), 1u);
    // The handle goes in by address because freeing also sets the caller's variable to null.
    EXPECT_EQ(ACAPI_Goodies(APIAny_FreeMDCLParameterListID, &list, nullptr, nullptr), NoError);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(hostapp::OpenParameterLists(), 0u);
}

TEST_F(AddOnCommands, CallsAndTheDaeExport)
{
    const API_ModulID dae{hostapp::kDaeExportDeveloperID, hostapp::kDaeExportLocalID};
    const API_ModulID other{1, 2};
    GSHandle full = NewList();
    ASSERT_EQ(Add(full, 1, "path", "c:\\woxout\\a.dae"), NoError);
    ASSERT_EQ(Add(full, 2, "textureDir", "c:\\woxout\\a_dae_textures"), NoError);
    // This list lacks textureDir, the one difference that matters between it and the full list.
    GSHandle half = NewList();
    ASSERT_EQ(Add(half, 1, "path", "c:\\woxout\\b.dae"), NoError);
    struct Row {
        const char* name;
        const API_ModulID* module;
        uint32_t command;
        int32_t version;
        GSHandle list;
        GSErrCode want;
    };
    // The first five rows each spoil one part of the call in the last row. That one uses the same
    // full list, so refusals must leave it usable.
    const Row rows[] = {
        {"another module", &other, WoxFourCC("SAVE"), 1, full, APIERR_MODULNOTINSTALLED},
        {"another command", &dae, WoxFourCC("LOAD"), 1, full, APIERR_MODULCMDNOTSUPPORTED},
        {"another version", &dae, WoxFourCC("SAVE"), 2, full, APIERR_MODULCMDNOTSUPPORTED},
        {"a parameter missing", &dae, WoxFourCC("SAVE"), 1, half, APIERR_BADPARS},
        {"no list", &dae, WoxFourCC("SAVE"), 1, nullptr, APIERR_BADPARS},
        {"saved", &dae, WoxFourCC("SAVE"), 1, full, NoError},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ACAPI_Command_Call(row.module, row.command, row.version, row.list, nullptr, true), row.want)
            << row.name;
    // Refused calls are recorded too: six rows give six records.
    EXPECT_EQ(hostapp::AddOnCommandCalls().size(), std::size(rows));
    const std::string text = woxtest::ReadRealFile(outDir_ + "/a.dae");
    EXPECT_NE(text.find("<COLLADA"), std::string::npos);
    EXPECT_TRUE(IO::FolderExists("c:\\woxout\\a_dae_textures"));
    // The incomplete list named this path, so its refusal has to come before a file is written.
    EXPECT_FALSE(IO::FileExists("c:\\woxout\\b.dae"));
    // A failure the scenario asks for comes once.
    hostapp::SetNextAddOnCommandError(APIERR_GENERAL);
    // The same call succeeded in the table, so the error can only come from the request above, and
    // the next call shows it was used up.
    EXPECT_EQ(ACAPI_Command_Call(&dae, WoxFourCC("SAVE"), 1, full, nullptr, true), APIERR_GENERAL);
    EXPECT_EQ(ACAPI_Command_Call(&dae, WoxFourCC("SAVE"), 1, full, nullptr, true), NoError);
    ACAPI_Goodies(APIAny_FreeMDCLParameterListID, &full, nullptr, nullptr);
    ACAPI_Goodies(APIAny_FreeMDCLParameterListID, &half, nullptr, nullptr);
}

TEST_F(AddOnCommands, StartWithoutWaiting)
{
    // An empty file is enough, since the answer depends on the file being there and not on its
    // running.
    woxtest::WriteRealFile(outDir_ + "/tool.exe", "");
    // Starts at 7 so that the 0 expected below proves the host wrote it.
    uint32_t code = 7;
    EXPECT_EQ(CreateProcessA("\"c:\\woxout\\tool.exe\" \"c:\\woxout\\a.dae\"", "c:\\woxout\\", 'n', &code), NoError);
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(CreateProcessA("tool.exe a.dae", "c:\\woxout\\", 'n', &code), NoError) << "relative to the folder";
    EXPECT_EQ(CreateProcessA("\"c:\\woxout\\none.exe\" x", "c:\\woxout\\", 'n', &code), APIERR_BADNAME);
    // The failed start is recorded as well, giving three. It is an ASSERT because the lines below
    // index the first record.
    ASSERT_EQ(hostapp::ProgramStarts().size(), 3u);
    EXPECT_EQ(hostapp::ProgramStarts()[0].pipe, 'n');
    EXPECT_EQ(hostapp::ProgramStarts()[0].directory, "c:\\woxout\\");
}

}  // namespace
