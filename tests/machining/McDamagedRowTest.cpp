// Machinings whose stored parameters are damaged: a value that is no number, infinite or
// beyond every integer in any parameter of any class goes through every operation without
// undefined behaviour (the table runs in the sanitizer build too). Such a row, and a row whose
// side names no side 1..6, is a damaged row: kept in its list as stored, in no geometry,
// written back unchanged and said once in the log with the piece and the row.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "HostUi.h"
#include "McPlankFixture.h"
#include "UndoStep.h"
#include "machining/McList.h"
#include "pieces/body/PlankBody.h"

namespace woxtest {
namespace {

const double kInf = std::numeric_limits<double>::infinity();
const double kBad[] = {kNaN, kInf, -kInf, 1e300};

// A machining of every class as a user would have it on a plank 4 long, 0.1 wide and 0.2 high.
struct Sample {
    int32_t code;
    std::vector<double> values;  // par1, par2, ...
};
const std::vector<double> kTenonEnd = {90, 90, 0, 0, 0.05, 3, 1, 0, 0.06, 0.04, 0.1};
const Sample kSamples[] = {
    {100, {0, 0}},
    {200, {0, 0}},
    {101, {60, 90, 0, 0.01, 0.02}},
    {201, {90, 90}},
    {110, {0.05}},
    {210, {0.05}},
    {111, {}},
    {211, {}},
    {112, kTenonEnd},
    {212, kTenonEnd},
    {113, {1}},
    {213, {3}},
    {114, {5, 1, 0, 90, 90, 90, 90}},
    {214, {}},
    {301, {0.3, 0.02, 1.8, 0.02, 0.01, 0.04, 0, 1}},
    {302, {1.5, 0.05, 0.01, 0, 3}},
    {303, {3, 0.05, 2.5, 0.05, 1, 1, 0.05, 2}},
    {304, {2.2, 0.1, 1, 0.1, 0.01, 4}},
    {305, {1, 0.7, 0.5}},
    {306, {0.7, 0.02, 3, 2, 0, 90, 0.1, 0.03, 0, 1}},
    {307, {0.5, 0.05, 1.5, 0.05, 0.1, 0, 1}},
    {400, {1.2, 0.05, 0.05, 0.04, 0.1, 0, 0, 0, 2, 1}},
    {401, {2.5, 0.4}},
    {999, {1, 2, 3}},
};

McOwned Make(const Sample& s)
{
    McOwned mc(McCreate(s.code));
    for (size_t i = 0; i < s.values.size(); ++i)
        mc->par[i + 1] = s.values[i];
    return mc;
}

bool SameBits(const CWoxMcBase& a, const CWoxMcBase& b)
{
    return std::memcmp(a.par, b.par, sizeof a.par) == 0 && a.text == b.text;
}

// Runs the operation; a value in a measure that the geometry cannot take may stop it with an
// exception, as a command reports any error. What it must not do is undefined: the sanitizer
// build runs this table. Answers whether it threw.
template <class F>
bool Throws(F f, std::vector<std::string>* thrown, const std::string& what)
{
    try {
        f();
        return false;
    } catch (const std::exception& e) {
        if (thrown != nullptr)
            thrown->push_back(what + ": " + e.what());
        return true;
    }
}

class McDamagedRow : public McPlankFixture {
protected:
    static size_t LogLinesWith(const std::string& text)
    {
        const auto& lines = hostapp::HostUi::Get().ReportLines();
        return size_t(std::count_if(lines.begin(), lines.end(),
                                    [&](const std::string& l) { return l.find(text) != std::string::npos; }));
    }
};

// Each damaged value in each parameter of every class, on a real piece: the answers of the
// machining itself, every operation of a nail row (kept by clipping with its values
// untouched), and for every class the list, which leaves the damaged row as it is while the
// piece moves and turns, and whose save writes it back bit for bit.
TEST_F(McDamagedRow, EveryClassTakesEveryDamagedValue)
{
    McPlank piece(Plank(4.0));
    McPlank other(Plank(3.0, kPartMcPlank, 0.1, 0.2, 0.0, 0.0, 1.0));
    const CWoxPlankBody body(&piece), target(&other);
    for (const Sample& s : kSamples)
        for (int p = 1; p < 16; ++p)
            for (double bad : kBad) {
                SCOPED_TRACE("code " + std::to_string(s.code) + " par" + std::to_string(p) + " " + std::to_string(bad));
                const McOwned sound = Make(s);
                McOwned mc = Make(s);
                mc->par[p] = bad;
                const bool damaged = McIsDamaged(*mc);
                // Every class with geometry takes a value beyond the limit for a damaged row.
                EXPECT_EQ(damaged, s.code != 999);

                std::vector<std::string> thrown;
                const std::string at = std::to_string(s.code) + " par" + std::to_string(p) + " ";
                auto run = [&](const char* name, auto f) { return Throws(f, &thrown, at + name); };
                run("GetInfo", [&] {
                    McInfo info{};
                    mc->GetInfo(info);
                });
                run("GetPos", [&] { mc->GetPos(); });
                run("IsSymmetricAcross", [&] { mc->IsSymmetricAcross(); });
                // The class's own geometry is asked of a damaged row of nails only: the list keeps
                // every other damaged row out of it (below), and a groove's measures beyond the
                // polygon engine's range are never handed to it from a list.
                const bool nails = s.code == 306 || s.code == 307;
                if (nails || !damaged) run("Compare", [&] {
                    mc->Compare(*sound);
                    sound->Compare(*mc);
                    mc->Compare(*mc);
                });
                if (nails || !damaged) run("Merge", [&] {
                    McOwned(mc->Clone())->Merge(*sound);
                    McOwned(sound->Clone())->Merge(*mc);
                });
                if (nails || !damaged) run("GetEndPlane", [&] {
                    PlaneEq plane{};
                    mc->GetEndPlane(body, plane, true);
                    mc->GetEndPlane(body, plane, false);
                    mc->GetEndFacePlane(body, plane);
                });
                // A damaged nail row compares with nothing; the list keeps every damaged row
                // out of merging.
                if (damaged && (s.code == 306 || s.code == 307)) {
                    EXPECT_EQ(mc->Compare(*sound), 0);
                    EXPECT_EQ(sound->Compare(*mc), 0);
                }
                if (nails || !damaged) run("ClipToPlank", [&] {
                    CWoxMcList scratch(nullptr);
                    McClipData clip;
                    clip.list = &scratch;
                    clip.lists.assign(6, PolyShapeList());
                    McOwned clipped(mc->Clone());
                    const bool kept = clipped->ClipToPlank(body, clip);
                    if (damaged && (s.code == 306 || s.code == 307)) {
                        EXPECT_TRUE(kept);
                        EXPECT_TRUE(SameBits(*clipped, *mc));
                        EXPECT_EQ(scratch.Size(), 0u);
                    }
                    clip.Clear();
                });
                if (nails || !damaged) run("Move and mirror", [&] {
                    McOwned moved(mc->Clone());
                    moved->Move(0.1, 0.05);
                    moved->ExtendEnd(0.1);
                    moved->MirrorLength(body);
                    moved->MirrorAcross(body);
                });
                if (nails || !damaged)
                    run("Realize", [&] { McOwned(mc->Clone())->Realize(body, target); });
                const bool listThrew = run("List", [&] {
                    CWoxMcList list(nullptr);
                    list.Add(McOwned(mc->Clone()), 0);
                    list.MoveAll(0.1, 0.05);
                    list.MirrorLength(body);
                    list.MirrorAcross(body);
                    if (damaged) {
                        EXPECT_TRUE(SameBits(list.At(0), *mc));
                    }
                });
                // Nails take any value, and a damaged row takes part in no geometry.
                if (s.code == 306 || s.code == 307) {
                    EXPECT_TRUE(thrown.empty()) << thrown.front();
                }
                EXPECT_FALSE(listThrew);
                CWoxMcList& list = piece.GetMcList();
                list.Clear();
                list.Add(McOwned(mc->Clone()), 0);
                InUndoStep([&] { EXPECT_TRUE(list.SaveToParams(&piece, 0.0)); });
                ASSERT_EQ(list.Size(), 1u);
                EXPECT_TRUE(SameBits(list.At(0), *mc));
            }
}

// Stored nail rows whose side is damaged, between sound rows: each is said once with the
// piece and its row, stays in the list, and the save writes every row back as it was stored,
// the damaged ones bit for bit.
TEST_F(McDamagedRow, DamagedNailRowsAreKeptAsStored)
{
    const struct {
        const char* name;
        std::vector<double> row;
    } rows[] = {
        {"group, side NaN", {306, 0.7, 0.02, 3, 2, 0, 90, 0.1, 0.03, 0, kNaN}},
        {"group, side +inf", {306, 0.7, 0.02, 3, 2, 0, 90, 0.1, 0.03, 0, kInf}},
        {"group, side -inf", {306, 0.7, 0.02, 3, 2, 0, 90, 0.1, 0.03, 0, -kInf}},
        {"group, side 1e300", {306, 0.7, 0.02, 3, 2, 0, 90, 0.1, 0.03, 0, 1e300}},
        {"group, side 0", {306, 0.7, 0.02, 3, 2, 0, 90, 0.1, 0.03, 0, 0}},
        {"group beyond the end, side 7", {306, 9.0, 0.02, 3, 2, 0, 90, 0.1, 0.03, 0, 7}},
        {"line, side NaN", {307, 0.5, 0.05, 1.5, 0.05, 0.1, 0, kNaN}},
        {"line, side +inf", {307, 0.5, 0.05, 1.5, 0.05, 0.1, 0, kInf}},
        {"line, side -inf", {307, 0.5, 0.05, 1.5, 0.05, 0.1, 0, -kInf}},
        {"line beyond the end, side 1e300", {307, 8.0, 0.05, 9.5, 0.05, 0.1, 0, 1e300}},
        {"line, side -3", {307, 0.5, 0.05, 1.5, 0.05, 0.1, 0, -3}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const API_Guid g = Plank(2.0);
        std::vector<double> stored = r.row;
        stored.resize(16, 0.0);
        // A drill before and after it, and the zero row.
        const std::vector<double> drill = {302, 0.5, 0.05, 0.01, 0, 1};
        const std::vector<double> endDrill = {302, 1.5, 0.05, 0.01, 0, 1};
        StoreRows(g, {drill, stored, endDrill, {}}, {"", "damaged", "", ""});
        const std::vector<std::vector<double>> before = StoredRows(g);
        const std::string said = "Machining row 2 (type " + std::to_string(int(r.row[0])) + ") is damaged";
        const size_t lines = LogLinesWith(said);
        McPlank piece(g);
        CWoxMcList& list = piece.GetMcList();
        EXPECT_EQ(LogLinesWith(said), lines + 1);
        ASSERT_EQ(list.Size(), 3u);
        size_t damaged = 0;
        for (size_t i = 0; i < list.Size(); ++i)
            damaged += McIsDamaged(list.At(i)) ? 1 : 0;
        EXPECT_EQ(damaged, 1u);
        InUndoStep([&] { piece.SaveElem(true, false); });
        const std::vector<std::vector<double>> after = StoredRows(g);
        ASSERT_EQ(after.size(), before.size());
        // The rows keep their stored order: the list sorts a damaged row by its x, which the
        // table puts between the drills or after them.
        size_t at = 0;
        while (at < after.size() && after[at][0] != r.row[0])
            ++at;
        ASSERT_LT(at, after.size());
        EXPECT_EQ(std::memcmp(after[at].data(), stored.data(), 16 * sizeof(double)), 0) << "bit for bit";
        EXPECT_EQ(StoredTexts(g)[at], "damaged");
        int drills = 0;
        for (const auto& row : after)
            drills += row[0] == 302 ? 1 : 0;
        EXPECT_EQ(drills, 2);
        EXPECT_EQ(after.back(), std::vector<double>(16, 0.0));
    }
}

// A nail group whose measures reach beyond every piece, or that has more nails than can be
// clipped one by one, and a nail line whose ends lie beyond every piece have no outline: the
// save keeps them as they were stored.
TEST_F(McDamagedRow, NailRowsBeyondMeasureAreKeptAsStored)
{
    const struct {
        const char* name;
        std::vector<double> row;
    } rows[] = {
        {"a billion columns 0 apart", {306, 0.7, 0.02, 1e9, 2, 0, 90, 0, 0.03, 0, 1}},
        {"ten thousand by ten thousand", {306, 0.7, 0.02, 1e4, 1e4, 0, 90, 1e-6, 1e-6, 0, 1}},
        {"spacing 1e300", {306, 0.7, 0.02, 3, 2, 0, 90, 1e300, 0.03, 0, 1}},
        {"first nail at infinity", {306, kInf, 0.02, 3, 2, 0, 90, 0.1, 0.03, 0, 1}},
        {"direction NaN", {306, 0.7, 0.02, 3, 2, kNaN, 90, 0.1, 0.03, 0, 1}},
        {"line ending 1.7e21 away", {307, 0.5, 0.05, 1.5, -1.7e21, 0.1, 0, 1}},
        {"line from 1e300", {307, 1e300, 0.05, 1.5, 0.05, 0.1, 0, 1}},
        {"line to NaN", {307, 0.5, 0.05, kNaN, 0.05, 0.1, 0, 1}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const API_Guid g = Plank(2.0);
        std::vector<double> stored = r.row;
        stored.resize(16, 0.0);
        StoreRows(g, {stored, {}}, {});
        McPlank piece(g);
        ASSERT_EQ(piece.GetMcList().Size(), 1u);
        InUndoStep([&] { piece.SaveElem(true, false); });
        const auto after = StoredRows(g);
        ASSERT_EQ(after.size(), 2u);
        EXPECT_EQ(std::memcmp(after[0].data(), stored.data(), 16 * sizeof(double)), 0) << "bit for bit";
    }
}

// A damaged row neither absorbs nor is absorbed: a sound group covering it, added by hand,
// leaves it in the list.
TEST_F(McDamagedRow, DamagedRowIsNoPartnerInMerging)
{
    const API_Guid g = Plank(2.0);
    StoreRows(g, {{306, 0.7, 0.02, 3, 2, 0, 90, 0.1, 0.03, 0, kNaN}, {}}, {});
    McPlank piece(g);
    CWoxMcList& list = piece.GetMcList();
    McOwned cover(McCreate(306));
    const double values[] = {0.6, 0.01, 5, 5, 0, 90, 0.1, 0.01, 0, 1};
    std::copy(std::begin(values), std::end(values), cover->par + 1);
    list.Add(std::move(cover), 1);
    ASSERT_EQ(list.Size(), 2u);
    EXPECT_TRUE(McIsDamaged(list.At(0)));
}

}  // namespace
}  // namespace woxtest
