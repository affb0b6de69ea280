/*
 * Keeps the store of element templates and of the instances made from them in step with its
 * storage. Load gathers templates from the elements document, shared instances from the user file,
 * local ones from the project block and, once per store, the recent ids from the preferences; Save
 * writes shared and local instances back to their separate places. NewInstance and DeleteInstance
 * change only the list in memory, so their effect lasts only if Save follows, whereas
 * MoveRecentToFront stores its list at once. Load and Save both test the user file's path with
 * PathNamesFile before they touch it.
 */
#include "elements/templates/ElemTemplates.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "IOFiles.h"
#include "elements/ElemDoc.h"
#include "elements/templates/TemplateLog.h"
#include "shell/DataBlockStore.h"
#include "shell/FileUtils.h"
#include "shell/Messages.h"
#include "shell/TextUtils.h"
#include "shell/WoxSettings.h"

void LogTemplateTagError(const std::string& tag, const std::string& error)
{
    WoxSettings().LogElemPrintf(nullptr, "Element template tag %.*s: %s", int(tag.size()), tag.c_str(), error.c_str());
}

void LogTemplateReplaced(const std::string& id)
{
    LogPrintf("NOTE: Replaced element template \"%s\" with newer one\n", id.c_str());
}

void LogTemplateSkipped(const std::exception& e, const std::string& xml)
{
    WoxSettings().LogException(e, "Skipped element template instance:\n%s", xml.c_str());
}

namespace {

// Four characters without a terminating zero: these are block keys and must not be passed to
// string functions.
constexpr char kProjectTag[4] = {'W', 'E', 'E', 'T'};
constexpr char kRecentTag[4] = {'W', 'E', 'M', 'R'};

}  // namespace

bool WriteTemplateFileWhole(const std::string& target, const std::string& bytes)
{
    // The temporary file lies in the target's own folder, so the rename does not have to move data
    // between volumes.
    const std::string temp = target + ".tmp";
    bool ok = false;
    {
        IO::File file;
        if (file.Open(temp, IO::OpenMode::WriteTruncate) == NoError) {
            ok = file.Write(bytes.data(), int64_t(bytes.size())) == NoError;
            // Close stands before ok in the condition so that it runs even after a failed write. A
            // failing close also counts as a failed save, and the old target is then left alone.
            ok = file.Close() == NoError && ok;
        }
    }
    ok = ok && IO::RenameFile(temp, target) == NoError;
    if (!ok && IO::FileExists(temp))
        IO::DeleteFile(temp);
    return ok;
}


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
            // A template whose tags cannot be scanned is left out of the list; the loop goes on
            // with the next one.
            if (tpl->ScanTags(child))
                templates_.push_back(tpl);
        }
        // 2.
        instances_.clear();
        sharedBehindLocal_.clear();
        // 3.
        char path[260];
        GetUserTemplateFilePath(WoxSettings().Prefs(), path, sizeof path);
        // A path cut short by the buffer would name some other file, so it is not read and the
        // shared instances stay empty.
        if (PathNamesFile(path, kUserTemplateFileName)) {
            size_t length = 0;
            if (char* bytes = ReadFileBytes(path, &length)) {
                const std::string utf8(bytes, length);
                std::free(bytes);
                ReadUserFileText(utf8);
            }
        }
        // 4.
        DataBlockStore project;
        if (project.LoadFromProject() == NoError) {
            const DataBlockHeader* header = nullptr;
            const char* payload = project.Find(kProjectTag, &header);
            if (payload != nullptr && header != nullptr)
                ReadProjectBlock(payload, header->size);
        }
        // 5., 6.
        SortInstances();
        CleanRecentList();
        // 7.
        if (!recentLoaded_) {
            // Set before the read, so a missing or unreadable block is not tried again. Later
            // loads keep the list in memory, which may be newer than the one read at the start.
            recentLoaded_ = true;
            const DataBlockHeader* header = nullptr;
            const char* payload = WoxSettings().ReadPref(kRecentTag, &header, 1);
            if (payload != nullptr && header != nullptr)
                ReadRecentBlock(payload, header->size);
        }
    } catch (const std::exception& e) {
        // An exception in one step ends the whole load: what earlier steps put into the lists
        // stays, and the later steps are skipped.
        WoxSettings().LogException(e, "Loading element templates failed");
    }
}

void CWoxElemTemplates::Save()
{
    // 1., 2.
    SortInstances();
    std::string shared;
    WriteInstances(shared, true, false);
    // 3.
    char path[260];
    GetUserTemplateFilePath(WoxSettings().Prefs(), path, sizeof path);
    // The path test comes first and short-circuits, so nothing is written under a cut path. A
    // failure here is only logged, and the local instances are still stored below.
    if (!PathNamesFile(path, kUserTemplateFileName) || !WriteTemplateFileWhole(path, shared))
        WoxSettings().LogElemResPrintf(nullptr, 14, path);
    // 4.
    DataBlockStore project;
    project.LoadFromProject();
    std::string local;
    WriteInstances(local, false, true);
    const std::vector<std::string> strings{local};
    // The call with a null buffer only answers the size needed; the second call fills the block.
    // Both must get the same strings.
    std::vector<char> block(size_t(SerializeStringList(strings, nullptr, 0)));
    SerializeStringList(strings, block.data(), int32_t(block.size()));
    // Set even when there are no local instances, so that a deleted last one does not come back
    // from the old block at the next Load.
    project.SetBlock(kProjectTag, int32_t(block.size()), 0, block.data());
    GSErrCode err = project.SaveToProject();
    if (err != NoError)
        LogPrintf("Storing the project's element templates failed: %08X\n", unsigned(err));
}

void CWoxElemTemplates::SaveRecent()
{
    std::vector<std::string> strings;
    for (const std::string& id : recent_)
        strings.push_back(TemplateTextToUtf8(id));
    std::vector<char> block(size_t(SerializeStringList(strings, nullptr, 0)));
    SerializeStringList(strings, block.data(), int32_t(block.size()));
    WoxSettings().WritePref(kRecentTag, int32_t(block.size()), 0, block.data(), 1);
}

bool CWoxElemTemplates::MoveRecentToFront(const char* id)
{
    const std::string wanted = id != nullptr ? id : "";
    // The id already in front needs no change, so the preferences are not written; false tells the
    // caller that the order is the same.
    if (!recent_.empty() && recent_.front() == wanted)
        return false;
    // Removing the id before inserting it keeps it single: A, B, C with C wanted becomes C, A, B.
    // A new id on a full list makes 21 entries, and the resize below drops the oldest.
    recent_.erase(std::remove(recent_.begin(), recent_.end(), wanted), recent_.end());
    recent_.insert(recent_.begin(), wanted);
    if (recent_.size() > kMaxRecent)
        recent_.resize(kMaxRecent);
    SaveRecent();
    return true;
}

bool CWoxElemTemplates::ImportFromFile(const char* path, std::string& message)
{
    size_t length = 0;
    char* bytes = ReadFileBytes(path, &length);
    // False means only that the file could not be read, and message is then untouched. A text that
    // yields no list still answers true, with all three counts 0.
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
        // The instance itself is passed over, so a composite that refers to its own id does not
        // block its own deletion.
        if (other == instance || !other->IsComposite())
            continue;
        for (const CWoxCompositeLayer& layer : other->layers) {
            if (layer.ref != id)
                continue;
            // The message doubles as the flag for a found reference: the first one puts the
            // heading in, and each one adds a quoted id, as in heading "Wall A" "Wall B". An empty
            // message after the loops means nothing refers to the instance.
            if (message.empty())
                message = WoxSettings().GetResStdString(170);
            message += " \"" + other->Id() + "\"";
        }
    }
    if (!message.empty())
        return false;
    // 4., 5.
    auto it = std::find(instances_.begin(), instances_.end(), instance);
    // The search compares pointers, not ids, so an instance object held from before a reload is
    // not found even if one with the same id is in the list.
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
    // Appended only once it is filled: an exception above leaves the list as it was, and FreeId
    // has not met the unfinished instance.
    instances_.push_back(instance);
    return instance;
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
            // The default is decoded by TagDefaultText and then escaped again. A default of A
            // &amp; B becomes A & B and is written as A &amp; B; without the decoding it would be
            // escaped twice.
            ParseElemTemplateTag(tag.source, tagName, type, def, prompt, nullptr);
            text += "<replace source=\"" + XmlEscapeText(tag.name) + "\">" + XmlEscapeText(TagDefaultText(def)) + "</replace>\n";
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
    // With the empty separator the number follows the suffix directly, giving "Copy2", where
    // InitNew's blank gives "Untitled 2".
    const std::string id = store.FreeId(base + copy, "");
    // 3.
    SetId(id);
}

char* CWoxElemTemplates::GetUserTemplateFilePath(const CWoxPrefsRecord& prefs, char* buffer, size_t bufferLength)
{
    if (buffer == nullptr || bufferLength == 0)
        return buffer;
    prefs.GetUserFilePath(buffer, bufferLength, kUserTemplateFileName);
    // Returns early for a cut path or an existing file, so a file of the older name never replaces
    // a current one.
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
    // The length test must come first, as it keeps n - m - 1 from wrapping below zero. For
    // C:\a.xml and a.xml, n is 8 and m is 5, so the character at index 2 has to be the backslash;
    // a bare file name without a folder fails.
    return n > m && path[n - m - 1] == '\\' && StrCmpNoCase(path + n - m, fileName) == 0;
}

CWoxElemTemplates& GetElemTemplates() { return GetElemDoc().Templates(); }
