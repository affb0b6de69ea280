// The balk joints and grooves pages against the simulated host: the I-beam split as a
// table (which profiles split, where the parts go and how big they are, at several
// scales), and the bytes each page writes into its record and reads back from it.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "HostApp.h"
#include "HostEdits.h"
#include "PieceTestSupport.h"
#include "PlankObjects.h"
#include "TestScenario.h"
#include "UiTestSupport.h"
#include "geometry/BottomLine3D.h"
#include "geometry/GeomEps.h"
#include "geometry/PolyShape.h"
#include "pieces/OpEnv.h"
#include "pieces/PlankHandler.h"
#include "pieces/PlankList.h"
#include "pieces/handlers/PlankHandlerPlank.h"
#include "shell/BlocksXml.h"
#include "shell/DataBlockStore.h"
#include "ui/base/ToolCommand.h"
#include "ui/base/ToolPalette.h"
#include "ui/plank/GroTool.h"
#include "ui/plank/IBeamSplit.h"
#include "ui/plank/JoinBalkTool.h"

namespace {

using hostapp::HostEdits;

const char* const kBlocks =
    "<woxbuilder><materials>"
    "<material id=\"M50\" name=\"m\" type=\"plank\" shape=\"rect\" thickness=\"0.05\" height=\"0.2\">"
    "<settings><balkborder bordertop=\"0.02\" borderbot=\"0.03\" borderside=\"0.04\" overlen=\"0.05\"/></settings>"
    "</material></materials>"
    "<settings><balkborder bordertop=\"0.01\" borderbot=\"0.01\" borderside=\"0.01\" overlen=\"0\"/>"
    "<balkcut overside=\"0.002\" overlen=\"0.003\" forcedepth=\"0.1\" force90=\"1\" forcetargetside=\"2\"/></settings>"
    "</woxbuilder>";

class GroovePages : public uitest::UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        part_ = woxtest::LoadDataLibrary();
        ASSERT_GT(part_, 0);
        WoxSettings().UpdateLibraryKinds();
        woxtest::WriteRealFile(dataDir_ + "/WoxbuilderBlocks.xml", kBlocks);
        ASSERT_EQ(WoxSettings().BlocksXml().Load(true, nullptr), 0);
        scenario_ = std::make_unique<woxtest::TestScenario>(outDir_, dataDir_, configDir_);
    }
    void TearDown() override
    {
        scenario_.reset();
        UiFixture::TearDown();
    }
    // The page of the plank palette (7 or 8), made anew: it reads its stored record.
    template <class Page>
    Page& OpenPage(int32_t index)
    {
        if (GetOpenPalette(1) == nullptr) {
            EXPECT_TRUE(PaletteToggle(1, true));
        }
        auto* palette = dynamic_cast<CWoxToolPalette*>(GetOpenPalette(1));
        palette->SwitchPage(2);
        palette->SwitchPage(index);
        return *dynamic_cast<Page*>(palette->CurrentPage());
    }
    static hostdg::ItemInfo Item(DG::Panel& page, short id)
    {
        hostdg::ItemInfo info;
        EXPECT_TRUE(hostdg::GetItemInfo(page, id, info));
        return info;
    }
    static void Store(const char tag[4], const std::string& bytes, int32_t version = 0)
    {
        WoxSettings().WritePref(tag, int32_t(bytes.size()), version, bytes.data(), 1);
    }
    static std::string Stored(const char tag[4])
    {
        const DataBlockHeader* header = nullptr;
        const char* data = WoxSettings().ReadPref(tag, &header, 1);
        return data != nullptr ? std::string(data, size_t(header->size)) : std::string();
    }
    // A plank along x from (x, y) at the level, with its section and parameters.
    API_Guid Plank(double x, double y, double level, double width, double height, woxtest::Params params = {},
                   double angle = 0.0)
    {
        params.push_back({"iEndX", {3.0}});
        params.push_back({"iWidth", {width}});
        params.push_back({"iHeight", {height}});
        return woxtest::PlacePlankObject(part_, {x, y, level, angle}, params).guid;
    }
    // Two planks crossing, the second sunk 0.05 into the first's top; the first selected,
    // the second an operator of the whole model.
    void SelectCrossing()
    {
        const API_Guid a = Plank(0, 0, 0, 0.1, 0.2);
        Plank(1.5, -1, 0.15, 0.1, 0.2, {}, M_PI / 2);
        HostEdits::Get().ClearSelection();
        HostEdits::Get().Select({a}, true);
    }

    int32_t part_ = 0;
    std::unique_ptr<woxtest::TestScenario> scenario_;
};

template <class T>
void Put(std::string& bytes, size_t offset, T value)
{
    std::memcpy(&bytes[offset], &value, sizeof value);
}

// --- the I-beam split

using Outline = std::vector<std::pair<double, double>>;

// iMatProfileTbl of the outline: x, y, 15 per vertex, the first again with -1.
std::vector<double> ProfileTable(const Outline& outline, double s)
{
    std::vector<double> t;
    for (const auto& p : outline)
        t.insert(t.end(), {p.first * s, p.second * s, 15});
    t.insert(t.end(), {outline[0].first * s, outline[0].second * s, -1});
    return t;
}

// An I 0.1 wide and 0.2 high, flanges 0.02, web 0.01 from u = w1 to w2.
Outline PlainI(double w1 = -0.005, double w2 = 0.005)
{
    return {{-0.05, 0},   {0.05, 0},    {0.05, 0.02}, {w2, 0.02},    {w2, 0.18}, {0.05, 0.18},
            {0.05, 0.2},  {-0.05, 0.2}, {-0.05, 0.18}, {w1, 0.18}, {w1, 0.02}, {-0.05, 0.02}};
}

// The same with fillets of 0.01 between web and flanges, each drawn as two chords.
Outline FilletedI()
{
    const double c = 0.01 * (1 - std::sqrt(0.5));
    return {{-0.05, 0},          {0.05, 0},          {0.05, 0.02},       {0.015, 0.02},   {0.005 + c, 0.02 + c},
            {0.005, 0.03},       {0.005, 0.17},      {0.005 + c, 0.18 - c}, {0.015, 0.18}, {0.05, 0.18},
            {0.05, 0.2},         {-0.05, 0.2},       {-0.05, 0.18},      {-0.015, 0.18},  {-0.005 - c, 0.18 - c},
            {-0.005, 0.17},      {-0.005, 0.03},     {-0.005 - c, 0.02 + c}, {-0.015, 0.02}, {-0.05, 0.02}};
}

// A T standing on a tall web that widens by two chamfers into its flange: five levels, the
// lowest the only one below the middle.
Outline TallWebT()
{
    return {{-0.005, 0},  {0.005, 0},   {0.005, 0.12}, {0.02, 0.15},   {0.05, 0.18},
            {0.05, 0.2},  {-0.05, 0.2}, {-0.05, 0.18}, {-0.02, 0.15}, {-0.005, 0.12}};
}

struct Part {
    double lift, across, width, height;  // of the new plank, from the split plank's bottom line
};

struct SplitCase {
    const char* name;
    Outline outline;  // empty: no profile
    uint32_t flags;
    IBeamOversizes oversizes;
    std::vector<Part> parts;  // lowest first; none: the plank goes on whole
};

IBeamOversizes Oversizes(std::initializer_list<IBeamOversizes::Oversize> parts)
{
    IBeamOversizes o{};
    int i = 0;
    for (const auto& p : parts)
        o.parts[i++] = p;
    return o;
}

TEST_F(GroovePages, IBeamSplitTable)
{
    using O = IBeamOversizes::Oversize;
    const IBeamOversizes none{};
    const SplitCase cases[] = {
        {"fillets: eight levels give three parts, the fillets with the flanges", FilletedI(), 0x6001, none,
         {{0, 0, 0.1, 0.03}, {0.03, 0, 0.01, 0.14}, {0.17, 0, 0.1, 0.03}}},
        {"a plain I: four levels", PlainI(), 0x6001, none,
         {{0, 0, 0.1, 0.02}, {0.02, 0, 0.01, 0.16}, {0.18, 0, 0.1, 0.02}}},
        {"a web off the middle", PlainI(0.01, 0.03), 0x6001, none,
         {{0, 0, 0.1, 0.02}, {0.02, 0.02, 0.02, 0.16}, {0.18, 0, 0.1, 0.02}}},
        // top part: top 0.01, left 0.002, right 0.004 given; middle: left 0.003, right
        // repeating it though 0.009 is kept; bottom: bottom 0.005.
        {"oversizes per part, the right one given or not", PlainI(), 0x6001,
         Oversizes({O{0.01, 0, 0.002, 0.004, 1, {}}, O{0, 0, 0.003, 0.009, 0, {}}, O{0, 0.005, 0, 0, 0, {}}}),
         {{-0.005, 0, 0.1, 0.025}, {0.02, 0, 0.016, 0.16}, {0.18, -0.001, 0.106, 0.03}}},
        {"a part the oversizes leave without width makes no plank", PlainI(), 0x6001,
         Oversizes({O{0, 0, -0.05, -0.05, 1, {}}, O{}, O{}}), {{0, 0, 0.1, 0.02}, {0.02, 0, 0.01, 0.16}}},
        {"only the lowest level below the middle: it is kept once", TallWebT(), 0x6001, none,
         {{0, 0, 0.01, 0.12}, {0.12, 0, 0.04, 0.03}, {0.15, 0, 0.1, 0.05}}},
        {"a T: three levels, no split", {{-0.05, 0}, {0.05, 0}, {0.05, 0.02}, {0.005, 0.02}, {0.005, 0.2}, {-0.005, 0.2},
                                          {-0.005, 0.02}, {-0.05, 0.02}}, 0x6001, none, {}},
        {"a rectangle", {{-0.05, 0}, {0.05, 0}, {0.05, 0.2}, {-0.05, 0.2}}, 0x6001, none, {}},
        {"no profile", {}, 0x6001, none, {}},
        {"an operator is not split", PlainI(), 0x6002, none, {}},
    };
    const double angle = 0.5;
    for (double s : {1.0, 0.1, 10.0}) {
        for (const SplitCase& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", scale " << s);
            woxtest::Params params;
            if (!c.outline.empty())
                params.push_back({"iMatProfileTbl", ProfileTable(c.outline, s)});
            const API_Guid beam = Plank(1 * s, 2 * s, 0.3 * s, 0.1 * s, 0.2 * s, params, angle);
            const API_Element before = woxtest::PieceFixture::Fetch(beam);
            IBeamOversizes oversizes = c.oversizes;
            for (auto& p : oversizes.parts)
                for (double* v : {&p.top, &p.bottom, &p.left, &p.right})
                    *v *= s;
            const size_t elements = hostapp::Application::Get().ElementGuids().size();
            RunUndoableCommand([&] {
                CWoxOpEnv env;
                env.Begin(false);
                CWoxPlankList targets, pieces;
                API_Element rec = before;
                ASSERT_NE(targets.AddByGuid(rec, (0x76000 & 0xFFFF0000) | 0x4000 | c.flags), nullptr);
                std::vector<std::unique_ptr<CWoxPlankHandlerPlank>> converted;
                SplitIBeams(targets, oversizes, pieces, converted);
                if (c.parts.empty()) {
                    ASSERT_EQ(pieces.Count(), 1u);
                    EXPECT_EQ(pieces.Entries()[0].piece, targets.Entries()[0].piece);
                    EXPECT_EQ(pieces.Entries()[0].flags, c.flags);
                } else {
                    ASSERT_EQ(pieces.Count(), c.parts.size());
                    CWoxBottomLine3D line;
                    targets.Entries()[0].piece->GetBottomLine3D(line, 0);
                    for (size_t i = 0; i < c.parts.size(); ++i) {
                        SCOPED_TRACE(testing::Message() << "part " << i);
                        const Part& want = c.parts[i];
                        auto* part = dynamic_cast<CWoxPlankHandlerPlank*>(pieces.Entries()[i].piece);
                        ASSERT_NE(part, nullptr);
                        EXPECT_EQ(pieces.Entries()[i].flags, c.flags);
                        CWoxBottomLine3D got;
                        part->GetBottomLine3D(got, 0);
                        // The oracle: the split plank's line moved up and across in its own
                        // axes, with x = (cos a, sin a, 0), y = (-sin a, cos a, 0).
                        const double x0 = 1 * s - std::sin(angle) * want.across * s;
                        const double y0 = 2 * s + std::cos(angle) * want.across * s;
                        EXPECT_NEAR(got.p0.x, x0, 1e-9 * s);
                        EXPECT_NEAR(got.p0.y, y0, 1e-9 * s);
                        EXPECT_NEAR(got.p0.z, (0.3 + want.lift) * s, 1e-9 * s);
                        EXPECT_NEAR(got.p1.x, x0 + 3 * std::cos(angle), 1e-9 * s);
                        EXPECT_NEAR(got.p1.y, y0 + 3 * std::sin(angle), 1e-9 * s);
                        EXPECT_NEAR(part->GetWidth(), want.width * s, 1e-9 * s);
                        EXPECT_NEAR(part->GetHeight(), want.height * s, 1e-9 * s);
                    }
                }
                ASSERT_TRUE(env.Close());
            });
            // The parts are new planks in the host; the split plank is as it was.
            EXPECT_EQ(hostapp::Application::Get().ElementGuids().size(), elements + c.parts.size());
            const API_Element after = woxtest::PieceFixture::Fetch(beam);
            EXPECT_EQ(after.object.pos.x, before.object.pos.x);
            EXPECT_EQ(after.object.pos.y, before.object.pos.y);
            EXPECT_EQ(after.object.level, before.object.level);
            EXPECT_EQ(after.object.angle, before.object.angle);
        }
    }
}

// The profile of a table (u, v, status a row) built as a plank builds its iMatProfileTbl.
PolyShape ProfileOfCells(const std::vector<double>& cells)
{
    PolyShape polygon;
    bool open = false;
    double firstX = 0.0, firstY = 0.0;
    for (size_t row = 0; row + 2 < cells.size(); row += 3) {
        const double x = cells[row], y = cells[row + 1];
        if (cells[row + 2] < 0.0) {
            if (open && (std::fabs(x - firstX) > GeomEps || std::fabs(y - firstY) > GeomEps))
                polygon.AddVertex(x, y);
            polygon.CloseContour();
            open = false;
            continue;
        }
        if (!open) {
            firstX = x;
            firstY = y;
            open = true;
        }
        polygon.AddVertex(x, y);
    }
    EXPECT_TRUE(polygon.Finish());
    return polygon;
}

// The bands' sections lie inside the profile and their band, also of a profile whose edges
// cross each other (the polygon engine takes the lowest strip of this one for inside).
TEST(IBeamBands, SectionsLieInsideTheProfile)
{
    const struct {
        const char* name;
        std::vector<double> cells;
    } rows[] = {
        {"a plain I", ProfileTable(PlainI(), 1.0)},
        {"crossing edges, and a contour of one vertex left open",
         {214748364.8, 8.2890456e-317, 131071.99975585938, 0.05, 0.0, 15.000001341104507, 3276.8, 0.05, 0.02, 15.0,
          0.005, 0.02, -2.353671040385475e-185, -4.952962986860329e-136, 1.35335586558e-312, 1.7668587279077718e-307,
          15.000000000000075, -0.01, 0.05, -2.353437368278448e-185, 2.42413e-319}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const PolyShape profile = ProfileOfCells(r.cells);
        const std::vector<double> levels = IBeamLevels(profile);
        ASSERT_EQ(levels.size(), 4u);
        const Box2DData& box = profile.Box();
        const std::vector<IBeamBand> bands = IBeamBands(profile, levels, IBeamOversizes{});
        EXPECT_FALSE(bands.empty());
        for (const IBeamBand& b : bands) {
            EXPECT_GE(b.u1, box.xMin);
            EXPECT_LE(b.u2, box.xMax);
            const size_t band = b.part == IBeamOversizes::kBottom ? 0 : b.part == IBeamOversizes::kMiddle ? 1 : 2;
            EXPECT_GE(b.v1, levels[band]);
            EXPECT_LE(b.v2, levels[band + 1]);
        }
    }
}

// A profile of damaged values is not split and its plank is grooved whole; the other
// targets of the same run are split as usual.
TEST_F(GroovePages, DamagedProfilesAreNotSplit)
{
    const double nan = std::nan("");
    const std::vector<double> good = ProfileTable(PlainI(), 1.0);
    struct Target {
        const char* name;
        std::vector<double> table;
        size_t parts;
    };
    std::vector<Target> targets{{"a plain I", good, 3}};
    for (const double bad : {nan, 1e300, -1e300, HUGE_VAL}) {
        for (const size_t cell : {size_t(0), size_t(7)}) {  // a vertex's u, another's v
            std::vector<double> table = good;
            table[cell] = bad;
            targets.push_back({"a damaged I", table, 0});
        }
    }
    targets.push_back({"another plain I", good, 3});
    std::vector<API_Element> recs;
    for (size_t i = 0; i < targets.size(); ++i)
        recs.push_back(woxtest::PieceFixture::Fetch(
            Plank(double(i), 0, 0, 0.1, 0.2, {{"iMatProfileTbl", targets[i].table}})));
    const size_t elements = hostapp::Application::Get().ElementGuids().size();
    size_t made = 0;
    RunUndoableCommand([&] {
        CWoxOpEnv env;
        env.Begin(false);
        CWoxPlankList list, pieces;
        for (API_Element& rec : recs)
            ASSERT_NE(list.AddByGuid(rec, 0x76000 | 0x4000 | 1), nullptr);
        std::vector<std::unique_ptr<CWoxPlankHandlerPlank>> converted;
        ASSERT_NO_THROW(SplitIBeams(list, IBeamOversizes{}, pieces, converted));
        size_t at = 0;
        for (size_t i = 0; i < targets.size(); ++i) {
            SCOPED_TRACE(testing::Message() << targets[i].name << " " << i);
            if (targets[i].parts == 0) {
                ASSERT_LT(at, pieces.Count());
                EXPECT_EQ(pieces.Entries()[at].piece, list.Entries()[i].piece) << "grooved whole";
                ++at;
                continue;
            }
            for (size_t p = 0; p < targets[i].parts; ++p, ++at) {
                ASSERT_LT(at, pieces.Count());
                EXPECT_NE(pieces.Entries()[at].piece, list.Entries()[i].piece) << "a part of it";
                ++made;
            }
        }
        EXPECT_EQ(at, pieces.Count());
        ASSERT_TRUE(env.Close());
    });
    EXPECT_EQ(made, 6u);
    EXPECT_EQ(hostapp::Application::Get().ElementGuids().size(), elements + made);
}

// --- the grooves page's record

// A record of 272 bytes with the values at their offsets.
std::string GrooveRecord(uint8_t byOversize, uint8_t search, uint8_t square, uint8_t rightGiven, uint8_t surface,
                         uint8_t type, const std::vector<double>& lengths, const IBeamOversizes& ibeam)
{
    std::string r(272, '\0');
    for (size_t i = 0; i < 6; ++i)
        r[i] = char(std::vector<uint8_t>{byOversize, search, square, rightGiven, surface, type}[i]);
    for (size_t i = 0; i < lengths.size(); ++i)
        Put(r, 8 + 8 * i, lengths[i]);
    std::memcpy(&r[152], &ibeam, sizeof ibeam);
    return r;
}

TEST_F(GroovePages, GrooveRecordIsReadOverZeros)
{
    const IBeamOversizes ibeam{};
    //                                   top    bot    left   width  height moveZ  moveY  depth  ends   right
    const std::vector<double> lengths{0.011, 0.012, 0.013, 0.014, 0.015, 0.016, 0.017, 0.018, 0.019, 0.021};
    const std::string full = GrooveRecord(0, 1, 1, 1, 3, 2, lengths, ibeam);
    const struct {
        const char* name;
        std::string bytes;  // empty: none stored
        int32_t version;
        bool byOversize;
        double left, right, ends;
        bool search, rightGiven;
    } rows[] = {
        {"nothing stored: the page's own values", "", 0, true, 0, 0, 0, false, false},
        {"a whole record", full, 0, false, 0.013, 0.021, 0.019, true, true},
        {"a block of 32 bytes: the rest zero", full.substr(0, 32), 0, false, 0.013, 0, 0, true, true},
        {"a longer block", full + "more", 0, false, 0.013, 0.021, 0.019, true, true},
        {"another version: the page's own values", full, 1, true, 0, 0, 0, false, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        if (!r.bytes.empty())
            Store(GrooveSettings::kTag, r.bytes, r.version);
        CWoxGroTool& page = OpenPage<CWoxGroTool>(8);
        EXPECT_EQ(Item(page, CWoxGroTool::kByOversize).value != 0, r.byOversize);
        EXPECT_EQ(Item(page, CWoxGroTool::kForced).value != 0, !r.byOversize);
        EXPECT_DOUBLE_EQ(Item(page, CWoxGroTool::kLeft).value, r.left);
        EXPECT_DOUBLE_EQ(Item(page, CWoxGroTool::kRight).value, r.right);
        EXPECT_DOUBLE_EQ(Item(page, CWoxGroTool::kOversizeEnds).value, r.ends);
        EXPECT_EQ(Item(page, CWoxGroTool::kSearchFemale).value != 0, r.search);
        EXPECT_EQ(Item(page, CWoxGroTool::kRightGiven).value != 0, r.rightGiven);
        EXPECT_EQ(Item(page, CWoxGroTool::kTargetSurface).value, 1) << "not restored";
        EXPECT_EQ(Item(page, CWoxGroTool::kGrooveType).value, 1) << "not restored";
    }
}

// Each Do writes the record: every field from its item, the right oversize repeating the
// left one while "R:" is not ticked, the I-beam block as the page holds it, every other byte
// zero. Changing an item alone writes nothing.
TEST_F(GroovePages, GrooveRecordIsWrittenAtDo)
{
    IBeamOversizes ibeam{};
    ibeam.parts[IBeamOversizes::kMiddle].left = 0.004;
    ibeam.parts[IBeamOversizes::kMiddle].rightGiven = 1;
    Store(GrooveSettings::kTag, GrooveRecord(1, 0, 0, 0, 0, 0, {}, ibeam));
    CWoxGroTool& page = OpenPage<CWoxGroTool>(8);
    const struct {
        short item;
        double value;
    } edits[] = {{CWoxGroTool::kTop, 0.001}, {CWoxGroTool::kBottom, 0.002}, {CWoxGroTool::kLeft, 0.003},
                 {CWoxGroTool::kForceDepth, 0.008}, {CWoxGroTool::kOversizeEnds, 0.009}, {CWoxGroTool::kMoveZ, 0.006},
                 {CWoxGroTool::kMoveY, 0.007}, {CWoxGroTool::kSearchFemale, 1}, {CWoxGroTool::kPerpendicular, 1},
                 {CWoxGroTool::kTargetSurface, 3}, {CWoxGroTool::kGrooveType, 4}};
    for (const auto& e : edits)
        ASSERT_EQ(hostdg::SetItemValue(page, e.item, e.value), "") << e.item;
    EXPECT_EQ(Stored(GrooveSettings::kTag), GrooveRecord(1, 0, 0, 0, 0, 0, {}, ibeam)) << "no Do, nothing written";
    SelectCrossing();
    ASSERT_EQ(hostdg::PressItem(page, CWoxGroTool::kDo), "");
    EXPECT_EQ(Stored(GrooveSettings::kTag),
              GrooveRecord(1, 1, 1, 0, 2, 3, {0.001, 0.002, 0.003, 0, 0, 0.006, 0.007, 0.008, 0.009, 0.003}, ibeam));
    // Forced dimensions, the right oversize given.
    ASSERT_EQ(hostdg::PressItem(page, CWoxGroTool::kRightGiven), "");
    ASSERT_EQ(hostdg::SetItemValue(page, CWoxGroTool::kRight, 0.005), "");
    ASSERT_EQ(hostdg::PressItem(page, CWoxGroTool::kForced), "");
    ASSERT_EQ(hostdg::SetItemValue(page, CWoxGroTool::kWidth, 0.04), "");
    ASSERT_EQ(hostdg::SetItemValue(page, CWoxGroTool::kHeight, 0.05), "");
    hostapp::QueueMessageBoxAnswer(IDOK, "Operation did not affect any element.", "nothing changed");
    ASSERT_EQ(hostdg::PressItem(page, CWoxGroTool::kDo), "");
    EXPECT_EQ(Stored(GrooveSettings::kTag),
              GrooveRecord(0, 1, 1, 1, 2, 3, {0.001, 0.002, 0.003, 0.04, 0.05, 0.006, 0.007, 0.008, 0.009, 0.005}, ibeam));
}

// --- the balk joints page's record

// A record of 168 bytes with exactly the page's fields.
std::string BalkRecord(int32_t kind, const std::vector<double>& borders, const std::vector<double>& overs,
                       double overlen, uint8_t useMaterial, uint8_t search)
{
    std::string r(168, '\0');
    Put(r, 0, kind);
    Put(r, 8, 50.0);
    for (size_t i = 0; i < 3; ++i)
        Put(r, 16 + 8 * i, borders[i]);
    for (size_t i = 0; i < 3; ++i)
        Put(r, 40 + 8 * i, overs[i]);
    Put(r, 72, overlen);
    r[81] = char(useMaterial);
    r[82] = char(search);
    Put(r, 104, overs[2]);
    return r;
}

TEST_F(GroovePages, BalkRecordIsReadWhole)
{
    const std::string full = BalkRecord(2, {0.001, 0.002, 0.003}, {0.004, 0.005, 0.006}, 0.007, 0, 1);
    const struct {
        const char* name;
        std::string bytes;
        int32_t version;
        bool useMaterial;
        int type;
        double cutTop, sides, length;
        bool search;
    } rows[] = {
        {"nothing stored: material defaults, the file's balkborder", "", 0, true, 1, 0.01, 0, 0, false},
        {"a whole record", full, 0, false, 2, 0.001, 0.006, 0.007, true},
        {"160 bytes are ignored", full.substr(0, 160), 0, true, 1, 0.01, 0, 0, false},
        {"another version is ignored", full, 1, true, 1, 0.01, 0, 0, false},
        {"a whole record asking for material defaults: the file's balkcut",
         BalkRecord(2, {0.001, 0.002, 0.003}, {0.004, 0.005, 0.006}, 0.007, 1, 1), 0, true, 2, 0, 0.002, 0.003, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        if (!r.bytes.empty())
            Store(BalkSettings::kTag, r.bytes, r.version);
        CWoxJoinBalkTool& page = OpenPage<CWoxJoinBalkTool>(7);
        EXPECT_EQ(Item(page, CWoxJoinBalkTool::kUseMaterial).value != 0, r.useMaterial);
        EXPECT_EQ(Item(page, CWoxJoinBalkTool::kType).value, r.type);
        EXPECT_DOUBLE_EQ(Item(page, CWoxJoinBalkTool::kCutTop).value, r.cutTop);
        EXPECT_DOUBLE_EQ(Item(page, CWoxJoinBalkTool::kOversizeSides).value, r.sides);
        EXPECT_DOUBLE_EQ(Item(page, CWoxJoinBalkTool::kOversizeLength).value, r.length);
        EXPECT_EQ(Item(page, CWoxJoinBalkTool::kSearchFemale).value != 0, r.search);
        // With the page's own values an intact balk has no borders and no balk joint length.
        for (short id = 11; id <= 24; ++id) {
            const bool cutField = id == CWoxJoinBalkTool::kCutTop || id == CWoxJoinBalkTool::kCutBottom ||
                                  id == CWoxJoinBalkTool::kCutSides || id == CWoxJoinBalkTool::kOversizeLength;
            EXPECT_EQ(Item(page, id).enabled, !r.useMaterial && !(cutField && r.type == 2)) << "item " << id;
        }
    }
}

// The material's own node wins over the file's, and with it the page shows the node's
// borders and length oversize, which it stores as its own at Do: the length margin (64),
// forced depth, square groove and target side of a node (88 to 103) never reach the record.
TEST_F(GroovePages, BalkRecordHoldsOnlyThePagesFields)
{
    CWoxJoinBalkTool& page = OpenPage<CWoxJoinBalkTool>(7);
    ASSERT_EQ(hostdg::SetItemValue(page, CWoxJoinBalkTool::kType, 1), "");
    const API_Guid m50 =
        scenario_->Guid("wox.place_object('Woxbuilder Plank', {pos = {0, 8}, params = {iMatId = 'M50'}})");
    HostEdits::Get().ClearSelection();
    HostEdits::Get().Select({m50}, true);
    page.UpdateItems();
    EXPECT_DOUBLE_EQ(Item(page, CWoxJoinBalkTool::kCutBottom).value, 0.03);
    EXPECT_DOUBLE_EQ(Item(page, CWoxJoinBalkTool::kOversizeLength).value, 0.05);
    const std::string before = Stored(BalkSettings::kTag);
    ASSERT_EQ(hostdg::SetItemValue(page, CWoxJoinBalkTool::kType, 2), "");
    EXPECT_EQ(Stored(BalkSettings::kTag), before) << "changing an item writes nothing";
    EXPECT_DOUBLE_EQ(Item(page, CWoxJoinBalkTool::kOversizeSides).value, 0.002) << "the file's balkcut";
    SelectCrossing();
    ASSERT_EQ(hostdg::PressItem(page, CWoxJoinBalkTool::kDo), "");
    EXPECT_EQ(Stored(BalkSettings::kTag), BalkRecord(2, {0, 0, 0}, {0, 0, 0.002}, 0.003, 1, 0));
}

}  // namespace
