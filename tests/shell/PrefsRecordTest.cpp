// The preference record read from the configuration file, and the configuration record's
// defaults.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "GSGuid.h"
#include "HostFixture.h"
#include "scripting/AddOnData.h"
#include "shell/AddOnExports.h"
#include "shell/DataBlockStore.h"
#include "shell/WoxEnv.h"
#include "shell/WoxSettings.h"

namespace {

// Checks the way of the preference record from the configuration file into memory and back into
// the block store, and the defaults of the configuration record. The fixture writes a real file
// through DataBlockStore with a recognisable byte pattern, LoadPrefsFile reads it, and
// FilledPrefix measures how much of the record came from the block. Memory is often filled with
// 0x55 first, so that bytes the code fails to set show up.
constexpr const char* kPrefsCfgWin = "c:\\users\\woxuser\\documents\\WoxbuilderMain.cfg";

class PrefsRecord : public woxtest::HostFixture {
protected:
    // Writes a configuration file whose "WXS1" block holds `size` bytes 1, 2, 3, ...
    void WriteWxs1(size_t size)
    {
        std::string bytes(size, '\0');
        // The values run from 1 to 250 and start again, so a stored byte is never zero and can't
        // be confused with the zeroed rest.
        for (size_t i = 0; i < size; ++i)
            bytes[i] = char(1 + i % 250);
        DataBlockStore store;
        store.SetBlock(kPrefsTag, int32_t(size), 0, bytes.data());
        ASSERT_TRUE(store.WriteFile(kPrefsCfgWin));
    }

    // Counts the leading bytes that carry the pattern and then demands zeros up to the end. For a
    // block of 300, byte 300 is 0 where the pattern would have 51, so the count stops at 300.
    // Leftovers of another kind give size_t(-1), which no test expects.
    static size_t FilledPrefix()
    {
        const auto* b = reinterpret_cast<const unsigned char*>(&WoxSettings().Prefs());
        size_t n = 0;
        while (n < sizeof(CWoxPrefsRecord) && b[n] == 1 + n % 250)
            ++n;
        for (size_t i = n; i < sizeof(CWoxPrefsRecord); ++i)
            if (b[i] != 0)
                return size_t(-1);  // neither the stored bytes nor zero
        return n;
    }
};

TEST_F(PrefsRecord, MissingFileGivesAZeroRecord)
{
    std::memset(&WoxSettings().Prefs(), 0x55, sizeof(CWoxPrefsRecord));
    LoadPrefsFile(kPrefsCfgWin);
    EXPECT_EQ(FilledPrefix(), 0u);
    EXPECT_EQ(WoxSettings().CfgFilePath(), kPrefsCfgWin);
    EXPECT_EQ(WoxSettings().PrefStore().BlockCount(), 0u);
}

TEST_F(PrefsRecord, StoredBlockFillsItsSizeAndTheRestStaysZero)
{
    // The sizes lie below, at and above the record's 896 bytes. A block of 1000 fills the record
    // and its last 104 bytes are ignored, while shorter ones leave zeros behind them.
    for (size_t size : {size_t(100), size_t(300), size_t(896), size_t(1000)}) {
        WriteWxs1(size);
        LoadPrefsFile(kPrefsCfgWin);
        EXPECT_EQ(FilledPrefix(), std::min<size_t>(size, 896)) << "block of " << size << " bytes";
    }
}

TEST_F(PrefsRecord, ShortRecordLeavesUserFilesInTheSpecialFolder)
{
    WriteWxs1(300);
    LoadPrefsFile(kPrefsCfgWin);
    char path[260];
    WoxSettings().Prefs().GetUserFilePath(path, sizeof path, "WoxbuilderOwnElems.xml");
    EXPECT_STREQ(path, "c:\\users\\woxuser\\documents\\WoxbuilderOwnElems.xml");
}

TEST_F(PrefsRecord, OwnFilesFolderIsUsedWhenItExists)
{
    CWoxPrefsRecord& prefs = WoxSettings().Prefs();
    std::memset(&prefs, 0, sizeof prefs);
    char path[260];
    // A folder that doesn't exist is passed over, and the path falls back to the special folder.
    std::snprintf(prefs.ownFilesFolder, sizeof prefs.ownFilesFolder, "c:\\woxout\\missing");
    EXPECT_STREQ(prefs.GetUserFilePath(path, sizeof path, "a.xml"), "c:\\users\\woxuser\\documents\\a.xml");
    // The folder is given without a closing backslash, so the path function has to add one before
    // the file name.
    std::snprintf(prefs.ownFilesFolder, sizeof prefs.ownFilesFolder, "c:\\woxout");
    EXPECT_STREQ(prefs.GetUserFilePath(path, sizeof path, "a.xml"), "c:\\woxout\\a.xml");
}

TEST_F(PrefsRecord, UnloadWritesTheRecordBackWhole)
{
    WriteWxs1(300);
    LoadPrefsFile(kPrefsCfgWin);
    WoxSettings().Prefs().printScale = 50;
    // StorePaletteFlags puts the live record into the store. The block read from the file had 300
    // bytes, the one written has all 896, including the changed print scale.
    WoxSettings().StorePaletteFlags();
    const DataBlockHeader* header = nullptr;
    const char* data = WoxSettings().ReadPref(kPrefsTag, &header, 1);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(header->size, 896);
    EXPECT_EQ(header->version, 0);
    EXPECT_EQ(std::memcmp(data, &WoxSettings().Prefs(), 896), 0);
}

TEST(ConfigRecord, Defaults)
{
    // A module that was handed no host table (an earlier test in the process may have
    // handed it one).
    SetImportedFuncAddrs(nullptr);
    CWoxConfigRecord r;
    // Filled with a non-zero pattern so that each default checked below, the 0.0 included, must
    // have been set by InitConfigRecord.
    std::memset(&r, 0x55, sizeof r);
    InitConfigRecord(r);
    EXPECT_STREQ(r.langCode, "eng") << "no host table: no version information";
    EXPECT_EQ(r.resBase, 31200);
    EXPECT_EQ(r.levelRef, 0.0);
    EXPECT_EQ(r.defPlankValue, 15.0);
    EXPECT_EQ(GS::GuidToString(r.mainPaletteGuid), "0A2BF3C3-2DC0-453A-9C6B-4731F065F10F");
    EXPECT_EQ(GS::GuidToString(r.plankPaletteGuid), "1E932B26-D519-4D9B-A565-D43387BEACB7");
    EXPECT_EQ(GS::GuidToString(r.elemPaletteGuid), "4BE3DDF6-1ECD-4731-9912-EBF7CC74EDD2");
    EXPECT_EQ(GS::GuidToString(r.trussPaletteGuid), "4A374E1E-A75E-4684-A7F1-214FC027E3AA");
    EXPECT_EQ(GS::GuidToString(r.coverPaletteGuid), "6664B394-A7DF-469C-A73C-8CA0C61705B0");
    EXPECT_STREQ(r.defaultDataFolder, "c:\\woxbuilder\\data\\");
    EXPECT_STREQ(r.tempLayerName, "ZZWoxbuilderTemp");
}

TEST_F(PrefsRecord, CfgFilePathIsInTheSpecialFolder)
{
    char path[260];
    EXPECT_STREQ(GetCfgFilePath(path, sizeof path, "WoxbuilderMain.cfg"), kPrefsCfgWin);
    // Twelve bytes take eleven characters of the path and the terminator; a longer path is cut and
    // not refused.
    char small[12];
    EXPECT_STREQ(GetCfgFilePath(small, sizeof small, "WoxbuilderMain.cfg"), "c:\\users\\wo");
}

}  // namespace
