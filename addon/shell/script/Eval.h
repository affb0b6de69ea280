#pragma once
// Formulas in settings files: vx::CEval evaluates an expression to a double. Names are
// answered by the installed symbol hook first, then by GetVariable, which derived
// evaluators replace with their own quantities.
//
// Settings files rely on two habits of the grammar: '^' associates to the left
// (2^3^2 = 64) and a leading '-' belongs to the number or name ("-2^2" = 4).

#include <cstdint>
#include <map>
#include <string>

namespace vx {

class IEvalSymHook {
public:
    enum { kFound = 0, kNotFound = 1, kFailed = 2 };
    virtual ~IEvalSymHook() = default;
    // 0 found (value set), 1 not found, 2 failed (the evaluation stops).
    virtual int LookupSym(const char* name, double& value) = 0;
};

class CEval {
public:
    CEval();
    virtual ~CEval();
    CEval(const CEval&) = delete;
    CEval& operator=(const CEval&) = delete;

    // 0 when found, 1 when not. Names arrive lower-cased.
    virtual int GetVariable(const char* name, double& value);

    // False with ErrorText() on failure; the evaluator stays usable.
    bool Evaluate(const char* expression, double& value);
    // The value, or std::runtime_error "<lowered expression>: <error text>".
    double EvaluateX(const char* expression);

    const char* ErrorText() const { return errorText_; }
    const char* Expression() const { return expression_.c_str(); }

    // Named values of the evaluator's own lookup (exact, lower-case keys).
    std::map<std::string, double> variables;
    // First place to look names up; not owned. Callers swap their hook in and restore
    // the previous one when done (see CEvalSymHookHandler).
    IEvalSymHook* symHook = nullptr;

private:
    struct Failure {};

    bool EvaluateLevel(double pending, char pendingOp, bool outermost, double& value, char& op);
    double ReadOperand();
    char ReadOperator();
    double ApplyOperator(char op, double a, double b);
    [[noreturn]] void Fail(const char* format, ...);
    [[noreturn]] void FailQuiet();

    char errorText_[256];
    // The lowered copy of the whole formula: a formula is never cut.
    std::string expression_;
    int32_t depth_ = 0;
    const char* pos_ = nullptr;
};

}  // namespace vx
