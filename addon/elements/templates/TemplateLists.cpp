// Reading and writing instance lists: the user file's text, the project's "WEET" text and
// the recent list of "WEMR", into the store and out of it; look-ups and free ids. Nothing
// here reaches the host: what is logged goes through TemplateLog.h.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

#include "elements/templates/ElemTemplates.h"
#include "elements/templates/TemplateLog.h"
#include "shell/DataBlockStore.h"
#include "shell/TextUtils.h"

std::string TemplateTextFromUtf8(const std::string& utf8) { return U16ToAnsi(Utf8ToU16(utf8)); }
std::string TemplateTextToUtf8(const std::string& text) { return U16ToUtf8(AnsiToU16(text)); }

XmlNode ParseInstanceList(const std::string& utf8)
{
    const std::string text = TemplateTextFromUtf8(utf8);
    return XmlParseText(text, nullptr, nullptr);
}

namespace {

bool IdLess(const CWoxElemTemplates::CParsedInstancePtr& a, const CWoxElemTemplates::CParsedInstancePtr& b)
{
    return StrCmpNoCase(a->Id().c_str(), b->Id().c_str()) < 0;
}

}  // namespace

CWoxElemTemplates::CWoxElemTemplates() { recent_.reserve(kMaxRecent); }
CWoxElemTemplates::~CWoxElemTemplates() = default;

void CWoxElemTemplates::SortInstances() { std::stable_sort(instances_.begin(), instances_.end(), IdLess); }

void CWoxElemTemplates::WriteInstances(std::string& text, bool writeShared, bool writeLocal) const
{
    text += "<templateinstances>\n";
    auto write = [&text](const CParsedInstance& instance) {
        text += TemplateTextToUtf8(instance.BuildXml().ToXml());
        text += "\n";
    };
    if (writeShared && !writeLocal && !sharedBehindLocal_.empty()) {
        // The user file's text: the user's shared instances that a local one of this project
        // stands in front of go back to it unchanged, in id order with the others. A text of
        // all instances holds the list's own, each id once.
        std::vector<CParsedInstancePtr> all;
        for (const CParsedInstancePtr& p : instances_)
            if (!p->IsLocal())
                all.push_back(p);
        for (const CParsedInstancePtr& p : sharedBehindLocal_) {
            const std::string id = p->Id();
            bool sharedInFront = false;
            for (const CParsedInstancePtr& q : instances_)
                sharedInFront = sharedInFront || (!q->IsLocal() && q->Id() == id);
            if (!sharedInFront)
                all.push_back(p);
        }
        std::stable_sort(all.begin(), all.end(), IdLess);
        for (const CParsedInstancePtr& p : all)
            write(*p);
    } else {
        for (const CParsedInstancePtr& p : instances_)
            if (p->IsLocal() ? writeLocal : writeShared)
                write(*p);
    }
    text += "</templateinstances>\n";
}

CWoxElemTemplates::CParsedTemplatePtr CWoxElemTemplates::FindTemplate(const char* id, bool mustExist) const
{
    const std::string wanted = id != nullptr ? id : "";
    for (const CParsedTemplatePtr& t : templates_)
        if (t->Id() == wanted)
            return t;
    if (mustExist)
        ThrowXmlException(XmlNode(), "Cannot find template %s", wanted.c_str());
    return CParsedTemplatePtr();
}

CWoxElemTemplates::CParsedInstancePtr CWoxElemTemplates::FindInstance(const char* id, bool mustExist) const
{
    const std::string wanted = id != nullptr ? id : "";
    for (const CParsedInstancePtr& p : instances_)
        if (XmlRequiredAttr(p->node, "id") == wanted)
            return p;
    if (mustExist)
        ThrowXmlException(XmlNode(), "Cannot find template instance %s", wanted.c_str());
    return CParsedInstancePtr();
}

int32_t CWoxElemTemplates::CleanRecentList()
{
    for (size_t i = recent_.size(); i-- > 0;) {
        const CParsedInstancePtr found = FindInstance(recent_[i].c_str(), false);
        if (!found || !found->IsComposite()) {
            recent_.erase(recent_.begin() + std::ptrdiff_t(i));
            break;
        }
    }
    return int32_t(recent_.size());
}

void CWoxElemTemplates::ReplaceInstancesFromText(const char* utf8Text, bool clearFirst,
                                                 CWoxTemplateLoadCounts* counts)
{
    if (clearFirst)
        instances_.clear();
    const XmlNode top = ParseInstanceList(utf8Text != nullptr ? utf8Text : "");
    if (!top.IsEmpty())
        AddInstances(top, counts, Source::Other);
}

void CWoxElemTemplates::AddInstancesFromXml(const XmlNode& top, CWoxTemplateLoadCounts* counts)
{
    AddInstances(top, counts, Source::Other);
}

void CWoxElemTemplates::AddInstances(const XmlNode& top, CWoxTemplateLoadCounts* counts, Source source)
{
    // Instances this call added: a later one of the same id replaces their content.
    std::unordered_set<const CParsedInstance*> fromThisSource;
    // The list's ids met so far (the first of each), so that long lists load in linear time.
    std::unordered_map<std::string, size_t> indexOfId;
    for (size_t i = 0; i < instances_.size(); ++i)
        indexOfId.emplace(instances_[i]->Id(), i);
    XmlChildIter it(top);
    for (XmlNode child; it.Get(child); it.Next()) {
        // 1.
        if (std::strcmp(child.Name(), "layer") != 0 && std::strcmp(child.Name(), "composite") != 0)
            continue;
        try {
            // 2. An instance without an id could never be found, and would make every
            // later search fail: it is skipped as any other missing attribute.
            auto instance = boost::shared_ptr<CParsedInstance>(new CParsedInstance());
            instance->Parse(child);
            const std::string id = XmlRequiredAttr(child, "id");
            // 3.
            const auto found = indexOfId.find(id);
            if (found != indexOfId.end()) {
                auto existing = instances_.begin() + std::ptrdiff_t(found->second);
                const bool sameSource = fromThisSource.count(existing->get()) != 0;
                // A local instance (of the project, or imported) stands in front of a shared
                // one read before, which stays as it is for the user file and for whoever
                // holds it.
                const bool localInFront =
                    !sameSource && (source == Source::Project || (instance->IsLocal() && !(*existing)->IsLocal()));
                if (localInFront) {
                    KeepSharedBehindLocal(*existing);
                    *existing = instance;
                    fromThisSource.insert(instance.get());
                } else {
                    (*existing)->TakeContentOf(*instance);
                }
                if (counts != nullptr)
                    ++counts->replaced;
                else
                    LogTemplateReplaced(id);
                continue;
            }
            // 4.
            indexOfId.emplace(id, instances_.size());
            instances_.push_back(instance);
            fromThisSource.insert(instance.get());
            if (counts != nullptr)
                ++counts->added;
        } catch (const std::exception& e) {
            // 5.
            const std::string text = child.ToXml();
            LogTemplateSkipped(e, text.empty() ? "?" : text);
            if (counts != nullptr)
                ++counts->skipped;
        }
    }
}

void CWoxElemTemplates::KeepSharedBehindLocal(const CParsedInstancePtr& shared)
{
    // The one now put aside is the one the user file would have got: an older one of its id
    // gives way, so the user file never gets an id twice.
    const std::string id = shared->Id();
    sharedBehindLocal_.erase(std::remove_if(sharedBehindLocal_.begin(), sharedBehindLocal_.end(),
                                            [&id](const CParsedInstancePtr& p) { return p->Id() == id; }),
                             sharedBehindLocal_.end());
    sharedBehindLocal_.push_back(shared);
}

std::string CWoxElemTemplates::FreeId(const std::string& base, const char* separator) const
{
    std::unordered_set<std::string> taken;
    for (const CParsedInstancePtr& p : instances_)
        taken.insert(p->Id());
    if (taken.count(base) == 0)
        return base;
    // Counting goes on until an id is free: two instances of one id would lose one of them
    // at the next load.
    for (unsigned long n = 2;; ++n) {
        std::string id = base + separator + std::to_string(n);
        if (taken.count(id) == 0)
            return id;
    }
}


void CWoxElemTemplates::ReadProjectBlock(const char* payload, int32_t size)
{
    std::vector<std::string> strings;
    if (payload != nullptr)
        StringListFromBlock(strings, payload, size);
    if (strings.empty())
        return;
    const XmlNode top = ParseInstanceList(strings.front());
    if (!top.IsEmpty())
        AddInstances(top, nullptr, Source::Project);
}

void CWoxElemTemplates::ReadUserFileText(const std::string& utf8)
{
    const XmlNode top = ParseInstanceList(utf8);
    if (!top.IsEmpty())
        AddInstances(top, nullptr, Source::Other);
}

void CWoxElemTemplates::ReadRecentBlock(const char* payload, int32_t size)
{
    std::vector<std::string> strings;
    if (payload != nullptr)
        StringListFromBlock(strings, payload, size);
    if (strings.empty())
        return;
    for (const std::string& s : strings)
        recent_.push_back(TemplateTextFromUtf8(s));
    CleanRecentList();
    if (recent_.size() > kMaxRecent)
        recent_.resize(kMaxRecent);
}
