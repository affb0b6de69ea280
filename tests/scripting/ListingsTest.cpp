// Listing and CNC runs against the simulated host: the rows a collection makes, their
// order, the same-ID and contained-piece checks, and whole runs of scripts written into the
// test's data folder, each with what the script saw, what it wrote and what the user was
// shown.
//
// Oracle: planks of the shipped plank part lie along the x axis from their placement with
// the part's default section, so which plank lies inside which is known by hand.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Attributes.h"
#include "GSGuid.h"
#include "HostApp.h"
#include "HostEdits.h"
#include "HostUi.h"
#include "LibraryParts.h"
#include "PieceScriptFixture.h"
#include "PlankObjects.h"
#include "Prompts.h"
#include "UndoStep.h"
#include "ApiWindows.h"
#include "pieces/ElemRefs.h"
#include "pieces/OpEnv.h"
#include "pieces/PlankHandler.h"
#include "scripting/Listings.h"
#include "shell/AcadException.h"
#include "shell/BlocksXml.h"
#include "shell/WoxSettings.h"

namespace {

using hostapp::Application;
using hostapp::HostEdits;
using woxtest::InUndoStep;

// The only material and manufacturer the simulated environment gets from its blocks file.
// RunOrderAndGlobals relies on both: the probe script prints "manu=Acme Timber" from gsManu and
// "mat=true" from gtblWoxMat.P50, so a changed name or id here has to be changed there as well.
const char* kListingBlocks =
    "<woxbuilder><materials>"
    "<material id='P50' name='Plank 50' type='plank' shape='rect' thickness='0.05' height='0.15'/>"
    "</materials><settings><misc><manufacturer name='Acme Timber'/></misc></settings></woxbuilder>";

// A script whose start callback names the output itself and whose writer records what the
// script saw: the globals and the call order.
const char* kListingProbeScript = R"(
calls = {"main"}
seenManu = gsManu
gtblListings = {
  {strName = "All", strOnInitFunc = "OnInit", strOnSaveListFunc = "OnSaveList", nSorting = 0},
  {strName = "Only long", strOnInitFunc = "", strOnSaveListFunc = "", strFilterFunc = "OnlyLong", nSorting = 1},
}
function OnlyLong(guid)
  calls[#calls + 1] = "filter"
  ac_objectopen(guid)
  local len = qp_request("plankinfo").len
  ac_objectclose()
  return len > 2
end
function OnInit(project)
  calls[#calls + 1] = "init"
  return "*c:\\woxout\\probe.txt", "txt"
end
function OnSaveList(path)
  calls[#calls + 1] = "save"
  local f = io.open(path, "w")
  f:write(table.concat(calls, " "), "\n")
  f:write("manu=", tostring(seenManu), " sel=", tostring(gbPlanksSel), " all=", tostring(gnListingAll),
          " path=", tostring(gsScriptPath), " planks=", #gTblPlanks, " mat=", tostring(gtblWoxMat and gtblWoxMat.P50 ~= nil),
          " leftover=", tostring(leftover), "\n")
  f:close()
  leftover = "set"
  gnStatusCount = #gTblPlanks
end
)";

// Base of the tests that need placed planks. A test writes its script into the data folder, places
// planks, collects them with a CWoxListings and runs a definition, then reads back the output
// file, the report lines and the boxes shown.
class Listings : public woxtest::PieceScriptFixture {
public:
    // The blocks file has to be written before Load reads it. A failed load is fatal here, and
    // googletest then skips the test body, so no test runs without material P50.
    void SetUp() override
    {
        PieceScriptFixture::SetUp();
        woxtest::WriteRealFile(dataDir_ + "/WoxbuilderBlocks.xml", kListingBlocks);
        ASSERT_EQ(WoxSettings().BlocksXml().Load(true, nullptr), 0);
    }
    void TearDown() override
    {
        // Asked after each test, also those that queue no answers, so prompts left over in the
        // host make the test that caused them fail rather than a later one.
        EXPECT_TRUE(hostapp::FinishPrompts().empty());
        PieceScriptFixture::TearDown();
    }

    // A plank from (x, y) along the x axis (or turned by angle) with its ID.
    API_Guid Plank(double x, double y, double length, const char* id = "", double angle = 0.0,
                   const woxtest::Params& more = {}, int16_t floor = 0)
    {
        woxtest::Params params = more;
        // The length is the x coordinate of the plank's end, in metres: 1.5 comes out as 1500 in
        // the shipped CSV and CNC files.
        params.push_back({"iEndX", {length}});
        const API_Guid g = woxtest::PlacePlankObject(part_, {x, y, 0, angle, false, floor}, params).guid;
        // The ID belongs to the element and not to the part's parameters, so it is set on the
        // element afterwards, in an undo step of its own.
        InUndoStep([&] { Application::Get().FindElement(g)->idText = id; });
        return g;
    }
    // The handler is returned without a null check, and callers use it at once. Pass only the GUID
    // of a plank that was just placed.
    static IWoxPlankHandler* Piece(const API_Guid& g) { return WoxSettings().FindPlankHandler(g, true); }
    void Script(const char* name, const std::string& text) { woxtest::WriteRealFile(dataDir_ + "/" + name, text); }
    std::string Out(const char* name) { return woxtest::ReadRealFile(outDir_ + "/" + name); }
    static std::vector<std::string> Ids(const CWoxListings& l)
    {
        std::vector<std::string> ids;
        for (const CWoxListingRow& r : l.Rows())
            ids.push_back(r.id);
        return ids;
    }
    // Report lines pile up over a whole test. Take the count right before the step under test and
    // hand it to LogSince afterwards, so that lines from earlier cases cannot satisfy or spoil a
    // check.
    static size_t LogCount() { return hostapp::HostUi::Get().ReportLines().size(); }
    static std::string LogSince(size_t from)
    {
        // Lines are joined without a separator, so a line end or tab in an expected text has to
        // come from the report itself.
        std::string text;
        const auto& lines = hostapp::HostUi::Get().ReportLines();
        for (size_t i = from; i < lines.size(); ++i)
            text += lines[i];
        return text;
    }
};

// --- IDs and the order of rows, without pieces

TEST(ListingIds, DigitIdsCompareByValue)
{
    // Leading zeros must not count: 00012 is above 0011, though as text it would sort below it
    // because its third character is smaller. An empty ID equals 0. 18446744073709551617 is 2^64 +
    // 1, so neither it nor its neighbour fits a 64-bit integer and the digits themselves have to
    // be compared.
    const struct {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        {"7", "007", 0},
        {"7", "12", -1},
        {"0", "", 0},
        {"99999999999999999999", "100000000000000000000", -1},
        {"18446744073709551617", "18446744073709551616", 1},
        {"00012", "0011", 1},
    };
    for (const auto& c : cases) {
        // Each pair is tried both ways round. A comparison that is not antisymmetric would break
        // the ordering that sorting depends on.
        EXPECT_EQ(CompareDigitIds(c.a, c.b), c.expected) << c.a << " " << c.b;
        EXPECT_EQ(CompareDigitIds(c.b, c.a), -c.expected) << c.b << " " << c.a;
    }
    // Empty text counts as a digit ID, so one piece without an ID does not turn the whole sort
    // textual. It sorts as 0, ahead of ID 1, which is the order ShippedScripts expects in its CNC
    // file.
    EXPECT_TRUE(IsDigitId(""));
    EXPECT_FALSE(IsDigitId("A7"));
}

TEST(ListingRows, SortModes)
{
    struct Row {
        const char* id;
        const char* material;
        double width, height, length;
    };
    // Mode 0 orders by ID alone. Mode 1 orders by material, height, width and ID, then longer
    // first; mode 2 moves the length ahead of the ID. In the first mode 1 case 0.0452 and 0.0455
    // differ by 0.0003 and tie, so width 0.05 puts rows 2 and 3 before row 1, and the ID then
    // decides between those two.
    const struct {
        const char* name;
        int32_t mode;
        std::vector<Row> rows;
        std::vector<std::string> expected;
    } cases[] = {
        {"7 and 007 equal, kept in collection order", 0,
         {{"12", "", 0, 0, 1}, {"007", "", 0, 0, 1}, {"7", "", 0, 0, 1}}, {"007", "7", "12"}},
        {"one A7 makes the whole comparison textual", 0,
         {{"12", "", 0, 0, 1}, {"a7", "", 0, 0, 1}, {"7", "", 0, 0, 1}, {"007", "", 0, 0, 1}},
         {"007", "12", "7", "a7"}},
        {"IDs longer than 15 characters differ after it", 0,
         {{"WALL-A-PLATE-0002", "", 0, 0, 1}, {"WALL-A-PLATE-0001", "", 0, 0, 1}},
         {"WALL-A-PLATE-0001", "WALL-A-PLATE-0002"}},
        {"digit IDs beyond 64 bits", 0,
         {{"100000000000000000000", "", 0, 0, 1}, {"99999999999999999999", "", 0, 0, 1}},
         {"99999999999999999999", "100000000000000000000"}},
        {"1: heights 0.0452 and 0.0455 equal, then width, then id", 1,
         {{"1", "P50", 0.10, 0.0452, 1}, {"2", "p50", 0.05, 0.0455, 1}, {"3", "P50", 0.05, 0.0452, 1}},
         {"2", "3", "1"}},
        {"1: material first, case-insensitive", 1,
         {{"1", "b", 0.1, 0.1, 1}, {"2", "A", 0.1, 0.1, 1}, {"3", "a", 0.2, 0.2, 1}}, {"2", "3", "1"}},
        {"1: equal ids, longer first", 1,
         {{"5", "M", 0.1, 0.1, 2}, {"5", "M", 0.1, 0.1, 3}, {"5", "M", 0.1, 0.1, 3.0004}}, {"5", "5", "5"}},
        {"2: group, then longer first, then id", 2,
         {{"1", "M", 0.1, 0.1, 2}, {"3", "M", 0.1, 0.1, 3}, {"2", "M", 0.1, 0.1, 3}}, {"2", "3", "1"}},
    };
    for (const auto& c : cases) {
        // Rows are filled in directly, without planks or an environment, so these cases depend on
        // the sort alone.
        CWoxListings listings(true);
        for (const Row& r : c.rows) {
            CWoxListingRow row;
            row.id = r.id;
            // The material is a fixed character array in the row; snprintf cuts a longer name and
            // still ends it with a null.
            std::snprintf(row.material, sizeof row.material, "%s", r.material);
            row.geometry.width = r.width;
            row.geometry.height = r.height;
            row.geometry.length = r.length;
            listings.Rows().push_back(row);
        }
        listings.SortRows(c.mode);
        std::vector<std::string> ids;
        for (const CWoxListingRow& r : listings.Rows())
            ids.push_back(r.id);
        EXPECT_EQ(ids, c.expected) << c.name;
    }
    // Stable among equal rows: the lengths tell the three "5" rows apart.
    CWoxListings l(true);
    for (double len : {2.0, 3.0, 3.0004}) {
        CWoxListingRow row;
        row.id = "5";
        row.geometry.length = len;
        l.Rows().push_back(row);
    }
    // An exact comparison would put 3.0004 first. The difference of 0.0004 lies under the
    // tolerance, so the two long rows tie and must stay as they were added, while 2.0 goes last.
    l.SortRows(1);
    EXPECT_DOUBLE_EQ(l.Rows()[0].geometry.length, 3.0) << "within 5e-4 equal: collection order";
    EXPECT_DOUBLE_EQ(l.Rows()[1].geometry.length, 3.0004);
    EXPECT_DOUBLE_EQ(l.Rows()[2].geometry.length, 2.0);
}

// --- collecting

TEST_F(Listings, CollectionScopes)
{
    // The old environment is destroyed first, then the storey is added, then a new environment is
    // built that finds two storeys. Assigning the new one without the reset would construct it
    // while the old one still exists.
    env_.reset();
    Application::Get().Stories().push_back({1, 3.0, "Upper floor"});
    env_ = std::make_unique<CWoxOpEnv>();
    const API_Guid a = Plank(0, 0, 2, "A");
    Plank(0, 1, 2, "UP", 0, {}, 1);
    // This plank is moved to a hidden layer below. It stays on the current storey, so only the
    // layer can keep it out of the list.
    const API_Guid hidden = Plank(0, 2, 2, "HID");
    API_Attribute layer{};
    layer.header.typeID = API_LayerID;
    std::snprintf(layer.header.name, sizeof layer.header.name, "%s", "Hidden");
    layer.header.flags = APILay_Hidden;
    ASSERT_EQ(hostapp::Attributes().Create(layer, nullptr), NoError);
    // The layer index is read after Create has run, because the attribute gets its index there.
    InUndoStep([&] { Application::Get().FindElement(hidden)->rec.header.layer = int16_t(layer.header.index); });
    const API_Guid inMarquee = Plank(10, 0, 1, "M");

    CWoxListings l(true);
    HostEdits::Get().ClearSelection();
    // With neither a selection nor a marquee the collection falls back to all visible planks of
    // the current storey: UP is on storey 1 and HID on the hidden layer, which leaves A and M.
    ASSERT_TRUE(l.CollectSelectedPlanks(false));
    EXPECT_EQ(Ids(l), (std::vector<std::string>{"A", "M"})) << "current storey, visible layers";
    EXPECT_FALSE(l.PlanksSelected());
    ASSERT_TRUE(l.CollectSelectedPlanks(true));
    // The three rows are A, UP and M. Listing all storeys does not bring in the plank on the
    // hidden layer.
    EXPECT_EQ(l.Rows().size(), 3u) << "all storeys";
    EXPECT_TRUE(l.ListAll());

    hostapp::Marquee m;
    m.kind = API_MarqueeHorBox;
    // The box spans x from 9 to 12 and y from -1 to 1. M runs from x = 10 to 11 and lies inside
    // it, while A ends at x = 2.
    m.box = {9, -1, 12, 1};
    HostEdits::Get().SetMarquee(m);
    ASSERT_TRUE(l.CollectSelectedPlanks(false));
    EXPECT_EQ(Ids(l), std::vector<std::string>{"M"}) << "the marquee";
    m.box = {50, 50, 60, 60};
    HostEdits::Get().SetMarquee(m);
    // An empty marquee does not fall back to the whole storey: the call returns false, and the row
    // M from the call before is gone, since each collection starts with an empty list.
    EXPECT_FALSE(l.CollectSelectedPlanks(false)) << "nothing in the marquee";
    EXPECT_TRUE(l.Rows().empty());
    HostEdits::Get().SetMarquee({});

    // The marquee was reset just before, so the selection alone decides what is listed here.
    HostEdits::Get().Select({a}, true);
    ASSERT_TRUE(l.CollectSelectedPlanks(false));
    EXPECT_EQ(Ids(l), std::vector<std::string>{"A"});
    EXPECT_TRUE(l.PlanksSelected());
    (void)inMarquee;
}

// Of the three selected planks PROJ refers to MASTER and ONLY refers to nothing. PROJ is replaced
// by its master, which is selected itself and must still give one row; ONLY has no master to stand
// for it and is dropped.
TEST_F(Listings, ProjectionsListTheirMasterOnce)
{
    const API_Guid master = Plank(0, 0, 2, "MASTER");
    const API_Guid proj = Plank(0, 5, 2, "PROJ", 0, {{"iIsProjOnly", {1}}});
    const API_Guid projOnly = Plank(0, 6, 2, "ONLY", 0, {{"iIsProjOnly", {1}}});
    CWoxElemRefSet refs;
    CWoxElemRef r;
    r.kind = kRefMaster;
    r.guid = master;
    refs.Set(r);
    DataBlockStore store;
    refs.WriteBlock(store);
    const API_Elem_Head head = Application::Get().FindElement(proj)->rec.header;
    // The reference is stored in the element's data block, which is an edit and so needs an undo
    // step. The ASSERT inside the lambda leaves only the lambda when it fails, not the test.
    InUndoStep([&] { ASSERT_EQ(store.SaveToElem(&head, false), NoError); });

    CWoxListings l(true);
    HostEdits::Get().Select({proj, master, projOnly}, true);
    ASSERT_TRUE(l.CollectSelectedPlanks(false));
    EXPECT_EQ(Ids(l), std::vector<std::string>{"MASTER"});
}

TEST_F(Listings, CncRunsListCncPiecesAndWarnOfMirroring)
{
    Script("WoxbuilderCnc.lua", R"(
gtblListings = {}
function OnInit(p) return "*c:\\woxout\\cnc.txt", "cnc" end
function OnSaveList(path)
  local f = io.open(path, "w")
  for _, g in ipairs(gTblPlanks) do ac_objectopen(g) f:write(ac_objectget("#id"), "\n") ac_objectclose() end
  f:close()
end
)");
    Plank(0, 0, 2, "C0", 0, {{"iCnc", {0}}});
    // A material after the others': sorted by material first, C1 would come last.
    Piece(Plank(0, 1, 2, "C1", 0, {{"iCnc", {1}}}))->GetParams().SetStr("iMatId", "ZZ");
    Plank(0, 2, 2, "NOPARAM", 0, {}, 0);
    // Placed directly because the Plank helper passes false for mirroring.
    const API_Guid mirrored = woxtest::PlacePlankObject(part_, {0, 3, 0, 0, true, 0}, {{"iEndX", {2}}}).guid;
    InUndoStep([&] { Application::Get().FindElement(mirrored)->idText = "MIR"; });
    // The plank part's iCnc removed from one plank: a missing parameter counts as 1.
    const API_Guid without = woxtest::PlacePlankObject(part_, {0, 4, 0, 0}, {{"iEndX", {2}}}, 1, {"iCnc"}).guid;
    InUndoStep([&] { Application::Get().FindElement(without)->idText = "MISSING"; });

    CWoxListings l(true);
    ASSERT_TRUE(l.Init(CWoxListings::kCncMode, nullptr));
    // Listings differ here: their default definition sorts by mode 1, as RunOrderAndGlobals
    // checks. With mode 0 the material ZZ given to C1 has no influence on its place.
    EXPECT_EQ(l.Definitions()[0].nSorting, 0) << "the default CNC writer sorts by id";
    HostEdits::Get().ClearSelection();
    ASSERT_TRUE(l.CollectSelectedPlanks(false));
    // Counted after the collection, so the warning looked for below has to come from the run
    // itself.
    const size_t log = LogCount();
    l.RunScriptInt(l.Definitions()[0]);
    // NOPARAM is listed although the test sets no iCnc on it: the part's own value applies. The
    // IDs are not all digits, so the order is textual, and MIR comes before MISSING because R
    // sorts before S.
    EXPECT_EQ(Out("cnc.txt"), "C1\nMIR\nMISSING\nNOPARAM\n") << "by id, iCnc 0 left out";
    EXPECT_NE(LogSince(log).find("UNMIRRORED TEMPORARILY"), std::string::npos) << LogSince(log);
    EXPECT_NE(LogSince(log).find("[MIR]"), std::string::npos);
}

// Logs keep the host's mirroring: a mirrored log is listed with the error line; a log is
// listed for CNC when bit 0 of its iFlags is clear. CNC runs over a selection take logs too.
TEST_F(Listings, CncRunsOverLogs)
{
    Script("WoxbuilderCnc.lua", R"(
function OnInit(p) return "*c:\\woxout\\logs.txt", "cnc" end
function OnSaveList(path)
  local f = io.open(path, "w")
  for _, g in ipairs(gTblPlanks) do ac_objectopen(g) f:write(ac_objectget("#id"), "\n") ac_objectclose() end
  f:close()
end
)");
    const int32_t logPart = hostapp::Library::Get().IndexOfName("Woxbuilder Log");
    ASSERT_GT(logPart, 0);
    // Places a log with the flags given. LM and LP have 0 and are listed; LN has 1, which sets bit
    // 0, and is left out of the CNC output.
    auto log = [&](const char* id, double y, bool mirrored, double flags) {
        const API_Guid g =
            woxtest::PlacePlankObject(logPart, {0, y, 0, 0, mirrored, 0}, {{"iFlags", {flags}}}).guid;
        InUndoStep([&] { Application::Get().FindElement(g)->idText = id; });
        return g;
    };
    const API_Guid mirrored = log("LM", 0, true, 0);
    const API_Guid plain = log("LP", 1, false, 0);
    const API_Guid noCnc = log("LN", 2, false, 1);
    HostEdits::Get().Select({mirrored, plain, noCnc}, true);
    CWoxListings l(true);
    ASSERT_TRUE(l.Init(CWoxListings::kCncMode, nullptr));
    // Three pieces are selected, yet this call returns false because it asks for planks only. The
    // mask 3 in the next call takes in the logs too.
    EXPECT_FALSE(l.CollectSelectedPlanks(false)) << "the kind mask of planks alone takes no log";
    ASSERT_TRUE(l.CollectPlanks(3, CWoxListings::kUnsorted, true, nullptr));
    const size_t from = LogCount();
    l.RunScriptInt(l.Definitions()[0]);
    EXPECT_EQ(Out("logs.txt"), "LM\nLP\n");
    EXPECT_NE(LogSince(from).find("ERROR: PLANK [LM] MIRRORED - BAD CNC WILL OCCUR ***"), std::string::npos)
        << LogSince(from);
    // Planks are unmirrored for the run and reported that way, as the test before shows. A log
    // must not get that message, since its mirroring stays in the output.
    EXPECT_EQ(LogSince(from).find("UNMIRRORED"), std::string::npos);
}

TEST_F(Listings, SameIdsThatDifferAreLoggedOnce)
{
    // The last member has a default, so only the case that turns the ID check off has to name it.
    // The two long IDs agree in their first 15 characters, "WALL-A-PLATE-00", and differ only in
    // the 17th; a check on a shortened ID would report them wrongly.
    const struct {
        const char* name;
        std::vector<std::pair<const char*, double>> planks;
        bool logged;
        bool checkIds = true;
    } cases[] = {
        {"same id, same piece", {{"P1", 2}, {"P1", 2}}, false},
        {"same id, other length", {{"P1", 2}, {"p1", 3}, {"P1", 4}}, true},
        {"long ids apart after 15 characters", {{"WALL-A-PLATE-0001", 2}, {"WALL-A-PLATE-0002", 3}}, false},
        {"same id, other length, a runner without the id check", {{"P1", 2}, {"P1", 3}}, false, false},
    };
    // Goes on over all cases, so no two planks overlap. Planks of earlier cases stay in the
    // project, but they do no harm: the rows come from AddPlank and not from a collection.
    double y = 0;
    for (const auto& c : cases) {
        CWoxListings l(c.checkIds);
        for (const auto& [id, len] : c.planks) {
            l.AddPlank(Piece(Plank(0, y, len, id)));
            y += 1;
        }
        // Sorting by ID brings rows with equal IDs next to each other before they are compared.
        l.SortRows(0);
        const size_t log = LogCount();
        l.CheckSameIds();
        const std::string text = LogSince(log);
        EXPECT_EQ(text.find("PLANKS WITH SAME ID ARE DIFFERENT") != std::string::npos, c.logged) << c.name << text;
        if (c.logged) {
            // The second case has three lengths under one ID and so more than one difference, but
            // the search after the first message must find no second one.
            EXPECT_EQ(text.find("PLANKS WITH SAME ID", text.find("DIFFERENT") + 1), std::string::npos) << "once";
        }
    }
}

TEST_F(Listings, DoubleCheck)
{
    // The expected number counts the planks that lie inside another, while the selected number
    // counts every plank involved. One short plank in a long one gives 1 and 2; two equal planks
    // lie in each other and give 2 and 2.
    const struct {
        const char* name;
        // The lambdas reach Plank through a Listings reference from inside a class derived from
        // it, which works only because the fixture's helpers are public.
        std::function<void(Listings&)> place;
        int32_t expected;
        size_t selected;
    } cases[] = {
        {"two equal planks count twice", [](Listings& t) { t.Plank(0, 0, 3); t.Plank(0, 0, 3); }, 2, 2},
        {"a short plank inside a long one", [](Listings& t) { t.Plank(0, 0, 3); t.Plank(1, 0, 1); }, 1, 2},
        {"the short one turned round", [](Listings& t) { t.Plank(0, 0, 3); t.Plank(2, 0, 1, "", M_PI); }, 1, 2},
        {"crossing planks", [](Listings& t) { t.Plank(0, 0, 3); t.Plank(1.5, -1, 2, "", M_PI / 2); }, 0, 0},
        {"side by side", [](Listings& t) { t.Plank(0, 0, 3); t.Plank(0, 1, 3); }, 0, 0},
        // Short planks spread out make the boxes' grid fine: the long plank reaches over many
        // cells, and the short one inside it lies far from the long one's start.
        {"a short plank inside a long one, among planks spread apart",
         [](Listings& t) {
             // Eleven planks of 0.5 m start at x = 0, 2, up to 20 on the line y = 3, clear of the
             // pair on y = 0. The short plank of the pair covers 17 to 18 inside the long one's 0
             // to 20.
             for (int k = 0; k <= 10; ++k)
                 t.Plank(2.0 * k, 3, 0.5);
             t.Plank(0, 0, 20);
             t.Plank(17, 0, 1);
         },
         1, 2},
    };
    for (const auto& c : cases) {
        // Each case starts with an empty project and a new environment, so neither planks nor
        // found doubles of the case before are counted again.
        env_.reset();
        InUndoStep([] {
            std::vector<API_Guid> all;
            // GUIDs are gathered before anything is deleted, so the loop does not walk over the
            // elements while DeleteElement changes them. Elements already marked deleted are
            // skipped.
            for (const auto& e : Application::Get().AllElements())
                if (!e.deleted)
                    all.push_back(e.rec.header.guid);
            for (const API_Guid& g : all)
                Application::Get().DeleteElement(g);
        });
        env_ = std::make_unique<CWoxOpEnv>();
        c.place(*this);
        CWoxListings l(true);
        HostEdits::Get().ClearSelection();
        ASSERT_TRUE(l.CollectSelectedPlanks(false)) << c.name;
        EXPECT_EQ(l.DoubleCheck(), c.expected) << c.name;
        EXPECT_EQ(env_->Doubles().Elems().size(), c.selected) << c.name;
    }
}

// --- whole runs

TEST_F(Listings, RunOrderAndGlobals)
{
    Script("WoxbuilderListing.lua", kListingProbeScript);
    Plank(0, 0, 3, "1");
    Plank(0, 1, 1, "2");
    CWoxListings l(true);
    ASSERT_TRUE(l.Init(CWoxListings::kListingMode, nullptr));
    // The built-in definition "Default" stands at index 0, ahead of the two from gtblListings. The
    // script's first entry is therefore Definitions()[1].
    ASSERT_EQ(l.Definitions().size(), 3u);
    EXPECT_EQ(l.Definitions()[0].strName, "Default");
    EXPECT_EQ(l.Definitions()[0].nSorting, 1);
    EXPECT_EQ(l.Definitions()[2].strFilterFunc, "OnlyLong");
    HostEdits::Get().ClearSelection();
    ASSERT_TRUE(l.CollectSelectedPlanks(true));
    // The script's main chunk sets the calls table anew, so the call order alone could not show
    // that a Lua state was reused. The global "leftover", set at the end of the writer, is what
    // tells: it must read nil in both runs.
    l.RunScriptInt(l.Definitions()[1]);
    EXPECT_EQ(Out("probe.txt"), "main init save\nmanu=Acme Timber sel=false all=1 path=c:\\woxbuilder\\data\\ planks=2 "
                                "mat=true leftover=nil\n");
    EXPECT_EQ(l.StatusCount(), 2);
    // A second run starts from a new state: "leftover" is nil again; the filter runs per row
    // and leaves the short plank out; empty callback names mean OnInit and OnSaveList.
    l.RunScriptInt(l.Definitions()[2]);
    EXPECT_EQ(Out("probe.txt"), "main filter filter init save\nmanu=Acme Timber sel=false all=1 "
                                "path=c:\\woxbuilder\\data\\ planks=1 mat=true leftover=nil\n");
    EXPECT_EQ(l.StatusCount(), 1);
}

// The start callback gets the project's path without its extension, an empty text for an
// untitled project.
TEST_F(Listings, StartCallbackGetsTheProjectWithoutItsExtension)
{
    // The leading "*" makes the run write to that path without a save dialog, so no file answer is
    // queued. Four backslashes in this C++ text become two in the Lua source and one in the path.
    Script("WoxbuilderListing.lua", "function OnInit(p) seen = p return '*c:\\\\woxout\\\\project.txt', 'txt' end\n"
                                    "function OnSaveList(path) local f = io.open(path, 'w') f:write(seen) f:close() end");
    Plank(0, 0, 2, "1");
    HostEdits::Get().ClearSelection();
    const struct {
        const char* location;
        const char* seen;
    } cases[] = {
        {"", ""},
        {"c:\\projects\\house.v2.pln", "c:\\projects\\house.v2"},
    };
    // A copy, because ProjectFileLocation gives access to a setting shared by the whole host. It
    // is put back at the end so that later tests see the old value.
    const std::string kept = hostapp::ProjectFileLocation();
    for (const auto& c : cases) {
        hostapp::ProjectFileLocation() = c.location;
        CWoxListings l(true);
        ASSERT_TRUE(l.Init(CWoxListings::kListingMode, nullptr));
        ASSERT_TRUE(l.CollectSelectedPlanks(false));
        l.RunScriptInt(l.Definitions()[0]);
        EXPECT_EQ(Out("project.txt"), c.seen) << c.location;
    }
    hostapp::ProjectFileLocation() = kept;
}

TEST_F(Listings, CustomTwinWinsAndDefinitionsAreChecked)
{
    Script("WoxbuilderListing.lua", "gtblListings = {{strName='Plain', strOnInitFunc='', strOnSaveListFunc='', "
                                    "nSorting=0}}");
    // Only the custom file's definitions may show up, so "Plain" from the other script must be
    // missing. The entry 'stop' ends the reading before "Never", which leaves Default and Mine.
    Script("WoxbuilderListing_custom.lua", "gtblListings = {{strName='Mine', strOnInitFunc='', "
                                           "strOnSaveListFunc='', nSorting='2', nCollectElem=1}, 'stop', "
                                           "{strName='Never'}}\nfunction OnFilterDefault(g) return true end");
    CWoxListings l(false);
    ASSERT_TRUE(l.Init(CWoxListings::kListingMode, nullptr));
    ASSERT_EQ(l.Definitions().size(), 2u) << "reading ends at the first entry that is no table";
    EXPECT_EQ(l.Definitions()[1].strName, "Mine");
    EXPECT_EQ(l.Definitions()[1].nSorting, 2) << "a numeric text counts";
    EXPECT_EQ(l.Definitions()[1].nCollectElem, 1);
    // The script only defines a function of this name; no entry mentions it. Its presence alone
    // makes it the default definition's filter.
    EXPECT_EQ(l.Definitions()[0].strFilterFunc, "OnFilterDefault");
    EXPECT_EQ(l.Definitions()[0].nAllowSameId, 1) << "without the id check";

    // Each table lacks exactly one required field, and the message has to name that field. The
    // texts are compared in full, so they are spelled the way Init throws them.
    const struct {
        const char* table;
        const char* error;
    } missing[] = {
        {"{strOnInitFunc='', strOnSaveListFunc='', nSorting=0}", "tgblListings.strName missing"},
        {"{strName='x', strOnSaveListFunc='', nSorting=0}", "tgblListings.strOnInitFunc missing"},
        {"{strName='x', strOnInitFunc='', nSorting=0}", "tgblListings.strOnSaveListFunc missing"},
        {"{strName='x', strOnInitFunc='', strOnSaveListFunc=''}", "tgblListings.nSorting missing"},
    };
    for (const auto& m : missing) {
        // The custom file is overwritten for every case and read again by the same object, so Init
        // must take the new text rather than what it read before.
        Script("WoxbuilderListing_custom.lua", std::string("gtblListings = {") + m.table + "}");
        try {
            l.Init(CWoxListings::kListingMode, nullptr);
            ADD_FAILURE() << m.error;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), m.error);
        }
    }
}

TEST_F(Listings, ScriptErrors)
{
    Plank(0, 0, 2, "1");
    HostEdits::Get().ClearSelection();
    // Level 0 in error(...) keeps Lua from adding a position, so the box text can be given
    // exactly. Without gsCurrentLogId the part before the comma is empty. The failing writer sets
    // gnStatusCount to 5 first, and the count must still stay -1.
    const struct {
        const char* name;
        const char* script;
        const char* box;  // null: no box
    } cases[] = {
        {"gbCancel then an error: silent",
         "function OnInit() gbCancel = true error('stop') end", nullptr},
        {"an error without gsCurrentLogId",
         "function OnInit() error('no init', 0) end", ", c:\\woxbuilder\\data\\WoxbuilderListing.lua: OnInit: no init"},
        {"an error with gsCurrentLogId",
         "function OnInit() gsCurrentLogId = 'P7' error('bad', 0) end",
         "P7, c:\\woxbuilder\\data\\WoxbuilderListing.lua: OnInit: bad"},
        {"the writer fails",
         "function OnInit() return '*c:\\\\woxout\\\\x.txt', 'txt' end function OnSaveList() gnStatusCount = 5 "
         "error('write', 0) end",
         "WoxbuilderListing.lua: OnSaveList: write"},
        {"the main chunk fails", "error('main', 0)", "WoxbuilderListing.lua: main"},
    };
    for (const auto& c : cases) {
        Script("WoxbuilderListing.lua", c.script);
        CWoxListings l(true);
        if (c.box != nullptr)
            hostapp::QueueMessageBoxAnswer(IDOK, c.box, c.name);
        const size_t shown = hostapp::ShownMessageBoxes().size();
        const size_t log = LogCount();
        // No ASSERT here: when the main chunk itself fails, Init may already report it and return
        // false, and the checks below still have to run for that case.
        if (l.Init(CWoxListings::kListingMode, nullptr)) {
            ASSERT_TRUE(l.CollectSelectedPlanks(false));
            l.RunScriptInt(l.Definitions()[0]);
        }
        // Exactly one more box, or none for the cancelled run; an error shown both by the script
        // call and by its caller would fail here.
        EXPECT_EQ(hostapp::ShownMessageBoxes().size(), shown + (c.box != nullptr ? 1 : 0)) << c.name;
        EXPECT_EQ(l.StatusCount(), -1) << c.name << ": gnStatusCount read only after a successful writer";
        if (c.box != nullptr) {
            EXPECT_NE(LogSince(log).find(c.box), std::string::npos) << c.name << LogSince(log);
        }
        // Asked per case as well as in TearDown, so that an unused answer is reported with the
        // name of its case.
        EXPECT_TRUE(hostapp::FinishPrompts().empty()) << c.name;
    }
    // A filter that fails, and a run without Init.
    Script("WoxbuilderListing.lua", "gtblListings = {{strName='F', strOnInitFunc='', strOnSaveListFunc='', "
                                    "strFilterFunc='Bad', nSorting=0}} function Bad() error('nope', 0) end");
    CWoxListings l(true);
    ASSERT_TRUE(l.Init(CWoxListings::kListingMode, nullptr));
    ASSERT_TRUE(l.CollectSelectedPlanks(false));
    try {
        // A failing filter is not shown in a box like the callbacks above; it leaves RunScriptInt
        // as an exception that names the script and the function.
        l.RunScriptInt(l.Definitions()[1]);
        ADD_FAILURE() << "the filter's failure";
    } catch (const vx::CAcadException& e) {
        // The hexadecimal literal is too large for a signed int and so is unsigned; the cast makes
        // both sides of the comparison signed.
        EXPECT_EQ(e.ErrCode(), int32_t(0x81060001));
        EXPECT_NE(std::string(e.what()).find("Script c:\\woxbuilder\\data\\WoxbuilderListing.lua: call Bad failed: Bad: nope"),
                  std::string::npos)
            << e.what();
    }
    CWoxListings none(true);
    try {
        none.RunScriptInt(CWoxListingDef());
        ADD_FAILURE() << "no handler";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "RunScriptInt, no handler");
    }
}

TEST_F(Listings, SaveDialogProposesTheScriptsNameAndExtension)
{
    Script("WoxbuilderListing.lua", "function OnInit(p) return 'list', 'csv' end\n"
                                    "function OnSaveList(path) local f = io.open(path, 'w') f:write('x') f:close() "
                                    "gnStatusCount = 9 end");
    Plank(0, 0, 2, "1");
    HostEdits::Get().ClearSelection();
    CWoxListings l(true);
    ASSERT_TRUE(l.Init(CWoxListings::kListingMode, nullptr));
    ASSERT_TRUE(l.CollectSelectedPlanks(false));
    // The name 'list' has no leading "*", so the run opens a save dialog. The answer must be
    // queued before the run, and the path in it wins over the proposed name.
    hostapp::QueueFileAnswer(hostapp::FilePrompt::Save, true, "c:\\woxout\\new.csv", "a new file");
    l.RunScriptInt(l.Definitions()[0]);
    EXPECT_EQ(Out("new.csv"), "x");
    EXPECT_EQ(l.StatusCount(), 9);
    // This is a reference into the host's list of dialogs. All checks on it come before the second
    // run, which may add to that list.
    const auto& d = hostapp::ShownFileDialogs().back();
    EXPECT_EQ(d.initialFile, "list");
    EXPECT_EQ(d.title, "Save as");
    EXPECT_EQ(d.defExt, "csv");
    ASSERT_GE(d.filter.size(), 2u);
    EXPECT_EQ(d.filter[0], "Listing files (*.csv)");
    // A save target may be a new file, so the dialog must not insist on an existing one.
    EXPECT_EQ(d.flags & OFN_FILEMUSTEXIST, 0u);
    // Cancelled: nothing written, nothing shown, no count.
    hostapp::QueueFileAnswer(hostapp::FilePrompt::Save, false, "", "cancel");
    std::remove((outDir_ + "/new.csv").c_str());
    const size_t boxes = hostapp::ShownMessageBoxes().size();
    l.RunScriptInt(l.Definitions()[0]);
    // The same object counted 9 in the run before; a cancelled run must reset that and not leave
    // the old number.
    EXPECT_EQ(l.StatusCount(), -1);
    EXPECT_EQ(hostapp::ShownMessageBoxes().size(), boxes);
}

TEST_F(Listings, CncErrorTable)
{
    const API_Guid plank = Plank(0, 0, 2, "P12");
    const std::string g = GS::GuidToString(plank);
    // A line is the log ID, the position and the text, separated by tabs, with a missing position
    // or text left out and a missing ID leaving the tab. Positions are in metres: 1.2344 becomes
    // 1234 mm, and 1e300 becomes 1e+303 mm. Only an entry with a valid GUID selects a piece.
    const struct {
        const char* name;
        std::string entries;
        const char* line;
        size_t selected;
    } cases[] = {
        {"a plank's GUID", "{guid='" + g + "', logid='P12', pos=1.2344, text='drill too deep'}",
         "P12\t1234 mm\tdrill too deep\n", 1},
        {"a malformed GUID", "{guid='not a guid', logid='P12', text='t'}", "P12\tt\n", 0},
        {"only a text", "{text='just this'}", "\tjust this\n", 0},
        {"an entry that is no table ends the table", "{text='a'}, 7, {text='b'}", "\ta\n", 0},
        {"a position far out keeps its exponent", "{logid='F', pos=1e300}", "F\t1e+303 mm\n", 0},
    };
    HostEdits::Get().ClearSelection();
    for (const auto& c : cases) {
        Script("WoxbuilderCnc.lua", "function OnInit() return '*c:\\\\woxout\\\\c.txt', 'cnc' end\n"
                                    "function OnSaveList() gTblCncErr = {" +
                                        c.entries + "} end");
        // The first case leaves its plank selected. Without clearing, the collection would take
        // that selection, and the count at the end would include it.
        HostEdits::Get().ClearSelection();
        CWoxListings l(true);
        ASSERT_TRUE(l.Init(CWoxListings::kCncMode, nullptr));
        ASSERT_TRUE(l.CollectSelectedPlanks(false));
        const size_t log = LogCount();
        l.RunScriptInt(l.Definitions()[0]);
        EXPECT_NE(LogSince(log).find(c.line), std::string::npos) << c.name << ": " << LogSince(log);
        EXPECT_EQ(HostEdits::Get().Selection().size(), c.selected) << c.name;
    }
    // A writer that fails after filling the table: the error is shown, the table not read.
    Script("WoxbuilderCnc.lua", "function OnInit() return '*c:\\\\woxout\\\\c.txt', 'cnc' end\n"
                                "function OnSaveList() gTblCncErr = {{guid='" +
                                    g + "', logid='P12', text='drill too deep'}} error('disk full', 0) end");
    HostEdits::Get().ClearSelection();
    CWoxListings l(true);
    ASSERT_TRUE(l.Init(CWoxListings::kCncMode, nullptr));
    ASSERT_TRUE(l.CollectSelectedPlanks(false));
    // The box is expected to hold the writer's own error. The entry filled in before it has a
    // valid GUID and a text, so a table read anyway would show up in the log or in the selection.
    hostapp::QueueMessageBoxAnswer(IDOK, "OnSaveList: disk full", "the writer's error");
    const size_t log = LogCount();
    l.RunScriptInt(l.Definitions()[0]);
    EXPECT_EQ(LogSince(log).find("drill too deep"), std::string::npos) << LogSince(log);
    EXPECT_TRUE(HostEdits::Get().Selection().empty());
}

TEST_F(Listings, ComBindingIsThereAndRefusesObjects)
{
    // pcall catches the refused CreateObject, so the writer goes on and can report it. "true
    // false" means that luacom exists and that the call raised an error.
    Script("WoxbuilderListing.lua",
           "function OnInit() return '*c:\\\\woxout\\\\com.txt', 'txt' end\n"
           "function OnSaveList(p) local ok, e = pcall(function() return luacom.CreateObject('Excel.Application') end)\n"
           "local f = io.open(p, 'w') f:write(tostring(luacom ~= nil), ' ', tostring(ok)) f:close() end");
    Plank(0, 0, 2, "1");
    HostEdits::Get().ClearSelection();
    CWoxListings l(true);
    ASSERT_TRUE(l.Init(CWoxListings::kListingMode, nullptr));
    ASSERT_TRUE(l.CollectSelectedPlanks(false));
    l.RunScriptInt(l.Definitions()[0]);
    EXPECT_EQ(Out("com.txt"), "true false");
}

// The shipped scripts over three planks: the CSV and the CNC file checked by hand.
TEST_F(Listings, ShippedScripts)
{
    // The scripts are copied from the source tree into the test's data folder, so the test runs
    // the files as they are shipped.
    for (const char* name : {"WoxbuilderListing.lua", "WoxbuilderCnc.lua"})
        Script(name, woxtest::ReadRealFile(std::string(WOX_SOURCE_DIR) + "/data/" + name));
    const API_Guid a = Plank(0, 0, 3, "2");
    const API_Guid b = Plank(0, 1, 1.5, "1");
    // The third plank has neither an ID nor material P50. It tests how the CNC script treats a
    // missing ID and must stay out of the P50 sum.
    Plank(0, 2, 2, "");
    for (const API_Guid& g : {a, b})
        Piece(g)->GetParams().SetStr("iMatId", "P50");
    HostEdits::Get().ClearSelection();
    CWoxListings l(true);
    ASSERT_TRUE(l.Init(CWoxListings::kListingMode, nullptr));
    ASSERT_EQ(l.Definitions().size(), 3u);
    EXPECT_EQ(l.Definitions()[2].nCollectElem, 1);
    ASSERT_TRUE(l.CollectSelectedPlanks(false));
    hostapp::QueueFileAnswer(hostapp::FilePrompt::Save, true, "c:\\woxout\\list.csv", "listing");
    l.RunScriptInt(l.Definitions()[1]);
    const std::string csv = Out("list.csv");
    EXPECT_NE(csv.find("ID,Material,Width,Height,Length\n"), std::string::npos) << csv;
    EXPECT_NE(csv.find("1,P50,"), std::string::npos) << csv;
    // Both planks have the same material and section, so the ID decides: 1 with 1500 mm comes
    // before 2 with 3000 mm, although it was placed later.
    EXPECT_LT(csv.find("1,P50,"), csv.find("2,P50,")) << "by material and size, then id";
    EXPECT_NE(csv.find(",1500\n"), std::string::npos) << csv;
    // Two P50 planks of 3 and 1.5 m add up to 4500 mm. The status count below is 3, because it
    // includes the plank of the other material.
    EXPECT_NE(csv.find("SUM,P50,2,4500\n"), std::string::npos) << csv;
    EXPECT_EQ(l.StatusCount(), 3);

    CWoxListings cnc(true);
    ASSERT_TRUE(cnc.Init(CWoxListings::kCncMode, nullptr));
    ASSERT_TRUE(cnc.CollectSelectedPlanks(false));
    hostapp::QueueFileAnswer(hostapp::FilePrompt::Save, true, "c:\\woxout\\out.cnc", "cnc");
    const size_t log = LogCount();
    cnc.RunScriptInt(cnc.Definitions()[1]);
    const std::string text = Out("out.cnc");
    // A result of 0 means that the file starts with this text. The empty ID counts as 0 and so
    // sorts ahead of 1 and 2.
    EXPECT_EQ(text.find("PIECE \n"), 0u) << "the piece without ID first: " << text;
    EXPECT_NE(text.find("PIECE 1\nSIZE "), std::string::npos) << text;
    EXPECT_NE(text.find(" 1500\n"), std::string::npos) << text;
    // The tab at the front follows an empty log ID, as in the error table test. The piece is
    // reported but still written, so the count below stays 3.
    EXPECT_NE(LogSince(log).find("\tpiece without ID"), std::string::npos) << LogSince(log);
    EXPECT_EQ(cnc.StatusCount(), 3);
}

}  // namespace
