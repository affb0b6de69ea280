// The log and log-column library parts: every parameter the add-on reads or writes, with
// its kind and array size; their sizes A and B in the object record; and the test fixtures
// of older log parts, each without one of its tables.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "GSGuid.h"
#include "HostApp.h"
#include "HostEdits.h"
#include "HostFixture.h"
#include "LibraryParts.h"
#include "TestLibrary.h"

namespace {

// Compares the log and log-column parts with tables of expected parameters, places objects made
// from them, and sets three older log parts against the current one. SetUp loads the library
// before each test; Part then finds a part by name and FindParam a parameter within it, and the
// tests work on references into that library. A missing part is reported in Part and goes on as an
// empty one, so the checks that follow fail without reading through a null pointer.
constexpr const char* kLog = "Woxbuilder Log";
constexpr const char* kLogColumn = "Woxbuilder Log Column";

// Gives the first parameter of that name, or null if there is none. The pointer leads into
// part.params, so it holds only while the part lives and its list is unchanged.
const hostapp::LibParam* FindParam(const hostapp::LibraryPart& part, const std::string& name)
{
    for (const auto& p : part.params)
        if (p.name == name)
            return &p;
    return nullptr;
}

class LogParts : public woxtest::HostFixture {
protected:
    // The override hides the fixture's own SetUp, so that has to be called here; it goes first so
    // that the library is loaded into a host that is already set up.
    void SetUp() override
    {
        HostFixture::SetUp();
        woxtest::LoadLibraryWithTestParts();
    }

    // EXPECT is used because a gtest ASSERT can only return from a void function. The empty
    // fallback is static so that the reference returned stays valid after the call.
    static const hostapp::LibraryPart& Part(const std::string& name)
    {
        const int32_t index = hostapp::Library::Get().IndexOfName(name);
        EXPECT_GT(index, 0) << name;
        static const hostapp::LibraryPart none;
        const hostapp::LibraryPart* part = hostapp::Library::Get().ByIndex(index);
        return part != nullptr ? *part : none;
    }
};

// One expected parameter; rows and columns are compared with dim1 and dim2 as they stand. A text
// list is 1 and 0: one row without a column count.
struct ParamRow {
    const char* part;
    const char* name;
    const char* kind;
    int32_t rows;  // 0: a single value
    int32_t columns;
};

// The check runs from the table to the part, so a new parameter is covered only once it has a row
// here. Kinds must match exactly: "integer" does not pass for "real".
TEST_F(LogParts, EveryParameterWithItsKind)
{
    const ParamRow rows[] = {
        {kLog, "A", "length", 0, 0},
        {kLog, "B", "length", 0, 0},
        {kLog, "zzyzx", "length", 0, 0},
        {kLog, "aptyyppi", "string", 0, 0},
        {kLog, "lptyyppi", "string", 0, 0},
        {kLog, "karap", "length", 0, 0},
        {kLog, "alkuextra", "length", 0, 0},
        {kLog, "loppuextra", "length", 0, 0},
        {kLog, "puolitus", "string", 0, 0},
        {kLog, "iXoffObj", "length", 0, 0},
        {kLog, "iYoffObj", "length", 0, 0},
        {kLog, "iFlags", "integer", 0, 0},
        {kLog, "iProjType", "integer", 0, 0},
        {kLog, "iForceUpdateProj", "boolean", 0, 0},
        {kLog, "iQuality", "string", 0, 0},
        {kLog, "hirsityyppi", "string", 0, 0},
        {kLog, "usage", "string", 0, 0},
        {kLog, "machining", "real", 1, 10},
        {kLog, "machiningstr", "string", 1, 0},
        {kLog, "auk", "real", 1, 4},
        {kLog, "sal", "real", 1, 6},
        {kLog, "iMc", "real", 1, 16},
        {kLog, "iMcStr", "string", 1, 0},
        {kLog, "kaato", "string", 0, 0},
        {kLog, "naytaMuu", "integer", 0, 0},
        {kLog, "XS", "length", 0, 0},
        {kLog, "YS", "length", 0, 0},
        {kLog, "kierto", "angle", 0, 0},
        {kLogColumn, "A", "length", 0, 0},
        {kLogColumn, "B", "length", 0, 0},
        {kLogColumn, "zzyzx", "length", 0, 0},
        {kLogColumn, "iTilt", "angle", 0, 0},
        {kLogColumn, "ironHeight", "length", 0, 0},
        {kLogColumn, "iFlags", "integer", 0, 0},
        {kLogColumn, "irontypeid", "string", 0, 0},
        {kLogColumn, "iIronBeg", "real", 0, 0},
        {kLogColumn, "iIronEnd", "real", 0, 0},
        {kLogColumn, "iBegType", "integer", 0, 0},
        {kLogColumn, "iBegAngle", "angle", 0, 0},
        {kLogColumn, "iBegDepth", "length", 0, 0},
        {kLogColumn, "iBegRotate", "angle", 0, 0},
        {kLogColumn, "iEndType", "integer", 0, 0},
        {kLogColumn, "iEndAngle", "angle", 0, 0},
        {kLogColumn, "iEndDepth", "length", 0, 0},
        {kLogColumn, "iEndRotate", "angle", 0, 0},
        {kLogColumn, "iRustic", "integer", 0, 0},
        {kLogColumn, "iDimBot", "integer", 0, 0},
        {kLogColumn, "drilltop", "length", 0, 0},
        {kLogColumn, "drillbottom", "length", 0, 0},
        {kLogColumn, "colcode", "string", 0, 0},
        {kLogColumn, "iMachining", "real", 1, 10},
        {kLogColumn, "iMachiningstr", "string", 1, 0},
        {kLogColumn, "iMc", "real", 1, 16},
        {kLogColumn, "iMcStr", "string", 1, 0},
        {kLogColumn, "iProjType", "integer", 0, 0},
        {kLogColumn, "iForceUpdateProj", "boolean", 0, 0},
        {kLogColumn, "naytaMuu", "integer", 0, 0},
        {kLogColumn, "iShow2dProj", "string", 0, 0},
    };
    for (const ParamRow& r : rows) {
        SCOPED_TRACE(std::string(r.part) + " " + r.name);
        // Asserted below, so a missing parameter ends the whole test at its first row; the trace
        // names the part and the parameter.
        const hostapp::LibParam* p = FindParam(Part(r.part), r.name);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->kind, r.kind);
        EXPECT_EQ(p->dim1, r.rows);
        EXPECT_EQ(p->dim2, r.columns);
        // An array is one empty row; the ends of a log start straight.
        const size_t values = size_t(r.rows == 0 ? 1 : r.rows) * size_t(r.columns == 0 ? 1 : r.columns);
        // Texts and numbers lie in separate vectors, so the kind decides which one is counted.
        // With 0 taken as 1, "machining" at 1 x 10 needs 10 numbers, "iMcStr" at 1 x 0 one string,
        // and a single value one entry.
        EXPECT_EQ(p->IsString() ? p->strings.size() : p->numbers.size(), values);
    }
    // Both names have rows above, so the loop has already asserted that they exist and the
    // pointers need no check.
    EXPECT_EQ(FindParam(Part(kLog), "aptyyppi")->strings[0], "Straight");
    EXPECT_EQ(FindParam(Part(kLog), "lptyyppi")->strings[0], "Straight");
}

// The record keeps the sizes as ratios to the part's defaults, as for every object.
TEST_F(LogParts, SizesAAndBAreThePartsDefaultsTimesTheRecordsRatios)
{
    hostapp::Application& app = hostapp::Application::Get();
    for (const char* name : {kLog, kLogColumn}) {
        SCOPED_TRACE(name);
        const int32_t index = hostapp::Library::Get().IndexOfName(name);
        const hostapp::LibraryPart& part = Part(name);
        // Each pass adds its own element and fetches the reference afterwards, so no reference is
        // kept across a later AddElement.
        const API_Guid guid = app.AddElement(API_ObjectID);
        hostapp::ElementRec& e = *app.FindElement(guid);
        e.libInd = index;
        e.libPartGuid = part.mainGuid;
        // A copy of the defaults: the loop changes the element's sizes while the part keeps the
        // values they are measured against.
        e.params = part.params;
        for (auto& p : e.params) {
            // Three times the default A must give an xRatio of 3 and half the default B a yRatio
            // of 0.5, whatever the defaults are. The two factors differ so that swapped axes would
            // show.
            if (p.name == "A")
                p.numbers = {3.0 * FindParam(part, "A")->numbers[0]};
            if (p.name == "B")
                p.numbers = {0.5 * FindParam(part, "B")->numbers[0]};
        }
        e.geometry.points = {{0, 0}};
        // The ratios are read after Place, so the part, the parameters and the point all have to
        // be set before it.
        hostapp::HostEdits::Get().Place(guid);
        EXPECT_DOUBLE_EQ(e.rec.object.xRatio, 3.0);
        EXPECT_DOUBLE_EQ(e.rec.object.yRatio, 0.5);
    }
}

// Each fixture shares the log's main GUID under another revision GUID and must equal the shipped
// log in every parameter except those listed as missing. A change to the shipped log therefore has
// to be made in the fixtures too.
TEST_F(LogParts, OlderLogPartsLackTheirTablesAndFollowTheShippedParts)
{
    const hostapp::LibraryPart& log = Part(kLog);
    struct Row {
        const char* name;
        std::set<std::string> missing;
    } rows[] = {
        {"Woxbuilder Log without iMc", {"iMc", "iMcStr"}},
        {"Woxbuilder Log without sal", {"sal"}},
        {"Woxbuilder Log without old tables", {"machining", "machiningstr"}},
    };
    // The fixtures are the library's last parts, in the order of their file names.
    int32_t next = hostapp::Library::Get().Count() - 2;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const hostapp::LibraryPart& part = Part(r.name);
        EXPECT_EQ(part.mainGuid, log.mainGuid);  // a log to the add-on
        EXPECT_NE(part.revisionGuid, log.revisionGuid);
        for (const auto& p : log.params) {
            const hostapp::LibParam* q = FindParam(part, p.name);
            if (r.missing.count(p.name) != 0)
                EXPECT_EQ(q, nullptr) << p.name;
            else
                EXPECT_TRUE(q != nullptr && *q == p) << p.name;
        }
        // The loop above looks only for the log's own parameters; the count rules out extra ones
        // in the fixture.
        EXPECT_EQ(part.params.size(), log.params.size() - r.missing.size());
        EXPECT_EQ(hostapp::Library::Get().IndexOfName(r.name), next++);
    }
}

}  // namespace
