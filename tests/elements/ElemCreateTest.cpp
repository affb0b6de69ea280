// New elements made from element types against the simulated host: layers stacked against
// the normal, presets in their order, default options, the master and other layers; then
// saved as grouped, linked objects.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ElemLayerFixture.h"
#include "HostApp.h"
#include "LibraryParts.h"
#include "UndoStep.h"
#include "elements/ElemCreate.h"
#include "elements/ElemDoc.h"
#include "elements/ElemOptions.h"
#include "elements/ElemParent.h"
#include "pieces/OpEnv.h"
#include "shell/ApiForward.h"
#include "shell/AcadException.h"
#include "shell/WoxSettings.h"

namespace woxtest {

namespace {

// Every preset level sets iRotY to its number (the later wins) and a parameter of its own.
const char* const kTypes =
    "<woxbuilder><elem><settings><newelem><objparam name='iRotY'>2</objparam>"
    "<objparam name='iShowElemType'>2</objparam></newelem></settings><elemtypes>\n"
    "<elemtype id='T3'><layers><layer type='inner' thickness='0.05' spacepre='0'/>"
    "<layer type='core' thickness='0.15' spacepre='0.01'/><layer type='outer' thickness='0.02'/></layers>"
    "<settings><newelem><objparam name='iRotY'>3</objparam></newelem>"
    "<masterelem><objparam name='iRotY'>4</objparam></masterelem>"
    "<slaveelem><objparam name='iRotY'>5</objparam></slaveelem></settings>"
    "<options><option id='O1'>text one</option><option>no id</option><option id='O2'/></options></elemtype>\n"
    "<elemtype id='S1'><layers><layer type='core' thickness='0.1'/></layers>"
    "<settings><newelem><objparam name='iRotY'>3</objparam></newelem>"
    "<masterelem><objparam name='iRotY'>4</objparam></masterelem></settings></elemtype>\n"
    "<elemtype id='CORE'><layers><layer type='core' thickness='0.1'/></layers></elemtype>\n"
    "<elemtype id='CC'><layers><layer ref='CORE' spacepre='0.5'/><layer type='core' thickness='0.1'/></layers>"
    "</elemtype>\n"
    "</elemtypes></elem></woxbuilder>\n";

}  // namespace

// Supplies the element types and the lowest preset level, and a record that the tests pass to
// CreateFromType. The new layers exist only in memory until SaveAll, so most tests look at them
// through the parent and need no undo step.
class ElemCreateTest : public ElemLayerFixture {
protected:
    void SetUp() override
    {
        ElemLayerFixture::SetUp();
        WriteRealFile(dataDir_ + "/WoxbuilderElements.xml", kTypes);
        GetElemDoc().Reset();
        // The projection base is the level below the file's newelem: it sets iRotY to 1, which
        // later levels replace, and iManualPlankId, which no other level sets and which therefore
        // shows that this level was applied.
        WriteRealFile(dataDir_ + "/WoxbuilderBlocks.xml",
                      "<woxbuilder><materials/><settings><misc><projections><projbase>"
                      "<objparam name='iRotY'>1</objparam><objparam name='iManualPlankId'>1</objparam>"
                      "</projbase></projections></misc></settings></woxbuilder>");
        ASSERT_EQ(WoxSettings().BlocksXml().Load(true, nullptr), 0);
        // With the record's own offset at zero, the expected layer offsets come from the types'
        // thicknesses and gaps alone.
        record_.normalOffset = 0.0;
    }

    static double Num(CWoxElem& layer, const char* name)
    {
        // The odd start value comes back if GetNum sets nothing, so a parameter that is missing
        // cannot be mistaken for one that is 0.
        double v = -12345;
        layer.Params().GetNum(name, v);
        return v;
    }

    CWoxElemSettings record_;
};

TEST_F(ElemCreateTest, LayersOfTheTypes)
{
    struct Row {
        const char* name;
        const char* type;
        std::vector<double> offsets;
        std::vector<double> rotY;   // which preset won
        std::vector<std::string> layerTypes;
        const char* whole;          // master's whole type id
        bool duplicateLogged;
    };
    // Each layer lies below the one before by that layer's thickness and its own spacepre. For T3
    // this gives 0, then 0 - 0.05 - 0.01 = -0.06, then -0.06 - 0.15 = -0.21. In CC the first gap
    // counts too: -0.5, then -0.5 - 0.1 = -0.6 with the thickness taken from CORE. The master
    // preset 4 and the slave preset 5 apply only with several layers, so S1 stays at 3 although it
    // has a masterelem, and CC, without presets of its own, keeps the file's 2.
    const Row rows[] = {
        {"three layers: the first is the master", "T3", {0, -0.06, -0.21}, {4, 5, 5}, {"inner", "core", "outer"}, "T3", false},
        {"a single layer", "S1", {0}, {3}, {"core"}, "", false},
        {"two core entries", "CC", {-0.5, -0.6}, {2, 2}, {"", "core"}, "CC", true},
        {"an undefined type", "NONE", {}, {}, {}, "", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Remembers where the log ends now, so that an error logged by an earlier row is not taken
        // for this one's.
        const size_t from = Log().size();
        CWoxElemParent parent;
        parent.CreateFromType(r.type, record_);
        ASSERT_EQ(parent.Layers().size(), r.offsets.size());
        for (size_t i = 0; i < r.offsets.size(); ++i) {
            SCOPED_TRACE(i);
            CWoxElem& layer = *parent.Layers()[i];
            EXPECT_EQ(layer.Guid(), APINULLGuid) << "nothing written";
            EXPECT_NEAR(layer.Settings().normalOffset, r.offsets[i], 1e-12);
            EXPECT_EQ(std::string(layer.Settings().layerType), r.layerTypes[i]);
            EXPECT_EQ(Num(layer, "iRotY"), r.rotY[i]);
            EXPECT_EQ(Num(layer, "iManualPlankId"), 1) << "projection base";
            EXPECT_EQ(Num(layer, "iShowElemType"), 2) << "the file's newelem";
            EXPECT_EQ(Num(layer, "iProjAsElem"), 1);
            EXPECT_FALSE(layer.LayerRef().IsEmpty());
        }
        // An undefined type leaves the parent without layers, so there is no master to ask.
        if (!r.offsets.empty()) {
            CWoxElem& master = *parent.GetMasterElem();
            EXPECT_EQ(std::string(master.Settings().wholeTypeId), r.whole);
            // Filled with a question mark first, so that an empty text written by GetStr can be
            // told from a buffer it never touched.
            char show[64] = "?";
            master.Params().GetStr("iElemTypeIdShow", show, int32_t(sizeof show));
            EXPECT_EQ(std::string(show), r.offsets.size() > 1 ? r.type : "");
        }
        EXPECT_EQ(Log().substr(from).find("ERROR: Multi layer element type") != std::string::npos,
                  r.duplicateLogged);
    }
    // The duplicate line as logged, once.
    const size_t from = Log().size();
    CWoxElemParent cc;
    cc.CreateFromType("CC", record_);
    const std::string log = Log().substr(from);
    const std::string line = "ERROR: Multi layer element type CC: Element layers must have unique "
                             "type=\"xxx\" attributes. Duplicate=core\n";
    // Position 0 means the error is the first thing the creation logged. The next search starts at
    // 1 to step over this line's own ERROR and find a second one, if there is any.
    EXPECT_EQ(log.find(line), 0u) << log;
    EXPECT_EQ(log.find("ERROR", 1), std::string::npos) << "once";
}

// The type's options with an id, switched on with their text; the element type id of each
// layer's own entry.
TEST_F(ElemCreateTest, OptionsAndTypeIds)
{
    CWoxElemParent parent;
    parent.CreateFromType("T3", record_);
    ASSERT_EQ(parent.Layers().size(), 3u);
    CWoxElem& layer = *parent.Layers()[0];
    const XmlNode& options = layer.XmlDocs().first;
    // T3 has three option entries, but the one without an id is left out.
    EXPECT_EQ(options.ChildCount(), 2);
    EXPECT_EQ(GetElemOptionState(options, "O1"), 1);
    EXPECT_EQ(GetElemOptionState(options, "O2"), 1);
    XmlNode o1;
    // The cast is needed because the function takes a node it may change, while the options are
    // held here by const reference.
    ASSERT_TRUE(FindOrCreateElemOption(const_cast<XmlNode&>(options), "O1", o1, false));
    EXPECT_STREQ(XmlGetText(o1, nullptr, true), "text one");
    EXPECT_EQ(layer.GetElemTypeIdText(), "T3");
    CWoxElemParent cc;
    cc.CreateFromType("CC", record_);
    EXPECT_EQ(cc.Layers()[0]->GetElemTypeIdText(), "CORE") << "an entry's ref names its type";
    EXPECT_EQ(cc.Layers()[1]->GetElemTypeIdText(), "CC");
}

// The host layer the record names, or the tool default's when there is none of that name.
TEST_F(ElemCreateTest, HostLayerOfTheRecord)
{
    const int16_t walls = AddLayer("Element walls", 0);
    struct Row {
        const char* layerName;
        int16_t expected;
    };
    // Asks the host for the object tool's default layer instead of assuming a number. The type has
    // to be set before the call, as it tells the host which tool is meant.
    const int16_t toolDefault = [] {
        API_Element e{};
        e.header.typeID = API_ObjectID;
        API_ElementMemo m{};
        ACAPI_Element_GetDefaults(&e, &m);
        return e.header.layer;
    }();
    for (const Row& r : {Row{"Element walls", walls}, Row{"Missing", toolDefault}, Row{"", toolDefault}}) {
        SCOPED_TRACE(r.layerName);
        // The record is shared by all rows, so each row overwrites the name left by the one
        // before, the last one with an empty text.
        CWoxElemSettings::SetText(record_.hostLayer, r.layerName, true);
        CWoxElemParent parent;
        parent.CreateFromType("S1", record_);
        EXPECT_EQ(parent.Layers().front()->Elem().header.layer, r.expected);
    }
}

// Saving the new element creates its objects, grouped and linked, with the presets.
TEST_F(ElemCreateTest, SavedAsGroupedLinkedObjects)
{
    CWoxElemParent parent;
    parent.CreateFromType("T3", record_);
    // Every layer gets the same 4 x 2.5 rectangle before saving, as the type itself describes only
    // layers and no extent.
    for (auto& l : parent.Layers())
        l->Outline().SetSinglePoly([] {
            PolyShape p;
            p.SetRect(0, 0, 4, 2.5);
            return p;
        }());
    InUndoStep([&] {
        CWoxOpEnv env;
        env.Begin(false);
        parent.SaveAll();
        EXPECT_TRUE(env.Close());
    });
    // The GUIDs are collected after the command has closed; they exist only now, and everything
    // below reads the stored objects through them.
    std::vector<API_Guid> made;
    for (auto& l : parent.Layers()) {
        ASSERT_NE(l->Guid(), APINULLGuid);
        made.push_back(l->Guid());
    }
    const API_Guid group = Fetch(made[0]).header.groupGuid;
    EXPECT_NE(group, APINULLGuid);
    for (size_t i = 0; i < made.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Fetch(made[i]).header.groupGuid, group);
        // The first layer is the master and keeps preset 4, the two others have 5, so the presets
        // of each layer have reached its own object.
        EXPECT_EQ(GetNum(made[i], "iRotY"), i == 0 ? 4 : 5);
        EXPECT_EQ(GetNum(made[i], "iManualPlankId"), 1);
        EXPECT_EQ(GetNum(made[i], "iShowElemType"), 2);
        CWoxElemRefList refs;
        refs.Load(made[i], false);
        EXPECT_EQ(refs.Refs().Count(), 2u) << "linked to the two others";
    }
    // Opening any one layer should bring in the whole element through the stored links; here the
    // first layer's GUID yields all three.
    CWoxElemParent reopened;
    ASSERT_TRUE(reopened.Open(made[0], true, nullptr, 0));
    EXPECT_EQ(reopened.Layers().size(), 3u);
    EXPECT_EQ(GetElemOptionState(reopened.FindElem(made[0])->XmlDocs().first, "O1"), 1) << "options stored";
}

// Without the element library part the creation stops with its error; nothing is written.
TEST_F(ElemCreateTest, LibraryPartMissing)
{
    // The types file is still in place, so T3 itself is found and the creation gets as far as
    // needing the library part.
    hostapp::Library::Get().Clear();
    // Declared outside the try block so that its layers can still be examined after the exception.
    CWoxElemParent parent;
    try {
        parent.CreateFromType("T3", record_);
        // Reached only if nothing was thrown. An exception of another type is not caught below and
        // fails the test as well.
        ADD_FAILURE() << "made";
    } catch (const vx::CAcadException& e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr("WoxElement"));
    }
    for (auto& l : parent.Layers())
        EXPECT_EQ(l->Guid(), APINULLGuid);
}

}  // namespace woxtest
