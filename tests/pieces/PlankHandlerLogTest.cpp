// The log and log column handlers against logs and columns placed in the simulated host:
// their bottom lines, properties, end changes, copies, projections and comparison, and the
// old machining table of logs read and written row form by row form.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "HostApp.h"
#include "HostFixture.h"
#include "HostUi.h"
#include "LibraryParts.h"
#include "PieceTestSupport.h"
#include "PlankObjects.h"
#include "TestLibrary.h"
#include "geometry/BottomLine3D.h"
#include "machining/McEndings.h"
#include "machining/McGroove.h"
#include "machining/McList.h"
#include "machining/McSurface.h"
#include "machining/McTenonSide.h"
#include "pieces/PieceKinds.h"
#include "pieces/body/PlankBody.h"
#include "pieces/handlers/PlankHandlerLog.h"
#include "pieces/handlers/PlankHandlerLogCol.h"
#include "shell/AcadException.h"
#include "shell/BlocksXml.h"
#include "shell/WoxEnv.h"
#include "shell/WoxSettings.h"
#include "GeometryTestUtils.h"

namespace {

using woxtest::Params;
using woxtest::Placement;

using woxtest::kPi;
constexpr const char* kLog = "Woxbuilder Log";
// On this part a machining has only the old "machining" table to go to, so a test sees which rows
// the old form can hold and which are skipped with a report line.
constexpr const char* kLogNoMc = "Woxbuilder Log without iMc";
constexpr const char* kLogNoSal = "Woxbuilder Log without sal";
constexpr const char* kLogNoTables = "Woxbuilder Log without old tables";
constexpr const char* kColumn = "Woxbuilder Log Column";

using Texts = std::vector<std::pair<const char*, std::vector<std::string>>>;

// Each test places parts in the simulated host, opens a handler on them and reads the result back
// through the handler's parameters. The static helpers hide that round trip. A handler sees the
// element as it was when opened, so parameters must be set up before OpenLog or OpenColumn is
// called.
class LogTest : public woxtest::HostFixture {
protected:
    // The base fixture comes first, because the library, the settings and the application used
    // here live in the host it sets up. The added story 1 at level 3.0 is what lifts a piece with
    // floor 1: level 0.5 there gives z 3.5 in the bottom line tests.
    void SetUp() override
    {
        HostFixture::SetUp();
        woxtest::LoadLibraryWithTestParts();
        WoxSettings().UpdateLibraryKinds();
        SetWoxEnv(&WoxEnvOwn());
        hostapp::Application::Get().Stories().push_back({1, 3.0, "First floor"});
    }
    // The environment is taken away before the host it works on is torn down, the reverse of the
    // order in SetUp.
    void TearDown() override
    {
        SetWoxEnv(nullptr);
        HostFixture::TearDown();
    }

    // An object of the named part with its defaults and the given numbers and texts.
    static API_Guid Place(const char* part, const Placement& at, const Params& numbers, const Texts& texts = {})
    {
        const int32_t index = hostapp::Library::Get().IndexOfName(part);
        // A value-returning function cannot use the fatal ASSERT macros of gtest, so an unknown
        // part is reported here and the function carries on.
        EXPECT_GT(index, 0) << part;
        // Numbers go in while the object is placed. Texts are written afterwards, straight into
        // the element's stored parameters, so no handler code takes part in the setup.
        const API_Guid guid = woxtest::PlacePlankObject(index, at, numbers).guid;
        hostapp::ElementRec& e = *hostapp::Application::Get().FindElement(guid);
        for (const auto& [name, values] : texts) {
            // A text for a parameter the part does not have would otherwise vanish without a
            // trace, and the test would then run on the part's default.
            bool found = false;
            for (hostapp::LibParam& p : e.params) {
                if (p.name != name)
                    continue;
                found = true;
                p.strings = values;
                // A dim1 above zero marks an array, whose row count must follow the number of
                // texts: {"J", ""} makes a "machiningstr" of two rows. A single text keeps its
                // dim1 of 0.
                if (p.dim1 > 0)
                    p.dim1 = int32_t(values.size());
            }
            EXPECT_TRUE(found) << name;
        }
        return guid;
    }

    // The fetched element is a local that ends with this call while the handler lives on, so the
    // tests depend on the handler keeping its own copy of what it needs. The caller owns the
    // handler.
    static std::unique_ptr<CWoxPlankHandlerLog> OpenLog(const API_Guid& guid)
    {
        const API_Element elem = woxtest::PieceFixture::Fetch(guid);
        return std::make_unique<CWoxPlankHandlerLog>(&elem);
    }
    static std::unique_ptr<CWoxPlankHandlerLogCol> OpenColumn(const API_Guid& guid)
    {
        const API_Element elem = woxtest::PieceFixture::Fetch(guid);
        return std::make_unique<CWoxPlankHandlerLogCol>(&elem);
    }

    static double Num(IWoxPlankHandler& piece, const char* name, int32_t row = 0, int32_t col = 0)
    {
        // The start value is a number no test expects, so a read that fails and leaves it alone
        // shows up as a mismatch instead of passing for 0.
        double v = -12345;
        piece.GetParams().GetNum(name, v, row, col);
        return v;
    }
    static std::string Text(IWoxPlankHandler& piece, const char* name)
    {
        // The buffer starts as an empty text, so a read that writes nothing gives "". Texts must
        // fit in 255 characters and the closing zero.
        char buffer[256] = "";
        piece.GetParams().GetStr(name, buffer, sizeof buffer);
        return buffer;
    }
    // The vector is as long as the table is wide, ten numbers for a "machining" row, so whole rows
    // can be compared at once. Rows count from 0 and the caller must name one that exists.
    static std::vector<double> TableRow(IWoxPlankHandler& piece, const char* name, int32_t row)
    {
        vx::CParamNumArray a;
        EXPECT_TRUE(piece.GetParams().GetArray(name, a)) << name;
        std::vector<double> values;
        for (int32_t c = 0; c < a.ColCount(); ++c)
            values.push_back(a.GetCell(row, c));
        return values;
    }
    static int32_t Rows(IWoxPlankHandler& piece, const char* name)
    {
        vx::CParamNumArray a;
        // The result -1 keeps a table that cannot be read apart from one that has no rows.
        return piece.GetParams().GetArray(name, a) ? a.RowCount() : -1;
    }
    static std::string TextCell(IWoxPlankHandler& piece, const char* name, int32_t row)
    {
        vx::CParamStrArray a;
        EXPECT_TRUE(piece.GetParams().GetArray(name, a)) << name;
        // The cell is turned into CP1252 to be compared with plain literals, which works for the
        // ASCII texts the tests expect.
        return GS::UniString(a.GetCell(row, 0)).ToCP1252();
    }
    // Finds the text anywhere within a line and looks through whatever the host has collected so
    // far, so a line left by an earlier step of the same test also counts.
    static bool ReportHas(const std::string& text)
    {
        for (const std::string& l : hostapp::HostUi::Get().ReportLines())
            if (l.find(text) != std::string::npos)
                return true;
        return false;
    }
    static void WriteSettings(const std::string& dataDir, const std::string& body)
    {
        woxtest::WriteRealFile(dataDir + "/WoxbuilderBlocks.xml", "<woxbuilder>" + body + "</woxbuilder>");
        // The file is loaded at once, so the new settings hold for the calls that follow. The
        // ASSERT ends only this helper and not the test that called it. The folder is a parameter
        // because a static function cannot reach the fixture's dataDir_.
        ASSERT_EQ(WoxSettings().BlocksXml().Load(true, nullptr), 0);
    }
};

// Compares the start point, the direction and the sizes. The end point p1 is left out, as it would
// follow from start, direction and length. Callers in a loop set SCOPED_TRACE first, since a
// failure is reported at these shared lines.
void ExpectLine(const CWoxBottomLine3D& line, const Vector3D& p0, const Vector3D& xDir, double length, double width,
                double height)
{
    EXPECT_NEAR(line.p0.x, p0.x, 1e-9);
    EXPECT_NEAR(line.p0.y, p0.y, 1e-9);
    EXPECT_NEAR(line.p0.z, p0.z, 1e-9);
    EXPECT_NEAR(line.xDir.x, xDir.x, 1e-9);
    EXPECT_NEAR(line.xDir.y, xDir.y, 1e-9);
    EXPECT_NEAR(line.xDir.z, xDir.z, 1e-9);
    EXPECT_NEAR(line.length, length, 1e-9);
    EXPECT_NEAR(line.width, width, 1e-9);
    EXPECT_NEAR(line.height, height, 1e-9);
}

// --- bottom lines

TEST_F(LogTest, LogBottomLines)
{
    const double c = std::cos(0.5), s = std::sin(0.5);
    // The plain log is 4.0 long. At its end the tongue gives 4.0 + 0.02 - 0.05 = 3.97 and the
    // start stays put. Half logs are 0.1 high instead of 0.2, and the upper one starts at 3.5 +
    // 0.1 = 3.6. The Finnish texts name the half that is taken away, so "Alapuoli pois", lower
    // side off, is the upper half log.
    struct Row {
        const char* name;
        Params numbers;
        Texts texts;
        Vector3D p0;  // of the log at (1, 2), level 0.5 on the first floor (3.0), angle 0.5, A 4, B 0.2
        double length, height;
    } rows[] = {
        {"a whole straight log", {{"zzyzx", {0.2}}}, {}, {1, 2, 3.5}, 4.0, 0.2},
        // The tongue takes 0.05 off the extension of 0.1: the log begins 0.05 before its object.
        {"a window tongue at the begin", {{"karap", {0.05}}, {"alkuextra", {0.1}}}, {{"aptyyppi", {"window TONGUE"}}},
         {1 - 0.05 * c, 2 - 0.05 * s, 3.5}, 4.05, 0.2},
        {"a window tongue at the end, in Finnish", {{"karap", {0.05}}, {"loppuextra", {0.02}}},
         {{"lptyyppi", {"Ikkunareuna"}}}, {1, 2, 3.5}, 3.97, 0.2},
        {"another end shape takes nothing off", {{"karap", {0.05}}}, {{"aptyyppi", {"Round"}}}, {1, 2, 3.5}, 4.0, 0.2},
        {"an upper half log", {}, {{"puolitus", {"Upper half log"}}}, {1, 2, 3.6}, 4.0, 0.1},
        {"an upper half log in Finnish", {}, {{"puolitus", {"Alapuoli pois"}}}, {1, 2, 3.6}, 4.0, 0.1},
        {"a lower half log", {}, {{"puolitus", {"Lower half log"}}}, {1, 2, 3.5}, 4.0, 0.1},
        {"a lower half log in Finnish", {}, {{"puolitus", {"Yl\xC3\xA4puoli pois"}}}, {1, 2, 3.5}, 4.0, 0.1},
        {"the axis offset is added as it is, not turned", {{"iXoffObj", {0.3}}, {"iYoffObj", {-0.2}}}, {},
         {1.3, 1.8, 3.5}, 4.0, 0.2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Placement at{1, 2, 0.5, 0.5};
        // Floor 1 stands at 3.0, so the level 0.5 of the placement becomes z 3.5. Left at its
        // default floor, the object would not use the story added in SetUp.
        at.floor = 1;
        auto log = OpenLog(Place(kLog, at, r.numbers, r.texts));
        CWoxBottomLine3D line;
        log->GetBottomLine3D(line, 0);
        // The direction (c, s, 0) stays the same for every row: extensions, tongues and halving
        // move the start or change the size but never turn the log.
        ExpectLine(line, r.p0, {c, s, 0}, r.length, 0.2, r.height);
    }
}

TEST_F(LogTest, WindowTongueBeginOffset)
{
    auto log = OpenLog(Place(kLog, {}, {{"karap", {0.05}}, {"alkuextra", {0.1}}}, {{"aptyyppi", {"Window tongue"}}}));
    // The tongue of 0.05 comes off the extension of 0.1, which leaves 0.05. Number property 5 must
    // give the same figure, so that callers who know only the general interface get the offset the
    // log itself works with.
    EXPECT_NEAR(log->GetBegOffset(), 0.05, 1e-12);
    double v = 0;
    EXPECT_TRUE(log->GetNumProp(5, v));
    EXPECT_NEAR(v, 0.05, 1e-12);
}

TEST_F(LogTest, ColumnBottomLines)
{
    const double angle = 0.3, ca = std::cos(angle), sa = std::sin(angle);
    struct Row {
        const char* name;
        Params numbers;
        Texts texts;
        // A bottom iron shifts the start along the axis, and both irons come off the length of
        // 3.0. The negative height gives bottom -0.1, so the column starts 0.1 lower and is 3.0 +
        // 0.1 = 3.1 long. With bit 0 the height counts without its sign: factors 1 and 2 give 0.1
        // and 0.2, which leaves 2.7.
        double bottom, top, tilt;  // the irons the column stands on, and its tilt
    } rows[] = {
        {"no irons without an iron type", {{"ironHeight", {0.1}}}, {}, 0, 0, 0},
        {"an iron at the top", {{"ironHeight", {0.1}}}, {{"irontypeid", {"S1"}}}, 0, 0.1, 0},
        // A negative height without bit 0 stands for the bottom iron, as the part reads it.
        {"a negative height", {{"ironHeight", {-0.1}}}, {{"irontypeid", {"S1"}}}, -0.1, 0, 0},
        {"bit 0: both irons by their factors",
         {{"ironHeight", {-0.1}}, {"iFlags", {1}}, {"iIronBeg", {1}}, {"iIronEnd", {2}}},
         {{"irontypeid", {"S1"}}},
         0.1,
         0.2,
         0},
        {"tilted", {{"iTilt", {0.2}}}, {}, 0, 0, 0.2},
        {"tilted on irons", {{"iTilt", {0.2}}, {"ironHeight", {0.1}}, {"iFlags", {1}}}, {{"irontypeid", {"S1"}}}, 0.1,
         0.1, 0.2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Params numbers = r.numbers;
        // The size is the same for every row: A is the height of the bottom line, B its width, and
        // "zzyzx" the column's length before irons.
        numbers.push_back({"A", {0.3}});
        numbers.push_back({"B", {0.2}});
        numbers.push_back({"zzyzx", {3.0}});
        Placement at{1, 2, 0.5, angle};
        at.floor = 1;
        auto column = OpenColumn(Place(kColumn, at, numbers, r.texts));
        CWoxBottomLine3D line;
        column->GetBottomLine3D(line, 0);
        // The column's axis leans from the vertical by the tilt towards the object's angle.
        const double m = kPi / 2 - r.tilt;
        // The bottom line runs along one side of the column, half of A = 0.15 away from the axis
        // and square to it, and then moves up the axis by the bottom iron. With tilt 0.2 and no
        // irons, sin(m) is 0.980 and cos(m) is 0.199, so the start lies 0.147 out and 0.030 below
        // 3.5.
        const double along = 0.15 * std::sin(m) + std::cos(m) * r.bottom;
        const Vector3D p0{1 + along * ca, 2 + along * sa, 3.5 - 0.15 * std::cos(m) + std::sin(m) * r.bottom};
        // For an upright column cos(m) is 0 and sin(m) is 1, so the direction becomes (0, 0, 1)
        // and only a tilt makes the object's angle matter to it.
        ExpectLine(line, p0, {std::cos(m) * ca, std::cos(m) * sa, std::sin(m)}, 3.0 - r.bottom - r.top, 0.2, 0.3);
    }
}

TEST_F(LogTest, UprightColumnWithoutIronsIsItsHeightLong)
{
    // Nothing but the length is given, so the test also holds the part's defaults to an upright
    // column with nothing taken off for irons.
    auto column = OpenColumn(Place(kColumn, {}, {{"zzyzx", {2.5}}}));
    CWoxBottomLine3D line;
    column->GetBottomLine3D(line, 0);
    EXPECT_NEAR(line.xDir.z, 1.0, 1e-12);
    EXPECT_NEAR(line.length, 2.5, 1e-12);
}

// --- properties

TEST_F(LogTest, NumberAndTextProperties)
{
    // Each value differs from what the part would give unasked or from its neighbours, so a
    // property that reads the wrong parameter is noticed. The texts "A1" and "Round 200" serve the
    // same end for the text properties.
    auto log = OpenLog(Place(kLog, {}, {{"iProjType", {3}}, {"iForceUpdateProj", {1}}, {"iFlags", {1}}, {"alkuextra", {0.2}}},
                             {{"iQuality", {"A1"}}, {"hirsityyppi", {"Round 200"}}}));
    auto column = OpenColumn(Place(kColumn, {}, {{"iProjType", {4}}, {"iForceUpdateProj", {1}}, {"iFlags", {1}}},
                                   {{"colcode", {"C7"}}}));
    // Kind 5 is the begin offset, so the log answers with its extension of 0.2, while a column has
    // none and answers 0. Kinds 6 and -1 lie just outside the known range on either side.
    struct NumRow {
        int32_t kind;
        bool logKnows;
        double logValue;
        bool columnKnows;
        double columnValue;
    } nums[] = {
        {0, true, 10, true, 10}, {1, true, 3, true, 4}, {2, true, 1, true, 1}, {3, true, 0, true, 0},
        // Bit 0 of iFlags keeps a log out of CNC output; a column always goes there.
        {4, true, 0, true, 1},   {5, true, 0.2, true, 0}, {6, false, 0, false, 0}, {-1, false, 0, false, 0},
    };
    for (const NumRow& r : nums) {
        SCOPED_TRACE(r.kind);
        // Starting from 99 shows that the output is written even when the kind is unknown: for 6
        // and -1 the call returns false and must still leave 0, not the caller's old value.
        double v = 99;
        EXPECT_EQ(log->GetNumProp(r.kind, v), r.logKnows);
        EXPECT_NEAR(v, r.logValue, 1e-12);
        v = 99;
        EXPECT_EQ(column->GetNumProp(r.kind, v), r.columnKnows);
        EXPECT_NEAR(v, r.columnValue, 1e-12);
    }
    struct TextRow {
        int32_t kind;
        bool logKnows;
        const char* logText;
        bool columnKnows;
        const char* columnText;
    } texts[] = {
        {0, true, "A1", true, ""},         {1, true, "Round 200", true, "C7"}, {2, true, "Round 200", true, "C7"},
        {3, true, "", true, ""},           {4, false, "", false, ""},
    };
    for (const TextRow& r : texts) {
        SCOPED_TRACE(r.kind);
        // The "x" plays the part of the 99 above: an unknown kind must return false and also empty
        // the buffer. It is set again before the column is asked, as the log has overwritten it.
        char buffer[64] = "x";
        EXPECT_EQ(log->GetTextProp(r.kind, buffer, sizeof buffer), r.logKnows);
        EXPECT_STREQ(buffer, r.logText);
        std::strcpy(buffer, "x");
        EXPECT_EQ(column->GetTextProp(r.kind, buffer, sizeof buffer), r.columnKnows);
        EXPECT_STREQ(buffer, r.columnText);
    }
    EXPECT_DOUBLE_EQ(log->GetTolerance(0), 0.01);
    EXPECT_DOUBLE_EQ(column->GetTolerance(1), 0.01);
    // Only the update switch is written.
    for (IWoxPlankHandler* piece : {static_cast<IWoxPlankHandler*>(log.get()), static_cast<IWoxPlankHandler*>(column.get())}) {
        // "iProjType" can be read as property 1 but not set through it, so the call must return
        // false. Property 2 stood at 1 from the placement, so the 0 read back shows that the write
        // really reached the parameter.
        EXPECT_FALSE(piece->SetNumProp(1, 5));
        EXPECT_TRUE(piece->SetNumProp(2, 0));
        EXPECT_EQ(Num(*piece, "iForceUpdateProj"), 0);
        EXPECT_FALSE(piece->Reverse());
    }
}

TEST_F(LogTest, MissingExtensionIsNamed)
{
    const API_Guid guid = Place(kLog, {}, {});
    hostapp::ElementRec& e = *hostapp::Application::Get().FindElement(guid);
    // The parameter is removed from the placed element before the handler is opened, as the
    // handler works from what it fetched then. An absent extension must raise an error and not be
    // taken as 0, which would quietly move the log's start.
    e.params.erase(std::remove_if(e.params.begin(), e.params.end(),
                                  [](const hostapp::LibParam& p) { return p.name == "alkuextra"; }),
                   e.params.end());
    auto log = OpenLog(guid);
    try {
        log->GetBegOffset();
        FAIL() << "no exception";
    } catch (const vx::CAcadException& ex) {
        EXPECT_EQ(uint32_t(ex.ErrCode()), 0x810600CAu);
        EXPECT_NE(std::string(ex.what()).find("does not have parameter [alkuextra]"), std::string::npos) << ex.what();
    }
}

// --- end changes

TEST_F(LogTest, MoveBegEndOfALogChangesItsExtensions)
{
    auto log = OpenLog(Place(kLog, {1, 2, 0, 0.4}, {{"alkuextra", {0.1}}, {"loppuextra", {0.05}}}));
    CWoxPlankBody body(log.get());
    // Positive numbers lengthen an end and negative ones shorten it: the begin goes from 0.1 to
    // 0.3 and the end from 0.05 to 0. The length follows as 4.0 + 0.3 + 0 = 4.3.
    log->MoveBegEnd(body, 0.2, -0.05);
    EXPECT_NEAR(Num(*log, "alkuextra"), 0.3, 1e-12);
    EXPECT_NEAR(Num(*log, "loppuextra"), 0.0, 1e-12);
    // The position is compared exactly, because a log takes the whole change in its extensions and
    // its object point must not be computed anew.
    EXPECT_EQ(log->Elem().object.pos.x, 1.0);
    EXPECT_EQ(log->Elem().object.pos.y, 2.0);
    CWoxBottomLine3D line;
    log->GetBottomLine3D(line, 0);
    EXPECT_NEAR(line.length, 4.3, 1e-12);
}

TEST_F(LogTest, MoveBegEndOfAColumnMovesItsBottom)
{
    auto column = OpenColumn(Place(kColumn, {1, 2, 0.5, 0.3}, {{"zzyzx", {3}}, {"iTilt", {0.2}}}));
    CWoxPlankBody body(column.get());
    // Both ends are copied before the move, as the body is handed to MoveBegEnd and the checks
    // below need the line as it was.
    const Vector3D before = body.bottomLine.p0, end = body.bottomLine.p1;
    column->MoveBegEnd(body, 0.25, 0.0);
    // Had this small step been applied, the length would be about 3.2501 and the check for 3.25
    // within 1e-12 would fail.
    column->MoveBegEnd(body, 0.00005, 0.00005);  // below the step: nothing
    EXPECT_NEAR(Num(*column, "zzyzx"), 3.25, 1e-12);
    CWoxBottomLine3D line;
    column->GetBottomLine3D(line, 0);
    // A column has no begin extension, so its start goes 0.25 backwards along the tilted axis
    // while "zzyzx" grows from 3 to 3.25. The top end must then stay where it was, which the check
    // on p1 confirms.
    const Vector3D moved = before - body.bottomLine.xDir * 0.25;
    EXPECT_NEAR(line.p0.x, moved.x, 1e-9);
    EXPECT_NEAR(line.p0.y, moved.y, 1e-9);
    EXPECT_NEAR(line.p0.z, moved.z, 1e-9);
    EXPECT_NEAR((line.p1 - end).Length(), 0.0, 1e-9);
    // A change at the end alone only shortens the column: 3.25 - 0.5 = 2.75.
    column->MoveBegEnd(body, 0.0, -0.5);
    EXPECT_NEAR(Num(*column, "zzyzx"), 2.75, 1e-12);
}

TEST_F(LogTest, ResetEndShape)
{
    auto log = OpenLog(Place(kLog, {}, {{"karap", {0.05}}, {"alkuextra", {0.1}}, {"loppuextra", {0.2}}},
                             {{"aptyyppi", {"Window tongue"}}, {"lptyyppi", {"Dovetail"}}}));
    log->ResetEndShape(true);
    // The tongue's 0.05 is taken out of the extension as the shape goes back to "Straight": 0.1 -
    // 0.05 = 0.05. Without that step the begin would jump outwards, since a straight end no longer
    // has the tongue deducted.
    EXPECT_NEAR(Num(*log, "alkuextra"), 0.05, 1e-12);
    EXPECT_EQ(Text(*log, "aptyyppi"), "Straight");
    log->ResetEndShape(false);
    // The dovetail takes nothing off the extension, so it stays at 0.2 and only the shape text
    // changes.
    EXPECT_NEAR(Num(*log, "loppuextra"), 0.2, 1e-12);
    EXPECT_EQ(Text(*log, "lptyyppi"), "Straight");
    // The begin offset is the same 0.05 as before the reset: the shape has gone but the log starts
    // at the same place.
    EXPECT_NEAR(log->GetBegOffset(), 0.05, 1e-12);

    auto column = OpenColumn(Place(kColumn, {}, {{"iBegType", {2}}, {"iBegAngle", {0.3}}, {"iBegDepth", {0.04}},
                                                 {"iBegRotate", {0.1}}, {"iEndType", {3}}}));
    // Resetting one end clears its type, angle, depth and rotation together and must leave the
    // other end alone, so "iEndType" keeps its 3 until the second call.
    column->ResetEndShape(true);
    for (const char* name : {"iBegType", "iBegAngle", "iBegDepth", "iBegRotate"})
        EXPECT_EQ(Num(*column, name), 0.0) << name;
    EXPECT_EQ(Num(*column, "iEndType"), 3.0);
    column->ResetEndShape(false);
    EXPECT_EQ(Num(*column, "iEndType"), 0.0);
}

// --- projections, copies, factories

TEST_F(LogTest, ProjInitForFixedViewsAndRefusedForElements)
{
    // The piece is placed turned by 0.7 and mirrored on purpose, so that the checks further down
    // can show ProjInit clearing both.
    Placement at{1, 2, 0, 0.7, true};
    auto log = OpenLog(Place(kLog, at, {{"iFlags", {8}}}));
    auto column = OpenColumn(Place(kColumn, at, {}));
    WoxProjRecord record;
    record.type = 10;
    struct Refusal {
        IWoxPlankHandler* piece;
        const char* text;
    } refusals[] = {
        {log.get(), "Log object does not support this projection type (cannot be part of an element)"},
        {column.get(), "Log column does not support this projection type (cannot be part of an element)"},
    };
    for (const Refusal& r : refusals) {
        try {
            // Type 10 must be refused with an exception, and the text has to say which kind of
            // piece refused it. The same record is used again afterwards with type 2.
            r.piece->ProjInit(record, nullptr, 0);
            ADD_FAILURE() << "type 10 was taken";
        } catch (const vx::CAcadException& e) {
            EXPECT_EQ(uint32_t(e.ErrCode()), 0x81060001u);
            // A search backwards from position 0 can only match at the very start, so this is a
            // "begins with" test that leaves the rest of the message free.
            EXPECT_EQ(std::string(e.what()).rfind(r.text, 0), 0u) << e.what();
        }
    }
    record.type = 2;
    EXPECT_TRUE(log->ProjInit(record, nullptr, 0));
    EXPECT_EQ(Num(*log, "iProjType"), 2);
    EXPECT_EQ(Text(*log, "kaato"), "Log side projection");
    // The flags are added to and not replaced: the 8 from the placement is still there beside 1, 2
    // and 4, which makes 15.
    EXPECT_EQ(Num(*log, "iFlags"), 15);
    EXPECT_EQ(Num(*log, "naytaMuu"), 99999);
    EXPECT_TRUE(column->ProjInit(record, nullptr, 0));
    EXPECT_EQ(Num(*column, "iProjType"), 2);
    EXPECT_EQ(Num(*column, "naytaMuu"), 99999);
    EXPECT_EQ(Text(*column, "iShow2dProj"), "");
    for (IWoxPlankHandler* piece : {static_cast<IWoxPlankHandler*>(log.get()), static_cast<IWoxPlankHandler*>(column.get())}) {
        const API_ObjectType& o = piece->Elem().object;
        // A projection is drawn unturned, unmirrored and on its home story only, however the piece
        // stood before.
        EXPECT_EQ(o.angle, 0.0);
        EXPECT_FALSE(o.isMirrored);
        EXPECT_TRUE(o.visibility.showOnHome);
        EXPECT_FALSE(o.visibility.showAllAbove);
        EXPECT_FALSE(o.visibility.showAllBelow);
        EXPECT_EQ(piece->GetProjInfo(nullptr), 0);
    }
}

TEST_F(LogTest, DuplicateNamesItsSource)
{
    const API_Guid logGuid = Place(kLog, {1, 2, 0, 0.4}, {{"zzyzx", {0.25}}}, {{"hirsityyppi", {"L"}}});
    const API_Guid columnGuid = Place(kColumn, {3, 2}, {{"zzyzx", {2.2}}});
    auto log = OpenLog(logGuid);
    // Without a target Duplicate creates a new object that the caller must delete, hence the
    // unique_ptr.
    std::unique_ptr<CWoxElemBase> copy(log->Duplicate(nullptr, 0));
    auto* logCopy = dynamic_cast<CWoxPlankHandlerLog*>(copy.get());
    ASSERT_NE(logCopy, nullptr);
    // The copy has no place in the host yet, so its own identifier is null. The source identifier
    // and wrapper are what lead back to the log it came from.
    EXPECT_EQ(logCopy->Guid(), APINULLGuid);
    EXPECT_EQ(Num(*logCopy, "zzyzx"), 0.25);
    EXPECT_EQ(Text(*logCopy, "hirsityyppi"), "L");
    EXPECT_EQ(logCopy->Elem().object.pos.x, 1.0);
    EXPECT_EQ(logCopy->SourceGuid(), logGuid);
    // The wrapper is a plain pointer to the source handler, so that handler has to outlive the use
    // of its copies.
    EXPECT_EQ(logCopy->SourceWrapper(), log.get());
    // A copy of the copy names the first log.
    std::unique_ptr<CWoxElemBase> second(logCopy->Duplicate(nullptr, 0));
    EXPECT_EQ(second->SourceWrapper(), log.get());
    EXPECT_EQ(second->SourceGuid(), logGuid);

    auto column = OpenColumn(columnGuid);
    std::unique_ptr<CWoxElemBase> columnCopy(column->Duplicate(nullptr, 0));
    ASSERT_NE(dynamic_cast<CWoxPlankHandlerLogCol*>(columnCopy.get()), nullptr);
    EXPECT_EQ(columnCopy->SourceGuid(), columnGuid);
    // A column copy names the column it was made from.
    std::unique_ptr<CWoxElemBase> columnSecond(columnCopy->Duplicate(nullptr, 0));
    // This differs from logs: after two rounds a log copy points to the first log, a column copy
    // only to the one before it. Code that follows a column back to its placed source has to go
    // step by step.
    EXPECT_EQ(columnSecond->SourceWrapper(), columnCopy.get());

    // Into a target of the same kind; another kind is refused.
    CWoxPlankHandlerLog target(nullptr);
    // Given a target, Duplicate fills it and returns that same pointer. The target is a local
    // here, so the result must not go into a unique_ptr.
    EXPECT_EQ(log->Duplicate(&target, 0), &target);
    EXPECT_EQ(Num(target, "zzyzx"), 0.25);
    // Logs and columns are different handler classes, and filling one from the other has to throw
    // in both directions.
    EXPECT_THROW(column->Duplicate(&target, 0), std::runtime_error);
    EXPECT_THROW(log->Duplicate(columnCopy.get(), 0), std::runtime_error);
}

TEST_F(LogTest, FactoriesMakeLogsAndColumns)
{
    const API_Guid logGuid = Place(kLog, {}, {});
    const API_Guid columnGuid = Place(kColumn, {}, {});
    std::unique_ptr<CWoxElemBase> log(CreateHandlerForElem(woxtest::PieceFixture::Fetch(logGuid), kPieceMaskEditable));
    auto* logHandler = dynamic_cast<CWoxPlankHandlerLog*>(log.get());
    ASSERT_NE(logHandler, nullptr);
    EXPECT_EQ(logHandler->Guid(), logGuid);
    // Logs and columns carry the same kind flag, so the flag cannot tell them apart. That is why
    // the class is checked with dynamic_cast first.
    EXPECT_EQ(logHandler->KindFlags(), uint32_t(kElemKindLog));
    std::unique_ptr<CWoxElemBase> column(
        CreateHandlerForElem(woxtest::PieceFixture::Fetch(columnGuid), kPieceMaskEditable));
    auto* columnHandler = dynamic_cast<CWoxPlankHandlerLogCol*>(column.get());
    ASSERT_NE(columnHandler, nullptr);
    EXPECT_EQ(columnHandler->Guid(), columnGuid);
    EXPECT_EQ(columnHandler->KindFlags(), uint32_t(kElemKindLog));
    // The environment's factory without an element makes a log bound to nothing.
    std::unique_ptr<CWoxElemBase> empty(WoxEnvOwn().CreateLogHandler(nullptr));
    ASSERT_NE(dynamic_cast<CWoxPlankHandlerLog*>(empty.get()), nullptr);
    // A handler bound to nothing still exists as an object, but it has no parameters, so callers
    // must ask HasParams before they read any.
    EXPECT_FALSE(empty->HasParams());
}

// --- comparing

TEST_F(LogTest, ComparePieceOfLogs)
{
    // The twenty numbers are two rows of ten: one balk joint and the closing empty row, matched by
    // two texts in "machiningstr".
    const Params base = {{"A", {4}}, {"zzyzx", {0.2}}, {"machining", {401, 1, 0.2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}};
    const Texts baseTexts = {{"hirsityyppi", {"R"}}, {"usage", {"U"}}, {"iQuality", {"Q"}}, {"aptyyppi", {"Straight"}},
                             {"lptyyppi", {"Straight"}}, {"puolitus", {""}}, {"machiningstr", {"", ""}}};
    auto reference = OpenLog(Place(kLog, {}, base, baseTexts));
    // The order of comparing shows where two differences pull apart. "Upper half log" sorts after
    // the empty text and would give 1, but its height of 0.1 against 0.2 decides first and gives
    // -1. In the last row usage "V" after "U" gives 1, although the machining code 0 against 401
    // would give -1.
    struct Row {
        const char* name;
        Params numbers;
        Texts texts;
        int expected;  // the other against the reference
    } rows[] = {
        {"the same log elsewhere", {}, {}, 0},
        {"longer", {{"A", {4.1}}}, {}, 1},
        {"within the size tolerance", {{"A", {4.0004}}}, {}, 0},
        {"another log type", {}, {{"hirsityyppi", {"S"}}}, 1},
        {"another usage", {}, {{"usage", {"A"}}}, -1},
        {"another quality", {}, {{"iQuality", {"R"}}}, 1},
        {"another begin", {}, {{"aptyyppi", {"Dovetail"}}}, -1},
        {"another end", {}, {{"lptyyppi", {"Tongue"}}}, 1},
        {"another whole-log choice", {}, {{"puolitus", {"Whole"}}}, 1},
        // A half log is lower: its size decides.
        {"an upper half log", {}, {{"puolitus", {"Upper half log"}}}, -1},
        {"another old machining", {{"machining", {401, 2, 0.2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}}, {}, 1},
        // The size decides before the texts.
        {"shorter with a later log type", {{"A", {3.9}}}, {{"hirsityyppi", {"Z"}}}, -1},
        {"a later log type before the tables", {{"machining", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}}, {{"usage", {"V"}}}, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Params numbers = base;
        // A row only replaces values that the base already has. A parameter missing from the base
        // would be dropped silently here, so add it there before using it in a new row. Names are
        // compared as strings, since the pointers of equal literals need not be equal.
        for (const auto& n : r.numbers)
            for (auto& b : numbers)
                if (std::string(b.first) == n.first)
                    b.second = n.second;
        Texts texts = baseTexts;
        for (const auto& t : r.texts)
            for (auto& b : texts)
                if (std::string(b.first) == t.first)
                    b.second = t.second;
        // The other log stands elsewhere and is turned by 1.0. The first row expects 0 all the
        // same, so neither place nor angle may enter the comparison.
        auto other = OpenLog(Place(kLog, {5, 5, 0, 1.0}, numbers, texts));
        EXPECT_EQ(other->ComparePiece(*reference, false), r.expected);
        // Swapping the two pieces must swap the sign. A sort that relies on this order would break
        // without it.
        EXPECT_EQ(reference->ComparePiece(*other, false), -r.expected);
    }
    auto column = OpenColumn(Place(kColumn, {}, {}));
    // A log and a column are not ordered against each other: both directions give 0. A result of 0
    // therefore does not prove that two pieces are of the same kind.
    EXPECT_EQ(reference->ComparePiece(*column, false), 0);
    EXPECT_EQ(column->ComparePiece(*reference, false), 0);
}

TEST_F(LogTest, ComparePieceOfColumns)
{
    auto reference = OpenColumn(Place(kColumn, {}, {{"zzyzx", {3}}}, {{"colcode", {"C"}}, {"irontypeid", {"I"}}}));
    // A difference of 0.00005 in a number counts as equal, while 0.1 decides. Texts follow their
    // alphabetical order: "D" after "C" gives 1 and "H" before "I" gives -1.
    struct Row {
        const char* name;
        Params numbers;
        Texts texts;
        int expected;
    } rows[] = {
        {"the same column", {}, {}, 0},
        {"longer", {{"zzyzx", {3.1}}}, {}, 1},
        {"wider", {{"B", {0.3}}}, {}, 1},
        {"less deep", {{"A", {0.1}}}, {}, -1},
        {"rustic", {{"iRustic", {1}}}, {}, 1},
        {"another bottom", {{"iBegType", {2}}}, {}, 1},
        {"within the number tolerance", {{"drilltop", {0.00005}}}, {}, 0},
        {"another end depth", {{"iEndDepth", {-0.1}}}, {}, -1},
        {"another code", {}, {{"colcode", {"D"}}}, 1},
        {"another iron type", {}, {{"irontypeid", {"H"}}}, -1},
        {"a machining", {{"iMachining", {1, 0, 0, 0, 0, 0, 0, 0, 0, 0}}}, {}, 1},
        // The length decides before the numbers and the texts.
        {"shorter and rustic", {{"zzyzx", {2.9}}, {"iRustic", {1}}}, {{"colcode", {"Z"}}}, -1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Texts texts = {{"colcode", {"C"}}, {"irontypeid", {"I"}}};
        for (const auto& t : r.texts)
            for (auto& b : texts)
                if (std::string(b.first) == t.first)
                    b.second = t.second;
        Params numbers = {{"zzyzx", {3}}};
        for (const auto& n : r.numbers) {
            // Most rows change a parameter that the base list lacks, so it is appended. Only the
            // length is already there, and it is replaced so that no name is given twice.
            bool replaced = false;
            for (auto& b : numbers)
                if (std::string(b.first) == n.first) {
                    b.second = n.second;
                    replaced = true;
                }
            if (!replaced)
                numbers.push_back(n);
        }
        auto other = OpenColumn(Place(kColumn, {2, 0, 0, 0.5}, numbers, texts));
        EXPECT_EQ(other->ComparePiece(*reference, false), r.expected);
        EXPECT_EQ(reference->ComparePiece(*other, false), -r.expected);
    }
}

// --- the old machining table

std::vector<double> WithEmptyRow(std::vector<double> row)
{
    // Short rows are padded with zeros to the ten columns of the table, so {211, 0.1} can be
    // written without its eight trailing zeros. Anything beyond ten numbers would be cut off.
    row.resize(10, 0.0);
    // A stored table ends with an empty row, so one machining makes two rows. Tests pass a second,
    // empty text in "machiningstr" to keep both tables equally long.
    row.insert(row.end(), 10, 0.0);
    return row;
}

// Each row form read from the old table of an upper half log (up 0.1) with a begin
// extension of 0.1, and written back: the table stays as it was, nothing is written, also
// after a second cycle.
TEST_F(LogTest, OldTableRowsReadAndWriteBackUnchanged)
{
    // Row and text are what the table stores; code, pars and mcText are what the machining must
    // hold once read. The pairs give an index into par and its value, and name only the entries
    // worth checking.
    struct Row {
        std::string name;
        std::vector<double> row;
        std::string text;
        int32_t code;
        std::vector<std::pair<int, double>> pars;
        std::string mcText;
    };
    std::vector<Row> rows;
    for (int face = 1; face <= 6; ++face) {
        // Faces 1 to 4 run along the log, so their x is counted from the object and gains the
        // begin extension: 1.0 becomes 1.1. Faces 5 and 6 keep x as it is stored.
        const double dx = face <= 4 ? 0.1 : 0.0;
        // The upper half log starts 0.1 up, so a y of 0.15 becomes 0.05 on faces 2, 4, 5 and 6.
        // Faces 1 and 3 keep 0.15. The old row code 4 is read as code 301.
        const double dy = face == 2 || face == 4 || face == 5 || face == 6 ? -0.1 : 0.0;
        rows.push_back({"a groove on face " + std::to_string(face),
                        {4, 1.0, 0.15, 1.5, 0.15, 0.01, 0.05, 0, double(face), 0},
                        "G",
                        301,
                        {{1, 1.0 + dx}, {2, 0.15 + dy}, {3, 1.5 + dx}, {4, 0.15 + dy}, {5, 0.01}, {6, 0.05}, {8, face}},
                        "G"});
    }
    // The two letters give shape and corners: D makes par 8 equal 2 and T makes it 1, while R
    // gives the radius 0.0225 and S gives 0. The height is moved by the half log's 0.1, so 0.03
    // becomes -0.07.
    rows.push_back({"an old tenon ending, dovetail and rounded",
                    {110, 0.05, 0.02, 0.03, 0.01, 45, 80, 0, 0, 5},
                    "DR",
                    110,
                    {{1, 0.05}, {2, 0.02}, {3, -0.07}, {4, 0.01}, {5, 0.0225}, {6, 45}, {7, 80}, {8, 2}, {11, 5}},
                    ""});
    rows.push_back({"an old tenon ending at the end, tenon and square",
                    {210, 0.05, 0.02, 0.03, 0.01, 45, 80, 0, 0, 5},
                    "TS",
                    210,
                    {{5, 0}, {8, 1}},
                    ""});
    // A text of a single letter is too short to be read, so even "D" counts as a square tenon. The
    // stored "D" must still be there after writing back.
    rows.push_back({"an old tenon ending with a short text", {110, 0.05, 0.02, 0.13, 0.01, 90, 90}, "D", 110,
                    {{5, 0}, {8, 1}, {3, 0.03}}, ""});
    // The count is stored as a single digit in front of the name, so these ten rows cover
    // everything the old text can say.
    for (int count = 0; count <= 9; ++count)
        rows.push_back({"a hidden shoe of " + std::to_string(count),
                        {111, 0.1, 0.2, 0.03, 0.01, 0.02, 0.05, 0.03, 0.012, 0.04},
                        std::to_string(count) + "Shoe",
                        111,
                        {{1, 0.1}, {9, 0.04}, {10, count}},
                        "Shoe"});
    // Only the first character is the count, so "12Shoe" means one shoe named "2Shoe", not twelve.
    rows.push_back({"a shoe whose name begins with a digit", {211, 0.1}, "12Shoe", 211, {{10, 1}}, "2Shoe"});
    // An empty text stands for three shoes without a name. It has to be written back empty and not
    // as "3".
    rows.push_back({"a shoe with an empty text", {211, 0.1}, "", 211, {{10, 3}}, ""});
    // A first character that is no digit is dropped and counts as 0. Writing back must still keep
    // "xShoe", so an untouched row cannot simply be put together again from count and name.
    rows.push_back({"a shoe text whose count is no digit", {111, 0.1}, "xShoe", 111, {{10, 0}}, "Shoe"});
    // The second letter names the side: F is 2, B is 4, and the digits 5 and 6 stand for
    // themselves. The first and third letters give kind and radius as for the endings.
    const struct {
        const char* text;
        int32_t side, kind;
        double radius;
    } tenons[] = {{"TFS", 2, 1, 0}, {"DBR", 4, 2, 0.0225}, {"T5S", 5, 1, 0}, {"D6R", 6, 2, 0.0225}};
    // Both offsets apply here: along the log 0.5 + 0.1 = 0.6, and in height 0.12 - 0.1 = 0.02. A
    // tenon read from the table has par 12 set to 1, the mark of the newer form whose sizes
    // already hold the additions.
    for (const auto& t : tenons)
        rows.push_back({std::string("a side tenon ") + t.text,
                        {400, 0.5, 0.12, 0.1, 0.04, 0.03, 0, 0, 10, 0},
                        t.text,
                        400,
                        {{1, 0.6}, {2, 0.02}, {3, 0.1}, {4, 0.04}, {5, 0.03}, {6, 0}, {8, t.radius}, {9, t.side},
                         {10, t.kind}, {11, 10}, {12, 1}},
                        ""});
    // The fifth number is a height and loses the half log's 0.1: 0.13 becomes 0.03. The position
    // gains the extension, 1.0 to 1.1, while the other sizes are taken over as they stand.
    rows.push_back({"a balk joint", {401, 1.0, 0.2, 0.03, 0.13, 0.01}, "J", 401,
                    {{1, 1.1}, {2, 0.2}, {3, 0.03}, {4, 0.03}, {5, 0.01}}, "J"});
    // With an unknown code nobody can tell which numbers are positions, so no offset is applied:
    // the 1 stays 1, where a known row would give 1.1.
    rows.push_back({"a code without a row form is kept", {777, 1, 2, 3, 4, 5, 6, 7, 8, 9}, "u", 777,
                    {{1, 1}, {9, 9}}, "u"});

    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        auto log = OpenLog(Place(kLogNoMc, {}, {{"zzyzx", {0.2}}, {"alkuextra", {0.1}}, {"machining", WithEmptyRow(r.row)}},
                                 {{"puolitus", {"Upper half log"}}, {"machiningstr", {r.text, ""}}}));
        // The stored row is read before the first cycle, since this is the state that both
        // write-backs are held against.
        const std::vector<double> stored = TableRow(*log, "machining", 0);
        // The second cycle reads what the first one left behind. An offset added on reading but
        // not taken off on writing would shift the row by 0.1 per cycle and show here.
        for (int cycle = 1; cycle <= 2; ++cycle) {
            SCOPED_TRACE(cycle);
            CWoxMcList list(log.get());
            log->GetMcTbl(list);
            ASSERT_EQ(list.Size(), 1u);
            const CWoxMcBase& mc = list.At(0);
            EXPECT_EQ(mc.GetCode(), r.code);
            // The legacy mark and the row number tie the machining to its place in the old table.
            // PutMcTbl needs to know such machinings from new ones to put them back there.
            EXPECT_EQ(mc.legacy, 1);
            EXPECT_EQ(mc.legacyRow, 0);
            for (const auto& [index, value] : r.pars)
                EXPECT_NEAR(mc.par[index], value, 1e-9) << "par" << index;
            EXPECT_EQ(mc.text.ToCP1252(), r.mcText);
            if (r.code == 777) {
                EXPECT_NE(dynamic_cast<const CWoxMcUnknown*>(&mc), nullptr);
            }
            log->PutMcTbl(list);
            // Equal values must not count as a change, or merely opening and saving a log would
            // mark it as modified.
            EXPECT_FALSE(log->GetParams().IsChanged());
            EXPECT_EQ(Rows(*log, "machining"), 2);
            const std::vector<double> written = TableRow(*log, "machining", 0);
            ASSERT_EQ(written.size(), stored.size());
            for (size_t c = 0; c < stored.size(); ++c)
                EXPECT_NEAR(written[c], stored[c], 1e-9) << "column " << c;
            EXPECT_EQ(TextCell(*log, "machiningstr", 0), r.text);
        }
    }
}

// A table of several rows in the list's order reads and writes back with nothing written.
TEST_F(LogTest, WholeOldTableReadAndSavedWritesNothing)
{
    // Six rows of ten numbers: an ending, a side tenon, a groove, a balk joint, a shoe and the
    // closing empty row. The rows stand in the order in which the list keeps them, so writing them
    // back moves nothing.
    std::vector<double> table = {110, 0.05, 0.02, 0.03, 0.01, 45, 80, 0,    0, 5,  400, 0.5, 0.12, 0.1, 0.04,
                                 0.03, 0,   0,    10,   0,    4,  1,  0.15, 1.5, 0.15, 0.01, 0.05, 0,    2, 0,
                                 401, 2,    0.2,  0.03, 0.13, 0.01, 0, 0,    0, 0,  211, 0.1, 0,    0,   0,
                                 0,   0,    0,    0,    0,    0,  0,  0,    0, 0,  0,   0,   0,    0,   0};
    auto log = OpenLog(Place(kLogNoMc, {}, {{"machining", table}},
                             {{"machiningstr", {"TS", "TFS", "G", "J", "4S", ""}}}));
    CWoxMcList list(log.get());
    log->GetMcTbl(list);
    ASSERT_EQ(list.Size(), 5u);
    log->PutMcTbl(list);
    EXPECT_FALSE(log->GetParams().IsChanged());
    for (int32_t row = 0; row < 6; ++row) {
        const std::vector<double> written = TableRow(*log, "machining", row);
        // The table is a flat list, so column c of a row is found at row * 10 + c: the balk
        // joint's code 401 is row 3, number 30.
        for (size_t c = 0; c < 10; ++c)
            EXPECT_NEAR(written[c], table[size_t(row) * 10 + c], 1e-9) << row << ", " << c;
    }
}

// A shoe count the old text cannot hold: into the machining table when the log has one, else
// skipped with its line.
TEST_F(LogTest, ShoeCountOutsideOneDigit)
{
    // The order of the parts matters. ReportHas looks at every line collected so far and the loop
    // itself clears none, so the part that must leave no line comes first.
    for (const char* part : {kLog, kLogNoMc}) {
        SCOPED_TRACE(part);
        auto log = OpenLog(Place(part, {}, {{"machining", WithEmptyRow({111, 0.1, 0.2})}},
                                 {{"machiningstr", {"3Shoe", ""}}}));
        CWoxMcList list(log.get());
        log->GetMcTbl(list);
        ASSERT_EQ(list.Size(), 1u);
        // Twelve needs two digits. Written as "12Shoe" it would come back as one shoe named
        // "2Shoe", so the old table must not take it.
        list.At(0).par[10] = 12;
        log->PutMcTbl(list);
        // The shoe leaves the old table in either case, and what remains is a single empty row,
        // not a table without rows.
        EXPECT_EQ(Rows(*log, "machining"), 1);
        EXPECT_EQ(TableRow(*log, "machining", 0), std::vector<double>(10, 0.0));
        const bool skipped = ReportHas("CWoxPlankHandlerLog::PutMcTbl: Shoe count must be 0 to 9, is 12");
        if (std::string(part) == kLog) {
            EXPECT_FALSE(skipped);
            ASSERT_EQ(Rows(*log, "iMc"), 2);
            const std::vector<double> row = TableRow(*log, "iMc", 0);
            EXPECT_EQ(row[0], 111);
            // In "iMc" the numbers sit at the index they have in par, after the code at 0. The
            // count therefore has a column of its own, and "iMcStr" holds the bare name without a
            // digit.
            EXPECT_EQ(row[10], 12);
            EXPECT_EQ(TextCell(*log, "iMcStr", 0), "Shoe");
        } else {
            EXPECT_TRUE(skipped);
        }
    }
}

TEST_F(LogTest, SideTenonsWrittenByTools)
{
    auto log = OpenLog(Place(kLogNoMc, {}, {{"alkuextra", {0.1}}}));
    CWoxMcList list(log.get());
    log->GetMcTbl(list);
    // Side 3 has no letter in the old table.
    list.Add(std::make_unique<CWoxMcTenonSide>(1, 2, 1.0, 0.05, 0.1, 0.04, 0.03, 0.0225, 0.0, 0.0), 1);
    // The old form keeps its additions in par6 and par7; the table holds them in the sizes.
    auto old = std::make_unique<CWoxMcTenonSide>(1, 1, 2.0, 0.05, 0.1, 0.04, 0.03, 0.0225, 0.0, 0.0);
    // A par 12 of 0 marks the old form. On writing, the additions go into the sizes: 0.1 + 0.02 =
    // 0.12 and 0.04 + 0.01 = 0.05. These fields must be set before the pointer is moved into the
    // list.
    old->par[12] = 0;
    old->par[6] = 0.02;
    old->par[7] = 0.01;
    list.Add(std::move(old), 1);
    log->PutMcTbl(list);
    EXPECT_TRUE(ReportHas("CWoxPlankHandlerLog::PutMcTbl: Tenon/Dove side must be front or back, is 3"));
    // Two rows mean one tenon and the closing empty row: the refused tenon leaves no gap behind
    // and does not stop the next one from being written.
    ASSERT_EQ(Rows(*log, "machining"), 2);
    // The position loses the begin extension again, 2.0 - 0.1 = 1.9, and the radius is not stored
    // as a number but as the R in "TFR".
    const std::vector<double> expected = {400, 1.9, 0.05, 0.12, 0.05, 0.03, 0, 0, 0, 0};
    const std::vector<double> row = TableRow(*log, "machining", 0);
    for (size_t c = 0; c < 10; ++c)
        EXPECT_NEAR(row[c], expected[c], 1e-12) << c;
    EXPECT_EQ(TextCell(*log, "machiningstr", 0), "TFR");
}

TEST_F(LogTest, LogWithMachiningTableWritesToolMachiningsThere)
{
    auto log = OpenLog(Place(kLog, {}, {{"alkuextra", {0.1}}, {"machining", WithEmptyRow({401, 1.0, 0.2, 0.03, 0.13, 0.01})}},
                             {{"machiningstr", {"J", ""}}}));
    CWoxMcList list(log.get());
    log->GetMcTbl(list);
    // A machining made by a tool has no row in the old table, so on a part that has "iMc" it goes
    // there, while the loaded joint keeps its old row.
    list.Add(std::make_unique<CWoxMcBalkJoint>(3.0, 0.2, 0.01, 0.02, 0.03), 1);
    log->PutMcTbl(list);
    ASSERT_EQ(Rows(*log, "iMc"), 2);
    const std::vector<double> added = TableRow(*log, "iMc", 0);
    EXPECT_EQ(added[0], 401);
    EXPECT_NEAR(added[1], 2.9, 1e-12);  // stored without the begin offset
    EXPECT_NEAR(added[3], 0.01, 1e-12);
    ASSERT_EQ(Rows(*log, "machining"), 2);
    const std::vector<double> loaded = TableRow(*log, "machining", 0);
    EXPECT_EQ(loaded[0], 401);
    EXPECT_NEAR(loaded[1], 1.0, 1e-12);
    EXPECT_EQ(TextCell(*log, "machiningstr", 0), "J");
    // Read again: the two tables give the two machinings.
    CWoxMcList again(log.get());
    log->GetMcTbl(again);
    ASSERT_EQ(again.Size(), 2u);
    // Old rows come first in the list. Both tables store x without the begin extension, so reading
    // adds 0.1 to each: 1.0 becomes 1.1 and 2.9 becomes 3.0 again.
    EXPECT_NEAR(again.At(0).par[1], 1.1, 1e-12);
    EXPECT_EQ(again.At(0).legacy, 1);
    EXPECT_NEAR(again.At(1).par[1], 3.0, 1e-12);
    EXPECT_EQ(again.At(1).legacy, 0);
}

// Grooves across the top or the bottom go into "sal" for the manufacturer whose machines read
// them there.
TEST_F(LogTest, TolvaroGroovesGoIntoSal)
{
    // A "sal" row starts where the groove's edge does: centre 1.0 less half the width of 0.1 gives
    // 0.95. The fourth number is 250 for face 2 and 6 for face 4. A row at 0.9505 counts as the
    // same place and is replaced, and a row of 0 and 0.0005 counts as empty. The manufacturer's
    // name is matched without regard to case.
    struct Row {
        const char* name;
        const char* manufacturer;
        int face;
        double width;
        std::vector<double> sal;
        std::vector<std::vector<double>> salAfter;
        bool grooveRow;  // written as a groove row of the old table instead
    } rows[] = {
        {"fills the empty row", "TolVaro", 2, 0.1, {0, 0, 0, 0, 0, 0}, {{0.95, 0.1, 0, 250, 0.03, 0}}, false},
        {"replaces the row of its place",
         "tolvaro",
         2,
         0.1,
         {0.9505, 0.12, 0, 0.25, 0.004, 0},
         {{0.95, 0.1, 0, 250, 0.03, 0}},
         false},
        {"adds a row",
         "tolvaro",
         4,
         0.1,
         {2, 0.1, 0, 6, 0.03, 0},
         {{2, 0.1, 0, 6, 0.03, 0}, {0.95, 0.1, 0, 6, 0.03, 0}},
         false},
        {"fills the first empty row after others",
         "tolvaro",
         4,
         0.1,
         {2, 0.1, 0, 250, 0.03, 0, 0, 0.0005, 0, 0, 0, 0},
         {{2, 0.1, 0, 250, 0.03, 0}, {0.95, 0.1, 0, 6, 0.03, 0}},
         false},
        {"too narrow a groove stays a groove", "tolvaro", 2, 0.05, {0, 0, 0, 0, 0, 0}, {{0, 0, 0, 0, 0, 0}}, true},
        {"another manufacturer", "Other", 2, 0.1, {0, 0, 0, 0, 0, 0}, {{0, 0, 0, 0, 0, 0}}, true},
        {"a side face", "tolvaro", 1, 0.1, {0, 0, 0, 0, 0, 0}, {{0, 0, 0, 0, 0, 0}}, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The manufacturer changes from row to row, so the settings are written and loaded again
        // before each log is opened.
        WriteSettings(dataDir_, std::string("<settings><misc><manufacturer name=\"") + r.manufacturer +
                                    "\"/></misc></settings>");
        auto log = OpenLog(Place(kLogNoMc, {}, {{"sal", r.sal}}));
        CWoxMcList list(log.get());
        log->GetMcTbl(list);
        // Start and end share x = 1.0 and differ only in the second coordinate, so the groove runs
        // straight across the log.
        list.Add(std::make_unique<CWoxMcGroove>(1.0, 0.0, 1.0, 0.2, 0.03, r.width, 0.0, 0.0, r.face), 1);
        log->PutMcTbl(list);
        ASSERT_EQ(Rows(*log, "sal"), int32_t(r.salAfter.size()));
        for (size_t i = 0; i < r.salAfter.size(); ++i) {
            const std::vector<double> row = TableRow(*log, "sal", int32_t(i));
            for (size_t c = 0; c < 6; ++c)
                EXPECT_NEAR(row[c], r.salAfter[i][c], 1e-9) << i << ", " << c;
        }
        // A groove that went into "sal" must not be in the old table as well, or it would be cut
        // twice. That table then has just its empty row, with code 0.
        EXPECT_EQ(Rows(*log, "machining"), r.grooveRow ? 2 : 1);
        EXPECT_EQ(TableRow(*log, "machining", 0)[0], r.grooveRow ? 4 : 0);
    }
}

// A groove read from the old table stays a groove row.
TEST_F(LogTest, LoadedGrooveStaysInTheOldTable)
{
    WriteSettings(dataDir_, "<settings><misc><manufacturer name=\"tolvaro\"/></misc></settings>");
    // Face, width and manufacturer are those that would send a new groove into "sal". Only its
    // origin in the old table keeps this one where it is.
    auto log = OpenLog(Place(kLogNoMc, {}, {{"machining", WithEmptyRow({4, 1.0, 0.0, 1.0, 0.2, 0.03, 0.1, 0, 2, 0})}},
                             {{"machiningstr", {"", ""}}}));
    CWoxMcList list(log.get());
    log->GetMcTbl(list);
    log->PutMcTbl(list);
    EXPECT_FALSE(log->GetParams().IsChanged());
    EXPECT_EQ(TableRow(*log, "machining", 0)[0], 4);
}

TEST_F(LogTest, MissingTablesAreNamed)
{
    WriteSettings(dataDir_, "<settings><misc><manufacturer name=\"tolvaro\"/></misc></settings>");
    // The message must begin with the method that found the table missing and must also name the
    // table in brackets, so that a user can tell which part is at fault.
    auto expectError = [](const std::function<void()>& call, const char* start, const char* name) {
        try {
            call();
            ADD_FAILURE() << "no exception";
        } catch (const vx::CAcadException& e) {
            EXPECT_EQ(uint32_t(e.ErrCode()), 0x810600CAu);
            EXPECT_EQ(std::string(e.what()).rfind(start, 0), 0u) << e.what();
            EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
        }
    };
    auto bare = OpenLog(Place(kLogNoTables, {}, {}));
    CWoxMcList list(bare.get());
    expectError([&] { bare->GetMcTbl(list); }, "CWoxPlankHandlerLog::GetMcTblInt: ", "[machining]");
    // The list is still empty after the failed read, yet writing must fail too: the table is
    // needed even when there is no machining to store.
    expectError([&] { bare->PutMcTbl(list); }, "CWoxPlankHandlerLog::PutMcTbl: ", "[machining]");
    // A groove of the old table that a later operation updated goes back there, and may go
    // into "sal".
    auto noSal = OpenLog(Place(kLogNoSal, {}, {{"machining", WithEmptyRow({4, 1.0, 0.0, 1.0, 0.2, 0.03, 0.1, 0, 2, 0})}},
                               {{"machiningstr", {"", ""}}}));
    CWoxMcList grooves(noSal.get());
    noSal->GetMcTbl(grooves);
    ASSERT_EQ(grooves.Size(), 1u);
    // Left as loaded, the groove would go back to its old row and "sal" would not be looked for.
    // The changed state is what opens the way into "sal" and so brings out the error.
    grooves.At(0).state = 3;
    expectError([&] { noSal->PutMcTbl(grooves); }, "CWoxPlankHandlerLog/ReplaceSal: ", "[sal]");
}

TEST_F(LogTest, MachiningOfNoRowFormIsSkippedWithItsLine)
{
    auto log = OpenLog(Place(kLogNoMc, {}, {}));
    CWoxMcList list(log.get());
    log->GetMcTbl(list);
    list.Add(McOwned(McCreate(113)), 1);
    log->PutMcTbl(list);
    // The expected line carries the plank handler's name although a log is written, so a search
    // for the log handler's name would not find it.
    EXPECT_TRUE(ReportHas("CWoxPlankHandlerPlank::PutMcTbl: Unknown machining (113) - skipped"));
    // The skipped machining leaves nothing behind, only the one empty row.
    EXPECT_EQ(Rows(*log, "machining"), 1);
}

// These readers work on texts alone, so the test runs without the fixture and its host.
TEST(LogOldText, ReadingAsStoredRowsAlwaysWere)
{
    // The first character is taken off whether it is a digit or not, so "Shoe" loses its S and
    // gives 0 and "hoe". The empty text is the one special case and gives 3.
    struct Row {
        const char16_t* text;
        int32_t count;
        std::u16string name;
    } shoes[] = {{u"", 3, u""}, {u"7", 7, u""}, {u"0A", 0, u"A"}, {u"12Shoe", 1, u"2Shoe"}, {u"Shoe", 0, u"hoe"}};
    for (const Row& r : shoes) {
        // The count starts at -1, which no text can give, so a reader that leaves it unset is
        // caught.
        int32_t count = -1;
        std::u16string name;
        LogOldText::ReadShoe(r.text, count, name);
        EXPECT_EQ(count, r.count);
        EXPECT_EQ(name, r.name);
    }
    int32_t kind = 0, side = 0;
    double radius = -1;
    // The side is read from two letters already, while a missing third letter means square
    // corners: the radius goes from -1 to 0.
    LogOldText::ReadTenon(u"TF", kind, side, radius);
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(side, 2);
    EXPECT_EQ(radius, 0);
    // One letter is not enough for an ending, so the lone R does not make it rounded and the
    // result is the plain square tenon.
    LogOldText::ReadEnding(u"R", kind, radius);
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(radius, 0);
}

}  // namespace
