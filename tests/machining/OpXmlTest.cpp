// Operation rules of element and cover types over plank objects of the shipped plank part:
// which pieces the selectors, qualifiers, numbers and skip lists choose and with which list
// flags, the rule kinds each reaching its joint, the pieces the joints make handed to the
// owner, and the failures that stop the rules.
//
// Oracle: a target of width 0.1 along +x from (0, 0) crossed at x = 2 by an operator of the
// same width is cut at 1.95 and its copy begins at 2.05; two planks meeting in an L at C are
// cut on the plane through C bisecting the corner, each half the gap short of it.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "GSGuid.h"
#include "geometry/Vector3D.h"
#include "HostFixture.h"
#include "PieceTestSupport.h"
#include "PlankJoinFixture.h"
#include "PlankObjects.h"
#include "machining/McBase.h"
#include "machining/McList.h"
#include "machining/OpXml.h"
#include "pieces/PieceUtils.h"
#include "pieces/PlankHandler.h"
#include "pieces/PlankList.h"
#include "shell/WoxSettings.h"
#include "shell/XmlAccess.h"

namespace {

// The owner of a few pieces for the rules: each with its name, its qualifier (none as for
// element planks) and whether its numbers are open; the pieces the rules made go to owned.
class CWoxTestOpXml : public CWoxOpXml {
public:
    struct Entry {
        IWoxPlankHandler* piece;
        std::string name;
        std::optional<std::string> qualifier;
    };
    std::vector<Entry> entries;
    bool numbered = true;
    std::vector<IWoxPlankHandler*> owned;

    void Run(const XmlNode& operations) override
    {
        ApplyRules(operations);
        owned.insert(owned.end(), created_.begin(), created_.end());
        created_.clear();
    }
    void Reset() override { pos_ = -1; }
    bool Next() override { return ++pos_ < int(entries.size()); }
    void GetCurrent(CWoxOpXmlCurrent& current) override
    {
        if (pos_ < 0 || pos_ >= int(entries.size()))
            ThrowNoCurrent("CWoxTestOpXml");
        const Entry& e = entries[size_t(pos_)];
        current.piece = e.piece;
        current.name = e.name;
        current.qualifier = e.qualifier;
        current.index = pos_ + 1;
        current.numbered = numbered;
    }

private:
    int pos_ = -1;
};

// A plank from (x0, y0) to (x1, y1) in plan, 0.1 wide and 0.2 high, resting at the level.
struct PlankAt {
    const char* name;
    double x0, y0, x1, y1;
    double level = 0.0;
    double height = 0.2;
};

class OpXml : public woxtest::PlankJoinFixture {
protected:
    IWoxPlankHandler* Place(const PlankAt& p)
    {
        const double len = std::hypot(p.x1 - p.x0, p.y1 - p.y0);
        const API_Elem_Head head =
            woxtest::PlacePlankObject(part_, {p.x0, p.y0, p.level, std::atan2(p.y1 - p.y0, p.x1 - p.x0)},
                                      {{"iEndX", {len}}, {"iWidth", {0.1}}, {"iHeight", {p.height}}});
        IWoxPlankHandler* piece = WoxSettings().FindPlankHandler(head.guid, true);
        EXPECT_NE(piece, nullptr);
        ops_.entries.push_back({piece, p.name, std::nullopt});
        return piece;
    }
    IWoxPlankHandler* Piece(size_t i) { return ops_.entries.at(i).piece; }
    CWoxBottomLine3D Line(IWoxPlankHandler* piece)
    {
        CWoxBottomLine3D bl;
        piece->GetBottomLine3D(bl, 0);
        return bl;
    }
    static XmlNode Parse(const std::string& text)
    {
        XmlParseError error;
        const XmlNode node = XmlParseText(text, nullptr, &error);
        EXPECT_TRUE(node) << error.Message() << "\n" << text;
        return node;
    }

    CWoxTestOpXml ops_;
};

// ---------------------------------------------------------------------------------------
// Choosing the pieces

// In a rule text, "%H<i>" stands for the handle text of piece i ("@" and its address) and
// "%G<i>" for its GUID in braces.
std::string Fill(std::string text, const std::vector<CWoxTestOpXml::Entry>& entries)
{
    for (size_t i = 0; i < entries.size(); ++i) {
        char handle[32];
        WXMISC_ElemToRefString(entries[i].piece, handle);
        const std::string n = std::to_string(i);
        StrReplaceAll(text, "%H" + n, handle);
        StrReplaceAll(text, "%G" + n, GS::GuidToString(entries[i].piece->Guid(), true));
    }
    return text;
}

TEST_F(OpXml, ChoosingThePieces)
{
    constexpr std::nullopt_t none = std::nullopt;
    struct Row {
        const char* what;
        const char* rule;
        std::vector<const char*> names;
        std::vector<std::optional<std::string>> qualifiers;  // empty: none for every piece
        bool numbered;
        int deleted;  // the piece marked for deletion, -1 none
        std::vector<uint32_t> flags;  // of each piece in the list, 0 not listed
    };
    const std::vector<Row> rows = {
        {"names, and numbers open to every piece", "<jointo target='stud*|plate' operator='#1,3'/>",
         {"stud1", "plate", "sill"}, {}, true, -1, {7, 5, 6}},
        {"a full target by name is not chosen again by number", "<jointo target='stud*|plate' operator='#1,3'/>",
         {"stud1", "plate", "sill"}, {}, false, -1, {5, 5, 6}},
        {"blanks and quotes in the selector", "<jointo target=' \"stud1\" | sill' operator='plate'/>",
         {"stud1", "plate", "sill"}, {}, false, -1, {5, 6, 5}},
        {"a qualifier asked of pieces without one matches none",
         "<jointo target='*' targetex='outer' operator='sill'/>",
         {"stud1", "plate", "sill"}, {}, false, -1, {0, 0, 6}},
        {"numbers still choose pieces without a qualifier", "<jointo target='#1' targetex='outer' operator='sill'/>",
         {"stud1", "plate", "sill"}, {}, false, -1, {5, 0, 6}},
        {"an empty qualifier counts as none asked for",
         "<jointo target='*' targetex='' operator='*' operatorex='outer'/>",
         {"a", "b", "c"}, {std::string("outer"), std::string(""), none}, false, -1, {7, 5, 5}},
        {"empty skip items skip nothing", "<jointo target='*' targetskip=' , ,' operator='sill'/>",
         {"", "plate", "sill"}, {}, false, -1, {5, 5, 7}},
        {"qualifiers compare case and all", "<jointo target='*' targetex='Outer' operator='x' />",
         {"a", "b"}, {std::string("outer"), std::string("Outer ")}, false, -1, {0, 0}},
        {"a braced item that is no GUID skips nothing",
         "<jointo target='*' targetskip='{not-a-guid},{stud1}' operator='sill'/>",
         {"stud1", "plate", "sill"}, {}, false, -1, {5, 5, 7}},
        {"a handle skips its own piece only", "<jointo target='*' targetskip='%H1' operator='sill'/>",
         {"stud1", "plate", "sill"}, {}, false, -1, {5, 0, 7}},
        {"a GUID in braces and a name pattern skip their pieces",
         "<jointo target='*' targetskip=' %G0 ,sil?' operator='plate'/>",
         {"stud1", "plate", "sill"}, {}, false, -1, {0, 7, 0}},
        {"the operator skip list clears the operator bits, the rule's bit with them",
         "<jointo target='*' operator='*' operatorskip='plate'/>", {"stud1", "plate"}, {}, false, -1, {7, 1}},
        {"a piece marked for deletion keeps its number", "<jointo target='#2' operator='#2,3'/>",
         {"stud1", "plate", "sill"}, {}, true, 1, {0, 0, 6}},
        {"a groove's roles are the other way round", "<groove target='stud*' operator='sill|stud2'/>",
         {"stud1", "stud2", "sill"}, {}, false, -1, {6, 7, 5}},
        {"joinends as jointo", "<joinends target='a' operator='b'/>", {"a", "b", "c"}, {}, false, -1, {5, 6, 0}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ops_.entries.clear();
        for (size_t i = 0; i < r.names.size(); ++i) {
            Place({r.names[i], 0, 0.5 * double(i), 2, 0.5 * double(i)});
            if (!r.qualifiers.empty())
                ops_.entries.back().qualifier = r.qualifiers[i];
        }
        if (r.deleted >= 0)
            Piece(size_t(r.deleted))->MarkForDelete(false);
        ops_.numbered = r.numbered;
        CWoxPlankList list;
        ops_.SelectPieces(Parse(Fill(r.rule, ops_.entries)), list);
        for (size_t i = 0; i < r.names.size(); ++i) {
            uint32_t flags = 0;
            for (const CWoxPlankList::Entry& e : list.Entries())
                if (e.piece == Piece(i))
                    flags = e.flags;
            EXPECT_EQ(flags, r.flags[i]) << r.names[i];
        }
    }
}

// The iterator's GetCurrent out of turn names its class and method.
TEST_F(OpXml, CurrentOutOfTurn)
{
    Place({"a", 0, 0, 1, 0});
    CWoxOpXmlCurrent cur;
    ops_.Reset();
    EXPECT_THROW(ops_.GetCurrent(cur), std::out_of_range);
    ASSERT_TRUE(ops_.Next());
    ops_.GetCurrent(cur);
    EXPECT_EQ(cur.piece, Piece(0));
    EXPECT_FALSE(ops_.Next());
    try {
        ops_.GetCurrent(cur);
        ADD_FAILURE() << "no error";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "CWoxTestOpXml::GetCurrent");
    }
}

// ---------------------------------------------------------------------------------------
// The rule kinds

// "jointo" splits the target at the operator; the copy goes to the owner.
TEST_F(OpXml, JoinToSplitsAndTheOwnerTakesTheCopy)
{
    IWoxPlankHandler* target = Place({"sill", 0, 0, 4, 0});
    IWoxPlankHandler* op = Place({"post", 2, -1, 2, 1});
    ops_.Run(Parse("<operations><jointo target='sill' operator='post'><cut/></jointo></operations>"));
    EXPECT_NEAR(Line(target).p1.x, 1.95, 1e-9);
    EXPECT_NEAR(Line(op).p0.y, -1.0, 1e-9) << "the operator stays as it is";
    ASSERT_EQ(ops_.owned.size(), 1u);
    EXPECT_NE(ops_.owned[0], target);
    EXPECT_NEAR(Line(ops_.owned[0]).p0.x, 2.05, 1e-9);
    EXPECT_NEAR(Line(ops_.owned[0]).p1.x, 4.0, 1e-9);
    EXPECT_TRUE(ops_.Created().empty());
}

// "joinends" joins the ends into a mitred corner with the child's gap; without a child it
// joins with no gap; the child's filter is read.
TEST_F(OpXml, JoinEndsJoinsTheCorner)
{
    struct Row {
        const char* rule;
        double gap;
    };
    for (const Row& r : {Row{"<joinends target='a' operator='b'><corner jointgap='0.01'/></joinends>", 0.01},
                         Row{"<joinends target='a' operator='b'/>", 0.0}}) {
        SCOPED_TRACE(r.rule);
        ops_.entries.clear();
        IWoxPlankHandler* a = Place({"a", 0, 0, 3, 0});
        IWoxPlankHandler* b = Place({"b", 3, 0, 3, 2});
        ops_.Run(Parse(std::string("<operations>") + r.rule + "</operations>"));
        Vector3D n(1, 1, 0);
        n.Normalize();
        EXPECT_NEAR(a->GetMcList().EndOutlineDistance(false, MakePlane({3, 0, 0}, n)), -r.gap / 2.0, 1e-9);
        EXPECT_NEAR(b->GetMcList().EndOutlineDistance(true, MakePlane({3, 0, 0}, -n)), -r.gap / 2.0, 1e-9);
        EXPECT_NEAR(Line(a).p0.x, 0.0, 1e-9) << "the far ends stay";
        EXPECT_NEAR(Line(b).p1.y, 2.0, 1e-9);
        EXPECT_TRUE(ops_.owned.empty());
    }
    EXPECT_THROW(ops_.Run(Parse("<operations><joinends target='a' operator='b'><c conntype='corner'/></joinends>"
                                "</operations>")),
                 XMLException);
}

// "groove" reaches the groove joint with the roles swapped: the piece its "operator" names
// is the one that receives the groove.
TEST_F(OpXml, GrooveReachesTheGrooveJoint)
{
    IWoxPlankHandler* sill = Place({"sill", 0, 0, 4, 0});
    IWoxPlankHandler* joist = Place({"joist", 2, -1, 2, 1, 0.15});
    const size_t before = sill->GetMcList().Size();
    ops_.Run(Parse("<operations><groove target='joist' operator='sill'><groove/></groove></operations>"));
    auto grooves = [](IWoxPlankHandler* piece) {
        int n = 0;
        CWoxMcList& mcs = piece->GetMcList();
        for (size_t i = 0; i < mcs.Size(); ++i)
            n += mcs.At(i).GetCode() == 301 ? 1 : 0;
        return n;
    };
    EXPECT_GT(grooves(sill), 0);
    EXPECT_GT(sill->GetMcList().Size(), before);
    EXPECT_EQ(grooves(joist), 0);
}

// ---------------------------------------------------------------------------------------
// Failures

// A failing rule stops the rules: those before it have run, those after it do not.
TEST_F(OpXml, AFailingRuleStopsTheRules)
{
    struct Row {
        const char* rule;
        const char* message;
    };
    const Row rows[] = {
        {"<jointo operator='post'><cut/></jointo>", "XML-Attribute target missing."},
        {"<jointo target='second' operator=''><cut/></jointo>", "XML-Attribute operator missing."},
        {"<jointo><cut/></jointo>", "XML-Attribute target missing."},
        {"<Groove target='second' operator='post'><groove/></Groove>", "Unknown operation Groove"},
        {"<cut target='second' operator='post'/>", "Unknown operation cut"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.rule);
        ops_.entries.clear();
        ops_.owned.clear();
        IWoxPlankHandler* first = Place({"first", 0, 0, 4, 0});
        IWoxPlankHandler* second = Place({"second", 0, 3, 4, 3});
        Place({"post", 2, -1, 2, 4});
        const std::string text = std::string("<operations><jointo target='first' operator='post'><cut/></jointo>") +
                                 r.rule + "<jointo target='second' operator='post'><cut/></jointo></operations>";
        try {
            ops_.Run(Parse(text));
            ADD_FAILURE() << "no error";
        } catch (const XMLException& e) {
            EXPECT_EQ(std::string(e.what()).rfind(std::string(r.message) + "\n\n", 0), 0u) << e.what();
            EXPECT_EQ(e.Node().ToXml(), Parse(r.rule).ToXml()) << "the rule node is at fault";
        }
        EXPECT_NEAR(Line(first).p1.x, 1.95, 1e-9) << "the rule before ran";
        EXPECT_NEAR(Line(second).p1.x, 4.0, 1e-9) << "the rule after did not";
        EXPECT_EQ(ops_.owned.size(), 0u) << "a failed run hands nothing over";
        EXPECT_EQ(ops_.Created().size(), 1u) << "the copy of the first rule stays with the runner";
        ops_.Created().clear();
    }
}

}  // namespace
