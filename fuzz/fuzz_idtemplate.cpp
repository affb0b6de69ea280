// Id templates from the settings files and the renumber dialog, on arbitrary bytes: three
// bytes choose the counted range and how many IDs to take, then a template text, a NUL byte
// and an element ID. The element template is expanded with the ID and parsed like the raw
// text; a template that fails leaves the runner's template as it was, one that parses has
// no percent sign outside its one conversion, a counter of at most 18 digits, and IDs that
// count up one by one.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "scripting/Renumber.h"

// The add-on's side of the templates: a fixed text for a failed template, no source pieces.
std::string IdTemplateNoNumberText(const std::string& text) { return "no number part in " + text; }
bool IdTemplateParentId(CWoxElemBase*, std::string&) { return false; }

namespace {

bool SameTemplate(const CWoxIdTemplate& a, const CWoxIdTemplate& b)
{
    return a.format == b.format && a.prefix == b.prefix && a.suffix == b.suffix && a.width == b.width &&
           a.counter == b.counter && a.lettersMode == b.lettersMode && a.letters == b.letters;
}

void Check(const std::string& text, int32_t begin, int32_t end, int takes)
{
    CWoxRenumElems runner;
    std::string error;
    if (!ParseIdTemplate(runner, "Q-7", error))
        std::abort();
    const CWoxIdTemplate before = runner.tmpl;
    error.clear();
    if (!ParseIdTemplate(runner, text.c_str(), error, begin, end)) {
        if (error.empty() || !SameTemplate(before, runner.tmpl))
            std::abort();
        return;
    }
    const CWoxIdTemplate& t = runner.tmpl;
    if (t.prefix.find('%') != std::string::npos || t.suffix.find('%') != std::string::npos)
        std::abort();
    if (t.format.size() < t.prefix.size() + t.suffix.size() + 2 || t.format[t.prefix.size()] != '%' ||
        t.format.find('%', t.prefix.size() + 1) != std::string::npos)
        std::abort();
    if (t.lettersMode == 0 && (t.width < 1 || t.width > int32_t(kIdTemplateMaxDigits) || t.counter < 0))
        std::abort();
    char small[8];
    for (int i = 0; i < takes; ++i) {
        const int64_t counter = runner.tmpl.counter;
        const std::string id = NextIdString(runner, false);
        NextIdString(runner, small, sizeof small, false, nullptr);
        if (std::strlen(small) > sizeof small - 1 || id.compare(0, std::strlen(small), small) != 0)
            std::abort();
        if (NextIdString(runner, true) != id)
            std::abort();
        if (runner.tmpl.lettersMode == 0) {
            if (runner.tmpl.counter != counter + 1)
                std::abort();
            if (id.find(std::to_string(counter), runner.tmpl.prefix.size()) == std::string::npos)
                std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const int32_t begin = int8_t(data[0]);
    const int32_t end = int8_t(data[1]);
    const int takes = data[2] % 64;
    const char* rest = reinterpret_cast<const char*>(data + 3);
    const size_t restSize = size - 3;
    const size_t nul = std::string(rest, restSize).find('\0');
    const std::string text(rest, nul == std::string::npos ? restSize : nul);
    const std::string elemId =
        nul == std::string::npos ? std::string() : std::string(rest + nul + 1, restSize - nul - 1);

    Check(text, begin, end, takes);
    const std::string expanded = ExpandElemIdTemplate(text.c_str(), elemId.c_str());
    if (expanded.size() > 255)
        std::abort();
    Check(expanded, -1, -1, takes);
    return 0;
}
