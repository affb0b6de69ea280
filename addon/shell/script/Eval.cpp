/*
 * Evaluates a formula in one pass from left to right, without building a tree. Evaluate keeps a
 * lower-cased copy of the text and sets pos_ to its start; ReadOperand and ReadOperator move pos_
 * on, and EvaluateLevel combines what they return, calling itself for tighter operators and,
 * through ReadOperand, for parentheses. An error leaves any depth by throwing Failure, which
 * Evaluate turns into false. pos_ points into expression_, so a hook or GetVariable must not start
 * another evaluation on the same object.
 */
#include "shell/script/Eval.h"

#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "shell/TextUtils.h"

namespace vx {

namespace {

constexpr int kMaxDepth = 100;
constexpr double kEqualTol = 1e-10;
constexpr double kPi = 3.141592653589793;

// Zero ranks below every operator, so ')' and the end of the text cannot start a deeper level.
int Strength(char op)
{
    switch (op) {
    case '=': return 1;
    case '+':
    case '-': return 2;
    case '*':
    case '/': return 3;
    case '^': return 4;
    default: return 0;  // ')' and the end of the text
    }
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool IsNameStart(char ch)
{
    // Where char is signed, 0xC5 arrives as a negative number and would match none of the cases
    // below without the cast.
    auto c = static_cast<unsigned char>(ch);
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
        return true;
    switch (c) {
    case 0xC5: case 0xC4: case 0xD6: case 0xE5: case 0xE4: case 0xF6:  // Å Ä Ö å ä ö
    case '[': case ']': case '_': case '$': case '%': case 0xA3: case '&': case '.': case '@':
        return true;
    default:
        return false;
    }
}

bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9'); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

CEval::CEval()
{
    errorText_[0] = 0;
}

CEval::~CEval() = default;

int CEval::GetVariable(const char* name, double& value)
{
    auto it = variables.find(name);
    if (it == variables.end())
        return 1;
    value = it->second;
    return 0;
}

void CEval::Fail(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    VFormatText(errorText_, sizeof errorText_, format, args);
    va_end(args);
    throw Failure{};
}

void CEval::FailQuiet() { throw Failure{}; }

bool CEval::Evaluate(const char* expression, double& value)
{
    value = 0;
    errorText_[0] = 0;
    expression_ = expression != nullptr ? expression : "";
    AnsiLowerInPlace(&expression_[0]);
    depth_ = 0;
    pos_ = expression_.c_str();
    try {
        const char* p = pos_;
        while (IsBlank(*p))
            ++p;
        // A blank formula succeeds with 0; without this test ReadOperand would fail for want of an
        // operand.
        if (*p == 0)
            return true;
        char op = 0;
        double result = 0;
        // Starting from 0 and '+' turns the first operand into 0 + operand, so the loop needs no
        // special first step.
        EvaluateLevel(0, '+', true, result, op);
        // A ')' that closes nothing is accepted at the very end only.
        while (IsBlank(*pos_))
            ++pos_;
        if (*pos_ != 0)
            Fail("unexpected end of expression, unused part [%s]", pos_);
        value = result;
        return true;
    } catch (const Failure&) {
        return false;
    }
}

double CEval::EvaluateX(const char* expression)
{
    double value = 0;
    if (!Evaluate(expression, value))
        ThrowRuntimeError("%s: %s", expression_.c_str(), errorText_);
    return value;
}

// One level of precedence climbing: the pending value and operator wait for the operand
// that follows; tighter operators after it are evaluated first, one level deeper.
bool CEval::EvaluateLevel(double pending, char pendingOp, bool outermost, double& value, char& op)
{
    // Parentheses and tighter operators both count. A throw skips the decrement at the end, which
    // is why Evaluate sets depth_ back to 0.
    if (++depth_ > kMaxDepth)
        Fail("recursion overflow [%s]", pos_);
    for (;;) {
        double operand = ReadOperand();
        char next = ReadOperator();
        // A loop, since the operator handed back may still be tighter than the pending one: in
        // 1+2^3*4 the first descent gives 8 and '*', the second gives 32, and only then is 1
        // added.
        while (Strength(next) > Strength(pendingOp))
            EvaluateLevel(operand, next, false, operand, next);
        const char applied = pendingOp;
        pending = ApplyOperator(applied, pending, operand);
        pendingOp = next;
        if (next == ')' || next == 0)
            break;
        // An inner level hands a weaker operator back to its caller. The outermost one has no
        // caller to take it and goes on: 1+1=2 adds up to 2, then compares, giving 1.
        if (Strength(next) < Strength(applied) && !outermost)
            break;
    }
    --depth_;
    value = pending;
    op = pendingOp;
    return true;
}

double CEval::ApplyOperator(char op, double a, double b)
{
    switch (op) {
    case '=': return std::fabs(a - b) < kEqualTol ? 1.0 : 0.0;
    case '+': return a + b;
    case '-': return a - b;
    case '*': return a * b;
    case '/':
        // The tolerance is absolute, so a divisor such as 1e-11 counts as zero too.
        if (std::fabs(b) < kEqualTol)
            Fail("division by zero [%s]", pos_);
        return a / b;
    case '^': return std::pow(a, b);
    default: return b;
    }
}

char CEval::ReadOperator()
{
    while (IsBlank(*pos_))
        ++pos_;
    char c = *pos_;
    // strchr also finds the terminating zero, so without this return pos_ would step beyond the
    // end of the text.
    if (c == 0)
        return 0;
    if (std::strchr("=+-*/^)", c) == nullptr)
        Fail("expected operator [%s]", pos_);
    ++pos_;
    while (IsBlank(*pos_))
        ++pos_;
    return c;
}

double CEval::ReadOperand()
{
    while (IsBlank(*pos_))
        ++pos_;

    // A parenthesised part, alone or as a function's argument; a missing ')' at the end
    // of the text is accepted.
    auto inner = [this]() {
        double v = 0;
        char op = 0;
        EvaluateLevel(0, '+', true, v, op);
        return v;
    };
    if (*pos_ == '(') {
        ++pos_;
        return inner();
    }
    static const struct {
        const char* name;
        double (*fn)(double);
    } kFunctions[] = {{"sin(", [](double x) { return std::sin(x); }},
                      {"cos(", [](double x) { return std::cos(x); }},
                      {"round(", [](double x) { return std::round(x); }}};
    // The '(' is part of the match and must follow the name directly; in "sin (1)" the word sin is
    // looked up as a variable.
    for (const auto& f : kFunctions) {
        size_t n = std::strlen(f.name);
        if (std::strncmp(pos_, f.name, n) == 0) {
            pos_ += n;
            return f.fn(inner());
        }
    }

    bool negative = *pos_ == '-';
    const char* start = negative ? pos_ + 1 : pos_;
    // Asking for a digit first keeps names like inf and nan away from strtod, which would read
    // them as numbers. strtod starts at pos_ and so takes the sign itself.
    if (IsDigit(*start)) {
        char* end = nullptr;
        double v = std::strtod(pos_, &end);
        pos_ = end;
        return v;
    }
    if (IsNameStart(*start)) {
        const char* e = start;
        while (IsNameChar(*e))
            ++e;
        std::string name(start, size_t(e - start));
        const int length = int(e - start);
        pos_ = e;
        double v = 0;
        // Tested before the hook and GetVariable, so neither can redefine pi.
        if (name == "pi") {
            v = kPi;
        } else {
            int answer = IEvalSymHook::kNotFound;
            if (symHook != nullptr) {
                answer = symHook->LookupSym(name.c_str(), v);
                if (answer == IEvalSymHook::kFailed)
                    FailQuiet();
                if (answer != IEvalSymHook::kFound && answer != IEvalSymHook::kNotFound)
                    Fail("unknown symbol [%.*s]", length, start);
            }
            if (answer == IEvalSymHook::kNotFound && GetVariable(name.c_str(), v) != 0)
                Fail("unknown symbol [%.*s]", length, start);
        }
        return negative ? -v : v;
    }
    Fail("excpected number or variable [%s]", pos_);
}

}  // namespace vx
