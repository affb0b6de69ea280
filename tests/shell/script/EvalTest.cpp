// The formula evaluator: precedence, functions, names and hooks, limits and messages.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "elements/EvalSymHookHandler.h"
#include "shell/script/Eval.h"

namespace {

// Each row pairs a formula with the number it must give; a comparison such as "3=4" gives 1 or 0
// like any other value.
struct ValueCase {
    const char* expression;
    double value;
};

TEST(Eval, ValuesTable)
{
    const ValueCase cases[] = {
        {"2+3*4", 14},
        {"2-3-4", -5},
        {"2^3^2", 64},  // left to right
        {"-2^2", 4},    // the sign belongs to the number
        {"1+2^3*4", 33},
        {"10=2*3+4", 1},
        {"1=1.00000000001", 1},
        {"3=4", 0},
        {"1+2=3", 1},
        {"8/2/2", 2},
        {"2*3^2", 18},
        {"1-2*3+4", -1},
        {"(1+2)*3", 9},
        {"2*(3+4)*2", 28},
        {"((2))", 2},
        {"round(2.5)", 3},
        {"round(-2.5)", -3},
        {"SIN(PI/2)", 1},
        {"cos(0)+1", 2},
        {"2*(3+4", 14},  // closed at the end
        {"(1+2))", 3},   // one extra ')' at the very end
        {"", 0},
        {" \t\r\n", 0},
        {"1.5e2", 150},
        {"  7  ", 7},
        {"2 - -3", 5},
        {"-pi", -3.141592653589793},
    };
    for (const auto& c : cases) {
        // A new evaluator for each row keeps error text and variables of one formula from reaching
        // the next.
        vx::CEval eval;
        // The start value is no row's result, so an evaluation that returned true without storing
        // anything would fail the comparison. The two blank rows depend on this, because they
        // expect a stored 0.
        double v = -999;
        ASSERT_TRUE(eval.Evaluate(c.expression, v)) << c.expression << ": " << eval.ErrorText();
        // The tolerance is for results such as sin(PI/2) that floating point may miss by a little.
        // The evaluator's own '=' is coarser: 1 and 1.00000000001 differ by 1e-11 and still count
        // as equal.
        EXPECT_NEAR(v, c.value, 1e-12) << c.expression;
    }
}

TEST(Eval, ErrorsTable)
{
    // The brackets hold the text at which evaluation stopped, or the name that was not found. In
    // the division row nothing is left, so they are empty; its divisor of 1e-11 already counts as
    // zero.
    const struct {
        const char* expression;
        const char* error;
    } cases[] = {
        {"-(1+2)", "excpected number or variable [-(1+2)]"},
        {"1/0.00000000001", "division by zero []"},
        {"(1+2))+4", "unexpected end of expression, unused part [+4]"},
        {"2 3", "expected operator [3]"},
        {"2+", "excpected number or variable []"},
        {"width*2", "unknown symbol [width]"},
        {"1+#", "excpected number or variable [#]"},
        {"sin 1", "unknown symbol [sin]"},  // a function name needs its '(' right after it
    };
    for (const auto& c : cases) {
        vx::CEval eval;
        double v = 0;
        EXPECT_FALSE(eval.Evaluate(c.expression, v)) << c.expression;
        EXPECT_STREQ(eval.ErrorText(), c.error) << c.expression;
    }
}

TEST(Eval, DepthLimit)
{
    vx::CEval eval;
    double v = 0;
    // The closing parentheses are left out on purpose, since the end of the text closes them. 99
    // levels pass and 100 fail, and the reported rest "1" shows that the last '(' had been
    // consumed when the limit struck.
    std::string deep(99, '(');
    deep += "1";
    EXPECT_TRUE(eval.Evaluate(deep.c_str(), v)) << eval.ErrorText();
    EXPECT_EQ(v, 1);
    std::string tooDeep(100, '(');
    tooDeep += "1";
    EXPECT_FALSE(eval.Evaluate(tooDeep.c_str(), v));
    EXPECT_STREQ(eval.ErrorText(), "recursion overflow [1]");
    // The evaluator is usable again after a failure.
    EXPECT_TRUE(eval.Evaluate("1+1", v));
    EXPECT_EQ(v, 2);
}

TEST(Eval, LongExpressionIsEvaluatedWhole)
{
    vx::CEval eval;
    // Each term adds 1, so a text cut anywhere would give a smaller sum. 5001 ones make 10001
    // characters and must give 5001. The same evaluator serves all sizes, so nothing may be left
    // over from the shorter formula.
    for (size_t ones : {4096u, 5001u, 100000u}) {
        std::string longText = "1";
        for (size_t i = 1; i < ones; ++i)
            longText += "+1";
        double v = 0;
        ASSERT_TRUE(eval.Evaluate(longText.c_str(), v)) << eval.ErrorText();
        EXPECT_EQ(v, double(ones)) << longText.size() << " characters";
        EXPECT_EQ(std::string(eval.Expression()), longText);
    }
    // A long formula that fails names the place where it fails.
    std::string failing = std::string(9000, ' ') + "1+1)x";
    // The extra ')' is tolerated only at the very end. Here an x follows it, so the formula fails,
    // and the 9000 leading blanks must not displace the reported rest.
    double v = 0;
    EXPECT_FALSE(eval.Evaluate(failing.c_str(), v));
    EXPECT_STREQ(eval.ErrorText(), "unexpected end of expression, unused part [x]");
}

// EvaluateX hands back the value directly and turns a failure into a runtime_error. Its text is
// the lowered expression, a colon and the error text, so "Depth*2" is reported as "depth*2".
TEST(Eval, EvaluateXThrowsWithLoweredExpression)
{
    vx::CEval eval;
    EXPECT_EQ(eval.EvaluateX("2*3"), 6);
    try {
        eval.EvaluateX("Depth*2");
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "depth*2: unknown symbol [depth]");
    }
}

// A hook that knows a single name and gives a fixed answer for every other one. The count shows
// how often the evaluator asked it, whether or not it knew the name.
class MapHook : public vx::IEvalSymHook {
public:
    // With the default answer the search goes on to the next hook or the variables; another value
    // lets a test play a hook that fails or answers oddly.
    MapHook(const char* name, double value, int otherwise = kNotFound) : name_(name), value_(value), otherwise_(otherwise) {}
    int LookupSym(const char* name, double& value) override
    {
        ++calls;
        // The comparison is exact, so the name must be given in lower case, the form in which the
        // evaluator asks for it.
        if (name_ == name) {
            value = value_;
            return kFound;
        }
        return otherwise_;
    }
    int calls = 0;

private:
    std::string name_;
    double value_;
    int otherwise_;
};

TEST(Eval, NamesFromHooksAndVariables)
{
    vx::CEval eval;
    // Keys are stored in lower case because the expression is lowered before the look-up; a key
    // with capitals would not be found by "Wall_Thickness".
    eval.variables["wall_thickness"] = 0.2;
    // The key shows that a byte above 127, '$' and brackets can all be part of a name.
    eval.variables["\xE4$[1]"] = 3;
    EXPECT_DOUBLE_EQ(eval.EvaluateX("Wall_Thickness*2"), 0.4);
    EXPECT_DOUBLE_EQ(eval.EvaluateX("-\xC4$[1]"), -3);  // Ä lowered to ä

    MapHook outer("jamb_depth", 0.1);
    MapHook inner("wall_thickness", 0.3);  // hides the variable
    {
        // The handler puts itself into eval.symHook for its lifetime and puts the previous hook
        // back when it goes. Handlers must therefore end in the reverse order of their creation,
        // which the nested blocks ensure.
        vx::CEvalSymHookHandler first(eval, &outer);
        EXPECT_EQ(eval.symHook, &first);
        {
            vx::CEvalSymHookHandler second(eval, &inner);
            // The inner hook does not know jamb_depth, so the outer one supplies 0.1. For
            // wall_thickness it answers 0.3 before the variable's 0.2 is considered, which makes
            // 0.4.
            EXPECT_DOUBLE_EQ(eval.EvaluateX("jamb_depth+wall_thickness"), 0.4);
            EXPECT_EQ(inner.calls, 2);  // asked first for both names
        }
        EXPECT_EQ(eval.symHook, &first);
        EXPECT_DOUBLE_EQ(eval.EvaluateX("jamb_depth+wall_thickness"), 0.3);  // variable again
    }
    EXPECT_EQ(eval.symHook, nullptr);
    double v = 0;
    EXPECT_FALSE(eval.Evaluate("jamb_depth", v));
    EXPECT_STREQ(eval.ErrorText(), "unknown symbol [jamb_depth]");
}

TEST(Eval, HookFailureStopsTheEvaluation)
{
    vx::CEval eval;
    eval.variables["x"] = 1;
    // This hook finds y but reports failure for x. The evaluation ends there with an empty error
    // text, although a variable x exists.
    MapHook failing("y", 2, vx::IEvalSymHook::kFailed);
    // An answer that is none of the named results also ends the search without trying the variable
    // x, but it is reported as an unknown symbol.
    MapHook odd("y", 2, 7);
    double v = 0;
    eval.symHook = &failing;
    EXPECT_FALSE(eval.Evaluate("y+x", v));  // the variable x is never reached
    EXPECT_STREQ(eval.ErrorText(), "");
    eval.symHook = &odd;
    EXPECT_FALSE(eval.Evaluate("y+x", v));
    EXPECT_STREQ(eval.ErrorText(), "unknown symbol [x]");
}

// A derived evaluator can add names of its own by answering 0 with the value set. Other names must
// be passed on to the base method, or variables and hooks would no longer be found.
class OwnNames : public vx::CEval {
public:
    int GetVariable(const char* name, double& value) override
    {
        if (std::string(name) == "ui_zoff") {
            value = 0.5;
            return 0;
        }
        return CEval::GetVariable(name, value);
    }
};

TEST(Eval, DerivedLookup)
{
    OwnNames eval;
    EXPECT_DOUBLE_EQ(eval.EvaluateX("UI_ZOFF*4"), 2);
}

}  // namespace
