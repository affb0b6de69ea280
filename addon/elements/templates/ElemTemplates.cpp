#include "elements/templates/ElemTemplates.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

#include "IOFiles.h"
#include "elements/ElemDoc.h"
#include "shell/DataBlockStore.h"
#include "shell/FileUtils.h"
#include "shell/Messages.h"
#include "shell/TextUtils.h"
#include "shell/WoxSettings.h"

namespace {

constexpr char kProjectTag[4] = {'W', 'E', 'E', 'T'};
constexpr char kRecentTag[4] = {'W', 'E', 'M', 'R'};

std::string FromUtf8(const std::string& utf8) { return U16ToAnsi(Utf8ToU16(utf8)); }
std::string ToUtf8(const std::string& text) { return U16ToUtf8(AnsiToU16(text)); }

// The instance list text parsed: its top element, or empty when it does not parse.
XmlNode ParseInstanceList(const std::string& utf8)
{
    const std::string text = FromUtf8(utf8);
    return XmlParseText(text, nullptr, nullptr);
}

bool IdLess(const CWoxElemTemplates::CParsedInstancePtr& a, const CWoxElemTemplates::CParsedInstancePtr& b)
{
    return StrCmpNoCase(a->Id().c_str(), b->Id().c_str()) < 0;
}

// Writes the text to a new file beside the target and puts it in the target's place: the
// old file stays whole when anything fails, and the new one is removed then.
bool WriteFileWhole(const std::string& target, const std::string& bytes)
{
    const std::string temp = target + ".tmp";
    bool ok = false;
    {
        IO::File file;
        if (file.Open(temp, IO::OpenMode::WriteTruncate) == NoError) {
            ok = file.Write(bytes.data(), int64_t(bytes.size())) == NoError;
            ok = file.Close() == NoError && ok;
        }
    }
    ok = ok && IO::RenameFile(temp, target) == NoError;
    if (!ok && IO::FileExists(temp))
        IO::DeleteFile(temp);
    return ok;
}

}  // namespace

CWoxElemTemplates::CWoxElemTemplates() { recent_.reserve(kMaxRecent); }
CWoxElemTemplates::~CWoxElemTemplates() = default;

void CWoxElemTemplates::Load()
{
    try {
        // 1.
        templates_.clear();
        CWoxElemDoc& doc = GetElemDoc();
        doc.LoadElemTypes(true);
        XmlChildIter it(XmlFindPath(doc.Tree(), "elem/elemtemplates"));
        for (XmlNode child; it.Get(child); it.Next()) {
            if (std::strcmp(child.Name(), "elemtemplate") != 0)
                continue;
            auto tpl = boost::shared_ptr<CParsedTemplate>(new CParsedTemplate());
            if (tpl->ScanTags(child))
                templates_.push_back(tpl);
        }
        // 2.
        instances_.clear();
        sharedBehindLocal_.clear();
        // 3.
        char path[260];
        GetUserTemplateFilePath(WoxSettings().Prefs(), path, sizeof path);
        if (PathNamesFile(path, kUserTemplateFileName)) {
            size_t length = 0;
            if (char* bytes = ReadFileBytes(path, &length)) {
                const std::string utf8(bytes, length);
                std::free(bytes);
                const XmlNode top = ParseInstanceList(utf8);
                if (!top.IsEmpty())
                    AddInstances(top, nullptr, Source::Other);
            }
        }
        // 4.
        DataBlockStore project;
        if (project.LoadFromProject() == NoError) {
            const DataBlockHeader* header = nullptr;
            const char* payload = project.Find(kProjectTag, &header);
            std::vector<std::string> strings;
            if (payload != nullptr && header != nullptr)
                StringListFromBlock(strings, payload, header->size);
            if (!strings.empty()) {
                const XmlNode top = ParseInstanceList(strings.front());
                if (!top.IsEmpty())
                    AddInstances(top, nullptr, Source::Project);
            }
        }
        // 5., 6.
        SortInstances();
        CleanRecentList();
        // 7.
        if (!recentLoaded_) {
            recentLoaded_ = true;
            const DataBlockHeader* header = nullptr;
            const char* payload = WoxSettings().ReadPref(kRecentTag, &header, 1);
            std::vector<std::string> strings;
            if (payload != nullptr && header != nullptr)
                StringListFromBlock(strings, payload, header->size);
            if (!strings.empty()) {
                for (const std::string& s : strings)
                    recent_.push_back(FromUtf8(s));
                CleanRecentList();
                if (recent_.size() > kMaxRecent)
                    recent_.resize(kMaxRecent);
            }
        }
    } catch (const std::exception& e) {
        WoxSettings().LogException(e, "Loading element templates failed");
    }
}

void CWoxElemTemplates::SortInstances() { std::stable_sort(instances_.begin(), instances_.end(), IdLess); }

void CWoxElemTemplates::Save()
{
    // 1., 2.
    SortInstances();
    std::string shared;
    WriteInstances(shared, true, false);
    // 3.
    char path[260];
    GetUserTemplateFilePath(WoxSettings().Prefs(), path, sizeof path);
    if (!PathNamesFile(path, kUserTemplateFileName) || !WriteFileWhole(path, shared))
        WoxSettings().LogElemResPrintf(nullptr, 14, path);
    // 4.
    DataBlockStore project;
    project.LoadFromProject();
    std::string local;
    WriteInstances(local, false, true);
    const std::vector<std::string> strings{local};
    std::vector<char> block(size_t(SerializeStringList(strings, nullptr, 0)));
    SerializeStringList(strings, block.data(), int32_t(block.size()));
    project.SetBlock(kProjectTag, int32_t(block.size()), 0, block.data());
    GSErrCode err = project.SaveToProject();
    if (err != NoError)
        LogPrintf("Storing the project's element templates failed: %08X\n", unsigned(err));
}

void CWoxElemTemplates::WriteInstances(std::string& text, bool writeShared, bool writeLocal) const
{
    text += "<templateinstances>\n";
    auto write = [&text](const CParsedInstance& instance) {
        text += ToUtf8(instance.BuildXml().ToXml());
        text += "\n";
    };
    if (writeShared && !sharedBehindLocal_.empty()) {
        // The user's shared instances that a local one of this project stands in front of go
        // back to the user file unchanged, in id order with the others.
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
        if (writeLocal)
            for (const CParsedInstancePtr& p : instances_)
                if (p->IsLocal())
                    write(*p);
    } else {
        for (const CParsedInstancePtr& p : instances_)
            if (p->IsLocal() ? writeLocal : writeShared)
                write(*p);
    }
    text += "</templateinstances>\n";
}

void CWoxElemTemplates::SaveRecent()
{
    std::vector<std::string> strings;
    for (const std::string& id : recent_)
        strings.push_back(ToUtf8(id));
    std::vector<char> block(size_t(SerializeStringList(strings, nullptr, 0)));
    SerializeStringList(strings, block.data(), int32_t(block.size()));
    WoxSettings().WritePref(kRecentTag, int32_t(block.size()), 0, block.data(), 1);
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

bool CWoxElemTemplates::MoveRecentToFront(const char* id)
{
    const std::string wanted = id != nullptr ? id : "";
    if (!recent_.empty() && recent_.front() == wanted)
        return false;
    recent_.erase(std::remove(recent_.begin(), recent_.end(), wanted), recent_.end());
    recent_.insert(recent_.begin(), wanted);
    if (recent_.size() > kMaxRecent)
        recent_.resize(kMaxRecent);
    SaveRecent();
    return true;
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
                if (source == Source::Project && !sameSource) {
                    // The project's own instance stands in front of the user's shared one,
                    // which stays as it is for the user file and for whoever holds it.
                    sharedBehindLocal_.push_back(*existing);
                    *existing = instance;
                    fromThisSource.insert(instance.get());
                } else {
                    (*existing)->TakeContentOf(*instance);
                }
                if (counts != nullptr)
                    ++counts->replaced;
                else
                    LogPrintf("NOTE: Replaced element template \"%s\" with newer one\n", id.c_str());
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
            WoxSettings().LogException(e, "Skipped element template instance:\n%s", text.empty() ? "?" : text.c_str());
            if (counts != nullptr)
                ++counts->skipped;
        }
    }
}

bool CWoxElemTemplates::ImportFromFile(const char* path, std::string& message)
{
    size_t length = 0;
    char* bytes = ReadFileBytes(path, &length);
    if (bytes == nullptr)
        return false;
    const std::string utf8(bytes, length);
    std::free(bytes);
    CWoxTemplateLoadCounts counts;
    const XmlNode top = ParseInstanceList(utf8);
    if (!top.IsEmpty())
        AddInstances(top, &counts, Source::Other);
    message = WoxSettings().FormatResStdString(173, counts.added, counts.replaced, counts.skipped);
    return true;
}

bool CWoxElemTemplates::DeleteInstance(const CParsedInstancePtr& instance, std::string& message)
{
    // 1.
    message.clear();
    if (!instance) {
        message = "Internal error: Cannot find instance";
        return false;
    }
    const std::string id = instance->Id();
    // 2., 3.
    for (const CParsedInstancePtr& other : instances_) {
        if (other == instance || !other->IsComposite())
            continue;
        for (const CWoxCompositeLayer& layer : other->layers) {
            if (layer.ref != id)
                continue;
            if (message.empty())
                message = WoxSettings().GetResStdString(170);
            message += " \"" + other->Id() + "\"";
        }
    }
    if (!message.empty())
        return false;
    // 4., 5.
    auto it = std::find(instances_.begin(), instances_.end(), instance);
    if (it == instances_.end()) {
        message = "Internal error: Cannot find instance";
        return false;
    }
    instances_.erase(it);
    return true;
}

CWoxElemTemplates::CParsedInstancePtr CWoxElemTemplates::NewInstance(const CParsedInstancePtr& source,
                                                                     const CParsedTemplatePtr& tpl)
{
    auto instance = boost::shared_ptr<CParsedInstance>(new CParsedInstance());
    if (source)
        instance->CopyFrom(*this, *source);
    else if (tpl)
        instance->InitNew(*this, *tpl);
    else
        throw std::invalid_argument("CWoxElemTemplates::NewInstance: no template");
    instances_.push_back(instance);
    return instance;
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

void CWoxElemTemplates::CParsedInstance::InitNew(CWoxElemTemplates& store, const CParsedTemplate& tpl)
{
    // 1.
    const int32_t templateClass = GetTemplateClass(XmlFindAttr(tpl.node, "class").c_str());
    // 2.
    const std::string untitled = WoxSettings().GetResStdString(166);
    const std::string id = store.FreeId(untitled, " ");
    // 3.
    const char* name = templateClass == kTemplateClassComposite ? "composite" : "layer";
    // 4.
    std::string text = std::string("<") + name + " based=\"" + XmlEscapeText(tpl.Id()) + "\" id=\"" +
                       XmlEscapeText(id) + "\" idstamp=\"\" type=\"" + XmlEscapeText(XmlFindAttr(tpl.node, "class")) +
                       "\">\n";
    if (!tpl.tags.empty()) {
        text += "<strings>\n";
        for (const CWoxTemplateTag& tag : tpl.tags) {
            std::string tagName, type, def, prompt;
            ParseElemTemplateTag(tag.source, tagName, type, def, prompt, nullptr);
            text += "<replace source=\"" + XmlEscapeText(tag.name) + "\">" + XmlEscapeText(def) + "</replace>\n";
        }
        text += "</strings>\n";
    }
    text += std::string("</") + name + ">\n";
    // 5.
    const XmlNode parsed = XmlParseText(text, nullptr, nullptr);
    if (parsed.IsEmpty())
        ThrowXmlException(XmlNode(), "InitNew: Internal error, bad xml: %.2000s", text.c_str());
    Parse(parsed);
}

void CWoxElemTemplates::CParsedInstance::CopyFrom(CWoxElemTemplates& store, const CParsedInstance& source)
{
    // 1.
    XmlCopyNode(node, source.node);
    values = source.values;
    layers = source.layers;
    XmlCopyNode(options, source.options);
    // 2.
    const std::string base = source.Id();
    const std::string copy = WoxSettings().GetResStdString(167);
    const std::string id = store.FreeId(base + copy, "");
    // 3.
    SetId(id);
}

char* CWoxElemTemplates::GetUserTemplateFilePath(const CWoxPrefsRecord& prefs, char* buffer, size_t bufferLength)
{
    if (buffer == nullptr || bufferLength == 0)
        return buffer;
    prefs.GetUserFilePath(buffer, bufferLength, kUserTemplateFileName);
    if (!PathNamesFile(buffer, kUserTemplateFileName) || FileAccess(buffer, 0) == 0)
        return buffer;
    // The file's older name: moved to the new one, once, by whoever looks first.
    char older[260];
    prefs.GetUserFilePath(older, sizeof older, kOlderUserTemplateFileName);
    if (PathNamesFile(older, kOlderUserTemplateFileName) && FileAccess(older, 0) == 0)
        IO::RenameFile(older, buffer);
    return buffer;
}

char* GetUserOffsetsFilePath(const CWoxPrefsRecord& prefs, char* buffer, bool opening, size_t bufferLength)
{
    return prefs.GetUserFilePath(buffer, bufferLength, opening ? kUserOffsetsOpeningFileName : kUserOffsetsEdgeFileName);
}

bool PathNamesFile(const char* path, const char* fileName)
{
    if (path == nullptr || fileName == nullptr)
        return false;
    const size_t n = std::strlen(path), m = std::strlen(fileName);
    return n > m && path[n - m - 1] == '\\' && StrCmpNoCase(path + n - m, fileName) == 0;
}

CWoxElemTemplates& GetElemTemplates() { return GetElemDoc().Templates(); }
