// The expression evaluator on arbitrary text (up to the first NUL): it answers a value or
// fails with an error text within its 256 bytes, never crashes, stays usable (the same
// text gives the same answer again), and Evaluate and EvaluateX agree. Names are answered
// by a variable and by a symbol hook that knows some names, fails others and answers
// nonsense for the rest.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>

#include "shell/script/Eval.h"

namespace {

class Hook : public vx::IEvalSymHook {
public:
    int LookupSym(const char* name, double& value) override
    {
        const size_t h = std::hash<std::string>{}(name);
        switch (h % 4) {
        case 0: value = double(h % 1000) / 8.0; return kFound;
        case 1: return kNotFound;
        case 2: return kFailed;
        default: return 7;
        }
    }
};

bool Same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    vx::CEval eval;
    eval.variables["x"] = 2.5;
    Hook hook;
    if (size > 0 && (data[size - 1] & 1) != 0)
        eval.symHook = &hook;

    double first = 0;
    const bool ok = eval.Evaluate(text.c_str(), first);
    if (std::strlen(eval.ErrorText()) >= 256 || (ok && *eval.ErrorText() != 0))
        std::abort();
    if (std::strlen(eval.Expression()) != std::strlen(text.c_str()))
        std::abort();

    double again = 0;
    if (eval.Evaluate(text.c_str(), again) != ok || (ok && !Same(first, again)))
        std::abort();
    try {
        const double thrown = eval.EvaluateX(text.c_str());
        if (!ok || !Same(thrown, first))
            std::abort();
    } catch (const std::runtime_error&) {
        if (ok)
            std::abort();
    }
    return 0;
}
