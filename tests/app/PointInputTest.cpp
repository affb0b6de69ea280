// The host's point and line input, played from queued clicks: the feedback at each cursor
// position, the element under the cursor with the face it shows, cancelling, the rubber
// lines, and what the host reports of clicks nobody asked for and inputs nobody answered.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ApiInput.h"
#include "ApiNotify.h"
#include "ApiSectionView.h"
#include "DGHost.h"
#include "GSGuid.h"
#include "HostApp.h"
#include "HostFixture.h"
#include "HostUi.h"
#include "Model3D.h"
#include "PointInput.h"
#include "Prompts.h"
#include "TestScenario.h"
#include "shell/ApiForward.h"
#include "GeometryTestUtils.h"

namespace {

using woxtest::kPi;

// What the add-on's callbacks saw, in order.
struct Calls {
    // Both callbacks append their name here, so one list shows how feedback and hover calls
    // interleave; the separate vectors below could not tell that.
    std::vector<std::string> order;
    std::vector<API_RubberLineInfo> feedback;
    // Hover fills this vector and the next two together, so the same index in all three belongs to
    // the same call.
    std::vector<API_Guid> hoverGuids;
    std::vector<API_Coord3D> hoverPoints;
    std::vector<API_Coord3D> hoverNormals;
    // What the feedback does besides recording: draw one line per call so far, cancel the
    // input, throw, or start another input.
    enum class Mode { Draw, CancelAtFirst, Throw, Nest } mode = Mode::Draw;
    // The result of the input that Nest mode starts. It starts as NoError, so a test expecting a
    // refusal also fails if the inner input was not tried at all.
    GSErrCode nested = NoError;
};

// The callbacks are plain functions with no context argument, so they share their record through
// this function static. It outlives a test: SetUp clears it, and tests that loop over rows clear
// it again before each row.
Calls& Seen()
{
    static Calls c;
    return c;
}

void Feedback(const API_RubberLineInfo* info)
{
    Calls& c = Seen();
    // Recording comes before the switch, so the call that cancels or throws is counted too, and in
    // Draw mode the size already includes the present call.
    c.order.push_back("feedback");
    c.feedback.push_back(*info);
    switch (c.mode) {
    case Calls::Mode::Draw:
        // One more line at each position: the host keeps only those of the last.
        for (size_t i = 0; i < c.feedback.size(); ++i) {
            // The first call draws one line, the second two, the third three. After two moves and
            // a click the host has been given six lines, and a list of exactly three shows that it
            // dropped those of the earlier positions.
            API_RubberLineType line;
            std::memset(&line, 0, sizeof line);
            line.c1 = {0, 0, double(i)};
            line.c2 = info->actCoord;
            line.drawMode = 2;
            ACAPI_Interface(APIIo_DrawRubberLineID, &line, nullptr, nullptr);
        }
        break;
    case Calls::Mode::CancelAtFirst:
        ACAPI_Interface(APIIo_CancelInputID, nullptr, nullptr, nullptr);
        break;
    case Calls::Mode::Throw:
        throw std::runtime_error("boom");
    case Calls::Mode::Nest: {
        // The inner input has its own record and passes no callbacks, so even if the host let it
        // run it could not call back into this function.
        API_GetPointType inner;
        std::memset(&inner, 0, sizeof inner);
        c.nested = ACAPI_Interface(APIIo_GetPointID, &inner, nullptr, nullptr);
        break;
    }
    }
}

// The three arguments are copied at once and read without a null check: the host has to pass valid
// pointers even for a click on no element, which arrives as the null GUID.
void Hover(const API_Guid* guid, const API_Coord3D* point, const API_Coord3D* normal)
{
    Seen().order.push_back("hover");
    Seen().hoverGuids.push_back(*guid);
    Seen().hoverPoints.push_back(*point);
    Seen().hoverNormals.push_back(*normal);
}

// The cancel flag and the expected prompt keep their defaults; tests that need them set them on
// the returned click. The label comes back in the host's failure reports, which is how the tests
// recognise their own click.
hostapp::QueuedClick Click(API_Coord3D point, API_Guid element = APINULLGuid, std::vector<API_Coord3D> moves = {})
{
    hostapp::QueuedClick c;
    c.point = point;
    c.element = element;
    c.moves = std::move(moves);
    c.label = "click of the test";
    return c;
}

// Runs one point input with both callbacks attached. The position is copied out whatever the
// result, so it means something only when NoError is returned.
GSErrCode AskPoint(const char* prompt, API_Coord3D& out)
{
    API_GetPointType rec;
    std::memset(&rec, 0, sizeof rec);
    // At most one character less than the field is copied, and the memset before has zeroed the
    // last one, so a long prompt is cut but still terminated.
    std::strncpy(rec.prompt, prompt, sizeof rec.prompt - 1);
    const GSErrCode err = ACAPI_Interface(APIIo_GetPointID, &rec, reinterpret_cast<void*>(&Feedback),
                                          reinterpret_cast<void*>(&Hover));
    out = rec.pos;
    return err;
}

// Reading the failures also clears them: table tests rely on this, since a row that expects none
// may follow one that reported something. Where the text is needed twice, keep the returned string
// instead of calling again.
std::string Failures()
{
    std::string all;
    for (const auto& f : hostdg::TakeFailures())
        all += f + "\n";
    return all;
}

class PointInput : public woxtest::HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        hostapp::ResetPrompts();
        // On the floor plan a click's coordinates are model coordinates. The section tests switch
        // the window themselves.
        hostapp::HostUi::Get().SetCurrentWindowType(APIWind_FloorPlanID);
        Seen() = Calls();
    }
    void TearDown() override
    {
        // Tear-down runs in the reverse order of set-up: the scenario, made last, goes first, and
        // the base fixture goes last.
        scenario_.reset();
        hostapp::ResetPrompts();
        HostFixture::TearDown();
    }

    // Places an element as the scenario does; its GUID, also in the scenario's global `g`.
    API_Guid Place(const std::string& lua)
    {
        // The scenario is made on the first call and kept for the rest of the test, so Lua globals
        // such as `g` carry over from one placement to the next.
        if (!scenario_)
            scenario_ = std::make_unique<woxtest::TestScenario>(outDir_, dataDir_, configDir_);
        return scenario_->Guid(lua);
    }

    // Null until the first Place; a test that uses it directly has to place something before.
    std::unique_ptr<woxtest::TestScenario> scenario_;
};

TEST_F(PointInput, ClickCallsTheFeedbackOnTheWayAndAtTheClick)
{
    // Two cursor moves and then the click itself, so the feedback is due three times, at x = 1, 2
    // and 5.
    hostapp::QueueClick(Click({5, 6, 0.5}, APINULLGuid, {{1, 1, 0}, {2, 3, 0}}));
    API_Coord3D p{};
    ASSERT_EQ(AskPoint("Click the plane", p), NoError);
    EXPECT_EQ(p.x, 5.0);
    EXPECT_EQ(p.y, 6.0);
    EXPECT_EQ(p.z, 0.5);
    // The surface under the cursor is told before the feedback draws at the click.
    EXPECT_EQ(Seen().order, (std::vector<std::string>{"feedback", "feedback", "hover", "feedback"}));
    const double xs[] = {1, 2, 5};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(Seen().feedback[i].actCoord.x, xs[i]) << i;
        EXPECT_TRUE(Seen().feedback[i].drawFlag) << i;
    }
    // A click on no element still calls the hover callback once, with the null GUID and a zero
    // normal.
    EXPECT_EQ(Seen().hoverGuids[0], APINULLGuid);
    EXPECT_EQ(Seen().hoverNormals[0].z, 0.0);
    // Only the lines drawn at the last cursor position stay, as given.
    const auto& lines = hostapp::RubberLines();
    // Three lines and not six: those drawn at the two moves are gone. The last line's c1.z is its
    // loop index, 2.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2].c1.z, 2.0);
    EXPECT_EQ(lines[2].c2.y, 6.0);
    EXPECT_EQ(lines[2].drawMode, 2);
    EXPECT_FALSE(hostapp::InputRunning());
    ASSERT_EQ(hostapp::ShownInputs().size(), 1u);
    EXPECT_EQ(hostapp::ShownInputs()[0].prompt, "Click the plane");
    EXPECT_EQ(Failures(), "");
}

TEST_F(PointInput, InputsThatEndWithoutAPoint)
{
    struct Row {
        const char* name;
        // When false, the queue stays empty and the input has no answer at all.
        bool queue;
        bool cancel;
        // An empty prompt fits whatever the input asks; any other text has to match or the click
        // is refused.
        const char* expectPrompt;
        Calls::Mode mode;
        // The row's click has two moves. A user's cancel comes after both, so 2; a cancel or an
        // exception from the feedback stops at the first, so 1; a wrong prompt is found before any
        // move is played, so 0.
        size_t feedbackCalls;
        const char* failure;  // part of the failure reported, "" for none
    } rows[] = {
        {"the user cancels after moving", true, true, "", Calls::Mode::Draw, 2, ""},
        {"nothing queued", false, false, "", Calls::Mode::Draw, 0,
         "unexpected point input \"Pick \xC3\xA4\": the scenario queued no answer"},
        {"a click for another prompt", true, false, "Other", Calls::Mode::Draw, 0,
         "expects the prompt \"Other\""},
        {"the add-on cancels from its feedback", true, false, "", Calls::Mode::CancelAtFirst, 1, ""},
        {"the feedback throws", true, false, "", Calls::Mode::Throw, 1,
         "an exception escaped the feedback of the point input \"Pick \xC3\xA4\": boom"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The record is replaced before the mode is set, since the new record brings back Draw.
        Seen() = Calls();
        Seen().mode = r.mode;
        if (r.queue) {
            hostapp::QueuedClick c = Click({1, 2, 0}, APINULLGuid, {{0, 0, 0}, {1, 1, 0}});
            c.cancel = r.cancel;
            c.prompt = r.expectPrompt;
            hostapp::QueueClick(c);
        }
        API_Coord3D p{};
        EXPECT_EQ(AskPoint("Pick \xE4", p), APIERR_CANCEL);  // the prompt is 8-bit, the report UTF-8
        EXPECT_EQ(Seen().feedback.size(), r.feedbackCalls);
        // None of these inputs gets as far as the click, so no surface is reported.
        EXPECT_TRUE(Seen().hoverGuids.empty());
        const std::string failures = Failures();
        if (r.failure[0] == '\0')
            EXPECT_EQ(failures, "");
        else
            EXPECT_NE(failures.find(r.failure), std::string::npos) << failures;
        // The click is used up even when its input failed; left in the queue, it would answer the
        // next row's input.
        EXPECT_EQ(hostapp::QueuedClicks(), 0u);
        EXPECT_FALSE(hostapp::InputRunning());
    }
}

TEST_F(PointInput, APromptFillingItsWholeFieldEndsThere)
{
    hostapp::QueueClick(Click({1, 0, 0}));
    API_GetPointType rec;
    // Fills the first bytes of the record, as many as the prompt has, with no terminating zero.
    // This relies on the prompt being the record's first member.
    std::memset(&rec, 'x', sizeof rec.prompt);
    // The rest of the record is not zeroed here, so the position is set by itself.
    rec.pos = {};
    ASSERT_EQ(ACAPI_Interface(APIIo_GetPointID, &rec, nullptr, nullptr), NoError);
    ASSERT_EQ(hostapp::ShownInputs().size(), 1u);
    // With no zero in the field, the host has to stop at the field's length; reading on would add
    // whatever bytes follow to the prompt.
    EXPECT_EQ(hostapp::ShownInputs()[0].prompt, std::string(API_InputPromptLen, 'x'));
}

TEST_F(PointInput, AnInputStartedInsideAnotherIsRefusedAndTakesNoClick)
{
    Seen().mode = Calls::Mode::Nest;
    hostapp::QueueClick(Click({1, 0, 0}));
    hostapp::QueueClick(Click({2, 0, 0}));
    API_Coord3D p{};
    // The refusal concerns only the inner call: the outer input goes on and returns the first
    // click.
    ASSERT_EQ(AskPoint("outer", p), NoError);
    EXPECT_EQ(Seen().nested, APIERR_NESTING);
    EXPECT_EQ(p.x, 1.0);
    // Two clicks were queued and the outer input took one. A count of 0 would mean that the
    // refused input had taken the other.
    EXPECT_EQ(hostapp::QueuedClicks(), 1u);
    // Without this the next input would try to nest again from its own feedback.
    Seen().mode = Calls::Mode::Draw;
    ASSERT_EQ(AskPoint("next", p), NoError);
    EXPECT_EQ(p.x, 2.0);
}

TEST_F(PointInput, LineInputGivesTheStartBackAndTheClickAsItsEnd)
{
    hostapp::QueueClick(Click({4, 1, 0}, APINULLGuid, {{3, 0, 0}}));
    API_GetLineType rec;
    std::memset(&rec, 0, sizeof rec);
    std::strcpy(rec.prompt, "Enter line for the object");
    // The start is set by the caller. The host has to leave it alone and put the click in pos,
    // which the checks below tell apart by x = 1 and x = 4.
    rec.startCoord = {1, 1, 0};
    ASSERT_EQ(ACAPI_Interface(APIIo_GetLineID, &rec, reinterpret_cast<void*>(&Feedback), nullptr), NoError);
    EXPECT_EQ(rec.startCoord.x, 1.0);
    EXPECT_EQ(rec.pos.x, 4.0);
    EXPECT_EQ(rec.pos.y, 1.0);
    // One move and one click give two feedback calls; no hover is recorded because this call
    // passes none.
    EXPECT_EQ(Seen().order, (std::vector<std::string>{"feedback", "feedback"}));
    ASSERT_EQ(hostapp::ShownInputs().size(), 1u);
    EXPECT_TRUE(hostapp::ShownInputs()[0].line);

    hostapp::QueuedClick cancel;
    cancel.cancel = true;
    cancel.label = "cancel";
    hostapp::QueueClick(cancel);
    EXPECT_EQ(ACAPI_Interface(APIIo_GetLineID, &rec, nullptr, nullptr), APIERR_CANCEL);
    // Without a record there is nowhere to put the answer, so both kinds of input refuse the call
    // with an error code instead of reporting a failure.
    EXPECT_EQ(ACAPI_Interface(APIIo_GetLineID, nullptr, nullptr, nullptr), APIERR_BADPARS);
    EXPECT_EQ(ACAPI_Interface(APIIo_GetPointID, nullptr, nullptr, nullptr), APIERR_BADPARS);
    EXPECT_EQ(Failures(), "");
}

TEST_F(PointInput, RubberLinesAndCancelsOutsideAnInput)
{
    API_RubberLineType line;
    std::memset(&line, 0, sizeof line);
    // Rubber lines belong to a running input. Outside one the call is refused and nothing is kept,
    // while a cancel is accepted and only counted.
    EXPECT_EQ(ACAPI_Interface(APIIo_DrawRubberLineID, &line, nullptr, nullptr), APIERR_REFUSEDCMD);
    EXPECT_TRUE(hostapp::RubberLines().empty());
    EXPECT_EQ(ACAPI_Interface(APIIo_CancelInputID, nullptr, nullptr, nullptr), NoError);
    EXPECT_EQ(hostapp::InputCancels(), 1);
    // The cancel ended nothing: the next input runs as queued.
    hostapp::QueueClick(Click({1, 1, 1}));
    API_Coord3D p{};
    EXPECT_EQ(AskPoint("Click", p), NoError);
}

TEST_F(PointInput, UnusedClicksAreReportedWithWhereTheyWereQueued)
{
    hostapp::QueueClick(Click({1, 1, 1}));
    // Finishing returns one message per unused click and also empties the queue, so the leftover
    // is reported once.
    const std::vector<std::string> r = hostapp::FinishPrompts();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0], "an answer to a point or line input was not used (click of the test)");
    EXPECT_EQ(hostapp::QueuedClicks(), 0u);
}

// --- the element under the cursor

struct FaceRow {
    const char* name;
    std::string place;    // scenario expression placing the element, lengths in units of s
    // Multiplied by the scale in the test's loop, whereas the normal has unit length and is
    // compared as it stands.
    API_Coord3D click;    // in units of s
    API_Coord3D normal;   // hand-computed outward normal
};

// Seventeen significant digits are enough for a double to be read back unchanged, so Lua computes
// with the same scale as the test: 0.1 would be written as 0.10000000000000001. The longest result
// has 24 characters, which fits the buffer.
std::string ExactNum(double v)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

TEST_F(PointInput, ClickOnAnElementReportsTheFaceItHits)
{
    // Used for the 30 degree rows. At y = 2 the roof's underside is at 2 tan 30 = 1.155, and its
    // thickness of 0.3 measures 0.3 / cos 30 = 0.346 straight up, so the top is at 1.501. The
    // column's face is half its size, 0.2, from the centre along (cos 30, sin 30).
    const double s30 = 0.5, c30 = std::sqrt(3.0) / 2, t30 = std::tan(kPi / 6);
    // Each row's expression is scaled by `s` before it runs.
    const FaceRow rows[] = {
        // The wall's reference face is on its line (offset 0); the wall lies to its right.
        {"wall, reference side", "wox.place_wall{from={0,0}, to={4*s,0}, thickness=0.3*s, height=3*s}",
         {2, 0, 1.5}, {0, 1, 0}},
        {"wall, opposite side", "wox.place_wall{from={0,0}, to={4*s,0}, thickness=0.3*s, height=3*s}",
         {2, -0.3, 1.5}, {0, -1, 0}},
        {"wall, end", "wox.place_wall{from={0,0}, to={4*s,0}, thickness=0.3*s, height=3*s}", {4, -0.1, 1},
         {1, 0, 0}},
        {"slab top", "wox.place_slab{polygon={{0,0},{4*s,0},{4*s,4*s},{0,4*s}}, thickness=0.2*s, level=1*s}",
         {1, 1, 1}, {0, 0, 1}},
        {"slab bottom", "wox.place_slab{polygon={{0,0},{4*s,0},{4*s,4*s},{0,4*s}}, thickness=0.2*s, level=1*s}",
         {1, 3, 0.8}, {0, 0, -1}},
        {"roof top at 30 degrees",
         "wox.place_roof{polygon={{0,0},{4*s,0},{4*s,4*s},{0,4*s}}, angle=math.pi/6, thickness=0.3*s}",
         {2, 2, 2 * t30 + 0.3 / c30}, {0, -s30, c30}},
        {"roof underside through its pivot line",
         "wox.place_roof{polygon={{0,0},{4*s,0},{4*s,4*s},{0,4*s}}, angle=math.pi/6, thickness=0.3*s}",
         {2, 2, 2 * t30}, {0, s30, -c30}},
        {"column turned by 30 degrees", "wox.place_column{pos={10*s,10*s}, size=0.4*s, height=3*s, angle=math.pi/6}",
         {10 + 0.2 * c30, 10 + 0.2 * s30, 1.5}, {c30, s30, 0}},
        {"beam bottom", "wox.place_beam{from={0,10*s}, to={4*s,10*s}, width=0.2*s, height=0.4*s, level=3*s}",
         {2, 10, 2.6}, {0, 0, -1}},
        {"within the tolerance off the face",
         "wox.place_wall{from={0,0}, to={4*s,0}, thickness=0.3*s, height=3*s}", {2, 0, 1.5}, {0, 1, 0}},
    };
    // The tolerance for hitting a face is a fixed length, so it has to work for a wall 0.003 thick
    // as well as for one 75 thick, where coordinates reach into the thousands.
    for (double s : {0.01, 1.0, 250.0}) {
        for (const FaceRow& r : rows) {
            SCOPED_TRACE(std::string(r.name) + " at scale " + ExactNum(s));
            Seen() = Calls();
            // Removes the element of the row before; the scenario itself stays in use across
            // projects.
            hostapp::Application::Get().NewProject();
            // Wraps the row's expression in a Lua function whose parameter is `s`, so the
            // placement's lengths are scaled by Lua while the click is scaled here.
            const API_Guid elem = Place("(function(s) return " + r.place + " end)(" + ExactNum(s) + ")");
            API_Coord3D click{r.click.x * s, r.click.y * s, r.click.z * s};
            // The offset is absolute, so it cannot stand in the table, whose clicks are multiplied
            // by the scale. The wall lies on the negative y side, which makes a positive offset
            // point away from it.
            if (std::string(r.name) == "within the tolerance off the face")
                click.y += 0.9e-4;  // outside the reference face
            hostapp::QueueClick(Click(click, elem));
            API_Coord3D p{};
            ASSERT_EQ(AskPoint("Click the plane", p), NoError) << Failures();
            ASSERT_EQ(Seen().hoverGuids.size(), 1u);
            EXPECT_EQ(Seen().hoverGuids[0], elem);
            // Compared exactly: these coordinates are the click's own, without rounding.
            EXPECT_EQ(Seen().hoverPoints[0].x, click.x);
            EXPECT_EQ(Seen().hoverPoints[0].z, click.z);
            const API_Coord3D& n = Seen().hoverNormals[0];
            EXPECT_NEAR(n.x, r.normal.x, 1e-9);
            EXPECT_NEAR(n.y, r.normal.y, 1e-9);
            EXPECT_NEAR(n.z, r.normal.z, 1e-9);
            EXPECT_NEAR(n.x * n.x + n.y * n.y + n.z * n.z, 1.0, 1e-12);
            EXPECT_EQ(Failures(), "");
        }
    }
}

TEST_F(PointInput, ClickOffTheElementsFacesFailsNamingIt)
{
    const API_Guid wall = Place("wox.place_wall{from={0,0}, to={4,0}, thickness=0.3, height=3}");
    // Here `g` is the wall just placed. With a sill of 0.9 and a height of 1.2 the hole runs from
    // z = 0.9 to 2.1, so a click at z = 1.5 meets no wall face, while z = 0.5 is below the hole.
    Place("wox.place_window{wall=g, at=2, width=1.2, height=1.2, sill=0.9}");
    const API_Guid fill = Place("wox.place_fill{polygon={{0,0},{1,0},{1,1}}}");
    const API_Guid gone = Place("wox.place_wall{from={0,5}, to={4,5}}");
    // The GUID is kept after the deletion, so a click can still name an element that the model no
    // longer has.
    hostapp::Application::Get().DeleteElement(gone);
    const API_Guid hidden = Place("wox.place_wall{from={0,8}, to={4,8}, "
                                  "layer=wox.create_attribute('layer', {name='Out of sight', hidden=true})}");
    const std::string w = GS::GuidToString(wall);
    struct Row {
        const char* name;
        API_Guid elem;
        API_Coord3D click;
        std::string failure;
    } rows[] = {
        {"inside the wall's body", wall, {2, 0.15, 0.5}, "is on no face of element " + w},
        {"beyond the tolerance", wall, {2, -2e-4, 0.5}, "is on no face of element " + w},
        {"in the window's hole", wall, {2, 0, 1.5}, "is on no face of element " + w},
        {"an element without a body", fill, {0.5, 0.2, 0}, "is on no face of element " + GS::GuidToString(fill)},
        {"a deleted element", gone, {2, 5, 1}, "names element " + GS::GuidToString(gone) + ", which is not in the model"},
        {"an element on a hidden layer", hidden, {2, 8, 1},
         "names element " + GS::GuidToString(hidden) + ", which is on a hidden layer"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Seen() = Calls();
        hostapp::QueueClick(Click(r.click, r.elem));
        API_Coord3D p{};
        // The add-on sees an ordinary cancel, and the reason goes only to the host's failure
        // report. The hover callback is not called with a face that was not found.
        EXPECT_EQ(AskPoint("Click the plane", p), APIERR_CANCEL);
        EXPECT_TRUE(Seen().hoverGuids.empty());
        const std::string failures = Failures();
        EXPECT_NE(failures.find("the scenario's click (click of the test) at"), std::string::npos) << failures;
        EXPECT_NE(failures.find(r.failure), std::string::npos) << failures;
    }
}

// Bodies made by a library part's builder, with matrices that turn and mirror them, and a
// face the user cannot see.
TEST_F(PointInput, FacesOfTurnedMirroredAndHiddenBodies)
{
    const char* kPart = "6A1B2C3D-0000-4000-8000-00000000F00D";
    API_Guid partGuid;
    // The builder is registered under the GUID's text, but the element holds the binary form; both
    // have to name the same part for the bodies to appear.
    ASSERT_TRUE(GS::StringToGuid(kPart, partGuid));
    // A unit box turned a quarter about z, one mirrored in y, and a lone hidden square.
    hostapp::RegisterBodyBuilder(kPart, [](const hostapp::ElementRec&, std::vector<hostapp::Body3D>& out) {
        hostapp::BodyMaker turned;
        turned.AddBox(1, 1, 1);
        // The arguments are the origin and the images of the body's x, y and z axes: (x, y, z)
        // goes to (10 - y, x, z). The body's y = 1 face therefore lies at x = 9 and faces -x.
        hostapp::SetBodyAxes(turned.Body(), {10, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1});
        out.push_back(turned.Body());
        hostapp::BodyMaker mirrored;
        mirrored.AddBox(1, 1, 1);
        // Only y is reversed, so (x, y, z) goes to (20 + x, -y, z). Such a matrix has determinant
        // -1 and reverses the turning sense of every face ring, so a normal worked out from the
        // turned ring alone would point into the body.
        hostapp::SetBodyAxes(mirrored.Body(), {20, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 0, 1});
        out.push_back(mirrored.Body());
        hostapp::BodyMaker hidden;
        const int32_t a = hidden.AddVertex(30, 0, 0), b = hidden.AddVertex(31, 0, 0), c = hidden.AddVertex(31, 1, 0),
                      d = hidden.AddVertex(30, 1, 0);
        // The square is the only face near its click, so a hit there could come from nothing but
        // the invisible face.
        hidden.AddFace({{a, b, c, d}}, {0, 0, 1}, APIPgon_Invisible);
        out.push_back(hidden.Body());
    });
    hostapp::Application& app = hostapp::Application::Get();
    const API_Guid obj = app.AddElement(API_ObjectID);
    // The library part is what ties the bare object to the builder above.
    app.FindElement(obj)->libPartGuid = partGuid;
    struct Row {
        const char* name;
        API_Coord3D click;
        bool found;
        API_Coord3D normal;
    } rows[] = {
        // The turned box spans x 9..10, y 0..1: its body x = 1 face is the model's y = 1.
        {"turned, its far side", {9.5, 1, 0.5}, true, {0, 1, 0}},
        {"turned, its side at x = 9", {9, 0.5, 0.5}, true, {-1, 0, 0}},
        // The mirrored box spans y -1..0: its faces keep pointing out.
        {"mirrored, its side at y = -1", {20.5, -1, 0.5}, true, {0, -1, 0}},
        {"mirrored, its side at y = 0", {20.5, 0, 0.5}, true, {0, 1, 0}},
        {"mirrored, its top", {20.5, -0.5, 1}, true, {0, 0, 1}},
        {"a hidden face", {30.5, 0.5, 0}, false, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Seen() = Calls();
        hostapp::QueueClick(Click(r.click, obj));
        API_Coord3D p{};
        EXPECT_EQ(AskPoint("Click the plane", p), r.found ? NoError : APIERR_CANCEL);
        const std::string failures = Failures();
        if (!r.found) {
            // The hidden face counts as not there: the input ends as for a click beside the
            // element.
            EXPECT_NE(failures.find("is on no face"), std::string::npos) << failures;
            continue;
        }
        ASSERT_EQ(Seen().hoverNormals.size(), 1u) << failures;
        EXPECT_NEAR(Seen().hoverNormals[0].x, r.normal.x, 1e-12);
        EXPECT_NEAR(Seen().hoverNormals[0].y, r.normal.y, 1e-12);
        EXPECT_NEAR(Seen().hoverNormals[0].z, r.normal.z, 1e-12);
    }
}

TEST_F(PointInput, SectionWindowClicksAreInTheWindowsCoordinates)
{
    const API_Guid wall = Place("wox.place_wall{from={0,0}, to={4,0}, thickness=0.3, height=3}");
    hostapp::Application& app = hostapp::Application::Get();
    // A section across the wall (which lies on y -0.3..0) at x = 2, looking from the left of
    // its line: the window's x runs against the line, towards -y.
    const API_Guid section = app.AddElement(API_CutPlaneID);
    // The line runs towards +y, so the window's x runs towards -y. It is measured from the model's
    // origin and not from the line's first point: window x = 0.1 is y = -0.1. The window's y is
    // the model's height.
    app.FindElement(section)->geometry.points = {{2, -1}, {2, 1}};
    hostapp::HostUi::Get().SetCurrentWindow(APIWind_SectionID, section);
    hostapp::QueueClick(Click({0.1, 3, 0}, wall));
    API_Coord3D p{};
    ASSERT_EQ(AskPoint("Click", p), NoError) << Failures();
    EXPECT_EQ(p.x, 0.1);  // the add-on gets the window's coordinates
    EXPECT_EQ(p.y, 3.0);
    ASSERT_EQ(Seen().hoverPoints.size(), 1u);
    EXPECT_NEAR(Seen().hoverPoints[0].x, 2.0, 1e-12);  // on the wall's top, in the model
    EXPECT_NEAR(Seen().hoverPoints[0].y, -0.1, 1e-12);
    EXPECT_NEAR(Seen().hoverPoints[0].z, 3.0, 1e-12);
    EXPECT_NEAR(Seen().hoverNormals[0].z, 1.0, 1e-12);
    // The two callbacks differ here: the feedback gets window coordinates, the hover gets the
    // model point.
    EXPECT_EQ(Seen().feedback.back().actCoord.x, 0.1);

    // Seen from the other side, the window's x runs along the line.
    auto rec = ElemRecordAs<API_SectionViewType>(app.FindElement(section)->rec);
    // The record is a copy, so the change has no effect until it is written back to the element.
    rec.reversedSide = true;
    SetElemRecord(app.FindElement(section)->rec, rec);
    Seen() = Calls();
    hostapp::QueueClick(Click({-0.2, 3, 0}, wall));
    ASSERT_EQ(AskPoint("Click", p), NoError) << Failures();
    // With the direction reversed, window x = -0.2 is y = -0.2; the old direction would have given
    // +0.2, off the wall.
    EXPECT_NEAR(Seen().hoverPoints[0].y, -0.2, 1e-12);

    // A section window whose section element is gone cannot place the click.
    app.DeleteElement(section);
    hostapp::QueueClick(Click({0.2, 3, 0}, wall));
    EXPECT_EQ(AskPoint("Click", p), APIERR_CANCEL);
    // The window still names the deleted section, so the click cannot be turned into a model point
    // and the host reports it instead of guessing.
    EXPECT_NE(Failures().find("is in a section window that shows no section"), std::string::npos);
    // Without an element the click needs no model point.
    hostapp::QueueClick(Click({0.2, 3, 0}));
    EXPECT_EQ(AskPoint("Click", p), NoError);
}

// --- the scenario's side

// The scenario draws a section line and opens its window; clicks are then the window's.
TEST_F(PointInput, ScenarioOpensTheWindowOfASectionLine)
{
    // Besides giving the clicks a target whose top is at z = 1, this placement creates the
    // scenario that the rows below run in.
    const API_Guid slab = Place("wox.place_slab{polygon={{0,0},{4,0},{4,4},{0,4}}, thickness=0.2, level=1}");
    struct Row {
        const char* name;
        const char* lua;  // places the line into `s` and opens its window
        API_Coord3D click;
        // For the diagonal, (1, 1) has the coordinate -(1 + 1) / sqrt 2 = -sqrt 2 along the
        // window's x. For the interior elevation x runs against the line, so -0.5 is the model's x
        // = 0.5.
        API_Coord3D model;  // hand-computed
    } rows[] = {
        // Looking from the line's left: x runs against the line, here towards -y.
        {"a section seen from the left", "s = wox.place_section_line{from={3,-1}, to={3,5}} wox.set_window(2, s)",
         {-2, 1, 0}, {3, 2, 1}},
        {"a section seen from the right",
         "s = wox.place_section_line{from={3,-1}, to={3,5}, reversed=true} wox.set_window(2, s)", {2, 1, 0}, {3, 2, 1}},
        // The line x = y, normal (-1, 1)/sqrt 2 through the origin: x along (-1, -1)/sqrt 2.
        {"an elevation on a diagonal",
         "s = wox.place_section_line{from={1,1}, to={2,2}, kind='elevation'} wox.set_window(10, s)",
         {-std::sqrt(2.0), 1, 0}, {1, 1, 1}},
        {"an interior elevation",
         "s = wox.place_section_line{from={0,1}, to={4,1}, kind='interiorelevation'} wox.set_window(11, s)",
         {-0.5, 1, 0}, {0.5, 1, 1}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Seen() = Calls();
        // `s` is assigned without `local`, so it stays a global of the scenario and the error rows
        // further down can use it.
        scenario_->Run(r.lua);
        hostapp::QueueClick(Click(r.click, slab));
        API_Coord3D p{};
        ASSERT_EQ(AskPoint("Click", p), NoError) << Failures();
        EXPECT_EQ(p.x, r.click.x);
        ASSERT_EQ(Seen().hoverPoints.size(), 1u);
        EXPECT_NEAR(Seen().hoverPoints[0].x, r.model.x, 1e-12);
        EXPECT_NEAR(Seen().hoverPoints[0].y, r.model.y, 1e-12);
        EXPECT_NEAR(Seen().hoverPoints[0].z, r.model.z, 1e-12);
    }

    struct Bad {
        const char* lua;
        const char* error;
    } bad[] = {
        {"wox.set_window(1, s)", "window type 1 shows no section element"},
        {"wox.set_window(2, s)", "is not of the kind window type 2 shows"},
        {"wox.place_section_line{from={1,1}, to={1,1}}", "a section line needs two different points"},
        {"wox.place_section_line{from={1,1}}", "missing field 'to'"},
        {"wox.place_section_line{from={0,0}, to={1,1}, kind='plan'}", "'kind' must be"},
    };
    // `s` is now the interior elevation of the last row, which is why window type 2, opened for a
    // section above, refuses it.
    for (const Bad& b : bad)
        scenario_->ExpectError(b.lua, b.error);
    // Without a section the window shows none.
    scenario_->Run("wox.set_window(2)");
    EXPECT_EQ(hostapp::HostUi::Get().CurrentWindowElement(), APINULLGuid);
}

TEST_F(PointInput, ScenarioQueuesClicksAndReadsTheRubberLines)
{
    const API_Guid slab = Place("wox.place_slab{polygon={{0,0},{4,0},{4,4},{0,4}}, thickness=0.2, level=1}");
    // Three answers are queued and taken in this order: a click with two moves, a cancel, and a
    // click without z. Only the first names a prompt, so the other two fit any input.
    scenario_->Run("wox.answer_point({1, 2, 1}, {element=g, prompt='Click the plane', "
                   "moves={{0, 0}, {1, 1, 0.5}}})\n"
                   "wox.answer_point(false)\n"
                   "wox.answer_point({3, 3})");
    API_Coord3D p{};
    ASSERT_EQ(AskPoint("Click the plane", p), NoError) << Failures();
    // at() makes a missing hover call a test failure by exception, where indexing an empty vector
    // would be undefined.
    EXPECT_EQ(Seen().hoverGuids.at(0), slab);
    EXPECT_EQ(Seen().feedback.size(), 3u);
    EXPECT_EQ(Seen().feedback[1].actCoord.z, 0.5);
    // Lua counts from 1, so l[3] is the line drawn with index 2, and its from[3] is that index
    // stored as z. Its end is the click, (1, 2).
    scenario_->Run("local l = wox.rubber_lines()\n"
                   "wox.check(#l == 3, 'three lines')\n"
                   "wox.check(l[3].from[3] == 2 and l[3].to[1] == 1 and l[3].to[2] == 2, 'the last')");
    EXPECT_EQ(AskPoint("Next", p), APIERR_CANCEL);
    ASSERT_EQ(AskPoint("Next", p), NoError);
    EXPECT_EQ(p.x, 3.0);
    // A point given without z is at height 0.
    EXPECT_EQ(p.z, 0.0);

    struct Row {
        const char* lua;
        const char* error;
    } rows[] = {
        {"wox.answer_point({1})", "the click must be a point {x, y [, z]}"},
        {"wox.answer_point({1, 2}, {moves={{1, 'a'}}})", "a cursor position must be a point"},
        {"wox.answer_point(false, {element=g})", "a cancelled input has no element under the click"},
        {"wox.answer_point({1, 2}, {element='nonsense'})", "not a GUID"},
    };
    for (const Row& r : rows)
        scenario_->ExpectError(r.lua, r.error);
    // The refused calls must queue nothing; a half-made click left behind would answer a later
    // input.
    EXPECT_EQ(hostapp::QueuedClicks(), 0u);
    EXPECT_EQ(Failures(), "");
}

// Runs the real host program on a script, so it covers the whole path from the unused click to the
// exit status.
TEST_F(PointInput, WoxhostFailsARunThatLeavesAClickUnused)
{
    const std::string script = tempRoot_ + "/unused.lua";
    woxtest::WriteRealFile(script, "wox.answer_point({1, 2})\n");
    std::string output;
    // The error stream is joined to the output so that the report is found whichever of the two it
    // is written to.
    const int status = woxtest::RunProgram(std::string(WOXHOST_PATH) + " run " + script + " --out " + outDir_ +
                                               " --addon " + WOX_MODULE_PATH + " 2>&1",
                                           output);
    EXPECT_EQ(status, 1) << output;
    // A click queued by a script gets its label from the place of the call; the only call stands
    // on the script's first line, hence the ending :1.
    EXPECT_NE(output.find("an answer to a point or line input was not used (click, queued at " + script + ":1)"),
              std::string::npos)
        << output;
}

}  // namespace
