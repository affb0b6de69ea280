// The parameter handler against the simulated host: opening modes, reads and writes of
// values and cells, array growth, edit mode and write-back, copies and comparisons.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "GSGuid.h"
#include "GSRoot.h"
#include "HostApp.h"
#include "HostEdits.h"
#include "HostFixture.h"
#include "LibraryParts.h"
#include "ParamMemo.h"
#include "UniString.h"
#include "shell/AcadException.h"
#include "shell/ApiForward.h"
#include "shell/host/ElemList.h"
#include "shell/host/ElemObservers.h"
#include "shell/host/ParamHandler.h"

using hostapp::Application;
using hostapp::ElementRec;
using hostapp::LibParam;
using hostapp::Library;

namespace {

// The value becomes the single entry of numbers and the dimensions keep their defaults, which
// makes a simple parameter. The same helper builds the separator and the integer by naming another
// kind.
LibParam Num(const char* name, double v, const char* kind = "length")
{
    LibParam p;
    p.name = name;
    p.kind = kind;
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

// Cells are given row by row: with 2 rows and 3 columns, {1, 2, 3, 4, 5, 6} puts 6 in the last
// column of the second row. A column count of 0 makes a plain list, as for iList.
LibParam NumArray(const char* name, int32_t rows, int32_t cols, std::vector<double> cells)
{
    LibParam p;
    p.name = name;
    p.kind = "real";
    p.dim1 = rows;
    p.dim2 = cols;
    p.numbers = std::move(cells);
    return p;
}

LibParam TextArray(const char* name, int32_t rows, int32_t cols, std::vector<std::string> cells)
{
    LibParam p;
    p.name = name;
    p.kind = "string";
    p.dim1 = rows;
    p.dim2 = cols;
    p.strings = std::move(cells);
    return p;
}

// Every test starts with two library parts that differ only in name, guid and the kind of iWidth.
// Place() puts an object of one of them into the host, Fetch() gets the element as the handler
// needs it, and HostParam() looks past the handler at what the host has stored.
class ParamHandlerTest : public woxtest::HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        hostapp::LibraryPart part;
        part.name = "Test Part";
        part.mainGuid = GS::NewGuid();
        part.revisionGuid = GS::NewGuid();
        // The order and the number of parameters matter: tests expect iMc as the fifth (index 5,
        // offset 4 in the memo) and nine parameters in all.
        part.params = {Num("A", 1.5),
                       Num("B", 2.5),
                       Num("iWidth", 0.1),
                       Text("iName", "abc"),
                       NumArray("iMc", 2, 3, {1, 2, 3, 4, 5, 6}),
                       NumArray("iList", 3, 0, {1, 2, 3}),
                       TextArray("iTexts", 2, 2, {"a", "bb", "ccc", ""}),
                       Num("iSep", 0, "separator"),
                       Num("iLastModPar", 5, "integer")};
        // Clearing first makes the library indices certain: "Test Part" becomes 1 and "Other Part"
        // becomes 2, numbers which the tests use directly.
        Library::Get().Clear();
        Library::Get().Add(part);
        hostapp::LibraryPart other = part;
        other.name = "Other Part";
        other.mainGuid = GS::NewGuid();
        // The same name now holds a text instead of a length, which gives the copy test two
        // parameters of unequal kind.
        other.params[2] = Text("iWidth", "wide");
        Library::Get().Add(other);
    }

    API_Guid Place(int32_t libInd = 1)
    {
        Application& app = Application::Get();
        API_Guid g = app.AddElement(API_ObjectID);
        ElementRec& e = *app.FindElement(g);
        e.libInd = libInd;
        e.libPartGuid = Library::Get().ByIndex(libInd)->mainGuid;
        // The element gets its own parameter values, so a write to it shows up in the element
        // while the library part keeps its defaults.
        e.params = Library::Get().ByIndex(libInd)->params;
        e.geometry.points = {{0, 0}};
        // Runs last, because it derives the record from the geometry set just before.
        hostapp::SyncRecordFromGeometry(e);
        return g;
    }

    static API_Element Fetch(const API_Guid& g)
    {
        API_Element e{};
        e.header.guid = g;
        // EXPECT is used because ASSERT returns without a value and so cannot stand in a function
        // that returns an element.
        EXPECT_EQ(ACAPI_Element_Get(&e), NoError);
        return e;
    }

    // Names are compared exactly here, unlike in FindParam, which ignores case. The reference
    // points into the host's element, so it shows the stored value without a copy.
    static const LibParam& HostParam(const API_Guid& g, const std::string& name)
    {
        for (const auto& p : Application::Get().FindElement(g)->params)
            if (p.name == name)
                return p;
        // Throwing makes a misspelt name fail the test at once, as there is no parameter to return
        // a reference to.
        throw std::runtime_error("no parameter " + name);
    }
};

// A miss leaves both an error code and the name asked for as its context, spelt as the caller gave
// it.
TEST_F(ParamHandlerTest, FindsNamesWithoutCaseAndRecordsMisses)
{
    vx::CParamHandler h;
    ASSERT_TRUE(h.OpenElem(Fetch(Place()), false));
    EXPECT_NE(h.FindParam("IWIDTH"), nullptr);
    EXPECT_NE(h.FindParam("ilastmodpar"), nullptr);
    EXPECT_EQ(h.FindParam("iNope"), nullptr);
    EXPECT_EQ(h.GetErrCode(), APIERR_NOMORE);
    EXPECT_STREQ(h.GetErrContext(), "iNope");
}

// A list of simple lengths, as a memo the caller owns.
API_ElementMemo LengthList(const std::vector<std::pair<const char*, double>>& records)
{
    API_ElementMemo memo{};
    // The handle holds exactly one record for each entry, with no end mark. Clearing it leaves
    // every field not set below at zero.
    GSHandle h = BMAllocateHandle(GSSize(records.size() * sizeof(API_AddParType)), ALLOCATE_CLEAR, 0);
    memo.params = reinterpret_cast<API_AddParType**>(h);
    for (size_t i = 0; i < records.size(); ++i) {
        API_AddParType& r = (*memo.params)[i];
        r.typeID = APIParT_Length;
        r.typeMod = API_ParSimple;
        // The records count from 1 while the array counts from 0.
        r.index = int16_t(i + 1);
        // Cuts a name that is too long for the record and always ends it with a null.
        std::snprintf(r.name, sizeof r.name, "%s", records[i].first);
        r.value.real = records[i].second;
    }
    return memo;
}

// Where a name was found, and the order that sorted a list's names, are remembered from one
// list for the next: lists of the same size with the name elsewhere, another name in its
// place, names alike but for case, or two names alike, each answer their own record.
TEST_F(ParamHandlerTest, WhatOneListTaughtIsCheckedInTheNext)
{
    // Sharing one literal means that both the text and its address are the same at each look-up,
    // so anything remembered for this name is put to use in the next list.
    static const char* const kName = "iWidth";  // the same literal for every look-up
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, double>> records;
        bool found;
        double value;
    };
    // All lists have four records, so the size alone cannot tell them apart. In "another name in
    // its place", iWide stands where iWidth was before: trusting the old place would give 6
    // instead of 7. iWidti sorts between B and iX just as iWidth does, so a remembered sort order
    // still fits while the name is absent.
    const Case cases[] = {
        {"in the part's order", {{"A", 1}, {"B", 2}, {"iWidth", 3}, {"iX", 4}}, true, 3},
        {"at another place", {{"iWidth", 5}, {"A", 1}, {"B", 2}, {"iX", 4}}, true, 5},
        {"another name in its place", {{"A", 1}, {"B", 2}, {"iWide", 6}, {"iWidth", 7}}, true, 7},
        {"another name in its place, sorting the same", {{"A", 1}, {"B", 2}, {"iWidti", 6}, {"iX", 4}}, false, 0},
        {"the names in other case", {{"a", 1}, {"b", 2}, {"IWIDTH", 8}, {"ix", 4}}, true, 8},
        {"two names alike but for case", {{"A", 1}, {"iwidth", 9}, {"IWIDTH", 9}, {"iX", 4}}, true, 9},
        {"in the part's order again", {{"A", 1}, {"B", 2}, {"iWidth", 3}, {"iX", 4}}, true, 3},
    };
    // Twice over: the second round meets every list with what the one before it taught.
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases) {
            API_ElementMemo memo = LengthList(c.records);
            // The handler is new for each list, so whatever carries over from one list to the next
            // is kept outside of it.
            vx::CParamHandler h;
            ASSERT_TRUE(h.OpenMemo(&memo, true, 1)) << c.what;
            // The first question may fill what is remembered and the second may use it; both must
            // give the same answer.
            for (int ask = 0; ask < 2; ++ask) {
                double value = -1.0;
                EXPECT_EQ(h.GetNum(kName, value), c.found) << c.what << ", round " << round << ", ask " << ask;
                if (c.found) {
                    EXPECT_EQ(value, c.value) << c.what << ", round " << round << ", ask " << ask;
                }
            }
            // Every record is also asked for by its own name. The two names alike but for case
            // both hold 9, so it does not matter which of them answers.
            for (const auto& [name, value] : c.records) {
                double read = -1.0;
                EXPECT_TRUE(h.GetNum(name, read)) << c.what << ": " << name;
                EXPECT_EQ(read, value) << c.what << ": " << name;
            }
        }
    }
}

// mode is the number expected from GetOpenMode: 1 for an element, 2 for a memo or a copy, 3 for a
// library part.
struct OpenCase {
    const char* what;
    int32_t mode;
    bool edit;
};

TEST_F(ParamHandlerTest, OpeningModes)
{
    const API_Guid g = Place();
    API_ElementMemo memo{};
    ASSERT_EQ(ACAPI_Element_GetMemo(&g, &memo, APIMemoMask_AddPars | APIMemoMask_ElemInfoString), NoError);
    vx::CParamHandler source;
    ASSERT_TRUE(source.OpenElem(Fetch(g), false));

    // The source of "copyfrom" is an element opened for reading only, yet the copy reports the
    // memo mode and can be edited: neither the mode nor the edit state is taken over.
    const OpenCase cases[] = {{"elem", 1, false}, {"elem-edit", 1, true}, {"memo", 2, true},
                              {"memocopy", 2, true}, {"libpart", 3, true}, {"copyfrom", 2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        vx::CParamHandler h;
        const std::string w = c.what;
        // The case's name picks the call, and any name not listed ends in CopyFrom. OpenMemo gets
        // false, which leaves the memo with this test: the cases after it still read the same
        // memo.
        bool ok = w == "elem"        ? h.OpenElem(Fetch(g), false)
                  : w == "elem-edit" ? h.OpenElemByGuid(API_ObjectID, g, true)
                  : w == "memo"      ? h.OpenMemo(&memo, false, 1)
                  : w == "memocopy"  ? h.OpenMemoCopy(&memo, 1)
                  : w == "libpart"   ? h.OpenLibPart(1)
                                     : h.CopyFrom(source);
        ASSERT_TRUE(ok);
        EXPECT_EQ(h.GetOpenMode(), c.mode);
        EXPECT_EQ(h.IsEditMode(), c.edit);
        EXPECT_FALSE(h.IsChanged());
        double v = 0;
        EXPECT_TRUE(h.GetNum("iWidth", v));
        EXPECT_DOUBLE_EQ(v, 0.1);
        // Lets go of the parameters without writing, so the handlers in edit mode leave the
        // element as it was for the next case.
        h.FreeParams();
    }
    // The copy is deep: its arrays are its own and the host's pointer is cleared.
    vx::CParamHandler copy;
    // Offset 4 is iMc. Any address that is not null will do here, since the test only looks at
    // whether the copy clears it.
    memo.params[0][4].hostPtr = &memo;
    ASSERT_TRUE(copy.OpenMemoCopy(&memo, 1));
    EXPECT_EQ(copy.FindParam("iMc")->hostPtr, nullptr);
    // Different handles for the cells show that the array itself was copied and not just the
    // record that points to it.
    EXPECT_NE(copy.FindParam("iMc")->value.array, FindParamInList("iMc", memo.params)->value.array);
    copy.FreeParams();
    ACAPI_DisposeElemMemoHdls(&memo);
}

TEST_F(ParamHandlerTest, FailedOpenings)
{
    vx::CParamHandler h;
    API_Guid wall = Application::Get().AddElement(API_WallID);
    // A wall has no library part parameters. Opening it fails without an error code, so the caller
    // must go by the return value and not by GetErrCode alone.
    EXPECT_FALSE(h.OpenElem(Fetch(wall), true));
    EXPECT_EQ(h.GetErrCode(), NoError);
    EXPECT_STREQ(h.GetErrContext(), "OpenElem");

    API_Guid gone = Place();
    Application::Get().DeleteElement(gone);
    EXPECT_FALSE(h.OpenElemByGuid(API_ObjectID, gone, true));
    EXPECT_EQ(h.GetErrCode(), NoError);  // a deleted element is no error

    // An unknown guid is an error, in contrast to the deleted element above. The context is
    // "OpenElem" although the call was OpenElemByGuid.
    EXPECT_FALSE(h.OpenElemByGuid(API_ZombieElemID, GS::NewGuid(), true));
    EXPECT_EQ(h.GetErrCode(), APIERR_BADID);
    EXPECT_STREQ(h.GetErrContext(), "OpenElem");

    API_ElementMemo empty{};
    // The memo holds no parameter list, so there is nothing to copy.
    EXPECT_FALSE(h.OpenMemoCopy(&empty, 0));
    EXPECT_EQ(h.GetErrCode(), APIERR_BADPARS);

    // The library has only two parts, so 99 is outside. OpenLibPart returns false for it, while
    // OpenLibPartX throws with the same code.
    EXPECT_FALSE(h.OpenLibPart(99));
    EXPECT_EQ(h.GetErrCode(), APIERR_BADINDEX);
    try {
        h.OpenLibPartX(99);
        FAIL() << "no exception";
    } catch (const vx::CAcadException& e) {
        EXPECT_EQ(e.ErrCode(), APIERR_BADINDEX);
        EXPECT_STREQ(e.what(), "Libpart not found\n\nAPIERR_BADINDEX");
    }
}

// row and col count from 1, and 0, 0 asks for a simple value. value is what the variable must hold
// afterwards, also when the read fails.
struct ReadCase {
    const char* name;
    int32_t row, col;
    bool ok;
    double value;
};

TEST_F(ParamHandlerTest, ReadsValuesAndCells)
{
    vx::CParamHandler h;
    ASSERT_TRUE(h.OpenElem(Fetch(Place()), false));
    // Column 0 stands for the first column, so iMc at 1, 0 and at 1, 1 both give 1. A list without
    // columns takes column 0 or 1 but not 2. An array without a row, a simple value with one, a
    // text and a separator all fail.
    const ReadCase cases[] = {
        {"iWidth", 0, 0, true, 0.1}, {"IWIDTH", 0, 0, true, 0.1}, {"iMc", 2, 3, true, 6},
        {"iMc", 2, 4, false, 0},     {"iMc", 1, 0, true, 1},      {"iMc", 1, 1, true, 1},
        {"iMc", 0, 0, false, 0},     {"iMc", 3, 1, false, 0},     {"iList", 3, 0, true, 3},
        {"iList", 2, 1, true, 2},    {"iList", 1, 2, false, 0},   {"iName", 0, 0, false, 0},
        {"iSep", 0, 0, false, 0},    {"iWidth", 1, 1, false, 0},  {"iNope", 0, 0, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.row) + "," + std::to_string(c.col));
        // Starting from -1 shows that a failed read sets the variable to 0 and does not leave it
        // alone.
        double v = -1;
        EXPECT_EQ(h.GetNum(c.name, v, c.row, c.col), c.ok);
        EXPECT_DOUBLE_EQ(v, c.value);
    }
    char text[8];
    EXPECT_TRUE(h.GetStr("iname", text, sizeof text));
    EXPECT_STREQ(text, "abc");
    EXPECT_FALSE(h.GetStr("iWidth", text, sizeof text));
    // The buffer still held "abc" from the read before; a failed read empties it.
    EXPECT_STREQ(text, "");
    EXPECT_EQ(h.GetStrW("iWidth"), nullptr);

    vx::CParamNumArray arr;
    EXPECT_TRUE(h.GetArray("imc", arr));
    EXPECT_EQ(arr.RowCount(), 2);
    EXPECT_EQ(arr.ColCount(), 3);
    // The accessor counts from 0 where GetNum counts from 1: cell 1, 2 here is the cell that
    // GetNum finds at row 2, column 3, and holds 6.
    EXPECT_DOUBLE_EQ(arr.GetCell(1, 2), 6);
    EXPECT_DOUBLE_EQ(arr.GetCell(0, 3), 0);  // column outside
    EXPECT_DOUBLE_EQ(arr.GetCell(5, 0), 0);  // row past the end, no growing
    EXPECT_EQ(arr.RowCount(), 2);
    // With grow set even a read makes room: asking for row 3 of two rows gives four rows. The
    // handler does not count this as a change.
    arr.grow = true;
    EXPECT_DOUBLE_EQ(arr.GetCell(3, 1), 0);
    EXPECT_EQ(arr.RowCount(), 4);
    EXPECT_FALSE(h.IsChanged());
    // A failed GetArray also lets go of iMc, which the accessor was bound to, so no old binding
    // stays behind.
    EXPECT_FALSE(h.GetArray("iWidth", arr));
    EXPECT_FALSE(arr.IsBound());
}

TEST_F(ParamHandlerTest, ThrowingReadsNameThePartAndTheParameter)
{
    const API_Guid g = Place();
    vx::CParamHandler h;
    ASSERT_TRUE(h.OpenElem(Fetch(g), false));
    EXPECT_DOUBLE_EQ(h.GetNumX("iWidth"), 0.1);
    // A missing parameter and an array read without a row get the same code and text, so the
    // message cannot tell the two apart.
    for (const char* name : {"iNope", "iMc"}) {
        try {
            h.GetNumX(name);
            FAIL() << name;
        } catch (const vx::CAcadException& e) {
            EXPECT_EQ(e.ErrCode(), APIERR_NOMORE);
            EXPECT_EQ(e.ElemGuid(), g);
            EXPECT_EQ(std::string(e.what()),
                      "Library part [Test Part] does not have parameter [" + std::string(name) + "]\n\nAPIERR_NOMORE");
        }
    }
    char buf[16];
    // iWidth exists but is a length, so reading it as text throws as well.
    EXPECT_THROW(h.GetStrX("iWidth", buf, sizeof buf), vx::CAcadException);

    API_ElementMemo memo{};
    ASSERT_EQ(ACAPI_Element_GetMemo(&g, &memo, APIMemoMask_AddPars), NoError);
    vx::CParamHandler fromMemo;
    // With library index 0 there is no part to name. GetLibPartName then gives a question mark and
    // the error's name, so a message can still be built.
    ASSERT_TRUE(fromMemo.OpenMemo(&memo, true, 0));
    char name[256];
    EXPECT_STREQ(fromMemo.GetLibPartName(name, sizeof name), "? (APIERR_BADINDEX)");
}

// The handler's own setters grow an array only after SetGrowOnSet(true), and then only by rows.
TEST_F(ParamHandlerTest, ArraysGrowOnSetOnlyWhenAllowed)
{
    vx::CParamHandler h;
    ASSERT_TRUE(h.OpenElem(Fetch(Place()), true));
    // The value comes before the cell: this asks for 9 in row 5, column 1 of a list with three
    // rows.
    EXPECT_FALSE(h.SetNum("iList", 9, 5, 1));
    vx::CParamNumArray arr;
    ASSERT_TRUE(h.GetArray("iList", arr));
    EXPECT_EQ(arr.RowCount(), 3);
    h.SetGrowOnSet(true);
    EXPECT_FALSE(h.SetNum("iList", 9, 5, 2));  // the column is outside
    EXPECT_TRUE(h.SetNum("iList", 9, 5, 1));
    // The accessor was bound while the list had three rows and sees five without being bound
    // again.
    EXPECT_EQ(arr.RowCount(), 5);
    // Row 4 was skipped by the write to row 5 and must read as zero.
    EXPECT_DOUBLE_EQ(arr.GetCell(3, 0), 0);
    EXPECT_DOUBLE_EQ(arr.GetCell(4, 0), 9);
    EXPECT_DOUBLE_EQ(arr.GetCell(2, 0), 3);
    EXPECT_FALSE(h.SetNum("iName", 1));  // a text takes no number
    // An array has no simple value to set.
    EXPECT_FALSE(h.SetNumRaw("iMc", 1));

    // Cell writes past the end always grow; shrinking keeps the first rows.
    EXPECT_TRUE(arr.SetCell(6, 0, 7));
    // Writing to row 6, counted from 0, makes seven rows although arr.grow was not set here.
    EXPECT_EQ(arr.RowCount(), 7);
    EXPECT_TRUE(arr.SetRowCount(2));
    EXPECT_DOUBLE_EQ(arr.GetCell(1, 0), 2);
    arr.ZeroAll();
    EXPECT_DOUBLE_EQ(arr.GetCell(0, 0), 0);
}

// Texts in an array can change their length, so a write to one cell must leave its neighbours
// whole. The cells are therefore read back together after several writes, and again from the host
// after Close.
TEST_F(ParamHandlerTest, TextCellsOfChangingLength)
{
    const API_Guid g = Place();
    vx::CParamHandler h;
    ASSERT_TRUE(h.OpenElem(Fetch(g), true));
    vx::CParamStrArray arr;
    ASSERT_TRUE(h.GetArray("iTexts", arr));
    EXPECT_EQ(std::u16string(arr.GetCell(1, 0)), u"ccc");
    EXPECT_TRUE(arr.SetCellW(0, 1, u"xy"));       // same length: in place
    EXPECT_TRUE(arr.SetCellW(0, 0, u"longer"));   // longer
    EXPECT_TRUE(arr.SetCellW(1, 0, u""));         // shorter
    EXPECT_TRUE(arr.SetCellA(1, 1, "\xC5\xE4"));  // "Åä" from the code page
    // Row by row, so cell i is at row i / 2 and column i % 2.
    const std::u16string want[4] = {u"longer", u"xy", u"", u"\u00C5\u00E4"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(std::u16string(arr.GetCell(i / 2, i % 2)), want[i]) << i;
    EXPECT_EQ(std::u16string(arr.GetCell(5, 0)), u"");
    EXPECT_FALSE(arr.SetCellW(0, 2, u"z"));  // column outside
    // SetCell of a number array grows by itself, but a text array refuses a row past the end
    // unless grow is set.
    EXPECT_FALSE(arr.SetCellW(3, 0, u"z"));  // past the end without growing
    arr.grow = true;
    EXPECT_TRUE(arr.SetCellW(3, 1, u"end"));
    EXPECT_EQ(arr.RowCount(), 4);
    EXPECT_EQ(std::u16string(arr.GetCell(2, 0)), u"");
    EXPECT_EQ(std::u16string(arr.GetCell(3, 1)), u"end");
    EXPECT_TRUE(arr.SetRowCount(1));
    EXPECT_EQ(std::u16string(arr.GetCell(0, 0)), u"longer");
    EXPECT_EQ(std::u16string(arr.GetCell(1, 0)), u"");
    // Growing again after shrinking must give empty cells: "end" stood in row 3 and no text from
    // the dropped rows may come back.
    EXPECT_TRUE(arr.SetRowCount(3));
    EXPECT_EQ(std::u16string(arr.GetCell(2, 1)), u"");
    // True means that the cell was written, so an equal text gives false without being a failure.
    EXPECT_FALSE(arr.SetCellIfChanged(0, 1, u"xy"));
    EXPECT_TRUE(arr.SetCellIfChanged(0, 1, u"new"));

    // Close writes to the element, and the host takes element edits only inside an undoable
    // command.
    ASSERT_TRUE(woxtest::InUndoStep([&] { return h.Close(); }));
    const LibParam& p = HostParam(g, "iTexts");
    EXPECT_EQ(p.dim1, 3);
    // Three rows of two columns make six texts, also for the rows that are empty.
    EXPECT_EQ(p.strings, (std::vector<std::string>{"longer", "new", "", "", "", ""}));
}

TEST_F(ParamHandlerTest, TextsAreCutToTheRecord)
{
    vx::CParamHandler h;
    ASSERT_TRUE(h.OpenElem(Fetch(Place()), true));
    // 300 characters are cut to 255, and the call still counts as a success.
    std::u16string longText(300, u'x');
    EXPECT_TRUE(h.SetStrW("iName", longText.c_str()));
    EXPECT_EQ(std::u16string(h.GetStrW("iName")).size(), 255u);
    EXPECT_TRUE(h.SetStr("iName", "\xC5sa"));
    EXPECT_EQ(std::u16string(h.GetStrW("iName")), u"\u00C5sa");
    EXPECT_FALSE(h.SetStr("iWidth", "x"));
    bool changed = false;
    // Here the return value means that the parameter exists and takes a text; whether it was
    // written is told through changed. The cell accessor's function of nearly the same name
    // returns the latter.
    EXPECT_TRUE(h.SetStrIfChanged("iName", "\xC5sa", &changed));
    EXPECT_FALSE(changed);
    EXPECT_TRUE(h.SetStrIfChanged("iName", "b", &changed));
    EXPECT_TRUE(changed);
}

// A simple value is left alone at a difference of 5e-6 and written at 2e-5. Array cells are
// coarser: left alone at 5e-5, written at 2e-4.
TEST_F(ParamHandlerTest, IfChangedThresholds)
{
    vx::CParamHandler h;
    ASSERT_TRUE(h.OpenElem(Fetch(Place()), false));
    bool changed = false;
    EXPECT_TRUE(h.SetNumIfChanged("iWidth", 0.1 + 5e-6, &changed));
    EXPECT_FALSE(changed);
    EXPECT_FALSE(h.IsChanged());
    EXPECT_FALSE(h.IsEditMode());
    EXPECT_TRUE(h.SetNumIfChanged("iWidth", 0.1 + 2e-5, &changed));
    EXPECT_TRUE(changed);
    // The element was opened for reading only, and the first real change switched the handler to
    // edit mode. The equal value above did not.
    EXPECT_TRUE(h.IsEditMode());
    EXPECT_FALSE(h.SetNumIfChanged("iMc", 1));
    EXPECT_FALSE(h.SetNumIfChanged("iName", 1));

    vx::CParamNumArray arr;
    ASSERT_TRUE(h.GetArray("iMc", arr));
    EXPECT_FALSE(arr.SetCellIfChanged(0, 0, 1 + 5e-5));
    EXPECT_DOUBLE_EQ(arr.GetCell(0, 0), 1);
    EXPECT_TRUE(arr.SetCellIfChanged(0, 0, 1 + 2e-4));
    EXPECT_DOUBLE_EQ(arr.GetCell(0, 0), 1 + 2e-4);
}

// When edit mode is refused, the conditional setters must return false and leave the value as it
// was, so that a caller does not take the refusal for a written change.
TEST_F(ParamHandlerTest, RefusedEditIsNoSuccess)
{
    vx::CParamHandler never;
    EXPECT_FALSE(never.SetNumIfChanged("iWidth", 1));
    EXPECT_EQ(never.GetErrCode(), APIERR_NOMORE);  // nothing open: not found first

    // An accessor on a list its handler never opened: the owner refuses edit mode.
    const API_Guid g = Place();
    API_ElementMemo memo{};
    ASSERT_EQ(ACAPI_Element_GetMemo(&g, &memo, APIMemoMask_AddPars), NoError);
    vx::CParamNumArray arr;
    // Bind joins a parameter to the handler that owns it. As never has nothing open, it cannot
    // enter edit mode on behalf of the accessor.
    arr.Bind(FindParamInList("iMc", memo.params), &never);
    EXPECT_FALSE(arr.SetCellIfChanged(0, 0, 9));
    EXPECT_EQ(never.GetErrCode(), vx::kParamErrEditRefused);
    EXPECT_STREQ(never.GetErrContext(), "NeedEdit");
    EXPECT_DOUBLE_EQ(arr.GetCell(0, 0), 1);
    EXPECT_FALSE(arr.SetCell(0, 0, 9));
    vx::CParamStrArray texts;
    texts.Bind(FindParamInList("iTexts", memo.params), &never);
    EXPECT_FALSE(texts.SetCellIfChanged(0, 0, u"zz"));
    EXPECT_EQ(std::u16string(texts.GetCell(0, 0)), u"a");
    // Both accessors point into the memo's parameters, so they let go before the memo is disposed
    // of.
    arr.Unbind();
    texts.Unbind();
    ACAPI_DisposeElemMemoHdls(&memo);

    EXPECT_FALSE(never.NeedEdit());
    EXPECT_EQ(never.GetErrCode(), vx::kParamErrEditRefused);
}

// Whether Close writes depends on edit mode and not on IsChanged: a change made by SetNum in a
// handler opened for reading is lost, though Close returns true.
TEST_F(ParamHandlerTest, CloseWritesOnlyInEditMode)
{
    const API_Guid g = Place();
    // An ASSERT that fails inside the lambda leaves only the lambda, and the checks after the step
    // still run.
    woxtest::InUndoStep([&] {
        vx::CParamHandler h;
        ASSERT_TRUE(h.OpenElem(Fetch(g), false));
        EXPECT_TRUE(h.SetNum("iWidth", 0.5));  // no edit-mode check, no switch
        EXPECT_TRUE(h.IsChanged());
        EXPECT_TRUE(h.Close());
        EXPECT_FALSE(h.IsChanged());
    });
    EXPECT_DOUBLE_EQ(HostParam(g, "iWidth").numbers[0], 0.1);
    woxtest::InUndoStep([&] {
        vx::CParamHandler h;
        ASSERT_TRUE(h.OpenElem(Fetch(g), false));
        // This call switches the handler to edit mode, so the cell writes that follow reach the
        // element too.
        EXPECT_TRUE(h.SetNumIfChanged("iWidth", 0.5));
        vx::CParamNumArray arr;
        ASSERT_TRUE(h.GetArray("iMc", arr));
        EXPECT_TRUE(arr.SetCell(1, 2, 60));
        vx::CParamStrArray texts;
        ASSERT_TRUE(h.GetArray("iTexts", texts));
        EXPECT_TRUE(texts.SetCellW(1, 1, u"\u00E4"));
    });  // destruction closes with write-back
    EXPECT_DOUBLE_EQ(HostParam(g, "iWidth").numbers[0], 0.5);
    // Row 1, column 2 of three columns is entry 1 * 3 + 2 = 5.
    EXPECT_DOUBLE_EQ(HostParam(g, "iMc").numbers[5], 60);
    // Row 1, column 1 of two columns is entry 1 * 2 + 1 = 3. The host keeps its texts as UTF-8, so
    // the one character becomes two bytes.
    EXPECT_EQ(HostParam(g, "iTexts").strings[3], "\xC3\xA4");
    woxtest::InUndoStep([&] {
        // Lives on the heap because Release, not the end of the scope, is what ends it here.
        auto* d = new vx::CParamHandlerDiscard;
        d->AddRef();
        ASSERT_TRUE(d->OpenElem(Fetch(g), true));
        EXPECT_TRUE(d->SetNum("iWidth", 0.7));
        d->Release();  // drops the change
    });
    EXPECT_DOUBLE_EQ(HostParam(g, "iWidth").numbers[0], 0.5);
    woxtest::InUndoStep([&] {
        vx::CParamHandlerDiscard d;
        ASSERT_TRUE(d.OpenElem(Fetch(g), true));
        EXPECT_TRUE(d.SetNum("iWidth", 0.8));
        EXPECT_TRUE(d.Close());  // an explicit Close still writes
    });
    EXPECT_DOUBLE_EQ(HostParam(g, "iWidth").numbers[0], 0.8);
}

// Runs the calls as one host undoable command, where the host takes element edits.
void InUndoStep(const std::function<void()>& calls)
{
    // The host takes a plain function pointer, so the lambda may capture nothing and gets the
    // calls through the data pointer instead.
    auto run = [](void* data) -> GSErrCode {
        (*static_cast<const std::function<void()>*>(data))();
        return NoError;
    };
    // The data pointer is not const, hence the cast; run only reads through it and casts back to
    // const.
    ASSERT_EQ(ACAPI_CallUndoableCommand("Woxbuilder", run, const_cast<std::function<void()>*>(&calls)), NoError);
}

// Opening another element first closes the one at hand, and that happens even if the new opening
// then fails. An ordinary handler therefore writes 0.7, while one set to discard leaves the host
// at 0.1.
TEST_F(ParamHandlerTest, FailedOpeningByGuidWritesOnlyWhatAnOrdinaryHandlerKeeps)
{
    struct Case {
        const char* name;
        bool discard;
        double expected;
    } cases[] = {
        {"a discard handler drops its change", true, 0.1},
        {"an ordinary handler writes its change back first", false, 0.7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const API_Guid g = Place();
        InUndoStep([&] {
            vx::CParamHandler h;
            h.SetDiscard(c.discard);
            ASSERT_TRUE(h.OpenElem(Fetch(g), true));
            EXPECT_TRUE(h.SetNum("iWidth", 0.7));
            // A new guid belongs to no element in the host, so this opening fails after the old
            // element has been given up.
            EXPECT_FALSE(h.OpenElemByGuid(API_ObjectID, GS::NewGuid(), true));
            EXPECT_EQ(h.GetOpenMode(), vx::kParamClosed);
            EXPECT_EQ(h.GetErrCode(), APIERR_BADID);
        });
        EXPECT_DOUBLE_EQ(HostParam(g, "iWidth").numbers[0], c.expected);
    }
}

TEST_F(ParamHandlerTest, CloseOfAGroupedElementSuspendsGroupsForTheWrite)
{
    Application& app = Application::Get();
    const API_Guid g = Place(), other = Place();
    API_Guid group;
    const API_Guid members[] = {g, other};
    ASSERT_EQ(woxtest::InUndoStep([&] { return ACAPI_ElementGroup_Create(members, 2, &group, nullptr); }), NoError);
    woxtest::InUndoStep([&] {
        vx::CParamHandler h;
        ASSERT_TRUE(h.OpenElem(Fetch(g), true));
        h.SetNum("iWidth", 0.3);
        EXPECT_TRUE(h.Close());
    });
    // Close switched the suspension on and off again, which makes two switches and leaves it off
    // as it was.
    EXPECT_EQ(app.GroupSuspendSwitches(), 2);  // on for the write, off after
    EXPECT_FALSE(app.GroupsSuspended());
    EXPECT_DOUBLE_EQ(HostParam(g, "iWidth").numbers[0], 0.3);

    app.SetGroupsSuspended(true);
    woxtest::InUndoStep([&] {
        vx::CParamHandler h;
        ASSERT_TRUE(h.OpenElem(Fetch(g), true));
        h.SetNum("iWidth", 0.4);
        EXPECT_TRUE(h.Close());
    });
    // Two switches from the first Close and one from the test make three. Close found groups
    // already suspended, so it neither switched them nor turned them back on at the end.
    EXPECT_EQ(app.GroupSuspendSwitches(), 3);  // only the test's own switch
    EXPECT_TRUE(app.GroupsSuspended());
}

TEST_F(ParamHandlerTest, CloseToADestinationAndAFailingWrite)
{
    const API_Guid g = Place(), target = Place();
    vx::CParamHandler h;
    ASSERT_TRUE(h.OpenElem(Fetch(g), true));
    h.SetNum("iWidth", 0.9);
    API_Element dest = Fetch(target), mask{};
    // The parameters of g go to the element in dest. The false keeps the list in the handler after
    // the write, so it can be changed and closed again below.
    ASSERT_TRUE(woxtest::InUndoStep([&] { return h.Close(&dest, &mask, false); }));
    EXPECT_DOUBLE_EQ(HostParam(target, "iWidth").numbers[0], 0.9);
    EXPECT_EQ(h.GetParamCount(), 9);  // not freed

    // Deleting the element behind the open handler makes the next write fail. Close must then
    // report the error and still release the parameters, or they would stay with a handler that
    // can no longer write them.
    Application::Get().DeleteElement(g);
    h.SetNum("iWidth", 0.2);
    EXPECT_FALSE(woxtest::InUndoStep([&] { return h.Close(); }));
    EXPECT_EQ(h.GetErrCode(), APIERR_DELETED);
    EXPECT_STREQ(h.GetErrContext(), "Close()");
    EXPECT_EQ(h.GetParamCount(), 0);  // released all the same
}

TEST_F(ParamHandlerTest, CopyBetweenHandlers)
{
    vx::CParamHandler a, b, c;
    ASSERT_TRUE(a.OpenElem(Fetch(Place()), false));
    ASSERT_TRUE(b.OpenLibPart(1));
    ASSERT_TRUE(c.OpenLibPart(2));
    ASSERT_TRUE(b.SetNum("iMc", 42, 2, 2));
    EXPECT_TRUE(a.Copy("iMc", b));
    EXPECT_TRUE(a.IsChanged());
    EXPECT_TRUE(a.IsEditMode());
    // The copied parameter keeps its place in the receiving list.
    EXPECT_EQ(a.FindParam("iMc")->index, 5);
    ASSERT_TRUE(b.SetNum("iMc", 43, 2, 2));  // the copy has its own cells
    double v = 0;
    EXPECT_TRUE(a.GetNum("iMc", v, 2, 2));
    EXPECT_DOUBLE_EQ(v, 42);

    // In part 2 iWidth is a text. Copying between unlike kinds is refused with an error code of
    // its own.
    EXPECT_FALSE(a.Copy("iWidth", c));  // a length and a text
    EXPECT_EQ(a.GetErrCode(), vx::kParamErrCopyKinds);
    EXPECT_STREQ(a.GetErrContext(), "Copy");
    EXPECT_FALSE(a.Copy("iNope", b));
}

TEST_F(ParamHandlerTest, CompareParamsWithIgnorePatterns)
{
    vx::CParamHandler a, b;
    ASSERT_TRUE(a.OpenLibPart(1));
    ASSERT_TRUE(b.OpenLibPart(1));
    EXPECT_EQ(a.CompareParams(b), 0);
    // Raises the last parameter from 5 to 6, the only difference large enough to count so far.
    b.SetNum("iLastModPar", 6);
    b.SetNum("iWidth", 0.1 + 5e-5);  // within the tolerance
    EXPECT_NE(a.CompareParams(b), 0);
    // The list ends with a null pointer. A pattern ignores case and may end in a star, so this one
    // covers iLastModPar.
    const char* const ignore[] = {"ILASTMOD*", nullptr};
    EXPECT_EQ(a.CompareParams(b, ignore), 0);
    b.SetNum("iWidth", 0.2);
    b.SetStr("iName", "abd");
    std::vector<std::string> names;
    // With a vector for the names the comparison goes on after the first difference and lists all
    // of them in parameter order, without those ignored.
    EXPECT_NE(a.CompareParams(b, ignore, &names), 0);
    EXPECT_EQ(names, (std::vector<std::string>{"iWidth", "iName"}));
    // Negative because the values in a are the smaller ones: 0.1 against 0.2, "abc" against "abd"
    // and 5 against 6.
    EXPECT_LT(a.CompareParams(b), 0);
}

TEST_F(ParamHandlerTest, CompareArraysWithSortedRows)
{
    vx::CParamHandler a, b;
    ASSERT_TRUE(a.OpenLibPart(1));
    ASSERT_TRUE(b.OpenLibPart(1));
    vx::CParamNumArray x, y;
    ASSERT_TRUE(a.GetArray("iMc", x));
    ASSERT_TRUE(b.GetArray("iMc", y));
    // The same machining rows in another order, one side with an all-zero row more.
    ASSERT_TRUE(y.SetRowCount(3));
    // Afterwards y holds {4, 5, 6}, {0, 0, 0} and {1, 2, 3.0001} against {1, 2, 3} and {4, 5, 6}
    // in x. With sorted rows the two are equal, since the zero row is passed over and 1e-4 lies
    // within the tolerance; row by row they differ.
    for (int c = 0; c < 3; ++c) {
        y.SetCell(0, c, x.GetCell(1, c));
        y.SetCell(1, c, 0);
        y.SetCell(2, c, x.GetCell(0, c) + (c == 2 ? 1e-4 : 0));
    }
    EXPECT_EQ(vx::CompareArrayParam("iMc", a, b, true), 0);
    EXPECT_NE(vx::CompareArrayParam("iMc", a, b, false), 0);
    y.SetCell(2, 0, 9);
    EXPECT_NE(vx::CompareArrayParam("iMc", a, b, true), 0);
    // A parameter that neither side has counts as equal.
    EXPECT_EQ(vx::CompareArrayParam("iNope", a, b, true), 0);

    vx::CParamStrArray s;
    ASSERT_TRUE(b.GetArray("iTexts", s));
    EXPECT_EQ(vx::CompareArrayParam("iTexts", a, b, true), 0);
    s.SetCellW(1, 1, u"z");
    // The empty cell in a sorts before "z" in b, so the result is negative.
    EXPECT_LT(vx::CompareArrayParam("iTexts", a, b, true), 0);
}

TEST_F(ParamHandlerTest, CopyToMemoAndMemoFunctions)
{
    vx::CParamHandler h;
    ASSERT_TRUE(h.OpenLibPart(1));
    API_ElementMemo memo{};
    double a = 0, b = 0;
    ASSERT_EQ(h.CopyToMemo(&memo, &a, &b), NoError);
    // The two numbers come from the parameters named A and B.
    EXPECT_DOUBLE_EQ(a, 1.5);
    EXPECT_DOUBLE_EQ(b, 2.5);
    ASSERT_NE(memo.params, nullptr);
    // Separate handles for the list and for the cells of iMc show that the memo shares nothing
    // with the handler, so each side frees its own.
    EXPECT_NE(memo.params, h.GetMemo().params);
    EXPECT_NE(FindParamInList("imc", memo.params)->value.array, h.FindParam("iMc")->value.array);

    SetMemoInfoString(&memo, "W-1");
    API_ElementMemo dest{};
    ASSERT_EQ(CopyMemoParamsAndInfo(&dest, &memo), NoError);
    EXPECT_EQ(dest.elemInfoString->ToCP1252(), "W-1");
    EXPECT_NE(FindParamInList("iWidth", dest.params), nullptr);
    EXPECT_EQ(FindParamInList("iNope", dest.params), nullptr);

    const API_Guid g = Place();
    // Only dest is changed, and then its list is written to an element that was placed with 0.1.
    FindParamInList("iWidth", dest.params)->value.real = 0.25;
    API_Element mask{};
    EXPECT_EQ(woxtest::InUndoStep([&] { return ChangeElemParams(Fetch(g), &mask, &dest); }), NoError);
    EXPECT_DOUBLE_EQ(HostParam(g, "iWidth").numbers[0], 0.25);
    ACAPI_DisposeElemMemoHdls(&dest);
    ACAPI_DisposeElemMemoHdls(&memo);
}

// 0.05 reaches iWidth, while -1 leaves iLastModPar at 5. A value below zero thus means that the
// parameter is to be left alone.
TEST_F(ParamHandlerTest, OversizeParamsOnlyForValuesNotBelowZero)
{
    vx::CParamHandler h;
    ASSERT_TRUE(h.OpenLibPart(1));
    // One array among the names is enough to make the call fail, even though the other three could
    // be set.
    EXPECT_FALSE(h.SetOversizeParams("A", "B", "iWidth", "iMc", 1, 1, 1));  // an array
    EXPECT_TRUE(h.SetOversizeParams("A", "B", "iWidth", "iLastModPar", 0.05, -1, 0));
    double v = 0;
    h.GetNum("A", v);
    EXPECT_DOUBLE_EQ(v, 0);
    h.GetNum("iWidth", v);
    EXPECT_DOUBLE_EQ(v, 0.05);
    h.GetNum("iLastModPar", v);
    EXPECT_DOUBLE_EQ(v, 5);
}

// Kept outside the test so that the callback can reach it without capturing anything.
std::vector<API_Guid> g_observed;

TEST_F(ParamHandlerTest, ObjectsAreKnownByTheirLibraryPart)
{
    API_Guid first = Place(1), second = Place(2);
    vx::CParamHandler h;
    ASSERT_TRUE(h.OpenElem(Fetch(second), false));
    EXPECT_EQ(h.GetLibInd(), 2);

    // The holder is limited to the main guid of part 1, so of the two objects in the host only the
    // first is collected.
    vx::CAcadObjListHolder holder(Library::Get().ByIndex(1)->mainGuid);
    ASSERT_EQ(holder.CollectByType(API_ObjectID, 0, true), NoError);
    ASSERT_EQ(holder.GetCount(), 1u);
    API_Element e{};
    ASSERT_EQ(holder.GetElem(0, e), NoError);
    EXPECT_EQ(e.header.guid, first);

    // Here the part is given by its library index and not by its guid; the callback is run for the
    // element that gets an observer.
    AttachObserversByLibPart({2}, [](const API_Element& elem, int32_t) { g_observed.push_back(elem.header.guid); });
    EXPECT_EQ(g_observed, std::vector<API_Guid>{second});
    EXPECT_TRUE(hostapp::HostEdits::Get().IsObserved(second));
    EXPECT_FALSE(hostapp::HostEdits::Get().IsObserved(first));
}

// The holder owns the handlers in its cache, and Clear destroys them. What happens to a pending
// change then depends on the kind of handler: the ordinary one writes it and the discarding one
// drops it.
TEST_F(ParamHandlerTest, HolderWritesBackItsCachedHandlersOnClear)
{
    API_Guid kept = Place(), dropped = Place();
    vx::CElemListHolder holder(false);
    auto open = [&](const API_Guid& g, vx::CParamHandler* h) {
        ASSERT_TRUE(h->OpenElem(Fetch(g), true));
        ASSERT_TRUE(h->SetNum("iWidth", 0.4));
        // Ownership passes to the holder here, under the element's guid.
        holder.ParamHandlers()[g].reset(h);
    };
    open(kept, new vx::CParamHandler);
    open(dropped, new vx::CParamHandlerDiscard);
    // Until Clear the new value exists only in the handler, and the host still has the old one.
    EXPECT_DOUBLE_EQ(HostParam(kept, "iWidth").numbers[0], 0.1);
    woxtest::InUndoStep([&] { holder.Clear(); });
    EXPECT_TRUE(holder.ParamHandlers().empty());
    EXPECT_DOUBLE_EQ(HostParam(kept, "iWidth").numbers[0], 0.4);
    EXPECT_DOUBLE_EQ(HostParam(dropped, "iWidth").numbers[0], 0.1);
}

}  // namespace

