// The drawing context: the drawing tool's record "TBPR" read from stored blocks of any size
// and written back, the settings of the main settings document, and the drawings' host layer.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "PieceTestSupport.h"
#include "drawings/ProjContext.h"
#include "pieces/ElemRefs.h"
#include "shell/ApiForward.h"
#include "shell/WoxEnv.h"
#include "shell/WoxSettings.h"

namespace woxtest {

namespace {

// A stored record of 272 bytes: the name, story 3, all three flags set, row width 25.
std::string StoredTbpr(const std::string& name)
{
    std::string b(272, '\0');
    // Up to 128 bytes are copied, the whole field, so a name of that length leaves no room for a
    // terminator.
    std::memcpy(&b[0], name.data(), std::min<size_t>(name.size(), 128));
    const int32_t story = 3;
    std::memcpy(&b[128], &story, 4);
    // Bytes 133, 134 and 135 are keepPositions, recreate and keepDimensions, as the tests below
    // read them back.
    b[133] = 1;
    b[134] = 1;
    b[135] = 1;
    // The width takes bytes 136 to 143; the 128 bytes from 144 to the end are the reserved tail.
    const double width = 25.0;
    std::memcpy(&b[136], &width, 8);
    return b;
}

// Puts raw bytes in the preference store under the tool's tag, past WriteProjToolPrefs, so a test
// can store sizes and contents that function would not write.
void StoreTbpr(const std::string& bytes)
{
    WoxSettings().PrefStore().SetBlock(WoxProjToolPrefs::kTag, int32_t(bytes.size()), 0, bytes.data());
}

}  // namespace

// Adds nothing to PieceFixture; it only gives these tests a suite name of their own.
class ProjContextTest : public PieceFixture {};

// Blocks of any size: what the block holds is taken up to 272 bytes, the rest keeps its
// defaults, byte 134 is cleared and the name never runs past its field.
TEST_F(ProjContextTest, LoadsStoredBlocksOfAnySize)
{
    const std::string full = StoredTbpr("Drawings");
    const std::string unterminated = StoredTbpr(std::string(128, 'n'));
    // Each expected value follows from where the block ends. 100 bytes stop inside the name's
    // field, yet "Drawings" is complete by then. 134 bytes end with byte 133, so keepPositions
    // comes from the block while keepDimensions at 135 and the width at 136 do not.
    const struct {
        const char* name;
        std::string bytes;
        std::string layer;
        int32_t story;
        uint8_t keep;
        uint8_t keepDims;
        double width;
    } cases[] = {
        {"a whole record", full, "Drawings", 3, 1, 1, 25.0},
        {"200 bytes: the row width at 136 taken from the block", full.substr(0, 200), "Drawings", 3, 1, 1, 25.0},
        {"100 bytes: story and row width at their defaults", full.substr(0, 100), "Drawings", 0, 0, 0, 80.0},
        {"134 bytes: the flags from 134 on at their defaults", full.substr(0, 134), "Drawings", 3, 1, 0, 80.0},
        {"an unterminated name stops at byte 127", unterminated, std::string(127, 'n'), 3, 1, 1, 25.0},
        {"a longer block is cut to 272 bytes", full + std::string(40, 'x'), "Drawings", 3, 1, 1, 25.0},
        {"an empty block: the defaults", "", "", 0, 0, 0, 80.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StoreTbpr(c.bytes);
        // A new context for each row, so a value loaded by the row before cannot pass for a
        // default.
        CWoxProjContext context;
        // True even for the empty block, which is stored with a non-null data pointer; the test
        // after this one stores size 0 with a null pointer and gets false.
        EXPECT_TRUE(LoadProjToolPrefs(context));
        EXPECT_EQ(context.prefs.LayerName(), c.layer);
        EXPECT_EQ(context.prefs.story, c.story);
        EXPECT_EQ(context.prefs.keepPositions, c.keep);
        EXPECT_EQ(context.prefs.recreate, 0) << "byte 134 cleared after loading";
        EXPECT_EQ(context.prefs.keepDimensions, c.keepDims);
        EXPECT_EQ(context.prefs.rowWidth, c.width);
        EXPECT_EQ(context.prefs.layerName[127], '\0');
    }
    // Bytes 200 to 271 keep their defaults: a block of 200 bytes over a record whose tail was
    // written leaves the tail zero.
    std::string tail = full;
    // Fills the reserved tail, so that bytes taken from the block can be told from defaults, which
    // are zero.
    std::memset(&tail[144], 'r', 128);
    StoreTbpr(tail.substr(0, 200));
    CWoxProjContext context;
    ASSERT_TRUE(LoadProjToolPrefs(context));
    // The cut at 200 leaves 200 - 144 = 56 bytes of the tail in the block; the other 72 of its 128
    // must stay zero.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(context.prefs.reserved), 56), std::string(56, 'r'));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(context.prefs.reserved) + 56, 72), std::string(72, '\0'));
}

TEST_F(ProjContextTest, NoStoredBlockKeepsTheDefaults)
{
    WoxSettings().PrefStore().SetBlock(WoxProjToolPrefs::kTag, 0, 0, nullptr);
    CWoxProjContext context;
    // A value other than the default, to show that a failed load still resets the record and does
    // not just leave it alone.
    context.prefs.story = 9;
    EXPECT_FALSE(LoadProjToolPrefs(context));
    EXPECT_EQ(context.prefs.LayerName(), "");
    EXPECT_EQ(context.prefs.story, 0);
    EXPECT_EQ(context.prefs.rowWidth, 80.0);
}

// Written: 272 bytes, version 0, the name cut to 127 bytes at a character boundary, the
// runtime flags 0; read back as written.
TEST_F(ProjContextTest, WritesTheRecordAndReadsItBack)
{
    // In the table, 125 letters and this character make 128 bytes. A plain cut at 127 would keep
    // two of its three bytes, so the name goes back to 125. After 124 letters it ends exactly at
    // 127 and only the "b" is lost.
    const std::string euro = "\xE2\x82\xAC";  // three bytes
    const struct {
        const char* name;
        std::string layer;
        std::string stored;
    } cases[] = {
        {"a short name", "Workshop drawings", "Workshop drawings"},
        {"127 bytes fit", std::string(127, 'a'), std::string(127, 'a')},
        {"128 bytes are cut to 127", std::string(128, 'a'), std::string(127, 'a')},
        {"a character across byte 127 goes whole", std::string(125, 'a') + euro, std::string(125, 'a')},
        {"a character ending at byte 127 stays", std::string(124, 'a') + euro + "b", std::string(124, 'a') + euro},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WoxProjToolPrefs record;
        // Leaves rubbish behind the terminator, so the zeros checked in the stored field must come
        // from the writer.
        std::memset(record.layerName, 'z', sizeof record.layerName);
        // Copied straight into the field instead of through SetLayerName, so the cut under test is
        // the one WriteProjToolPrefs makes.
        std::memcpy(record.layerName, c.layer.data(), std::min<size_t>(c.layer.size(), 128));
        // A name of 128 bytes fills the field and stays unterminated; writing a terminator at
        // index 128 would land outside the array.
        if (c.layer.size() < 128)
            record.layerName[c.layer.size()] = '\0';
        record.story = -2;
        // Set to 1, so that the zeros found at bytes 133 to 135 can only come from writing.
        record.keepPositions = record.recreate = record.keepDimensions = 1;
        // Zero differs from the default of 80, so reading it back shows that a stored 0 is kept
        // and not taken for a missing width.
        record.rowWidth = 0.0;
        ASSERT_TRUE(WriteProjToolPrefs(record));
        const DataBlockHeader* header = nullptr;
        const char* data = WoxSettings().PrefStore().Find(WoxProjToolPrefs::kTag, &header);
        // Stops the test here if the block is absent, since the header and data are dereferenced
        // next.
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(header->size, 272);
        EXPECT_EQ(header->version, 0);
        EXPECT_EQ(std::string(data, c.stored.size()), c.stored);
        // For a name of 127 bytes this is a single zero, the terminator.
        EXPECT_EQ(std::string(data + c.stored.size(), 128 - c.stored.size()), std::string(128 - c.stored.size(), '\0'))
            << "the rest of the name's field zeros";
        EXPECT_EQ(std::string(data + 133, 3), std::string(3, '\0')) << "runtime flags stored as 0";
        CWoxProjContext context;
        ASSERT_TRUE(LoadProjToolPrefs(context));
        EXPECT_EQ(context.prefs.LayerName(), c.stored);
        EXPECT_EQ(context.prefs.story, -2);
        EXPECT_EQ(context.prefs.rowWidth, 0.0);
    }
}

TEST_F(ProjContextTest, ReadsItsSettingsFromTheMainSettings)
{
    InitConfigRecord(WoxEnvOwn().ConfigRecord());
    // The size of 4 holds "deu" and its terminator; this code makes the summary "Summe" and not
    // the English "Sum".
    std::snprintf(WoxEnvOwn().ConfigRecord().langCode, 4, "%s", "deu");
    const struct {
        const char* name;
        const char* projections;
        double boxes, left, top, right, bottom, proj;
        uint8_t midOut;
        const char* summary;
    } cases[] = {
        {"no settings: the defaults", "", 4, 1, 2, 1, 1, 0.5, 1, ""},
        {"every setting given",
         "<projections margboxes='6' margleft='0.1' margtop='0.2' margright='0.3' margbottom='0.4' margproj='0.7'>"
         "<text_summary><text lang='eng'>Sum</text><text lang='deu'>Summe</text></text_summary>"
         "<dimsettings><drill midout='0'/></dimsettings></projections>",
         6, 0.1, 0.2, 0.3, 0.4, 0.7, 0, "Summe"},
        {"midout other than 0 is on", "<projections><dimsettings><drill midout='2'/></dimsettings></projections>", 4,
         1, 2, 1, 1, 0.5, 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The order matters: the file is written, then loaded, and only then is the context made,
        // because its constructor takes the values from the loaded document.
        WriteRealFile(dataDir_ + "/WoxbuilderBlocks.xml",
                      std::string("<woxbuilder><settings><misc>") + c.projections + "</misc></settings></woxbuilder>");
        ASSERT_EQ(WoxSettings().BlocksXml().Load(true, nullptr), 0);
        CWoxProjContext context;
        EXPECT_DOUBLE_EQ(context.margBoxes, c.boxes);
        EXPECT_DOUBLE_EQ(context.margLeft, c.left);
        EXPECT_DOUBLE_EQ(context.margTop, c.top);
        EXPECT_DOUBLE_EQ(context.margRight, c.right);
        EXPECT_DOUBLE_EQ(context.margBottom, c.bottom);
        EXPECT_DOUBLE_EQ(context.margProj, c.proj);
        EXPECT_EQ(context.drillMidOut, c.midOut);
        EXPECT_EQ(context.summaryText, c.summary);
        // The node is expected to be empty exactly in the rows that give no summary text.
        EXPECT_EQ(context.summaryNode.IsEmpty(), std::string(c.summary).empty());
        // Making a context looks up no layer: the index stays 0 until ResolveLayer sets it.
        EXPECT_EQ(context.layerIndex, 0);
        EXPECT_EQ(context.prefs.rowWidth, 80.0);
        ASSERT_NE(context.refSet, nullptr);
        EXPECT_EQ(context.refSet->Count(), 0u);
    }
}

// The drawings' layer: found (a hidden one shown, a locked one unlocked), never made.
TEST_F(ProjContextTest, ResolvesTheDrawingsLayer)
{
    // The second argument holds the layer's flags: 1 for hidden, 2 for locked. The hidden bit is
    // checked again at the end.
    const int16_t plain = AddLayer("Drawings", 0);
    const int16_t hidden = AddLayer("Hidden drawings", 1);
    const int16_t locked = AddLayer("Locked drawings", 2);
    // The host stores the letter as the single byte E4, while the table asks for it as the UTF-8
    // pair C3 A4, so the lookup has to convert the name.
    const int16_t umlaut = AddLayer("Zeichnungen \xE4", 0);  // the host's code page
    const struct {
        const char* name;
        std::string layer;
        int32_t index;
    } cases[] = {
        {"a visible layer", "Drawings", plain},
        {"a hidden layer", "Hidden drawings", hidden},
        {"a locked layer", "Locked drawings", locked},
        {"a UTF-8 name in the host's code page", "Zeichnungen \xC3\xA4", umlaut},
        {"a missing layer is not made", "No such layer", -1},
        {"an empty name is layer 1", "", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CWoxProjContext context;
        context.prefs.SetLayerName(c.layer);
        // The result is both returned and kept in layerIndex, and -1 is kept too when the layer is
        // missing.
        EXPECT_EQ(context.ResolveLayer(), c.index);
        EXPECT_EQ(context.layerIndex, c.index);
    }
    // Asks the host itself, since an index of -1 alone would not prove that no layer was added.
    API_Attribute a{};
    a.header.typeID = API_LayerID;
    std::snprintf(a.header.name, sizeof a.header.name, "%s", "No such layer");
    EXPECT_NE(ACAPI_Attribute_Search(&a.header), NoError) << "the missing layer was not made";
    // Cleared so that the name from the search above does not go into the lookup by index.
    a = {};
    a.header.typeID = API_LayerID;
    a.header.index = hidden;
    ASSERT_EQ(ACAPI_Attribute_Get(&a), NoError);
    EXPECT_EQ(a.header.flags & 1, 0) << "the hidden layer is shown";
}

}  // namespace woxtest
