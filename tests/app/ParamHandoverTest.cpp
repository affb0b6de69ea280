// The parameter list a memo hands out is the add-on's own copy: writing into it changes the
// model only through an element change inside a step, two lists of one element are apart,
// and a list outlives the element and the step it came from. The element change takes a
// list exactly as the host reads one (ParamsFromHandle), however it stores it.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "GSRoot.h"
#include "HostApp.h"
#include "HostEdits.h"
#include "HostFixture.h"
#include "ParamMemo.h"
#include "PlankObjects.h"
#include "UndoStep.h"
#include "UniString.h"
#include "shell/ApiForward.h"

namespace {

using hostapp::Application;
using hostapp::ElementRec;
using hostapp::HostEdits;
using hostapp::LibParam;

// Get asks for both parts and Change gives both back by default, so a memo goes into a commit with
// the same parts it was fetched with.
constexpr uint64_t kParamsAndId = APIMemoMask_AddPars | APIMemoMask_ElemInfoString;

// A test gets a memo with Get, writes into it through Find, commits it with Change and compares
// Model() with what Read makes of the same memo. The state they share is plank_, which names the
// element all of them work on.
class ParamHandover : public woxtest::HostFixture {
public:
    void SetUp() override
    {
        // The order matters: the plank is placed from part_, so the library has to be loaded
        // first, and both come after the base fixture's own set-up.
        HostFixture::SetUp();
        part_ = woxtest::LoadDataLibrary();
        plank_ = woxtest::PlacePlankObject(part_, {1, 2, 0, 0}, {{"iEndX", {2.0}}}).guid;
    }

    // Looks the element up anew at each call and finds it even when it is deleted, which the
    // delete case relies on. The reference is to the model's live record, so a state to compare
    // with later has to be copied out. plank_ must name an element the model knows, since the
    // result is dereferenced at once.
    const ElementRec& Model() const { return *Application::View().FindAnyElement(plank_); }

    // A list of the plank as the add-on gets it.
    API_ElementMemo Get() const
    {
        // The caller owns the memo's handles and has to dispose them. The check below is an EXPECT
        // because an ASSERT cannot be used in a function that returns a value.
        API_ElementMemo memo{};
        EXPECT_EQ(ACAPI_Element_GetMemo(&plank_, &memo, kParamsAndId), NoError);
        return memo;
    }

    // Returns a pointer into the list's own block, so a write through it is a write into the memo.
    // It holds until the list is resized or disposed. Names are compared with regard to case.
    API_AddParType* Find(API_ElementMemo& memo, const char* name) const
    {
        // The list carries no count: the number of records is the handle's size divided by the
        // size of one record.
        const size_t n = size_t(BMGetHandleSize(reinterpret_cast<GSHandle>(memo.params))) / sizeof(API_AddParType);
        for (size_t i = 0; i < n; ++i)
            if (std::strcmp((*memo.params)[i].name, name) == 0)
                return &(*memo.params)[i];
        // A missing name fails the test but still gives the first record, so that a caller that
        // writes through the result at once does not meet a null pointer. The list must have at
        // least one record for this.
        ADD_FAILURE() << "no parameter " << name;
        return &(*memo.params)[0];
    }

    // Turns the memo's list into the model's form with the host's own reader, so expected and
    // actual values compare as LibParam. The result is a separate list that can still be compared
    // after the memo is written again.
    static std::vector<LibParam> Read(const API_ElementMemo& memo)
    {
        std::vector<LibParam> list;
        std::string why;
        EXPECT_EQ(hostapp::ParamsFromHandle(memo.params, list, why), NoError) << why;
        return list;
    }

    // The element change the add-on's commit makes: the record unchanged, the list given.
    GSErrCode Change(API_ElementMemo& memo, uint64_t mask = kParamsAndId)
    {
        // Each call opens an undo step of its own and passes the change's error code out, so one
        // Undo() takes back one Change().
        return woxtest::InUndoStep([&] {
            // The record is read afresh inside the step and the mask is left zero, so no field of
            // it is marked as changed. The result of the read is not looked at: for a deleted
            // plank the code that counts is the one the change returns.
            API_Element e{}, noMask{};
            e.header.guid = plank_;
            ACAPI_Element_Get(&e);
            return ACAPI_Element_Change(&e, &noMask, &memo, mask, true);
        });
    }

    int32_t part_ = 0;
    // Set by SetUp, and set again for each case of the first test.
    API_Guid plank_{};
};

// Writes into a list handed out: the model keeps its parameters until the list is committed,
// and a second list of the same element keeps what it was given.
TEST_F(ParamHandover, AListHandedOutIsTheAddOnsOwn)
{
    // The cases get the fixture as an argument, so the table can be built before the plank a case
    // works on is placed.
    struct Case {
        const char* name;
        std::function<void(ParamHandover&)> run;
    };
    const std::vector<Case> cases = {
        {"write before commit: model unchanged, then the list's values",
         [](ParamHandover& t) {
             // A copy, not a reference: Model() gives the live record, which the commit below
             // changes.
             const std::vector<LibParam> before = t.Model().params;
             API_ElementMemo memo = t.Get();
             t.Find(memo, "iEndX")->value.real = 7.5;
             // An array parameter holds a handle in its value, so this write goes to a second
             // block beside the record. A host that copied the records but shared the array blocks
             // would show the 4.25 in the model before the commit.
             reinterpret_cast<double*>(*t.Find(memo, "iMc")->value.array)[3] = 4.25;
             EXPECT_EQ(t.Model().params, before);
             ASSERT_EQ(t.Change(memo), NoError);
             EXPECT_EQ(t.Model().params, Read(memo));
             ACAPI_DisposeElemMemoHdls(&memo);
             ASSERT_TRUE(HostEdits::Get().Undo());
             EXPECT_EQ(t.Model().params, before);
         }},
        {"two lists of one element are apart",
         [](ParamHandover& t) {
             API_ElementMemo a = t.Get(), b = t.Get();
             // What b held before a was written, and so also the plank's state at the start, with
             // iEndX at 2.0.
             const std::vector<LibParam> given = Read(b);
             t.Find(a, "iEndX")->value.real = 3.0;
             EXPECT_EQ(Read(b), given);
             ASSERT_EQ(t.Change(a), NoError);
             EXPECT_EQ(Read(b), given);
             EXPECT_NE(t.Model().params, given);
             // The commit of b puts iEndX back from 3.0 to 2.0: a list replaces the parameters as
             // a whole, and what a had changed is not merged in.
             ASSERT_EQ(t.Change(b), NoError);
             EXPECT_EQ(t.Model().params, given);
             ACAPI_DisposeElemMemoHdls(&a);
             ACAPI_DisposeElemMemoHdls(&b);
         }},
        {"disposed unwritten: nothing changes",
         [](ParamHandover& t) {
             const std::vector<LibParam> before = t.Model().params;
             // The depth is compared again after the disposal, to show that fetching and disposing
             // a memo leaves no undo step.
             const size_t steps = HostEdits::Get().UndoDepth();
             API_ElementMemo memo = t.Get();
             ACAPI_DisposeElemMemoHdls(&memo);
             EXPECT_EQ(memo.params, nullptr);
             EXPECT_EQ(t.Model().params, before);
             EXPECT_EQ(HostEdits::Get().UndoDepth(), steps);
             // Fetched again after the first list is gone, which shows that disposing it freed
             // none of the model's own arrays.
             API_ElementMemo again = t.Get();
             EXPECT_EQ(Read(again), before);
             ACAPI_DisposeElemMemoHdls(&again);
         }},
        {"kept after the element is deleted: readable, refused as a change",
         [](ParamHandover& t) {
             API_ElementMemo memo = t.Get();
             const std::vector<LibParam> given = Read(memo);
             woxtest::InUndoStep([&] {
                 // The delete takes a handle of element heads. One zeroed head with just the guid
                 // set names the plank, and the handle is the test's to free afterwards.
                 API_Elem_Head** heads = reinterpret_cast<API_Elem_Head**>(BMAllocateHandle(sizeof(API_Elem_Head), 0, 0));
                 (*heads)[0] = {};
                 (*heads)[0].guid = t.plank_;
                 EXPECT_EQ(ACAPI_Element_Delete(heads, 1), NoError);
                 GSHandle h = reinterpret_cast<GSHandle>(heads);
                 BMKillHandle(&h);
             });
             // The memo was fetched before the delete and is still read here, so its records and
             // array blocks must not belong to the element.
             EXPECT_EQ(Read(memo), given);
             t.Find(memo, "iEndX")->value.real = 9.0;
             EXPECT_EQ(t.Change(memo), APIERR_DELETED);
             EXPECT_TRUE(t.Model().deleted);
             EXPECT_EQ(t.Model().params, given);
             ACAPI_DisposeElemMemoHdls(&memo);
             // The refused change's command is a step of its own, with nothing in it.
             ASSERT_TRUE(HostEdits::Get().Undo());
             EXPECT_TRUE(t.Model().deleted);
             // The second undo takes back the delete. The parameters are those of the start, with
             // iEndX at 2.0, since the refused 9.0 never reached the model.
             ASSERT_TRUE(HostEdits::Get().Undo());
             EXPECT_FALSE(t.Model().deleted);
             EXPECT_EQ(t.Model().params, given);
         }},
        {"kept after its step is undone: holds the step's values, committed again",
         [](ParamHandover& t) {
             const std::vector<LibParam> before = t.Model().params;
             API_ElementMemo memo = t.Get();
             t.Find(memo, "iEndX")->value.real = 5.0;
             ASSERT_EQ(t.Change(memo), NoError);
             const std::vector<LibParam> after = t.Model().params;
             ASSERT_TRUE(HostEdits::Get().Undo());
             EXPECT_EQ(t.Model().params, before);
             // The model is back at 2.0 while the memo still holds 5.0: undo works on the model
             // and leaves lists already handed out alone.
             EXPECT_EQ(Read(memo), after);
             // This is a new change made from the kept memo, not a redo, so it opens a step of its
             // own and the undo below takes back just that one.
             ASSERT_EQ(t.Change(memo), NoError);
             EXPECT_EQ(t.Model().params, after);
             ASSERT_TRUE(HostEdits::Get().Undo());
             EXPECT_EQ(t.Model().params, before);
             ACAPI_DisposeElemMemoHdls(&memo);
         }},
        {"two lists committed in one step, the first after a change of the record alone: undo restores the first "
         "state",
         [](ParamHandover& t) {
             const std::vector<LibParam> before = t.Model().params;
             // Kept as a copy because the first change in the step writes the record, and undo has
             // to give it back to the byte.
             const API_Element recordBefore = t.Model().rec;
             API_ElementMemo a = t.Get(), b = t.Get();
             t.Find(a, "iEndX")->value.real = 3.0;
             t.Find(b, "iEndX")->value.real = 4.0;
             t.Find(b, "iHeight")->value.real = 0.3;
             woxtest::InUndoStep([&] {
                 API_Element e{}, mask{};
                 e.header.guid = t.plank_;
                 ACAPI_Element_Get(&e);
                 // With no memo and a zero memo mask this change concerns the record alone. It
                 // comes first so that the step already knows the element before its parameters
                 // change; undo must still bring back the parameters from before the step.
                 EXPECT_EQ(ACAPI_Element_Change(&e, &mask, nullptr, 0, true), NoError);
                 EXPECT_EQ(ACAPI_Element_Change(&e, &mask, &a, kParamsAndId, true), NoError);
                 // Inside the open step the model already shows a's values, before b replaces
                 // them.
                 EXPECT_EQ(t.Model().params, Read(a));
                 EXPECT_EQ(ACAPI_Element_Change(&e, &mask, &b, kParamsAndId, true), NoError);
             });
             EXPECT_EQ(t.Model().params, Read(b));
             ASSERT_TRUE(HostEdits::Get().Undo());
             EXPECT_EQ(t.Model().params, before);
             EXPECT_EQ(std::memcmp(&t.Model().rec, &recordBefore, sizeof recordBefore), 0);
             // Redo leads to the state at the end of the step, iEndX 4.0 and iHeight 0.3 from b,
             // and not to the 3.0 that a set on the way.
             ASSERT_TRUE(HostEdits::Get().Redo());
             EXPECT_EQ(t.Model().params, Read(b));
             ACAPI_DisposeElemMemoHdls(&a);
             ACAPI_DisposeElemMemoHdls(&b);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh plank for each case, so that the writes, the delete and the undo steps of one
        // case do not decide the start of the next. The lambdas read plank_ when they run and so
        // meet the new one.
        plank_ = woxtest::PlacePlankObject(part_, {1, 2, 0, 0}, {{"iEndX", {2.0}}}).guid;
        c.run(*this);
    }
}

// What a committed list gives the model, whichever way the host takes it: after every change
// the model's list equals the host's own reading of the list; a refused change leaves it.
TEST_F(ParamHandover, TheModelTakesTheListAsTheHostReadsIt)
{
    struct Case {
        const char* name;
        // Writes into the memo before the commit. The expected code then tells whether the model
        // has to equal the list or stay as it was.
        std::function<void(ParamHandover&, API_ElementMemo&)> edit;
        GSErrCode expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<Case> cases = {
        {"nothing written", [](ParamHandover&, API_ElementMemo&) {}, NoError},
        {"numbers of the same shape, a negative zero and a NaN among them",
         [nan](ParamHandover& t, API_ElementMemo& m) {
             // These two values are where == misleads: -0.0 equals 0.0, so a lost sign would pass,
             // and a NaN does not equal itself, so a kept one would fail. The check further down
             // therefore compares numbers as bytes.
             t.Find(m, "iEndX")->value.real = -0.0;
             t.Find(m, "iWidth")->value.real = nan;
             t.Find(m, "iHeight")->value.real = 0.35;
             reinterpret_cast<double*>(*t.Find(m, "iMc")->value.array)[15] = -2.5;
         },
         NoError},
        {"an array grown by a row",
         [](ParamHandover& t, API_ElementMemo& m) {
             API_AddParType* mc = t.Find(m, "iMc");
             // Two rows in 32 cells make 16 to a row, so cell 20 written below is the fifth of the
             // new row (20 - 16 = 4). The shape and the handle's size have to grow together.
             mc->dim1 = 2;
             mc->value.array = BMReallocHandle(mc->value.array, 32 * sizeof(double), ALLOCATE_CLEAR, 0);
             reinterpret_cast<double*>(*mc->value.array)[20] = 1.5;
         },
         NoError},
        {"an array whose handle is shorter than its cells",
         [](ParamHandover& t, API_ElementMemo& m) {
             API_AddParType* tbl = t.Find(m, "iProjTbl");
             // The handle is cut to two cells while the dimensions stay, so the shape asks for
             // more than the block holds. The expected list comes from the host's own reading, so
             // the test fixes no value for the missing cells.
             tbl->value.array = BMReallocHandle(tbl->value.array, 2 * sizeof(double), 0, 0);
             reinterpret_cast<double*>(*tbl->value.array)[1] = 6.0;
         },
         NoError},
        {"a text and a text array",
         [](ParamHandover& t, API_ElementMemo& m) {
             const std::u16string text = u"Kuusi \u00e4\u00f6";
             // One unit more than the text's length is copied, so that the terminator goes along
             // and ends the new text even where an older, longer one stood.
             std::memcpy(t.Find(m, "iQuality")->value.uStr, text.c_str(), (text.size() + 1) * sizeof(char16_t));
             API_AddParType* str = t.Find(m, "iMcStr");
             // Five units, 'a', 0, 'b', 'c', 0: two terminated texts one after the other, "a" and
             // "bc", to match dim1 = 2. sizeof counts the closing zero too.
             const char16_t cells[] = u"a\0bc";
             str->dim1 = 2;
             str->value.array = BMReallocHandle(str->value.array, sizeof cells, 0, 0);
             std::memcpy(*str->value.array, cells, sizeof cells);
         },
         NoError},
        {"a number turned into a text, and a name changed",
         [](ParamHandover& t, API_ElementMemo& m) {
             API_AddParType* r = t.Find(m, "iPriority");
             r->typeID = APIParT_CString;
             // The value is a union, so the bytes of the old number would otherwise stand behind
             // the 'x' and be read as more text.
             std::memset(r->value.uStr, 0, sizeof r->value.uStr);
             r->value.uStr[0] = u'x';
             std::strcpy(t.Find(m, "iFill")->name, "iFilled");
         },
         NoError},
        {"a record fewer: the whole list",
         [](ParamHandover&, API_ElementMemo& m) {
             GSHandle h = reinterpret_cast<GSHandle>(m.params);
             const GSSize size = BMGetHandleSize(h);
             // The array handle of the last record is freed before the list is shortened, because
             // that record holds the pointer to it and is cut off.
             API_AddParType& last = (*m.params)[size / sizeof(API_AddParType) - 1];
             if (last.typeMod == API_ParArray)
                 BMKillHandle(&last.value.array);
             BMReallocHandle(h, size - GSSize(sizeof(API_AddParType)), 0, 0);
         },
         NoError},
        {"a record of an unknown type after written numbers: refused, nothing taken",
         [](ParamHandover& t, API_ElementMemo& m) {
             // Written so that a half-taken list would show: if the host stored records as it read
             // them, the model would have 11.0 after the refusal.
             t.Find(m, "iEndX")->value.real = 11.0;
             t.Find(m, "iShowIDSep")->typeID = API_AddParID(99);
         },
         APIERR_BADPARS},
        {"an array of no rows after written numbers: refused, nothing taken",
         [](ParamHandover& t, API_ElementMemo& m) {
             t.Find(m, "iEndX")->value.real = 11.0;
             // The record still says it is an array, so zero rows contradict its type and the list
             // is refused.
             t.Find(m, "iMc")->dim1 = 0;
         },
         APIERR_BADPARS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both are taken anew for each case. The plank is not replaced here; the last undo of a
        // successful case brings it back for the next one.
        const std::vector<LibParam> before = Model().params;
        const std::string idBefore = Model().idText;
        API_ElementMemo memo = Get();
        c.edit(*this, memo);
        *memo.elemInfoString = GS::UniString(u"P-1");
        // Read expects success itself, so it is not called for a list that is meant to be refused.
        // It runs before the commit, so the expectation is what the memo held when it was given.
        const std::vector<LibParam> given = c.expected == NoError ? Read(memo) : std::vector<LibParam>();
        ASSERT_EQ(Change(memo), c.expected);
        // Compared as bytes too: a negative zero and a NaN are what the list held.
        const auto expectModelHolds = [&](const std::vector<LibParam>& list) {
            // The sizes must agree before the loop indexes both lists. A failed ASSERT here leaves
            // just this lambda, not the test.
            ASSERT_EQ(Model().params.size(), list.size());
            for (size_t i = 0; i < list.size(); ++i) {
                EXPECT_EQ(Model().params[i].name, list[i].name);
                EXPECT_EQ(Model().params[i].kind, list[i].kind);
                EXPECT_EQ(Model().params[i].dim1, list[i].dim1);
                EXPECT_EQ(Model().params[i].dim2, list[i].dim2);
                EXPECT_EQ(Model().params[i].strings, list[i].strings);
                ASSERT_EQ(Model().params[i].numbers.size(), list[i].numbers.size()) << list[i].name;
                // An empty vector may have a null data pointer, which memcmp must not be given, so
                // entries without numbers are skipped.
                if (!list[i].numbers.empty()) {
                    EXPECT_EQ(std::memcmp(Model().params[i].numbers.data(), list[i].numbers.data(),
                                          list[i].numbers.size() * sizeof(double)),
                              0)
                        << list[i].name;
                }
            }
        };
        if (c.expected == NoError) {
            expectModelHolds(given);
            EXPECT_EQ(Model().idText, "P-1");
            // Undo and redo give back each list to the byte.
            ASSERT_TRUE(HostEdits::Get().Undo());
            expectModelHolds(before);
            ASSERT_TRUE(HostEdits::Get().Redo());
            expectModelHolds(given);
            EXPECT_EQ(Model().idText, "P-1");
            ASSERT_TRUE(HostEdits::Get().Undo());
        }
        // Holds for both outcomes: a successful change has been undone by now, and a refused one
        // must have left the parameters and the id alone, although the memo carried "P-1".
        EXPECT_EQ(Model().params, before);
        EXPECT_EQ(Model().idText, idBefore);
        ACAPI_DisposeElemMemoHdls(&memo);
    }
}

// A part the element cannot take refuses the whole change: parameters read before it stay
// out of the model.
TEST_F(ParamHandover, ARefusedPartKeepsTheParametersOut)
{
    const std::vector<LibParam> before = Model().params;
    API_ElementMemo memo = Get();
    Find(memo, "iEndX")->value.real = 8.0;
    // Four points given to a library object, which has no polygon to take them. The handle belongs
    // to the memo from here on and goes with it at disposal.
    memo.coords = BMAllocateHandle(GSSize(4 * sizeof(API_Coord)), ALLOCATE_CLEAR, 0);
    // Both masks are passed, so the valid parameter list travels with the part that is refused.
    EXPECT_EQ(Change(memo, kParamsAndId | APIMemoMask_Polygon), APIERR_BADPARS);
    EXPECT_EQ(Model().params, before);
    ACAPI_DisposeElemMemoHdls(&memo);
}

// A list as the host hands it out: each record zero but for its type, position, name, shape
// and value, whatever the value's length, and the whole list read back as it was given.
TEST(ParamListRecords, ZeroButForTheirFields)
{
    // Longer than a record's name field, to meet the cut to sizeof name - 1 characters that is
    // checked below.
    const std::string longName(40, 'n');
    std::vector<LibParam> given;
    const auto add = [&](const std::string& name, const std::string& kind, int32_t dim1, int32_t dim2,
                         std::vector<double> numbers, std::vector<std::string> strings) {
        given.push_back(LibParam{name, kind, dim1, dim2, std::move(numbers), std::move(strings)});
    };
    // The checks at the end use fixed positions in this list: 0 is A, 1 iEmpty, 2 iOne, 3 to 11
    // the nine texts, 12 iNoValue, 13 iRows, 14 iWords, 15 the long name, 16 iTitle. An entry put
    // in between moves them.
    add("A", "length", 0, 0, {-0.0}, {});
    add("iEmpty", "string", 0, 0, {}, {""});
    add("iOne", "string", 0, 0, {}, {"x"});
    // The lengths lie on both sides of 32, 64 and 256 units. The letter depends on the length, 31
    // giving 'f' and 32 giving 'g' for instance.
    for (size_t len : {31u, 32u, 63u, 64u, 100u, 254u, 255u, 256u, 400u})
        add("iText" + std::to_string(len), "string", 0, 0, {}, {std::string(len, char('a' + len % 26))});
    add("iNoValue", "integer", 0, 0, {}, {});
    add("iRows", "real", 3, 2, {1, 2, 3, 4, 5, 6}, {});
    add("iWords", "string", 2, 0, {}, {"one", "two"});
    add(longName, "angle", 0, 0, {1.5}, {});
    add("iTitle", "title", 0, 0, {0.0}, {});

    // The list is made where other bytes stood just before (the allocator hands the block
    // freed last to a request of its size), so that zeros are the host's own.
    GSHandle dirty = BMAllocateHandle(GSSize(given.size() * sizeof(API_AddParType)), 0, 0);
    ASSERT_NE(dirty, nullptr);
    std::memset(*dirty, 0xA5, given.size() * sizeof(API_AddParType));
    // The block's address is noted before the handle is freed, to tell afterwards whether the list
    // was really made in the dirtied block.
    const void* dirtyAt = *dirty;
    BMKillHandle(&dirty);
    API_AddParType** list = nullptr;
    ASSERT_EQ(hostapp::ParamsToHandle(given, &list), NoError);
#if !defined(WOX_SANITIZE)
    // The sanitizer's allocator keeps freed blocks back (and fills new ones with bytes of its own).
    EXPECT_EQ(static_cast<const void*>(*list), dirtyAt) << "the list was made in fresh memory";
#else
    (void)dirtyAt;
#endif
    ASSERT_EQ(size_t(BMGetHandleSize(reinterpret_cast<GSHandle>(list))), given.size() * sizeof(API_AddParType));
    for (size_t i = 0; i < given.size(); ++i) {
        SCOPED_TRACE(given[i].name);
        const API_AddParType& r = (*list)[i];
        const LibParam& p = given[i];
        EXPECT_EQ(r.typeID, hostapp::ParamKindToType(p.kind));
        // Positions count from 1, so the record at i = 0 has index 1.
        EXPECT_EQ(r.index, int16_t(i + 1));
        EXPECT_EQ(r.typeMod, p.dim1 == 0 ? API_ParSimple : API_ParArray);
        EXPECT_EQ(std::string(r.name, strnlen(r.name, sizeof r.name)), p.name.substr(0, sizeof r.name - 1));
        EXPECT_EQ(r.dim1, p.dim1);
        EXPECT_EQ(r.dim2, p.dim2);
        // Every byte but those of the fields above and of the value as written is zero.
        API_AddParType fields{};
        // The whole struct is cleared by bytes because the initializer need not zero the padding,
        // and the memcmp below compares padding too.
        std::memset(static_cast<void*>(&fields), 0, sizeof fields);
        fields.typeID = r.typeID;
        fields.typeMod = r.typeMod;
        fields.index = r.index;
        std::memcpy(fields.name, r.name, sizeof r.name);
        fields.dim1 = r.dim1;
        fields.dim2 = r.dim2;
        if (p.dim1 != 0) {
            ASSERT_NE(r.value.array, nullptr);
            // The handle's address differs from run to run, so it is taken over from the record
            // once it is known not to be null. What the array holds is checked through the
            // read-back.
            fields.value.array = r.value.array;
        } else if (p.IsString()) {
            const std::u16string u = GS::UTF8ToUTF16(p.strings[0]);
            // One unit is kept for the terminator, so the texts of 256 and 400 characters are both
            // expected with 255. The zero after the text is already there from the memset.
            const size_t n = std::min<size_t>(u.size(), API_UAddParStrLen - 1);
            std::memcpy(fields.value.uStr, u.data(), n * sizeof(char16_t));
        } else {
            // A number parameter without a value, iNoValue here, is handed out as 0.0.
            fields.value.real = p.numbers.empty() ? 0.0 : p.numbers[0];
        }
        EXPECT_EQ(std::memcmp(&fields, &r, sizeof r), 0);
    }
    std::vector<LibParam> read;
    std::string why;
    ASSERT_EQ(hostapp::ParamsFromHandle(list, read, why), NoError) << why;
    ASSERT_EQ(read.size(), given.size());
    // An empty text comes back as one empty string, not as an entry without strings.
    EXPECT_EQ(read[1].strings, std::vector<std::string>{""});
    EXPECT_EQ(read[3].strings[0], given[3].strings[0]);  // 31 characters
    EXPECT_EQ(read[9].strings[0], given[9].strings[0]);  // 255 characters, the most a record holds
    EXPECT_EQ(read[10].strings[0], given[10].strings[0].substr(0, API_UAddParStrLen - 1));
    // Equality cannot tell -0.0 from 0.0, so the sign bit is asked for.
    EXPECT_TRUE(std::signbit(read[0].numbers[0]));
    EXPECT_EQ(read[13].numbers, given[13].numbers);
    EXPECT_EQ(read[14].strings, given[14].strings);
    hostapp::DisposeParamsHandle(&list);
    EXPECT_EQ(list, nullptr);
}

}  // namespace
