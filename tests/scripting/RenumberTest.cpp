// Id templates and renumbering runs: the sequences templates give, the templates that fail,
// the element templates with the element's ID put in, and the orders of a run over elements
// whose boxes, sizes and identities the rows give.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "HostApp.h"
#include "HostFixture.h"
#include "PieceTestSupport.h"
#include "UndoStep.h"
#include "pieces/OpEnv.h"
#include "scripting/Renumber.h"
#include "shell/ApiForward.h"
#include "shell/WoxEnv.h"

namespace woxtest {

namespace {

// The parser's refusal text, kept here with its placeholder because the failure tests compare the
// whole message. A change to the English wording in the product has to be repeated here.
const char* const kEntry18 =
    "Cannot find number part from starting ID %s. Please give for example P-F2-001, where 001 is the number to be "
    "increased or plain alphabetical ID with characters a-z or A-Z.";

std::string Entry18(const std::string& text)
{
    // The text goes in by plain replacement, not through a printf call, so percent signs or any
    // length in it do no harm. The constant must keep its %s: without it find gives npos and
    // replace throws.
    std::string s = kEntry18;
    s.replace(s.find("%s"), 2, text);
    return s;
}

// The IDs a template gives: the first ones, then those after skipping.
std::vector<std::string> Ids(CWoxRenumElems& runner, int count)
{
    std::vector<std::string> out;
    // The true argument moves the counter on after each ID, so a second call to this helper on the
    // same runner continues where the first stopped. Passing false, as other tests do, only reads
    // the next ID.
    for (int i = 0; i < count; ++i)
        out.push_back(NextIdString(runner, true));
    return out;
}

}  // namespace

// Outside the file's anonymous namespace: the tests derive from it.
class RenumberTest : public HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        InitConfigRecord(WoxEnvOwn().ConfigRecord());
        // Set after InitConfigRecord, so that initialising the record cannot replace it. The size
        // 4 holds three letters and the terminator. The expected messages in this file are the
        // English ones.
        std::snprintf(WoxEnvOwn().ConfigRecord().langCode, 4, "%s", "eng");
    }
};

TEST_F(RenumberTest, TemplateSequences)
{
    struct Row {
        const char* name;
        const char* text;
        // The part that counts, as a half-open range of character positions in the text as typed:
        // 2 to 4 in P-F2-001 is F2. With -1 for both the parser chooses the part itself.
        int begin, end;
        int skip;  // IDs passed over before the expected ones
        // Compared as one unbroken sequence, so the values on both sides of a carry or a change of
        // width are checked together. Skipping 998 IDs from 001 makes 999 the first one compared
        // and 1000 the next.
        std::vector<std::string> ids;
    } rows[] = {
        {"the width is a minimum", "P-F2-001", -1, -1, 0, {"P-F2-001", "P-F2-002", "P-F2-003"}},
        {"past 999", "P-F2-001", -1, -1, 998, {"P-F2-999", "P-F2-1000"}},
        {"a number before letters", "12a", -1, -1, 0, {"12a", "13a"}},
        {"the last digit run counts", "A7B99C", -1, -1, 0, {"A7B99C", "A7B100C"}},
        {"letters", "A", -1, -1, 0, {"A", "B", "C"}},
        {"letters past Z", "A", -1, -1, 25, {"Z", "AA", "AB"}},
        {"az", "az", -1, -1, 0, {"az", "ba"}},
        {"Zz", "Zz", -1, -1, 0, {"Zz", "AAa"}},
        {"zz", "zz", -1, -1, 0, {"zz", "aaa"}},
        {"P-A with the final A as its range", "P-A", 2, 3, 0, {"P-A", "P-B", "P-C"}},
        {"the F2 range counts by character codes", "P-F2-001", 2, 4, 0, {"P-F2-001", "P-F3-001", "P-F4-001"}},
        {"a percent sign is dropped", "50%", -1, -1, 0, {"50", "51"}},
        {"a range after a dropped percent moves with the text", "A%-07x", 3, 5, 0, {"A-07x", "A-08x"}},
        {"a range 0 to n - 1 means automatic", "AB12", 0, 3, 0, {"AB12", "AB13"}},
        {"a range over the whole text is explicit", "AB12", 0, 4, 0, {"AB12", "AB13"}},
        {"18 digits fit", "X999999999999999998", -1, -1, 0, {"X999999999999999998", "X999999999999999999",
                                                             "X1000000000000000000"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CWoxRenumElems runner;
        std::string error;
        ASSERT_TRUE(ParseIdTemplate(runner, r.text, error, r.begin, r.end)) << error;
        // Called only to advance the counter; the IDs it returns are dropped. With skip 0 the loop
        // inside does not run and the starting ID itself is the first one compared.
        Ids(runner, r.skip);
        EXPECT_EQ(Ids(runner, int(r.ids.size())), r.ids);
        // The conversion's own percent sign stands right after the prefix, so the search begins
        // one character later: in P-F2-%03d the prefix has 5 characters, the sign is at position 5
        // and the search starts at 6. A second sign would be taken as another conversion when the
        // ID is formatted.
        EXPECT_EQ(runner.tmpl.format.find('%', runner.tmpl.prefix.size() + 1), std::string::npos)
            << "one conversion: " << runner.tmpl.format;
    }
    CWoxRenumElems runner;
    std::string error;
    ASSERT_TRUE(ParseIdTemplate(runner, "P-F2-001", error));
    // The 3 is the length of the digit run 001, which is why the numbers are padded with zeros to
    // that width and still grow beyond it.
    EXPECT_EQ(runner.tmpl.format, "P-F2-%03d");
    ASSERT_TRUE(ParseIdTemplate(runner, "P-A", error, 2, 3));
    // A part made of letters is put in as text, so the format has %s here where a number has %03d.
    EXPECT_EQ(runner.tmpl.format, "P-%s");
}

TEST_F(RenumberTest, TemplatesThatFail)
{
    // Twenty digits are more than a signed 64-bit integer can hold, whose largest value is
    // 9223372036854775807. The 19-digit row below would still fit, yet is refused too, whereas
    // TemplateSequences starts from 18 digits.
    const std::string twenty = "P-12345678901234567890";
    struct Row {
        const char* name;
        std::string text;
        int begin, end;
        // The message quotes the text as it is after the percent signs are dropped, so the row
        // with only percent signs expects an empty quotation. A range outside the text gives a
        // different message, without the text.
        std::string error;
    } rows[] = {
        {"no digits, not only letters", "P-A", -1, -1, Entry18("P-A")},
        {"empty", "", -1, -1, Entry18("")},
        {"only percent signs", "%%", -1, -1, Entry18("")},
        {"a run of 20 digits", twenty, -1, -1, Entry18(twenty)},
        {"an explicit run of 19 digits", "1234567890123456789", 0, 19, Entry18("1234567890123456789")},
        {"a range past the text", "P-1", 2, 5, "Internal error: id-string begin or end out of range"},
        {"a range beginning past the text", "P-1", 3, 5, "Internal error: id-string begin or end out of range"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CWoxRenumElems runner;
        std::string error;
        // A valid template goes in first, so that there is something a failed parse could damage.
        // The check at the end of the loop needs it.
        ASSERT_TRUE(ParseIdTemplate(runner, "Q-7", error));
        EXPECT_FALSE(ParseIdTemplate(runner, r.text.c_str(), error, r.begin, r.end));
        EXPECT_EQ(error, r.error);
        // Read without advancing. Getting Q-7 shows that neither the format nor the counter was
        // touched, so a caller may report the error and go on with the runner it had.
        EXPECT_EQ(NextIdString(runner, false), "Q-7") << "the template unchanged";
    }
}

// The element templates of the elements document take the element's ID as text, never as a
// format.
TEST_F(RenumberTest, ElementTemplates)
{
    struct Row {
        const char* name;
        const char* tmpl;
        // In these rows the last digit run of the expanded text counts. With %s-001 that is the
        // 001 and W12 stays fixed; where the template adds no digits after the ID, as in %d-%s,
        // the element's own 12 counts up to 13.
        std::vector<std::string> ids;
    } rows[] = {
        {"the default", "%s-001", {"W12-001", "W12-002"}},
        {"boards", "%s#01", {"W12#01", "W12#02"}},
        {"a conversion without argument stays text", "%d-%s", {"d-W12", "d-W13"}},
        {"a second %s stays text", "%s%s", {"W12s", "W13s"}},
        {"%% is a percent sign, then dropped", "%%%s-1", {"W12-1", "W12-2"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CWoxRenumElems runner;
        std::string error;
        // Two steps: the first %s is replaced by W12, then the parser drops the percent signs that
        // are left. So %s%s becomes W12%s, then W12s, and %%%s-1 becomes %W12-1, then W12-1.
        ASSERT_TRUE(ParseIdTemplate(runner, ExpandElemIdTemplate(r.tmpl, "W12").c_str(), error)) << error;
        EXPECT_EQ(Ids(runner, 2), r.ids);
    }
    // The text between the two steps: the %d is still there, since only the parser removes percent
    // signs.
    EXPECT_EQ(ExpandElemIdTemplate("%d-%s", "W12"), "%d-W12");
    // The result is cut at 255 characters, whether the length comes from the template's own text,
    // as here, or from the element's ID, as in the next line.
    EXPECT_EQ(ExpandElemIdTemplate(std::string(300, 'a').c_str(), "W").size(), 255u);
    EXPECT_EQ(ExpandElemIdTemplate("%s", std::string(300, 'b').c_str()).size(), 255u);
    // A 20-digit element ID gives a digit run the counter cannot hold.
    CWoxRenumElems runner;
    std::string error;
    // The only digits in the expanded text are the 20 of the ID, so there is no shorter run for
    // the parser to fall back on.
    EXPECT_FALSE(ParseIdTemplate(runner, ExpandElemIdTemplate("%s-A", "12345678901234567890").c_str(), error));
    EXPECT_EQ(error, Entry18("12345678901234567890-A"));
}

namespace {

// An element of a run: a box corner, a storey, a size, an owner type and a shape (elements
// of one shape other than 0 are identical); it keeps the ID it is given.
class Probe : public IWoxRenumElem {
public:
    Probe(std::string n, double x, double y, double z = 0, int16_t storey = 0, double size = 0, int shape = 0,
          const char* owner = "")
        : name(std::move(n)), x_(x), y_(y), z_(z), storey_(storey), size_(size), shape_(shape), owner_(owner)
    {
    }
    // Gives a strict order over all probes: first by shape number, then 0 for two of the same
    // shape other than 0, which a run takes as identical and gives one ID unless the runner is
    // unique. Probes of shape 0 are told apart by address, so they equal only themselves. The
    // other element must be a Probe too, or the cast throws.
    int32_t CompareForRenum(IWoxRenumElem& other) override
    {
        auto& o = dynamic_cast<Probe&>(other);
        if (shape_ != o.shape_)
            return shape_ < o.shape_ ? -1 : 1;
        if (shape_ != 0)
            return 0;
        // std::less orders pointers to unrelated objects consistently, which the plain < operator
        // does not promise.
        const std::less<const void*> less;
        return less(this, &o) ? -1 : less(&o, this) ? 1 : 0;
    }
    void GetRenumInfo(CWoxRenumInfo& info) override
    {
        info.head.floorInd = storey_;
        // Each box is a cube of 0.1 from the given corner. As the size is the same for all probes,
        // the distances between corners are also the distances between box centres, and the rows
        // can be read by their corners alone.
        info.box = API_Box3D{x_, y_, z_, x_ + 0.1, y_ + 0.1, z_ + 0.1};
        info.length = size_;
        std::strncpy(info.ownerType, owner_, sizeof info.ownerType - 1);
    }
    // The text is recorded before the result is decided, so a probe set to fail still shows which
    // ID the run offered it.
    bool SetElemId(const CWoxRenumInfo& info, const char* text) override
    {
        id = text;
        noPropagate = info.noPropagate;
        ++calls;
        return !readFails;
    }

    std::string name;
    std::string id;
    // Starts at -1, a value the run does not pass in these tests, so a check for 0 or 1 also shows
    // that SetElemId was called.
    int noPropagate = -1;
    int calls = 0;
    bool readFails = false;

private:
    double x_, y_, z_;
    int16_t storey_;
    double size_;
    int shape_;
    const char* owner_;
};

// The names in the order of their IDs ("A-1", "A-2", ...), identical ones joined by "=".
std::string NumberingOrder(std::vector<std::unique_ptr<Probe>>& probes)
{
    std::vector<Probe*> sorted;
    for (auto& p : probes)
        sorted.push_back(p.get());
    // Compared as numbers, so that A-10 would follow A-2. The sort is stable: probes sharing an ID
    // stay in the order they were made, which fixes the text expected for identical ones.
    std::stable_sort(sorted.begin(), sorted.end(), [](Probe* a, Probe* b) {
        return std::stoi(a->id.substr(2)) < std::stoi(b->id.substr(2));
    });
    std::string out;
    for (size_t i = 0; i < sorted.size(); ++i) {
        if (i > 0)
            out += sorted[i]->id == sorted[i - 1]->id ? "=" : " ";
        out += sorted[i]->name;
    }
    return out;
}

}  // namespace

TEST_F(RenumberTest, OrdersOfARun)
{
    // Set once for all rows, though only order 4 is there to test it. The other orders have to
    // give their results with the origin away from 0, 0.
    hostapp::Application::Get().UserOrigin() = {10, 0, 0};
    struct Row {
        const char* name;
        // The low value is the order and kRenumReverse is added to it as a flag, as in 3 |
        // kRenumReverse.
        uint32_t flags;
        std::function<void(std::vector<std::unique_ptr<Probe>>&)> make;
        std::string order;
        // The elements handled and the distinct IDs given. They differ only where identical
        // elements share an ID: 4 and 2 in the row of the three planks.
        int count, different;
    } rows[] = {
        {"order 0: storey, then y, then x; 0.0003 in y is a tie", 0,
         [](auto& v) {
             // The storey outranks the place: this one lies at 0, 0 but is on storey 1 and comes
             // last. Between right and left y is a tie, so x decides and left at 1 precedes right
             // at 2.
             v.emplace_back(new Probe("upper", 0, 0, 0, 1));
             v.emplace_back(new Probe("right", 2, 0.0003));
             v.emplace_back(new Probe("left", 1, 0));
             v.emplace_back(new Probe("high", 0, 1));
         },
         "left right high upper", 4, 4},
        {"order 1: x before y", 1,
         [](auto& v) {
             v.emplace_back(new Probe("b", 0, 1));
             v.emplace_back(new Probe("c", 1, 0));
             v.emplace_back(new Probe("a", 0, 0));
         },
         "a b c", 3, 3},
        {"order 2: larger first, then y", 2,
         [](auto& v) {
             // Size outranks place here: this probe lies at the corner 0, 0 and still comes last.
             v.emplace_back(new Probe("short", 0, 0, 0, 0, 1.0));
             v.emplace_back(new Probe("long-high", 0, 1, 0, 0, 3.0));
             v.emplace_back(new Probe("long-low", 5, 0, 0, 0, 3.0002));
         },
         "long-low long-high short", 3, 3},
        {"order 3: the last collected first, then clockwise around the mean centre", 3,
         [](auto& v) {
             // The mean of the four places is 0, 0. north was added last and starts; clockwise
             // from it follow east, south and west.
             v.emplace_back(new Probe("east", 1, 0));
             v.emplace_back(new Probe("south", 0, -1));
             v.emplace_back(new Probe("west", -1, 0));
             v.emplace_back(new Probe("north", 0, 1));
         },
         "north east south west", 4, 4},
        {"order 3: one direction, farther first", 3,
         [](auto& v) {
             // The x values 0.5, 2 and -2.5 add up to 0, so the centre is at 0 and both east
             // probes lie in the same direction from it. Distance then decides, 2 before 0.5.
             v.emplace_back(new Probe("near-east", 0.5, 0));
             v.emplace_back(new Probe("far-east", 2, 0));
             v.emplace_back(new Probe("west", -2.5, 0));
         },
         "west far-east near-east", 3, 3},
        {"order 4: around the user origin (10, 0)", 4,
         [](auto& v) {
             // Seen from 10, 0 the clockwise order from above is below, then left. Seen from 0, 0
             // left would lie between the other two, so the row fails if the user origin is
             // ignored.
             v.emplace_back(new Probe("below", 10, -1));
             v.emplace_back(new Probe("left", 9, 0));
             v.emplace_back(new Probe("above", 10, 1));
         },
         "above below left", 3, 3},
        {"reverse order 0: highest storey, then largest y first", kRenumReverse,
         [](auto& v) {
             v.emplace_back(new Probe("ground-low", 0, 0));
             v.emplace_back(new Probe("ground-high", 0, 1));
             v.emplace_back(new Probe("upper", 0, 0, 0, 1));
         },
         "upper ground-high ground-low", 3, 3},
        {"reverse order 3: the start still first", 3 | kRenumReverse,
         [](auto& v) {
             // The same four places as in the forward row. Only the direction turns: from north
             // the run now goes through west, south and east.
             v.emplace_back(new Probe("east", 1, 0));
             v.emplace_back(new Probe("south", 0, -1));
             v.emplace_back(new Probe("west", -1, 0));
             v.emplace_back(new Probe("north", 0, 1));
         },
         "north west south east", 4, 4},
        {"three identical planks: one ID", 0,
         [](auto& v) {
             // The group comes before other at x 1 although s1 and s3 lie beyond it; s2 at x 0 is
             // the member ahead of it.
             v.emplace_back(new Probe("s1", 2, 0, 0, 0, 2.4, 7));
             v.emplace_back(new Probe("other", 1, 0));
             v.emplace_back(new Probe("s2", 0, 0, 0, 0, 2.4, 7));
             v.emplace_back(new Probe("s3", 3, 0, 0, 0, 2.4, 7));
         },
         "s1=s2=s3 other", 4, 2},
        {"element types EW1 before EW2, pieces outside elements first", 0,
         [](auto& v) {
             // The owner type outranks the place: ew1 at 5, 5 precedes ew2 at 0, 0, and the empty
             // type of loose sorts before both.
             v.emplace_back(new Probe("ew2", 0, 0, 0, 0, 0, 0, "EW2"));
             v.emplace_back(new Probe("ew1", 5, 5, 0, 0, 0, 0, "EW1"));
             v.emplace_back(new Probe("loose", 9, 9));
         },
         "loose ew1 ew2", 3, 3},
        {"reverse turns the element types round too", kRenumReverse,
         [](auto& v) {
             v.emplace_back(new Probe("ew1", 5, 5, 0, 0, 0, 0, "EW1"));
             v.emplace_back(new Probe("loose", 9, 9));
             v.emplace_back(new Probe("ew2-low", 0, 0, 0, 0, 0, 0, "EW2"));
             v.emplace_back(new Probe("ew2-high", 0, 1, 0, 0, 0, 0, "EW2"));
         },
         "ew2-high ew2-low ew1 loose", 4, 4},
        {"an unknown order counts as 0", 7,
         [](auto& v) {
             v.emplace_back(new Probe("b", 1, 0));
             v.emplace_back(new Probe("a", 0, 0));
         },
         "a b", 2, 2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        std::vector<std::unique_ptr<Probe>> probes;
        r.make(probes);
        // Plain pointers to the probes, which the vector above owns and which must therefore
        // outlive the run.
        std::vector<IWoxRenumElem*> list;
        for (auto& p : probes)
            list.push_back(p.get());
        CWoxRenumElems runner;
        std::string error;
        ASSERT_TRUE(ParseIdTemplate(runner, "A-1", error));
        CWoxOpEnv env;
        EXPECT_TRUE(RenumberElems(runner, nullptr, &list, r.flags));
        EXPECT_EQ(NumberingOrder(probes), r.order);
        EXPECT_EQ(runner.count, r.count);
        EXPECT_EQ(runner.different, r.different);
        // Two distinct IDs, A-1 and A-2, leave A-3 as the next one, however many elements shared
        // them.
        EXPECT_EQ(NextIdString(runner, false), "A-" + std::to_string(r.different + 1)) << "advanced once per ID";
    }
}

TEST_F(RenumberTest, RunsOfOneRunner)
{
    CWoxRenumElems runner;
    std::string error;
    ASSERT_TRUE(ParseIdTemplate(runner, "P-01", error));
    CWoxOpEnv env;
    // Nothing to number: false, and the counter stays.
    std::vector<IWoxRenumElem*> none;
    // An empty list and a null list are treated alike. P-01 going to the first element below shows
    // that neither used up an ID.
    EXPECT_FALSE(RenumberElems(runner, nullptr, &none, 0));
    EXPECT_FALSE(RenumberElems(runner, nullptr, nullptr, 0));
    EXPECT_EQ(runner.count, 0);

    // The counter goes on from run to run; the figures restart.
    Probe a("a", 0, 0), b("b", 1, 0), c("c", 0, 0);
    std::vector<IWoxRenumElem*> first{&a, &b};
    EXPECT_TRUE(RenumberElems(runner, nullptr, &first, kRenumNoPropagate));
    std::vector<IWoxRenumElem*> second{&c};
    EXPECT_TRUE(RenumberElems(runner, nullptr, &second, 0));
    EXPECT_EQ(a.id, "P-01");
    EXPECT_EQ(b.id, "P-02");
    EXPECT_EQ(c.id, "P-03");
    // The flag of a run reaches each element through its info record, and it does not carry over
    // to the next run.
    EXPECT_EQ(a.noPropagate, 1);
    EXPECT_EQ(c.noPropagate, 0);
    // Only the second run's single element, not the three numbered so far.
    EXPECT_EQ(runner.count, 1);

    // Unique: identical pieces get their own IDs. An element that cannot take its ID does
    // not stop the run.
    Probe s1("s1", 0, 0, 0, 0, 0, 4), s2("s2", 1, 0, 0, 0, 0, 4);
    s1.readFails = true;
    runner.unique = true;
    std::vector<IWoxRenumElem*> same{&s1, &s2};
    EXPECT_TRUE(RenumberElems(runner, nullptr, &same, 0));
    EXPECT_EQ(s1.id, "P-04");
    EXPECT_EQ(s2.id, "P-05");
    // The ID offered to s1 is used up although s1 reported failure: s2 gets the next one, and both
    // are counted.
    EXPECT_EQ(runner.different, 2);
}

// Host elements that are no pieces: walls take their IDs in the host; an element the host
// cannot read keeps its ID and the run goes on.
TEST_F(RenumberTest, HostElements)
{
    hostapp::Application& app = hostapp::Application::Get();
    const API_Guid wall = app.AddElement(API_WallID, 0, 1);
    // A header with a GUID that was not added to the host, so that reading this element fails.
    API_Element gone{};
    gone.header.typeID = API_WallID;
    gone.header.guid.time_low = 4242;
    API_Element wallRec{};
    wallRec.header.guid = wall;
    ASSERT_EQ(ACAPI_Element_Get(&wallRec), NoError);
    CWoxRenumAny missing(gone), real(wallRec);
    // Zeroed first, so that a box extent still at 0.0 shows that none was filled in. The GUID
    // comes from the header the object was made with.
    CWoxRenumInfo info{};
    missing.GetRenumInfo(info);
    EXPECT_EQ(info.head.guid, gone.header.guid);
    EXPECT_EQ(info.box.xMax, 0.0) << "no box from the host";
    std::vector<IWoxRenumElem*> list{&missing, &real};
    CWoxRenumElems runner;
    std::string error;
    ASSERT_TRUE(ParseIdTemplate(runner, "W-1", error));
    // The run writes to the host, so it takes place inside an undo step, and the environment is
    // closed before that step ends.
    InUndoStep([&] {
        CWoxOpEnv env;
        EXPECT_TRUE(RenumberElems(runner, nullptr, &list, 0));
        env.Close();
    });
    // The unreadable element is counted as well, like the failing probe in RunsOfOneRunner.
    EXPECT_EQ(runner.count, 2);
    const std::string id = PieceFixture::Model(wall).idText;
    // Either ID is accepted because the test does not fix whether the unreadable element comes
    // before or after the wall; if it comes first it uses up W-1.
    EXPECT_TRUE(id == "W-1" || id == "W-2") << id;
}

}  // namespace woxtest
