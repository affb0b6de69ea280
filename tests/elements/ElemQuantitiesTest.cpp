// The quantities of element layers and the request "elem_quantities": a layer 6 m long and
// 2.4 m high with a hole of 1 m^2, 0.2 thick, of a type without a density (0.05): 2.68 m^3
// and 134 kg; without planks and boards the tables have no plank, board or extent entries;
// the linked flag 0 lists only the given layer.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ElemLayerFixture.h"
#include "GSGuid.h"
#include "HostApp.h"
#include "LibraryParts.h"
#include "UndoStep.h"
#include "elements/Elem.h"
#include "elements/ElemParentLua.h"
#include "elements/ElemPlanks.h"
#include "elements/ElemQuantities.h"
#include "pieces/OpEnv.h"
#include "pieces/ElemToPlank.h"
#include "pieces/body/PlankBody.h"
#include "pieces/handlers/PlankHandlerPlank.h"
#include "shell/WoxSettings.h"
#include "shell/XmlAccess.h"

namespace woxtest {

namespace {

// Each row is x, y and a flag; -1 closes a contour, so the first four points are the outline and
// the last four the hole. The area is 6 * 2.4 - 1 * 1 = 13.4, which at 0.2 thick gives 2.68.
const std::vector<PolyRow> kQuantHoled = {{0, 0, 0}, {6, 0, 0}, {6, 2.4, 0}, {0, 2.4, -1},
                                          {1, 1, 0}, {2, 1, 0}, {2, 2, 0}, {1, 2, -1}};

// Runs the code as a script node and returns an empty string, or the exception's text if the run
// throws. The helper e is put in front in the same chunk, so a script can call a function that is
// expected to fail and keep its error text as a value; on success e gives only 'ok' and drops the
// results. The CDATA section lets the Lua code use < and & unescaped, but it must not contain the
// closing mark of that section.
std::string QuantRun(CWoxElemLua& lua, const std::string& code)
{
    const XmlNode node = XmlParseText(
        "<t><![CDATA[function e(...) local ok, err = pcall(...) if ok then return 'ok' end return tostring(err) end\n" +
            code + "]]></t>",
        nullptr, nullptr);
    try {
        lua.RunFromXml(node);
    } catch (const std::exception& ex) {
        return ex.what();
    }
    return "";
}

// Reads a global as text: nil becomes "nil", and a value Lua cannot turn into a string, such as a
// table or a boolean, becomes "?". The text is copied before the pop, because Lua's pointer is
// good only while the value is on the stack.
std::string QuantGlobal(lua_State* L, const char* name)
{
    lua_getglobal(L, name);
    std::string out = lua_isnil(L, -1) ? "nil" : (lua_tostring(L, -1) != nullptr ? lua_tostring(L, -1) : "?");
    lua_pop(L, 1);
    return out;
}

}  // namespace

// The shipped plank part: the layer's body is taken as a plank of it.
class ElemQuantitiesTest : public ElemLayerFixture {
protected:
    void SetUp() override
    {
        ElemLayerFixture::SetUp();
        hostapp::LibraryPart part;
        std::string error;
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs against the
        // fixture's small plank part by mistake.
        ASSERT_TRUE(hostapp::Library::ParsePart(
            ReadRealFile(std::string(WOX_SOURCE_DIR) + "/data/library/01-plank.json"), part, error))
            << error;
        // In the place of the fixture's small plank part, every other part where it was.
        std::vector<hostapp::LibraryPart> parts = hostapp::Library::Get().Parts();
        const int32_t at = hostapp::Library::Get().IndexOfName("Test Plank");
        // The index counts from 1, so it must be above 0 before at - 1 is used as a position in
        // the vector.
        ASSERT_GT(at, 0);
        parts[size_t(at - 1)] = part;
        // The vector is a copy, so clearing the library leaves it whole; adding the parts back in
        // the same order keeps their indexes.
        hostapp::Library::Get().Clear();
        for (const hostapp::LibraryPart& p : parts)
            hostapp::Library::Get().Add(p);
        WoxSettings().UpdateLibraryKinds();
    }
};

TEST_F(ElemQuantitiesTest, LayerVolumesAndWeights)
{
    // The weight is volume * density * 1000: 2.68 * 0.05 * 1000 = 134, and with 0.45 it is 1206.
    // The whole layer has 6 * 2.4 * 0.1 = 1.44, so 72.
    struct Row {
        const char* name;
        const char* type;
        double thickness;
        std::vector<PolyRow> polygon;
        double volume, weight;
    } rows[] = {
        {"holed, default density", "IN", 0.2, kQuantHoled, 2.68, 134.0},
        {"holed, density 0.45", "W1", 0.2, kQuantHoled, 2.68, 1206.0},
        {"whole, 0.1 thick", "IN", 0.1, RectRows(0, 0, 6, 2.4), 1.44, 72.0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        LayerPlacement p;
        p.thickness = r.thickness;
        p.polygon = r.polygon;
        p.typeId = r.type;
        const API_Guid g = PlaceLayer(p);
        InUndoStep([&] {
            CWoxOpEnv env;
            env.Begin(false);
            CWoxElem layer;
            layer.Open(g);
            ElemQuantities q;
            // A stale value put in on purpose: the zero expected below shows that the calculation
            // resets its output and does not add to what it finds.
            q.plankVolume = 99.0;
            layer.CalcQuantities(q);
            EXPECT_NEAR(q.elemVolume, r.volume, 1e-9);
            // No plank is taken off here, so the reduced values must equal the full ones.
            EXPECT_NEAR(q.elemVolumeReduced, r.volume, 1e-9);
            EXPECT_NEAR(q.elemWeight, r.weight, 1e-6);
            EXPECT_NEAR(q.elemWeightReduced, r.weight, 1e-6);
            EXPECT_EQ(q.plankVolume, 0.0);
            EXPECT_EQ(q.plankWeight, 0.0);
            EXPECT_EQ(q.boardPanelVolume, 0.0);
            EXPECT_EQ(q.boardPanelWeight, 0.0);
            env.End();
        });
    }
}

// The layer of "IN" (0.05) 6 x 2.4 with its hole, 0.2 thick, along x at the origin: its body
// spans y 0 to 0.2. Planks of 1 x 0.1 x 0.2 (0.02 m^3, 9.2 kg at the default density).
TEST_F(ElemQuantitiesTest, PlanksOfTheLayer)
{
    struct PlankAt {
        double x, y, z;
        uint8_t linkFlags;
    };
    // The reduced volume loses only the part of a plank that lies inside the layer, while the
    // plank volume counts the plank whole. A plank astride the face at y 0.2 takes off half of its
    // 0.02, giving 2.67; one fully outside takes off nothing but still counts 0.02. Planks with
    // either link flag do neither. All of them stand clear of the hole, which spans 1 to 2 in x
    // and in height.
    struct Row {
        const char* name;
        std::vector<PlankAt> planks;
        double reduced, plankVolume;
    } rows[] = {
        {"inside", {{3, 0.1, 0.5, 0}}, 2.66, 0.02},
        {"outside", {{3, 5, 0.5, 0}}, 2.68, 0.02},
        {"half out across the face", {{3, 0.2, 0.5, 0}}, 2.67, 0.02},
        {"inside and outside", {{3, 0.1, 0.5, 0}, {3, 5, 0.5, 0}}, 2.66, 0.04},
        {"owned elsewhere, through a layer", {{3, 0.1, 0.5, kPlankLinkOwnedElsewhere}, {4, 0.1, 0.5, kPlankLinkThroughLayer}},
         2.68, 0.0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        LayerPlacement p;
        p.thickness = 0.2;
        p.polygon = kQuantHoled;
        p.typeId = "IN";
        const API_Guid g = PlaceLayer(p);
        std::vector<API_Guid> plankGuids;
        for (const PlankAt& at : r.planks)
            plankGuids.push_back(PlacePlank(at.x, at.y, at.z, 1.0, 0.1, 0.2));
        InUndoStep([&] {
            CWoxOpEnv env;
            env.Begin(false);
            CWoxElem layer;
            layer.Open(g);
            // The set is the layer's own, so entries added by hand here are the ones
            // CalcQuantities works with.
            CWoxElemPlanks& set = layer.LoadPlanks(false, false);
            // Owns the pieces; the entries hold bare pointers to them.
            std::vector<std::unique_ptr<TestPiece>> pieces;
            for (size_t i = 0; i < r.planks.size(); ++i) {
                pieces.push_back(std::make_unique<TestPiece>(plankGuids[i]));
                auto entry = std::make_unique<CWoxElemPlankDef>();
                entry->plank = pieces.back().get();
                entry->linkFlags = r.planks[i].linkFlags;
                set.Entries().push_back(std::move(entry));
            }
            ElemQuantities q;
            layer.CalcQuantities(q);
            EXPECT_NEAR(q.elemVolume, 2.68, 1e-9);
            EXPECT_NEAR(q.elemVolumeReduced, r.reduced, 1e-9);
            // 50 is the layer's 0.05 * 1000, so 2.66 gives 133 kg. The full volume above stays
            // 2.68 whatever the planks do.
            EXPECT_NEAR(q.elemWeightReduced, r.reduced * 50.0, 1e-6);
            EXPECT_NEAR(q.plankVolume, r.plankVolume, 1e-9);
            // 460 is the default plank density 0.46 * 1000: two planks, 0.04, weigh 18.4 kg.
            EXPECT_NEAR(q.plankWeight, r.plankVolume * 460.0, 1e-6);
            // The layer is declared before the pieces and so outlives them; emptying its set first
            // leaves no entry pointing to a destroyed piece.
            set.Entries().clear();
            env.End();
        });
    }
}

// A plank's weight by its material: the material's density, 0.46 for a material the list
// lacks. The real plank of 1 x 0.1 x 0.2 (0.02 m^3) inside the layer.
TEST_F(ElemQuantitiesTest, PlankWeightByMaterial)
{
    WriteRealFile(dataDir_ + "/WoxbuilderBlocks.xml",
                  "<woxbuilder><materials><material id='DENSE' name='dense' type='plank' shape='rect'"
                  " thickness='0.1' height='0.2' density='0.6'/></materials></woxbuilder>");
    // The materials file has to be written before this load; if the load fails, the test stops
    // here, as the rows would otherwise run without the DENSE material.
    ASSERT_EQ(WoxSettings().BlocksXml().Load(true, nullptr), 0);
    // 0.02 * 0.6 * 1000 = 12 for the listed material, 0.02 * 0.46 * 1000 = 9.2 for the other.
    struct Row {
        const char* material;
        double weight;
    } rows[] = {{"DENSE", 12.0}, {"NOT-LISTED", 9.2}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.material);
        LayerPlacement p;
        p.thickness = 0.2;
        p.polygon = kQuantHoled;
        p.typeId = "IN";
        const API_Guid g = PlaceLayer(p);
        const API_Guid plankGuid = PlacePlank(3, 0.1, 0.5, 1.0, 0.1, 0.2);
        InUndoStep([&] {
            CWoxOpEnv env;
            env.Begin(false);
            CWoxElem layer;
            layer.Open(g);
            CWoxElemPlanks& set = layer.LoadPlanks(false, false);
            // A real plank handler is used in place of a TestPiece, since the material is given
            // through its parameters. It must live until the entries are cleared, because the
            // entry only points to it.
            auto plank = std::make_unique<CWoxPlankHandlerPlank>(Fetch(plankGuid), nullptr, false);
            plank->GetParams().SetStr("iMatIdBase", "");
            plank->GetParams().SetStr("iMatId", r.material);
            auto entry = std::make_unique<CWoxElemPlankDef>();
            entry->plank = plank.get();
            set.Entries().push_back(std::move(entry));
            ElemQuantities q;
            layer.CalcQuantities(q);
            EXPECT_NEAR(q.plankVolume, 0.02, 1e-9);
            EXPECT_NEAR(q.plankWeight, r.weight, 1e-6);
            // The material changes the weight alone: the plank still takes its 0.02 off the layer.
            EXPECT_NEAR(q.elemVolumeReduced, 2.66, 1e-9);
            set.Entries().clear();
            env.End();
        });
    }
}

TEST_F(ElemQuantitiesTest, RequestTable)
{
    LayerPlacement p;
    p.thickness = 0.2;
    p.polygon = kQuantHoled;
    p.typeId = "IN";
    const API_Guid g = PlaceLayer(p);
    const std::string G = GS::GuidToString(g);
    // The first two rows read the result table with the linked flag at 1 and at 0. Absent entries
    // show as nil, while the plank and board totals must be present as numbers, since joining a
    // nil with .. would raise an error. The last two go through e, so the refusal's text ends up
    // in out.
    struct Row {
        const char* code;
        const char* want;
    } rows[] = {
        {"local r = qp_request('elem_quantities', G, 1)\n"
         "local l = r.tblelems[1]\n"
         "out = string.format('%d %s %s %s %d %.3f %.1f %.3f %.1f', #r.tblelems, tostring(l.guid == G), l.elemtypeid,"
         " tostring(l.tblplanks), l.layertypenum, l.elemvolume, l.elemweight, r.quant.elemvolumereduced,"
         " r.quant.elemweightreduced)",
         "1 true IN nil 0 2.680 134.0 2.680 134.0"},
        {"local r = qp_request('elem_quantities', G, 0)\n"
         "out = tostring(r.geo) .. ' ' .. tostring(r.tblelems[1].tblboards) .. ' ' .. tostring(r.quant.guid) .. ' ' .."
         " r.quant.plankvolume .. ' ' .. r.quant.boardpanelweight",
         "nil nil nil 0 0"},
        {"out = e(qp_request, 'elem_quantities', G)", "elem_quantities: missing parameters"},
        {"out = e(qp_request, 'elem_quantities', '{00000000-0000-0000-0000-000000000000}', 1)",
         "Quantities: bad guid"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.code);
        InUndoStep([&] {
            CWoxOpEnv env;
            env.Begin(false);
            CWoxElemParentLua lua;
            // The guid goes in as a global before the script runs, because the row's code refers
            // to it as G.
            lua_pushstring(lua.State(), G.c_str());
            lua_setglobal(lua.State(), "G");
            // An error caught by e is no failure of the run, so the refusal rows also expect an
            // empty string here and are told apart by out.
            EXPECT_EQ(QuantRun(lua, std::string("out = nil\n") + r.code), "");
            EXPECT_EQ(QuantGlobal(lua.State(), "out"), r.want);
            env.End();
        });
    }
}

// A layer taken as a plank fills the layer's own body: a wall layer stands as the wall, a
// floor layer lies flat; its box is the outline's box grown by the thickness along the normal
// (a floor layer's normal points down: its thickness hangs below its level).
TEST_F(ElemQuantitiesTest, LayerTakenAsAPlankFillsItsBody)
{
    // The box lists the three minima, then the three maxima. At a tilt of M_PI / 2 the outline's
    // 2.4 runs up z and the 0.2 lies along y; at 0 the 2.4 runs along y and the thickness takes z
    // from -0.2 to 0.
    struct Row {
        const char* name;
        double tilt;
        API_Box3D box;
    } rows[] = {
        {"wall layer", M_PI / 2, {0, 0, 0, 6, 0.2, 2.4}},
        {"floor layer", 0.0, {0, 0, -0.2, 6, 2.4, 0}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        LayerPlacement p;
        p.thickness = 0.2;
        p.polygon = RectRows(0, 0, 6, 2.4);
        p.typeId = "IN";
        p.tilt = r.tilt;
        const API_Guid g = PlaceLayer(p);
        InUndoStep([&] {
            CWoxOpEnv env;
            env.Begin(false);
            // The result is a bare pointer that the caller owns, so it goes straight into a
            // unique_ptr.
            std::unique_ptr<CWoxPlankHandlerPlank> plank(
                WXMISC_ElemToPlank(woxtest::PieceFixture::Fetch(g), 0, nullptr, 0, false));
            // A null result ends this lambda before the body is built from the pointer.
            ASSERT_NE(plank, nullptr);
            API_Box3D box{};
            CWoxPlankBody(plank.get()).GetBoundingBox(box);
            EXPECT_NEAR(box.xMin, r.box.xMin, 1e-9);
            EXPECT_NEAR(box.xMax, r.box.xMax, 1e-9);
            EXPECT_NEAR(box.yMin, r.box.yMin, 1e-9);
            EXPECT_NEAR(box.yMax, r.box.yMax, 1e-9);
            EXPECT_NEAR(box.zMin, r.box.zMin, 1e-9);
            EXPECT_NEAR(box.zMax, r.box.zMax, 1e-9);
            env.End();
        });
    }
}

}  // namespace woxtest
