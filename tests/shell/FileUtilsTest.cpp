// File utilities on Windows-form paths through the host's file access, and autotexts.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "HostApp.h"
#include "HostFixture.h"
#include "HostPaths.h"
#include "IOFiles.h"
#include "Scenario.h"
#include "shell/AutoTexts.h"
#include "shell/FileUtils.h"
#include "shell/MemBuffers.h"

namespace {

// Tests create files by their real path and hand the Windows-form path to the code under test. The
// two may differ in letter case, and several tests rely on the host's lookup ignoring it.
class FileUtilsTest : public woxtest::HostFixture {
protected:
    std::string Win(const std::string& name) const { return std::string(hostapp::kDataFolderWin) + name; }
    std::string Real(const std::string& name) const { return dataDir_ + "/" + name; }
};

using FreePtr = std::unique_ptr<char, decltype(&std::free)>;

// The caller owns the returned buffer and releases it with free. The length leaves out the added
// NUL: three bytes in the file give length 3 and four readable bytes. It must be used instead of
// strlen, as the data may hold zeros.
TEST_F(FileUtilsTest, ReadFileBytesAppendsNul)
{
    woxtest::WriteRealFile(Real("a.bin"), std::string("x\0y", 3));
    size_t length = 99;
    FreePtr bytes(ReadFileBytes(Win("A.BIN").c_str(), &length), &std::free);
    ASSERT_NE(bytes.get(), nullptr);
    EXPECT_EQ(length, 3u);
    EXPECT_EQ(std::string(bytes.get(), 4), std::string("x\0y\0", 4));

    bytes.reset(ReadFileBytes(Win("missing.bin").c_str(), &length));
    EXPECT_EQ(bytes.get(), nullptr);
    // On failure the length is set to 0 and not left at its old value.
    EXPECT_EQ(length, 0u);
    bytes.reset(ReadFileBytes("z:\\nowhere\\a.bin", &length));
    EXPECT_EQ(bytes.get(), nullptr);
}

TEST_F(FileUtilsTest, AFolderOpensAsNoFile)
{
    // The folder has a file's name, so a check that the path exists would not be enough. Opening
    // fails in the modes tried, the writing ones included, and the folder survives.
    std::filesystem::create_directories(Real("Settings.xml"));
    size_t length = 99;
    FreePtr bytes(ReadFileBytes(Win("settings.xml").c_str(), &length), &std::free);
    EXPECT_EQ(bytes.get(), nullptr);
    EXPECT_EQ(length, 0u);
    for (IO::OpenMode mode : {IO::OpenMode::Read, IO::OpenMode::WriteTruncate, IO::OpenMode::Append,
                              IO::OpenMode::ReadWrite}) {
        IO::File f;
        EXPECT_NE(f.Open(Win("settings.xml"), mode), NoError);
        EXPECT_FALSE(f.IsOpen());
        EXPECT_EQ(IO::LastErrorText(), "cannot open a folder as a file: " + Win("settings.xml"));
    }
    EXPECT_TRUE(std::filesystem::is_directory(Real("Settings.xml")));
}

TEST_F(FileUtilsTest, ReadTextFileAnsiConvertsUtf16)
{
    // Little-endian UTF-16 with its byte order mark: a, CR, LF and U+00D6. The result has one byte
    // per character, the mark is gone and CR LF has become a single LF.
    woxtest::WriteRealFile(Real("u16.txt"), std::string("\xFF\xFE" "a\0\r\0\n\0\xD6\0", 10));
    FreePtr text(ReadTextFileAnsi(Win("u16.txt").c_str(), false), &std::free);
    ASSERT_NE(text.get(), nullptr);
    EXPECT_STREQ(text.get(), "a\n\xD6");
    text.reset(ReadTextFileAnsi(Win("none.txt").c_str(), true));
    EXPECT_EQ(text.get(), nullptr);
}

TEST_F(FileUtilsTest, FoldersAndAccess)
{
    std::filesystem::create_directories(Real("Scripts"));
    woxtest::WriteRealFile(Real("Scripts/f.lua"), "x");
    const struct {
        std::string path;
        bool isDir;
        int access;
    } cases[] = {
        {Win("scripts"), true, 0},
        {Win("scripts\\"), true, 0},
        {Win("scripts\\f.lua"), false, 0},
        {Win("nothing"), false, -1},
        {"q:\\unmapped\\", false, -1},
    };
    // A folder is recognised with or without the closing backslash. An unmapped drive gives the
    // same answers as a name that does not exist.
    for (const auto& c : cases) {
        EXPECT_EQ(IsDirectory(c.path.c_str()), c.isDir) << c.path;
        EXPECT_EQ(FileAccess(c.path.c_str(), 0), c.access) << c.path;
    }
}

// Works in place on the caller's buffer: slashes become backslashes, "." and ".." are resolved,
// and what follows the last backslash is cut. In "c:/a/./x/../b/f" the x is undone by "..", which
// leaves c:\a\b\. A relative path is refused and the buffer stays as it was.
TEST_F(FileUtilsTest, GetAbsFolder)
{
    const struct {
        const char* path;
        bool ok;
        const char* folder;
    } cases[] = {
        {"c:\\a\\b\\file.txt", true, "c:\\a\\b\\"},
        {"c:\\a\\b\\", true, "c:\\a\\b\\"},
        {"c:/a/./x/../b/f", true, "c:\\a\\b\\"},
        {"c:\\file", true, "c:\\"},
        {"relative\\f.txt", false, "relative\\f.txt"},
    };
    for (const auto& c : cases) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%s", c.path);
        EXPECT_EQ(GetAbsFolder(buffer, sizeof buffer), c.ok) << c.path;
        EXPECT_STREQ(buffer, c.folder) << c.path;
    }
    // The size counts the closing NUL. "c:\ab" fills its six bytes exactly and shortens to "c:\".
    char small[6] = "c:\\ab";
    EXPECT_TRUE(GetAbsFolder(small, sizeof small));
    char tooSmall[8] = "c:\\ab\\";
    // The path has six characters and needs seven bytes with its NUL, so a stated size of 6 is
    // refused although the array itself is larger.
    EXPECT_FALSE(GetAbsFolder(tooSmall, 6));
}

TEST_F(FileUtilsTest, CopyFileBytes)
{
    // The pattern runs through all 256 byte values, as 7 and 256 share no factor, so zeros or line
    // ends treated as text would show up in the comparison.
    std::string big(40000, '\0');
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = char(i * 7);
    woxtest::WriteRealFile(Real("src.bin"), big);
    EXPECT_EQ(CopyFileBytes(Win("src.bin").c_str(), Win("dst.bin").c_str()), kCopyDone);
    EXPECT_EQ(woxtest::ReadRealFile(Real("dst.bin")), big);

    EXPECT_EQ(CopyFileBytes(Win("none.bin").c_str(), Win("dst2.bin").c_str()), kCopySourceFailed);
    EXPECT_EQ(CopyFileBytes(Win("src.bin").c_str(), "q:\\unmapped\\x.bin"), kCopyTargetFailed);
    // Onto itself: refused, the file stays whole.
    EXPECT_EQ(CopyFileBytes(Win("src.bin").c_str(), Win("SRC.BIN").c_str()), kCopyTargetFailed);
    EXPECT_EQ(woxtest::ReadRealFile(Real("src.bin")), big);

    // A short write deletes the half-written target.
    IO::InjectWriteFailure(20000);
    EXPECT_EQ(CopyFileBytes(Win("src.bin").c_str(), Win("half.bin").c_str()), kCopyTargetFailed);
    IO::InjectWriteFailure(-1);
    EXPECT_FALSE(std::filesystem::exists(Real("half.bin")));
}

TEST_F(FileUtilsTest, FolderFileListSteps)
{
    woxtest::WriteRealFile(Real("Cnc_Fanuc.LUA"), "");
    woxtest::WriteRealFile(Real("cnc_b.lua"), "");
    woxtest::WriteRealFile(Real("listing.lua"), "");
    // Matches the mask by name, yet must not be listed, because it is a folder.
    std::filesystem::create_directories(Real("cnc_folder.lua"));

    FolderFileList list;
    EXPECT_EQ(list.Position(), -1);
    EXPECT_STREQ(list.Current(), "");
    ASSERT_TRUE(list.List(hostapp::kDataFolderWin, "CNC*.lua"));
    ASSERT_EQ(list.Count(), 2u);
    // The capital C sorts ahead of the small c here; an order that ignored case would put
    // cnc_b.lua first.
    EXPECT_STREQ(list.Current(), "Cnc_Fanuc.LUA");
    EXPECT_TRUE(list.Next());
    EXPECT_STREQ(list.Current(), "cnc_b.lua");
    // At the end, Next answers false and stays on the last file, so Current remains valid.
    // Position is -1 only while nothing is listed, as before List and after Clear.
    EXPECT_FALSE(list.Next());
    EXPECT_EQ(list.Position(), 1);
    list.Clear();
    EXPECT_EQ(list.Position(), -1);
    EXPECT_STREQ(list.Current(), "");
    EXPECT_FALSE(list.List(hostapp::kDataFolderWin, "*.xml"));
}

TEST_F(FileUtilsTest, AutoTextsSetByTheScenario)
{
    // The second call uses the same key and replaces the first, hence one entry. The script's
    // bytes 195 and 164 are UTF-8 for U+00E4, which comes out of the expansion as the single byte
    // E4. The placeholder CLIENT stands for the key CLIENTCOMPANY.
    hostapp::Scenario scenario(hostapp::ScenarioContext{});
    ASSERT_TRUE(scenario.RunString("wox.set_autotext('CLIENTCOMPANY', 'Old')\n"
                                   "wox.set_autotext('CLIENTCOMPANY', 'B\\195\\164r Oy', 'Client')"))
        << scenario.Error();
    AutoTextList list;
    ASSERT_TRUE(GetAutoTexts(list));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].description, u"Client");
    TextBuffer out;
    out.Init();
    ExpandAutoTexts(list, "<CLIENT>", out);
    EXPECT_STREQ(out.text, "B\xE4r Oy");
}

TEST_F(FileUtilsTest, AutoTextsFromTheHost)
{
    // The list starts with an entry to show that GetAutoTexts replaces the contents, and that a
    // host without autotexts is still a success.
    AutoTextList list{{u"x", u"y", u"z"}};
    ASSERT_TRUE(GetAutoTexts(list));
    EXPECT_TRUE(list.empty());

    hostapp::Application::Get().AutoTexts() = {
        {u"Architect", u"ARCHITECTNAME", u"\u00C5sa"},
        {u"Project", u"PROJECTNAME", u"Hut"},
    };
    ASSERT_TRUE(GetAutoTexts(list));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].key, u"PROJECTNAME");
    EXPECT_EQ(list[0].value, u"\u00C5sa");

    const struct {
        const char* text;
        const char* expanded;
    } cases[] = {
        {"<PROJECTNAME> by <ARCHITECT>.", "Hut by \xC5sa."},
        {"<ARCHITECTNAME>", "\xC5sa"},
        {"<CLIENT>!", "!"},  // the list has no CLIENTCOMPANY
        {"<UNKNOWN> <PROJECTNAME", "<UNKNOWN> <PROJECTNAME"},
        {"a < b", "a < b"},
        {"<", "<"},
    };
    // A placeholder matches a key directly or through a short name, as ARCHITECT does for
    // ARCHITECTNAME. A known short name whose key is not in the list expands to nothing, whereas
    // an unknown name, an unclosed bracket or a lone "<" stays in the text as written.
    for (const auto& c : cases) {
        TextBuffer out;
        out.Init();
        EXPECT_TRUE(ExpandAutoTexts(list, c.text, out));
        EXPECT_STREQ(out.text, c.expanded) << c.text;
    }
}

}  // namespace
