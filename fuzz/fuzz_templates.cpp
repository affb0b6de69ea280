// The readers of the element template store on arbitrary bytes. The first byte chooses the
// form, the rest is its content:
//   0: the user file "WoxbuilderOwnElems.xml" (an instance list text, UTF-8);
//   1: the payload of the project block "WEET" (a string list whose first string is such a
//      text);
//   2: the payload of the preference block "WEMR" (the recent composites);
//   3: a template's text: its tags are scanned and substituted.
// Reading never throws. The store holds each id once; every instance writes out and reads
// back with the same values, layer entries and options; the whole list written and read
// again gives the same ids in the same order. The recent list keeps at most 20 ids.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "elements/templates/ElemTemplates.h"
#include "elements/templates/TemplateLog.h"
#include "shell/XmlAccess.h"

namespace {

void CheckAt(bool ok, int line)
{
    if (!ok) {
        std::fprintf(stderr, "check failed at line %d\n", line);
        std::abort();
    }
}
#define Check(ok) CheckAt(ok, __LINE__)

bool SameEntries(const CWoxElemTemplates::CParsedInstance& a, const CWoxElemTemplates::CParsedInstance& b)
{
    if (a.values.size() != b.values.size() || a.layers.size() != b.layers.size())
        return false;
    for (size_t i = 0; i < a.values.size(); ++i)
        if (a.values[i].name != b.values[i].name || a.values[i].value != b.values[i].value)
            return false;
    for (size_t i = 0; i < a.layers.size(); ++i) {
        const CWoxCompositeLayer &x = a.layers[i], &y = b.layers[i];
        if (x.ref != y.ref || x.anchorname1 != y.anchorname1 || x.anchorname2 != y.anchorname2 || x.type != y.type ||
            x.studs != y.studs || x.spacepre != y.spacepre)
            return false;
    }
    return a.options.ToXml() == b.options.ToXml();
}

void CheckStore(const CWoxElemTemplates& store)
{
    std::set<std::string> ids;
    for (const auto& p : store.Instances()) {
        Check(ids.insert(p->Id()).second);
        CWoxElemTemplates::CParsedInstance again;
        again.Parse(p->BuildXml());
        Check(again.Id() == p->Id());
        Check(SameEntries(*p, again));
    }
    std::string text;
    store.WriteInstances(text, true, true);
    CWoxElemTemplates reread;
    reread.ReadUserFileText(text);
    Check(reread.Instances().size() == store.Instances().size());
    for (size_t i = 0; i < store.Instances().size(); ++i) {
        Check(reread.Instances()[i]->Id() == store.Instances()[i]->Id());
        Check(SameEntries(*reread.Instances()[i], *store.Instances()[i]));
    }
}

}  // namespace

// What the store logs goes nowhere here.
void LogTemplateTagError(const std::string&, const std::string&) {}
void LogTemplateReplaced(const std::string&) {}
void LogTemplateSkipped(const std::exception&, const std::string&) {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    CWoxElemTemplates store;
    switch (data[0] % 4) {
    case 0:
        store.ReadUserFileText(bytes);
        CheckStore(store);
        break;
    case 1:
        store.ReadProjectBlock(bytes.data(), int32_t(bytes.size()));
        CheckStore(store);
        break;
    case 2:
        store.ReadRecentBlock(bytes.data(), int32_t(bytes.size()));
        Check(store.Recent().size() <= CWoxElemTemplates::kMaxRecent);
        break;
    default: {
        CWoxElemTemplates::CParsedTemplate tpl;
        const bool scanned = tpl.ScanTagsInText(bytes);
        std::set<std::string> names;
        for (const CWoxTemplateTag& t : tpl.tags)
            Check(!t.name.empty() && names.insert(t.name).second);
        try {
            CWoxElemTemplates::CParsedTemplate::SubstituteTags(bytes, tpl.tags, XmlNode());
            Check(scanned);
        } catch (const XMLException&) {
            Check(!scanned);
        }
        break;
    }
    }
    return 0;
}
