// The order of an element's layers when some lie in one plane (a layer of no thickness, a layer
// split in two parts): opened from any of its layers, whichever order the layer objects were
// made in, the layers come in the order of the type's entries they were made from, each takes
// its own entry, and saving them again keeps every layer's thickness.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ElemLayerFixture.h"
#include "UndoStep.h"
#include "elements/ElemDoc.h"
#include "elements/ElemParent.h"
#include "pieces/OpEnv.h"

namespace woxtest {

namespace {

std::string LayerOrderTypes(const char* coreOfFilm)
{
    return std::string("<woxbuilder><elem><elemtypes>\n"
                       "<elemtype id='CORE'><layers><layer type='core' thickness='0.1'/></layers></elemtype>\n"
                       "<elemtype id='THIN'><layers><layer type='thin' thickness='0'/></layers></elemtype>\n"
                       "<elemtype id='FILM'><layers><layer type='film' thickness='0'/><layer type='") +
           coreOfFilm +
           "' thickness='0.145'/><layer type='outer' thickness='0.03'/></layers></elemtype>\n"
           "<elemtype id='SPLIT'><layers><layer type='left' thickness='0.1'/>"
           "<layer type='right' spacepre='-0.1' thickness='0.05'/></layers></elemtype>\n"
           "<elemtype id='ZERO'><layers><layer type='a' thickness='0'/><layer type='b' thickness='0'/>"
           "<layer type='c' thickness='0'/></layers></elemtype>\n"
           "<elemtype id='REFTIE'><layers><layer type='film' thickness='0'/><layer ref='CORE'/></layers></elemtype>\n"
           "<elemtype id='REFS'><layers><layer ref='THIN'/><layer ref='CORE'/></layers></elemtype>\n"
           "</elemtypes></elem></woxbuilder>\n";
}

// A layer as it records its entry: its layer type and its type id.
std::string LayerOrderId(CWoxElem& layer)
{
    return std::string(layer.Settings().layerType) + "/" + layer.GetElemTypeIdText();
}

class ElemLayerOrderTest : public ElemLayerFixture {
protected:
    void UseTypes(const std::string& xml)
    {
        WriteRealFile(dataDir_ + "/WoxbuilderElements.xml", xml);
        GetElemDoc().Reset();
    }

    // A new element of the type along (0, 0)-(4, 0); with reversed its layer objects are made
    // last entry first. The GUIDs of its layers.
    std::vector<API_Guid> Make(const char* type, bool reversed)
    {
        std::vector<API_Guid> out;
        InUndoStep([&] {
            CWoxOpEnv env;
            env.Begin(false);
            CWoxElemParent parent;
            CWoxElemSettings record;
            record.bottomSet = true;
            record.topSet = true;
            record.bottomLevel = 0.0;
            record.topLevel = 2.5;
            parent.CreateFromType(type, record);
            for (auto& l : parent.Layers()) {
                l->Outline().SetFromLine(l->Settings(), {0, 0}, {4, 0}, 1.5707963267948966);
                PolyShape outline;
                outline.SetRect(0, 0, 4, 2.5);
                l->Outline().SetSinglePoly(outline);
            }
            if (reversed)
                std::reverse(parent.Layers().begin(), parent.Layers().end());
            parent.SaveAll();
            for (const auto& l : parent.Layers())
                out.push_back(l->Guid());
            EXPECT_TRUE(env.Close());
        });
        return out;
    }
};

}  // namespace

TEST_F(ElemLayerOrderTest, LayersInOnePlaneTakeTheirOwnEntries)
{
    struct Row {
        const char* name;
        const char* type;
        std::vector<std::string> ids;    // the layers in entry order
        std::vector<double> thickness;   // of each entry
        size_t master;                   // the master's index
        const char* coreOfFilm;          // FILM's second entry's type when the element is opened
    } rows[] = {
        {"a layer of no thickness on the core", "FILM", {"film/FILM", "core/FILM", "outer/FILM"}, {0, 0.145, 0.03}, 0,
         "core"},
        {"a layer split in two parts", "SPLIT", {"left/SPLIT", "right/SPLIT"}, {0.1, 0.05}, 0, "core"},
        {"three layers of no thickness", "ZERO", {"a/ZERO", "b/ZERO", "c/ZERO"}, {0, 0, 0}, 0, "core"},
        {"a layer of no thickness on a core by ref, the master", "REFTIE", {"film/REFTIE", "/CORE"}, {0, 0.1}, 1,
         "core"},
        {"entries by ref only, told apart by their refs", "REFS", {"/THIN", "/CORE"}, {0, 0.1}, 1, "core"},
        // The core's entry renamed since the element was made: the film still takes its own
        // place, the core the place left.
        {"an entry renamed since", "FILM", {"film/FILM", "core/FILM", "outer/FILM"}, {0, 0.145, 0.03}, 0, "frame"},
    };
    for (const Row& r : rows) {
        for (const bool reversed : {false, true}) {
            UseTypes(LayerOrderTypes("core"));
            const std::vector<API_Guid> made = Make(r.type, reversed);
            ASSERT_EQ(made.size(), r.ids.size());
            UseTypes(LayerOrderTypes(r.coreOfFilm));
            for (const API_Guid& from : made) {
                SCOPED_TRACE(testing::Message() << r.name << (reversed ? ", made last entry first" : "")
                                                << ", opened from layer " << (&from - made.data()));
                InUndoStep([&] {
                    CWoxOpEnv env;
                    env.Begin(false);
                    CWoxElemParent parent;
                    ASSERT_TRUE(parent.Open(from, true, nullptr, 0));
                    ASSERT_EQ(parent.Layers().size(), r.ids.size());
                    for (size_t i = 0; i < r.ids.size(); ++i) {
                        CWoxElem& layer = *parent.Layers()[i];
                        EXPECT_EQ(LayerOrderId(layer), r.ids[i]) << i;
                        EXPECT_DOUBLE_EQ(std::stod(layer.LayerRef().GetAttrText("thickness")), r.thickness[i]) << i;
                    }
                    size_t master = 99;
                    ASSERT_NE(parent.GetMasterElem(&master), nullptr);
                    EXPECT_EQ(master, r.master);
                    // Saved again, every layer keeps the thickness of its own entry.
                    parent.SaveAll();
                    EXPECT_TRUE(env.Close());
                });
                CWoxElemParent reread;
                ASSERT_TRUE(reread.Open(from, true, nullptr, 0));
                for (const auto& l : reread.Layers()) {
                    const std::string id = LayerOrderId(*l);
                    const size_t entry = size_t(std::find(r.ids.begin(), r.ids.end(), id) - r.ids.begin());
                    ASSERT_LT(entry, r.ids.size()) << id;
                    EXPECT_DOUBLE_EQ(GetNum(l->Guid(), "iThickness"), r.thickness[entry]) << id;
                }
            }
        }
    }
}

}  // namespace woxtest
