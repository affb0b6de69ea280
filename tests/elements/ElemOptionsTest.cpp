// Element options and corners against the simulated host: definitions of a test elements
// file whose scripts note every call in a file of the data folder, the option and corner
// documents of a layer, the passes, the re-apply chain and the stored blocks.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ElemScriptFixture.h"
#include "GSGuid.h"
#include "HostPaths.h"
#include "elements/ElemOptions.h"
#include "elements/ElemSettings.h"
#include "shell/DataBlockStore.h"
#include "shell/WoxSettings.h"

namespace woxtest {

namespace {

// The note script every definition refers to: Note(text) appends a line to calls.txt.
const char* const kNoteScript =
    "<script id='note'><![CDATA[function Note(s) local f = io.open('c:\\\\woxbuilder\\\\data\\\\calls.txt', 'a') "
    "f:write(s, '\\n') f:close() end]]></script>";

// An option definition whose Set and Reset note themselves with the text they get.
std::string Option(const std::string& id, const std::string& attrs, const std::string& body = "",
                   const std::string& children = "")
{
    return "<option id='" + id + "' " + attrs + ">" + children + "<script ref='note'><![CDATA[" +
           "function Set(t) Note('" + id + ".Set ' .. t) end function Reset(t) Note('" + id + ".Reset ' .. t) end " +
           body + "]]></script></option>";
}

XmlNode Doc(const std::string& xml) { return XmlParseText(xml, nullptr, nullptr); }

std::string Bytes(int32_t count, int32_t total, const std::vector<std::pair<int32_t, std::string>>& strings)
{
    std::string out;
    auto put = [&](int32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); };
    put(count);
    put(total);
    out.append(8, '\0');
    for (const auto& [len, text] : strings) {
        put(len);
        out += text;
    }
    return out;
}

}  // namespace

class ElemOptionsTest : public ElemScriptFixture {
protected:
    void SetUp() override
    {
        ElemScriptFixture::SetUp();
        const std::string options =
            Option("A", "ordernum='20'") + Option("B", "") + Option("C", "ordernum='5'") +
            Option("F", "ordernum='20'") + Option("P", "applystate='prespacing'") +
            Option("U", "reapplyupdate='1'") + Option("G", "idsettings='A'") +
            Option("H1", "", "function Has() return 1 end") + Option("H0", "", "function Has() return 0 end") +
            Option("R1", "", "", "<reapply id='H1'/>") + Option("R0", "", "", "<reapply id='H0'/>") +
            Option("X", "", "function Has() return 1 end", "<reapply id='Y'/>") +
            Option("Y", "", "function Has() return 1 end", "<reapply id='Z'/><reapply id='X'/>") +
            Option("Z", "", "function Has() return 1 end", "<reapply id='X'/>") +
            Option("K", "", "function Set(t) Note('K.Set ' .. t) gbCancel = true end", "<reapply id='H1'/>") +
            Option("BAD", "ordernum='1'", "function Set(t) error('bad option') end") +
            "<option id='NOSCRIPT' ordernum='2'/>" +
            "<option id='N' name='Plain'><script>function Settings(t) if t == 'nil' then return nil end "
            "return t .. ' & more' end</script></option>" +
            "<option id='NM' name='Named'><script>function GetName(p, n) return p .. n .. '!' end</script></option>" +
            "<option id='" + std::string(120, 'L') + "' ordernum='1'><script ref='note'>function Set(t) "
            "Note('long ' .. t) end</script></option>";
        const std::string corners =
            "<corner id='T1' ordernum='20'><script ref='note'>function OnPlanksCreated(t, g, l, n) "
            "Note('T1 ' .. t .. ' ' .. (g == gGuidElem and 'current' or g) .. ' ' .. l .. ' ' .. n) end "
            "function Set(t, g, n) Note('T1.Set ' .. t .. ' ' .. n) end</script></corner>"
            "<corner id='T2' ordernum='10'><script ref='note'>function OnPlanksCreated(t, g, l, n) "
            "Note('T2 ' .. t .. ' ' .. l .. ' ' .. n) end</script></corner>";
        WriteElemDoc(kNoteScript, options, corners);
    }

    // The calls noted since the last look, one per line.
    std::string Calls()
    {
        const std::string path = dataDir_ + "/calls.txt";
        std::ifstream in(path);
        std::stringstream all;
        all << in.rdbuf();
        in.close();
        std::remove(path.c_str());
        return all.str();
    }

    CWoxElem& LayerWith(const std::string& options, const std::string& corners = "")
    {
        CWoxElem& layer = ScriptLayer();
        layer.XmlDocs().first = options.empty() ? XmlNode() : Doc(options);
        layer.XmlDocs().second = corners.empty() ? XmlNode() : Doc(corners);
        CWoxElemSettings::SetText(layer.Settings().layerType, "core");
        return layer;
    }

    static COptionBase Bound(const char* id)
    {
        COptionBase o = COptionBase::InitOption();
        EXPECT_TRUE(o.FindById(id)) << id;
        return o;
    }
};

// The passes: only entries switched on with an id, in ordernum order (equal ones in the
// document's order), before or after spacing, mode 2 Reset then Set; a failing option and
// one without a script are logged and the next one follows.
TEST_F(ElemOptionsTest, ApplyOptionsPasses)
{
    const std::string entries =
        "<elemoptions><option id='B' state='1'>b</option><option id='F' state='1'>f</option>"
        "<option id='A' state='1'>a</option><option id='C' state='1'>c</option><option id='D' state='0'/>"
        "<option id='E'/><option state='1'/><option id='P' state='1'>p</option>"
        "<option id='U' state='1'>u</option><option id='G' state='1'/><option id='MISSING' state='1'/>"
        "<option id='BAD' state='1'/><option id='NOSCRIPT' state='1'/></elemoptions>";
    struct Row {
        int32_t mode;
        const char* calls;
    };
    const Row rows[] = {
        {1, "C.Set c\nF.Set f\nA.Set a\nB.Set b\nU.Set u\nG.Set a\n"},
        {0, "P.Set p\n"},
        {2, "U.Reset u\nU.Set u\n"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.mode);
        CWoxElem& layer = LayerWith(entries);
        const size_t logFrom = WoxSettings().LogLineCount();
        ApplyOptions(layer.XmlDocs().first, layer, r.mode);
        EXPECT_EQ(Calls(), r.calls);
        const std::string log = Log(logFrom);
        if (r.mode == 1) {
            EXPECT_THAT(log, ::testing::HasSubstr("ApplyOptions/Set: Skipping element option when creating planks"));
            EXPECT_THAT(log, ::testing::HasSubstr("Lua: "));
            EXPECT_THAT(log, ::testing::HasSubstr("bad option"));
        }
        EXPECT_THAT(log, ::testing::HasSubstr("ApplyOptions/Parse: Skipping element option when creating planks"));
        EXPECT_THAT(log, ::testing::HasSubstr("Path script is missing."));
    }
}

// The re-apply chain: an option on whose Has answers 1 is reset before and set after; Has 0
// leaves it alone; an entry that is off is not followed; a definition already in the chain
// is passed over, so a ring of two runs each call once and a longer ring ends; gbCancel ends
// the call and the chain is not set again.
TEST_F(ElemOptionsTest, ReapplyChain)
{
    struct Row {
        const char* name;
        const char* id;
        const char* entries;
        const char* calls;
    };
    const Row rows[] = {
        {"Has 1", "R1", "<option id='H1' state='1'>h</option><option id='R1' state='1'>r</option>",
         "H1.Reset h\nR1.Set r\nH1.Set h\n"},
        {"Has 0", "R0", "<option id='H0' state='1'>h</option><option id='R0' state='1'>r</option>", "R0.Set r\n"},
        {"off", "R1", "<option id='H1' state='0'>h</option><option id='R1' state='1'>r</option>", "R1.Set r\n"},
        {"a ring of two", "X", "<option id='X' state='1'>x</option><option id='Y' state='1'>y</option>",
         "Y.Reset y\nX.Set x\nY.Set y\n"},
        {"a ring of three", "X",
         "<option id='X' state='1'>x</option><option id='Y' state='1'>y</option><option id='Z' state='1'>z</option>",
         "Z.Reset z\nY.Reset y\nZ.Set z\nX.Set x\nZ.Reset z\nY.Set y\nZ.Set z\n"},
        {"gbCancel", "K", "<option id='H1' state='1'>h</option><option id='K' state='1'>k</option>",
         "H1.Reset h\nK.Set k\n"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CWoxElem& layer = LayerWith(std::string("<elemoptions>") + r.entries + "</elemoptions>");
        Bound(r.id).Set(layer);
        EXPECT_EQ(Calls(), r.calls);
    }
    // A failing script raises "Lua: %s" on its definition outside the passes.
    CWoxElem& layer = LayerWith("<elemoptions/>");
    try {
        Bound("BAD").Set(layer);
        ADD_FAILURE() << "no error";
    } catch (const XMLException& e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr("Lua: "));
        EXPECT_THAT(e.what(), ::testing::HasSubstr("bad option"));
        EXPECT_EQ(XmlFindAttr(e.Node(), "id"), "BAD");
    }
    // Reset of a script without Reset does nothing.
    COptionBase plain = Bound("N");
    plain.Reset(layer);
    EXPECT_EQ(Calls(), "");
}

// Settings text, names, states and buttons.
TEST_F(ElemOptionsTest, SettingsNamesStates)
{
    CWoxElem& layer = LayerWith("<elemoptions><option id='N' state='1'>a &amp;lt; b</option></elemoptions>");
    COptionBase n = Bound("N");
    EXPECT_TRUE(n.HasSettings());
    EXPECT_EQ(GetElemOptionText(n, &layer, 0), "a < b") << "kept escaped, read unescaped";
    XmlNode entry;
    ASSERT_TRUE(FindOrCreateElemOption(layer.XmlDocs().first, "N", entry, false));
    EXPECT_TRUE(n.RunSettings(entry));
    EXPECT_EQ(GetElemOptionText(n, &layer, 0), "a < b & more");
    EXPECT_EQ(std::string(XmlGetText(entry, nullptr, true)), "a &lt; b &amp; more");
    XmlNode nilEntry = Doc("<option id='N'>nil</option>");
    EXPECT_FALSE(n.RunSettings(nilEntry));
    EXPECT_EQ(n.GetName("x"), "Plain");
    EXPECT_EQ(Bound("NM").GetName("pre "), "pre Named!");
    EXPECT_FALSE(Bound("A").HasSettings());

    const XmlNode states = Doc("<elemoptions><option id='on' state='1'/><option id='off' state='0'/>"
                               "<option id='none'/><option id='odd' state='yes'/></elemoptions>");
    EXPECT_EQ(GetElemOptionState(states, "on"), 1);
    EXPECT_EQ(GetElemOptionState(states, "off"), 0);
    EXPECT_EQ(GetElemOptionState(states, "odd"), 0);
    EXPECT_EQ(GetElemOptionState(states, "none"), -1);
    EXPECT_EQ(GetElemOptionState(states, "missing"), -1);
    EXPECT_EQ(GetElemOptionState(XmlNode(), "on"), -1);
    EXPECT_TRUE(IsOptionButton(Doc("<option type='button'/>")));
    EXPECT_FALSE(IsOptionButton(Doc("<option type='Button'/>")));
    EXPECT_EQ(GetOptionOrder(Doc("<option/>")), 100);
    EXPECT_EQ(GetOptionOrder(Doc("<option ordernum='7'/>")), 7);
    EXPECT_THROW(COptionBase::InitOption().GetLua(), std::runtime_error);
}

// Ids are looked up and created whole: one of 120 characters, and one that shares its first
// 49 characters with another; an id that cannot stand in a path is refused.
TEST_F(ElemOptionsTest, LongIds)
{
    const std::string longId(120, 'L');
    const std::string other = std::string(49, 'L') + "other";
    XmlNode root;
    XmlNode made;
    EXPECT_FALSE(FindOrCreateElemOption(root, other.c_str(), made, true));
    EXPECT_FALSE(FindOrCreateElemOption(root, longId.c_str(), made, true));
    EXPECT_EQ(XmlFindAttr(made, "id"), longId) << "created whole";
    made.Raw().append_attribute("state").set_value("1");
    XmlNode found;
    EXPECT_TRUE(FindOrCreateElemOption(root, longId.c_str(), found, false));
    EXPECT_EQ(found, made);
    EXPECT_EQ(GetElemOptionState(root, longId.c_str()), 1);
    EXPECT_EQ(GetElemOptionState(root, other.c_str()), -1);
    EXPECT_EQ(root.ChildCount(), 2);
    EXPECT_THROW(FindOrCreateElemOption(root, "it's", found, true), XMLException);
    EXPECT_EQ(root.ChildCount(), 2) << "nothing made";

    // The definition of the long id is found and runs.
    CWoxElem& layer = LayerWith("<elemoptions><option id='" + longId + "' state='1'>t</option></elemoptions>");
    ApplyOptions(layer.XmlDocs().first, layer, 1);
    EXPECT_EQ(Calls(), "long t\n");
    COptionBase bad = COptionBase::InitOption();
    EXPECT_THROW(bad.FindById("x' or @id='A"), XMLException);
}

// Corners: only "corner<n>" with n not 0 and an id, in ordernum order, each with its own n;
// the corner after planks gets the corner's text, the plank layer's GUID (made current) and
// layer type; setting a corner passes its text, the layer and n.
TEST_F(ElemOptionsTest, Corners)
{
    CWoxElem& layer =
        LayerWith("<elemoptions/>", "<elemcorners><corner1 id='T1'>one</corner1><corner2 id='T2'>two</corner2>"
                                    "<corner0 id='T1'>zero</corner0><cornerx id='T1'/><corner3>none</corner3>"
                                    "<corner4 id='MISSING'/></elemcorners>");
    ApplyCornersPreSpacingPlanks(layer, layer);
    EXPECT_EQ(Calls(), "T2 two core 2\nT1 one current core 1\n");
    COptionBase t1 = COptionBase::InitCorner();
    ASSERT_TRUE(t1.FindById("T1"));
    t1.SetCorner(layer, 1);
    EXPECT_EQ(Calls(), "T1.Set one 1\n");

    ElemXmlPair docs;
    XmlNode entry;
    EXPECT_TRUE(SetElemCornerType(docs, 2, "T1", &entry));
    EXPECT_EQ(std::string(entry.Name()), "corner2");
    EXPECT_FALSE(SetElemCornerType(docs, 2, "T1"));
    EXPECT_TRUE(SetElemCornerType(docs, 2, "T2"));
    EXPECT_TRUE(SetElemCornerType(docs, 2, ""));
    EXPECT_FALSE(SetElemCornerType(docs, 2, ""));
    EXPECT_FALSE(FindOrCreateElemCorner(docs, 2, entry, false));
    EXPECT_EQ(std::string(docs.second.Name()), "elemcorners");
}

// The stored blocks: written, read and written again byte for byte, on a layer and as the
// defaults of the main configuration file; short, oversized and damaged blocks.
TEST_F(ElemOptionsTest, StoredBlocks)
{
    ElemXmlPair docs{Doc("<elemoptions><option id='A' state='1'>x &amp;amp; y \xE4</option></elemoptions>"),
                     Doc("<elemcorners><corner1 id='T1' state='1'>c</corner1></elemcorners>")};
    const std::string bytes = FormatElemXmlBlock(docs);
    EXPECT_EQ(bytes.size() % 8, 0u);
    int32_t head[2];
    std::memcpy(head, bytes.data(), 8);
    EXPECT_EQ(head[0], 2);
    EXPECT_EQ(head[1], int32_t(bytes.size()));
    EXPECT_NE(bytes.find("\xC3\xA4"), std::string::npos) << "stored as UTF-8";

    ElemXmlPair back;
    ASSERT_TRUE(ParseElemXmlBlock(bytes.data(), bytes.size(), back));
    EXPECT_EQ(FormatElemXmlBlock(back), bytes);
    XmlNode entry;
    ASSERT_TRUE(FindOrCreateElemOption(back.first, "A", entry, false));
    EXPECT_EQ(std::string(XmlGetText(entry, nullptr, true)), "x &amp; y \xE4");

    DataBlockStore store;
    WriteElemXmlBlocks(docs, &store);
    ElemXmlPair fromStore;
    ASSERT_TRUE(ReadElemXmlBlocks(fromStore, &store));
    EXPECT_EQ(FormatElemXmlBlock(fromStore), bytes);

    ElemXmlPair none;
    EXPECT_FALSE(ReadElemXmlBlocks(none, nullptr)) << "no defaults yet";
    WriteElemXmlBlocks(docs, nullptr);
    ElemXmlPair defaults;
    ASSERT_TRUE(ReadElemXmlBlocks(defaults, nullptr));
    EXPECT_EQ(FormatElemXmlBlock(defaults), bytes);

    // A document that does not parse is empty and logged; the other one is read.
    const size_t from = Log().size();
    const std::string broken = Bytes(2, 16 + 4 + 3 + 4 + 4, {{3, "<a>"}, {4, "<b/>"}});
    DataBlockStore damaged;
    damaged.SetBlock(kElemOptionsTag, int32_t(broken.size()), 0, broken.data());
    ElemXmlPair partly;
    ASSERT_TRUE(ReadElemXmlBlocks(partly, &damaged));
    EXPECT_TRUE(partly.first.IsEmpty());
    EXPECT_FALSE(partly.second.IsEmpty());
    EXPECT_THAT(Log().substr(from), ::testing::HasSubstr("ReadElemXmlBlocks"));

    const std::string a = FormatElemXmlBlock({docs.first, XmlNode()}).substr(20);
    const std::string optionText = a.substr(0, a.find('\0'));
    struct Row {
        const char* name;
        std::string block;
        bool options, corners;
    };
    const Row rows[] = {
        {"15 bytes", std::string(15, '\0'), false, false},
        {"a stated size beyond the block", Bytes(2, 400, {{int32_t(optionText.size()), optionText}}), false, false},
        {"a stated size below 16", Bytes(2, 8, {}), false, false},
        {"a second string of negative length", Bytes(2, 16 + 4 + int32_t(optionText.size()) + 4,
                                                     {{int32_t(optionText.size()), optionText}, {-5, ""}}),
         true, false},
        {"a first string of negative length", Bytes(2, 16 + 4 + 4 + 4, {{-5, ""}, {4, "<x/>"}}), false, true},
        {"a string longer than the block", Bytes(2, 16 + 4 + 10, {{1000, std::string(10, 'x')}}), false, false},
        {"not XML", Bytes(2, 16 + 4 + 3, {{3, "<a>"}}), false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ElemXmlPair out{Doc("<old/>"), Doc("<old/>")};
        ParseElemXmlBlock(r.block.data(), r.block.size(), out);
        EXPECT_EQ(!out.first.IsEmpty(), r.options);
        EXPECT_EQ(!out.second.IsEmpty(), r.corners);
    }
}

}  // namespace woxtest
