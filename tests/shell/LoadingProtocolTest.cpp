// The loading protocol as the host runs it, through `woxhost probe` in a child process.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "HostFixture.h"

namespace {

// Starts the host program's probe command in a child process and checks the text it prints and its
// exit code. Running it as a separate program means the built module is loaded the way a host
// loads it, not linked into the test. One case decodes the export table byte by byte; the others
// take away the function table, or one slot of it, and compare the answers of the entry points.
struct ProbeResult {
    int exitCode;
    std::string out;
};

// Error output is merged into the captured text, so that a failing check can show it.
ProbeResult RunProbe(const std::string& args)
{
    ProbeResult r{-1, {}};
    r.exitCode =
        woxtest::RunProgram(std::string(WOXHOST_PATH) + " probe --addon " + WOX_MODULE_PATH + " " + args + " 2>&1", r.out);
    return r;
}

// The 13 skips the text "export table:" itself. Tokens after it are read as hex bytes and reading
// stops at 120, before the probe's later lines.
std::vector<int> ExportBytes(const std::string& out)
{
    std::vector<int> bytes;
    std::istringstream s(out.substr(out.find("export table:") + 13));
    std::string tok;
    while (bytes.size() < 120 && s >> tok)
        bytes.push_back(std::stoi(tok, nullptr, 16));
    return bytes;
}

bool Contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

TEST(LoadingProtocol, ExportTableHoldsVersionEntriesAndMagic)
{
    ProbeResult r = RunProbe("");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    std::vector<int> b = ExportBytes(r.out);
    ASSERT_EQ(b.size(), 120u) << r.out;
    // Puts four bytes together with the lowest first: 01 00 14 00 gives 0x140001.
    auto i32 = [&](int off) { return b[off] | (b[off + 1] << 8) | (b[off + 2] << 16) | (b[off + 3] << 24); };
    EXPECT_EQ(i32(0), 0x140001);
    EXPECT_EQ(i32(40), 20000);
    // Four 8-byte entry points. Their addresses depend on where the module is loaded, so only
    // being non-zero can be checked.
    for (int off : {8, 16, 24, 32}) {
        bool any = false;
        for (int k = 0; k < 8; ++k)
            any |= b[off + k] != 0;
        EXPECT_TRUE(any) << "entry point at " << off;
    }
    for (int off = 0; off < 120; ++off) {
        // Leaves bytes 4 to 7 and 44 to 119, which must be zero.
        bool used = (off < 4) || (off >= 8 && off < 40) || (off >= 40 && off < 44);
        if (!used) {
            EXPECT_EQ(b[off], 0) << "byte " << off;
        }
    }
    EXPECT_TRUE(Contains(r.out, "CheckEnvironment: 2 name=\"Woxbuilder\" description=\"Woxbuilder\"")) << r.out;
    EXPECT_TRUE(Contains(r.out, "RegisterInterface: 0x00000000")) << r.out;
    EXPECT_TRUE(Contains(r.out, "Initialize: 0x00000000")) << r.out;
    EXPECT_TRUE(Contains(r.out, "FreeData: 0x00000000")) << r.out;
}

TEST(LoadingProtocol, WithoutTableEntryPointsRefuse)
{
    ProbeResult r = RunProbe("--no-table");
    // The probe succeeds even though the entry points refuse; refusals appear only in its output.
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_TRUE(Contains(r.out, "CheckEnvironment: 0 ")) << r.out;
    EXPECT_TRUE(Contains(r.out, "RegisterInterface: 0x81060001")) << r.out;
    EXPECT_TRUE(Contains(r.out, "Initialize: 0x81060001")) << r.out;
    EXPECT_TRUE(Contains(r.out, "FreeData: 0x81060001")) << r.out;
}

TEST(LoadingProtocol, EmptySlotAnswersNotSupportedThroughTheForwarder)
{
    // Registering the menu is the first host operation the add-on needs.
    ProbeResult r = RunProbe("--empty-slot ACAPI_Register_Menu");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    // The environment check still passes, as the table itself is there. The empty slot shows only
    // when the menu is registered.
    EXPECT_TRUE(Contains(r.out, "CheckEnvironment: 2 ")) << r.out;
    EXPECT_TRUE(Contains(r.out, "RegisterInterface: 0x81060387")) << r.out;
}

TEST(LoadingProtocol, UnknownSlotNameIsAUsageError)
{
    ProbeResult r = RunProbe("--empty-slot NoSuchOperation");
    EXPECT_EQ(r.exitCode, 2) << r.out;
}

}  // namespace
