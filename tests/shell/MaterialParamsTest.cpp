// Materials meeting the parameters of placed pieces: the material a piece names, the
// settings it reads, and the material written into a plank's parameters.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "GSGuid.h"
#include "HostApp.h"
#include "HostFixture.h"
#include "LibraryParts.h"
#include "pieces/handlers/PlankHandlerPlank.h"
#include "shell/BlocksXml.h"
#include "shell/WoxEnv.h"
#include "shell/host/ParamHandler.h"

using hostapp::Application;
using hostapp::LibParam;
using hostapp::Library;

namespace woxtest {
namespace {

// Places objects with hand-made parameters in the simulated host and lets a blocks document with
// two materials, A and B, act on them. One test resolves a piece's material and settings, one
// turns XML points into an array parameter, and one writes a whole material into a plank. Each
// goes through a parameter handler opened on the placed element, so reads and writes take the same
// route as for a real piece. The builder functions here only shape the parameter records for that.
LibParam Num(const char* name, double v)
{
    LibParam p;
    p.name = name;
    p.kind = "real";
    p.numbers = {v};
    return p;
}

LibParam Text(const char* name, const char* v)
{
    LibParam p;
    p.name = name;
    p.kind = "string";
    p.strings = {v};
    return p;
}

// A table of one column: dim1 is the number of rows, so {5, 5} becomes two rows with one cell
// each.
LibParam Column(const char* name, std::vector<double> cells)
{
    LibParam p;
    p.name = name;
    p.kind = "real";
    p.dim1 = int32_t(cells.size());
    p.dim2 = 1;
    p.numbers = std::move(cells);
    return p;
}

// A has its own dovetail setting, profiles and lengths. B has none of them and zero sizes, so it
// shows what happens when a material leaves something out. The dovetail outside the materials,
// with w='1', is the general fallback.
const char* const kDoc =
    "<woxbuilder><materials>"
    "<material id='A' shape='plane' thickness='0.1' height='0.2' maxlen='6' fixlen='3'>"
    "<settings><dovetail w='2'/></settings>"
    "<profile><point xym='0 0 1'/><point xym='0.1 0.2 15'/></profile>"
    "<profile_xz><mid><point xym='1 2 3'/></mid></profile_xz></material>"
    "<material id='B' shape='round' thickness='0' height='0'/>"
    "</materials><settings><dovetail w='1'/></settings></woxbuilder>";

class MaterialParamsTest : public HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        InitConfigRecord(WoxEnvOwn().ConfigRecord());
        WriteRealFile(dataDir_ + "/WoxbuilderBlocks.xml", kDoc);
        ASSERT_EQ(doc_.Load(true, nullptr), 0);
        Library::Get().Clear();
    }

    // Places an object of a library part with these parameters and opens its handler.
    void Open(vx::CParamHandler& h, std::vector<LibParam> params)
    {
        hostapp::LibraryPart part;
        part.name = "Plank " + std::to_string(++parts_);
        part.mainGuid = GS::NewGuid();
        part.revisionGuid = GS::NewGuid();
        part.params = std::move(params);
        Library::Get().Add(part);
        // The library is emptied in SetUp and only this method adds to it, so the running count is
        // also the index of the part just added.
        const int32_t libInd = parts_;
        Application& app = Application::Get();
        API_Guid g = app.AddElement(API_ObjectID);
        hostapp::ElementRec& e = *app.FindElement(g);
        e.libInd = libInd;
        e.libPartGuid = part.mainGuid;
        e.params = part.params;
        // An object needs its position before the host record is derived from the geometry; the
        // handler is opened only after that.
        e.geometry.points = {{0, 0}};
        hostapp::SyncRecordFromGeometry(e);
        ASSERT_TRUE(h.OpenElemByGuid(API_ObjectID, g, true));
    }

    // Reads the first column only. An empty result means that the piece has no such array, which
    // differs from the {0} of a cleared one.
    static std::vector<double> Cells(vx::CParamHandler& h, const char* name)
    {
        vx::CParamNumArray a;
        std::vector<double> out;
        if (!h.GetArray(name, a))
            return out;
        for (int32_t r = 0; r < a.RowCount(); ++r)
            out.push_back(a.GetCell(r, 0));
        return out;
    }

    CWoxBlocksXml doc_;
    int32_t parts_ = 0;
};

TEST_F(MaterialParamsTest, MaterialAndSettingsOfAPiece)
{
    struct Case {
        const char* matId;  // null: the piece has no iMatId
        const char* material;
        const char* dovetail;
    };
    // The id is matched without regard to case, so "a" finds A. An unknown, empty or absent id
    // gives no material, and the settings then come from the general section, w = 1.
    const Case cases[] = {{"A", "A", "2"}, {"a", "A", "2"}, {"B", "B", "1"}, {"nope", "", "1"}, {"", "", "1"},
                          {nullptr, "", "1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.matId != nullptr ? c.matId : "(none)");
        vx::CParamHandler h;
        std::vector<LibParam> params = {Num("iWidth", 0.1)};
        if (c.matId != nullptr)
            params.push_back(Text("iMatId", c.matId));
        Open(h, params);
        CWoxMaterial* m = doc_.FindMaterialOfPiece(h);
        EXPECT_EQ(m != nullptr ? m->Id() : std::string(), c.material);
        if (m != nullptr) {
            // Compares pointers: the piece gets the document's own material object, not a copy.
            EXPECT_EQ(m, doc_.FindMaterial(c.material).get());
        }
        EXPECT_EQ(XmlFindAttr(doc_.GetElemSettings("dovetail", true, &h), "w"), c.dovetail);
    }
    // Without a piece there is no material to ask, so the general setting is returned.
    EXPECT_EQ(XmlFindAttr(doc_.GetElemSettings("dovetail", false, nullptr), "w"), "1");
    // The second argument makes the setting required: a missing one throws, whereas with false the
    // caller gets an empty node.
    EXPECT_THROW(doc_.GetElemSettings("balkwedge", true, nullptr), XMLException);
    // A name the path grammar cannot carry finds nothing, also for a piece.
    vx::CParamHandler h;
    Open(h, {Text("iMatId", "A")});
    EXPECT_TRUE(doc_.GetElemSettings("dovetail[@w='2']", false, &h).IsEmpty());
    EXPECT_THROW(doc_.GetElemSettings("../settings", true, &h), XMLException);
}

TEST_F(MaterialParamsTest, PolygonFromPoints)
{
    struct Case {
        const char* xml;  // null: an empty node
        std::vector<double> cells;
    };
    // Only point elements with three numbers count. In the second case p has the wrong name, '1 2'
    // is one number short and the bare point has no xym, which leaves {3, 4, -1}. With no usable
    // point the array becomes a single 0.
    const Case cases[] = {
        {"<profile><point xym='0 0 1'/><point xym='1 0.5 15'/></profile>", {0, 0, 1, 1, 0.5, 15}},
        {"<profile><p xym='9 9 9'/><point xym='1 2'/><point/><point xym='3 4 -1'/></profile>", {3, 4, -1}},
        {"<profile><point xym='x 1 2'/></profile>", {0}},
        {"<profile/>", {0}},
        {nullptr, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml != nullptr ? c.xml : "(empty node)");
        vx::CParamHandler h;
        // The array starts with four sevens, so cells left over from the old contents would show
        // in the comparison.
        Open(h, {Column("iMatProfileTbl", {7, 7, 7, 7})});
        XmlNode node;
        if (c.xml != nullptr) {
            XmlParseError error;
            node = XmlParseText(c.xml, "profile", &error);
            ASSERT_FALSE(node.IsEmpty()) << error.Message();
        }
        EXPECT_TRUE(PolygonParamFromXml(node, h, "iMatProfileTbl"));
        EXPECT_EQ(Cells(h, "iMatProfileTbl"), c.cells);
    }
    // Without that array parameter (or with a plain number of that name) nothing is written.
    vx::CParamHandler h;
    Open(h, {Num("iMatProfileTbl", 5)});
    EXPECT_FALSE(PolygonParamFromXml(XmlNode(), h, "iMatProfileTbl"));
    EXPECT_FALSE(PolygonParamFromXml(XmlNode(), h, "iOther"));
    double v = 0;
    EXPECT_TRUE(h.GetNum("iMatProfileTbl", v));
    // The refused call must not have touched the plain number of the same name.
    EXPECT_EQ(v, 5);
}

TEST_F(MaterialParamsTest, ProfileParamsOfAPlank)
{
    // A plank 1 long with a 0.3 x 0.4 section; the material's section and fixed length
    // replace it, a material without them leaves it.
    struct Case {
        const char* material;
        double shape;
        std::vector<double> profile, xzMid;
        double width, height, fixLen, endX;
    };
    // The shapes plane and round are stored as 2 and 3. A's two profile points give six cells and
    // its single mid point three. B has zero thickness and height, so the plank keeps 0.3 and 0.4,
    // and without a fixed length it also stays 1 long.
    const Case cases[] = {
        {"A", 2, {0, 0, 1, 0.1, 0.2, 15}, {1, 2, 3}, 0.1, 0.2, 3, 3},
        {"B", 3, {0}, {0}, 0.3, 0.4, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.material);
        CWoxPlankHandlerPlank plank;
        // All parameters start with values that differ from A's, so each one the material sets is
        // seen to change.
        Open(plank.EditData().params,
             {Text("iMatId", "old"), Text("iMatIdBase", "base"), Num("iMatShape", 1), Num("iMaxLen", 9),
              Column("iMatProfileTbl", {5, 5}), Column("iMatProfileXzMid", {5}), Num("iBegX", 0), Num("iBegY", 0),
              Num("iEndX", 1), Num("iEndY", 0), Num("iTiltAngle", 0), Num("iRotAngle", 0), Num("iWidth", 0.3),
              Num("iHeight", 0.4), Num("iMatFixLen", 7)});
        doc_.FindMaterial(c.material)->SetProfileParams(plank);
        vx::CParamHandler& h = plank.GetParams();
        char text[64];
        EXPECT_TRUE(h.GetStr("iMatId", text, sizeof text));
        EXPECT_STREQ(text, c.material);
        EXPECT_TRUE(h.GetStr("iMatIdBase", text, sizeof text));
        // The base id is emptied for both materials, so that no reference to the earlier material
        // remains.
        EXPECT_STREQ(text, "");
        EXPECT_EQ(h.GetNumX("iMatShape"), c.shape);
        // B names no maximum length, so the old 9 is reset to 0 and not kept. The fixed length
        // goes the same way, from 7 to 0.
        EXPECT_EQ(h.GetNumX("iMaxLen"), c.material[0] == 'A' ? 6 : 0);
        EXPECT_EQ(Cells(h, "iMatProfileTbl"), c.profile);
        EXPECT_EQ(Cells(h, "iMatProfileXzMid"), c.xzMid);
        EXPECT_EQ(h.GetNumX("iWidth"), c.width);
        EXPECT_EQ(h.GetNumX("iHeight"), c.height);
        EXPECT_EQ(h.GetNumX("iMatFixLen"), c.fixLen);
        // The plank runs along x from 0 to 1. A's fixed length 3 moves its end to x = 3 and leaves
        // the start in place, so the end coordinate equals the length. The end is computed, hence
        // the tolerance.
        EXPECT_NEAR(h.GetNumX("iEndX"), c.endX, 1e-9);
        EXPECT_NEAR(plank.GetLength(), c.endX, 1e-9);
    }
}

}  // namespace
}  // namespace woxtest
