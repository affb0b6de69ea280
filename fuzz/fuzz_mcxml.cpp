// Pasted machining text: an "mc" element (par0 to par15 and a text) on arbitrary bytes. The
// element reads into its machining class or fails with an exception naming what is missing;
// nothing else may happen. What reads writes out in the text form, which reads again to the
// same class, the same values (a NaN the same as a NaN) and the same text, cut to the 1023
// characters the form keeps.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <typeinfo>

#include "machining/McBase.h"
#include "machining/McList.h"
#include "shell/XmlAccess.h"

namespace {

void CheckAt(bool cond, const char* what, int line)
{
    if (!cond) {
        std::fprintf(stderr, "fuzz_mcxml.cpp:%d: %s does not hold\n", line, what);
        std::abort();
    }
}
#define Check(cond) CheckAt((cond), #cond, __LINE__)

// The machining of the text's "mc" element; null when there is none, it names no machining
// or it fails.
McOwned Read(const std::string& text)
{
    const XmlNode node = XmlParseText(text, "mc", nullptr);
    if (node.IsEmpty())
        return nullptr;
    try {
        return McFromXml(node);
    } catch (const std::exception&) {
        return nullptr;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 16384)
        return 0;
    const McOwned mc = Read(std::string(reinterpret_cast<const char*>(data), size));
    if (mc == nullptr)
        return 0;
    Check(mc->GetCode() != 0 && mc->state == 0);
    McIsDamaged(*mc);
    std::string first;
    McToXmlText(*mc, first);
    const McOwned again = Read(first);
    Check(again != nullptr);
    const CWoxMcBase& a = *again;
    const CWoxMcBase& m = *mc;
    Check(typeid(a) == typeid(m));
    Check(CompareMcValues(*again, *mc) == 0 || mc->text.ToCP1252().size() > 1023);
    for (int i = 0; i < 16; ++i)
        Check(again->par[i] == mc->par[i] || (again->par[i] != again->par[i] && mc->par[i] != mc->par[i]));
    std::string second;
    McToXmlText(*again, second);
    Check(second == first);
    return 0;
}
