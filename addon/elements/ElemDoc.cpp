/*
 * Keeps the elements settings file loaded and answers element types, presets and plank settings
 * from it. LoadElemTypes compares the loaded path with the paths from LookUpDataPaths, reloads
 * when due and fills the list of type nodes that the look-ups by index and id walk through.
 * FindElemTypeNode asks the template store first and falls back to that list. The look-ups don't
 * load the file themselves, so callers run LoadElemTypes before them. A reload replaces the tree,
 * and nodes taken from the list earlier should not be kept across it.
 */
#include "elements/ElemDoc.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "drawings/ProjBaseSettings.h"
#include "elements/templates/ElemTemplates.h"
#include "pieces/OpEnv.h"
#include "shell/AcadException.h"
#include "shell/ApiForward.h"
#include "shell/FileUtils.h"
#include "shell/TextUtils.h"
#include "shell/WoxEnv.h"
#include "shell/WoxSettings.h"
#include "shell/host/LibPartGuidMap.h"
#include "shell/script/AcadXmlToElem.h"

namespace {

// The document's report switch as the caller asks, restored on every exit.
class ReportsScope {
public:
    // The old switch is saved before the new one is set, so nested scopes unwind to the value each
    // of them found.
    ReportsScope(CWoxXmlBase& doc, bool off) : doc_(doc), saved_(doc.ReportsOff()) { doc_.SetReportsOff(off); }
    ~ReportsScope() { doc_.SetReportsOff(saved_); }
    ReportsScope(const ReportsScope&) = delete;
    ReportsScope& operator=(const ReportsScope&) = delete;

private:
    CWoxXmlBase& doc_;
    bool saved_;
};

// The data files are looked up at most this often (ms of the host clock) while the settings
// that choose their folder stay, as the loaded file is tested for changes.
constexpr uint32_t kElemDocLookUpInterval = 1000;

// The user files that follow the user to a new own-files folder, in the order they are copied.
enum class UserFile { Templates, OffsetsEdge, OffsetsOpening };

// The file's path in the record's user-files folder; false when the path did not fit the
// buffer (a cut path would name another file).
bool UserFilePath(UserFile file, const CWoxPrefsRecord& prefs, char* buffer, size_t size)
{
    const char* name = nullptr;
    switch (file) {
    case UserFile::Templates:
        CWoxElemTemplates::GetUserTemplateFilePath(prefs, buffer, size);
        name = CWoxElemTemplates::kUserTemplateFileName;
        break;
    case UserFile::OffsetsEdge:
        GetUserOffsetsFilePath(prefs, buffer, false, size);
        name = kUserOffsetsEdgeFileName;
        break;
    case UserFile::OffsetsOpening:
        GetUserOffsetsFilePath(prefs, buffer, true, size);
        name = kUserOffsetsOpeningFileName;
        break;
    }
    // The expected file name is the test for a cut path, which is why each case sets it next to
    // the path.
    return PathNamesFile(buffer, name);
}

void CopyUserFilesTo(const CWoxPrefsRecord& previous, const CWoxPrefsRecord& current)
{
    for (UserFile file : {UserFile::Templates, UserFile::OffsetsEdge, UserFile::OffsetsOpening}) {
        char target[260];
        // Mode 0 asks only whether the file exists. A file already in the new folder wins and is
        // never overwritten by the previous one.
        if (!UserFilePath(file, current, target, sizeof target) || FileAccess(target, 0) == 0)
            continue;
        char source[260];
        if (!UserFilePath(file, previous, source, sizeof source))
            continue;
        // A missing source copies nothing; a target that fails half-way is deleted.
        CopyFileBytes(source, target);
    }
}

}  // namespace

CWoxElemDoc::CWoxElemDoc() : templates_(std::make_unique<CWoxElemTemplates>()) {}
CWoxElemDoc::~CWoxElemDoc() = default;

const CWoxElemDoc::DataPaths& CWoxElemDoc::LookUpDataPaths()
{
    // What CWoxSettings::FindDataFile chooses the folder by, besides the files on disk.
    const CWoxPrefsRecord& prefs = WoxSettings().Prefs();
    const char* defaultFolder = WoxEnvOwn().ConfigRecord().defaultDataFolder;
    // Joins all inputs of the folder choice into one key, so a single comparison notices a change
    // in any of them. The line breaks keep neighbouring texts apart: without them "ab" and "c"
    // would give the same key as "a" and "bc". strnlen bounds the folder, which may fill its field
    // without a terminator.
    std::string settings(1, char('0' + (prefs.useDataFolder != 0)));
    settings.append(prefs.dataFolder, strnlen(prefs.dataFolder, sizeof prefs.dataFolder)).push_back('\n');
    settings.append(WoxSettings().BlocksXml().Path()).push_back('\n');
    settings.append(defaultFolder != nullptr ? defaultFolder : "");
    // Example of the wrap-around: a look-up at 0xFFFFFF00 and a call at 0x00000100 differ by
    // 0x200, or 512 ms, so the stored paths are still used.
    const uint32_t now = HostTickCount();
    // Unsigned difference: right across a wrap-around of the clock too.
    if (!paths_.valid || paths_.settings != settings || uint32_t(now - paths_.at) > kElemDocLookUpInterval) {
        paths_.custom.clear();
        paths_.plain.clear();
        WoxSettings().FindDataFile(kCustomFileName, paths_.custom);
        WoxSettings().FindDataFile(kFileName, paths_.plain);
        paths_.settings = std::move(settings);
        paths_.at = now;
        paths_.valid = true;
    }
    return paths_;
}

bool CWoxElemDoc::LoadElemTypes(bool quiet)
{
    const DataPaths& paths = LookUpDataPaths();
    // Empty paths compare equal too, so the test for an empty tree in the next condition is what
    // still forces a load when no file was found.
    const bool pathInUse = Path() == paths.custom || Path() == paths.plain;
    if (!reloadNeeded_ && pathInUse && !Tree().IsEmpty() && !IsFileChanged())
        return false;

    ReportsScope reports(*this, quiet);
    // The cached nodes belong to the old tree and must go before the load replaces it.
    elemTypes_.clear();
    std::string errorText;
    const int result = LoadDataFile(kFileName, errorText);
    if (result == 2) {
        // Logged once: every later call tries again until a load succeeds.
        if (!reloadNeeded_)
            WoxSettings().LogElemMessage(nullptr, errorText.c_str());
        // Keeps the early return above from being taken, so the file is parsed again at the next
        // call even if it has not changed on disk.
        reloadNeeded_ = true;
    } else {
        reloadNeeded_ = false;
    }
    // Fills the list right away, while the report switch is still set, so a missing elemtypes node
    // is treated as the caller asked.
    GetElemTypeCount();
    return true;
}

void CWoxElemDoc::Reset()
{
    paths_ = DataPaths();
    Free();
    ClearPath();
    elemTypes_.clear();
    reloadNeeded_ = false;
}

int32_t CWoxElemDoc::GetElemTypeCount()
{
    // An empty list means not yet collected, so a document without types is searched again at each
    // call.
    if (elemTypes_.empty()) {
        XmlChildIter it(XmlFindPath(Tree(), "elem/elemtypes"));
        for (XmlNode child; it.Get(child); it.Next())
            if (std::strcmp(child.Name(), "elemtype") == 0)
                elemTypes_.push_back(child);
    }
    return int32_t(elemTypes_.size());
}

XmlNode CWoxElemDoc::GetElemTypeAt(int32_t index, std::string* id, std::string* name, CWoxElemTypeInfo* info)
{
    XmlNode node;
    // An index out of range leaves the node empty, and the outputs are still written: an empty id
    // and name, and an info initialised from the empty node.
    if (index >= 0 && index < GetElemTypeCount())
        node = elemTypes_[size_t(index)];
    std::string typeId = XmlFindAttr(node, "id");
    if (id != nullptr)
        *id = typeId;
    if (name != nullptr) {
        *name = XmlFindAttr(node, "name");
        if (name->empty())
            *name = typeId;
    }
    if (info != nullptr)
        info->Init(node, XmlNode());
    return node;
}

XmlNode CWoxElemDoc::FindElemTypeById(const char* id, CWoxElemTypeInfo* info)
{
    // A null id is looked up as the empty text. When nothing matches, the info keeps its former
    // content.
    const char* wanted = id != nullptr ? id : "";
    GetElemTypeCount();
    for (const XmlNode& node : elemTypes_) {
        if (StrCmpNoCase(XmlFindAttr(node, "id").c_str(), wanted) != 0)
            continue;
        if (info != nullptr)
            info->Init(node, XmlNode());
        return node;
    }
    return XmlNode();
}

XmlNode CWoxElemDoc::FindElemTypeNode(const char* id, CWoxElemTypeInfo* info, bool expand, bool* fromTemplate)
{
    if (fromTemplate != nullptr)
        *fromTemplate = false;
    CWoxElemTemplates::CParsedInstancePtr instance = templates_->FindInstance(id, false);
    // Without expand a template instance is ignored and only the file's own types are searched, so
    // an id known only as a template gives the empty node.
    if (!instance || !expand)
        return FindElemTypeById(id, info);
    XmlNode root, typeNode;
    try {
        CWoxElemTemplates::ExpandInstance(instance, *templates_, root, typeNode, true);
    } catch (const std::exception&) {
        // A broken instance counts as a missing type.
        return XmlNode();
    }
    // Filled only after the expansion has succeeded, which is why a failed one leaves the info as
    // it was.
    if (info != nullptr)
        info->Init(typeNode, root);
    if (fromTemplate != nullptr)
        *fromTemplate = true;
    return typeNode;
}

bool CWoxElemDoc::FindElemTypeInfoLogged(const char* id, CWoxElemTypeInfo& info)
{
    const char* typeId = id != nullptr ? id : "";
    std::string detail;
    try {
        LoadElemTypes(true);
        if (!FindElemTypeNode(typeId, &info, true, nullptr).IsEmpty())
            return true;
    } catch (const std::exception& e) {
        detail = e.what();
    }
    // Filling the info can fail half-way with an exception, so it is cleared here for both kinds
    // of failure.
    info.Clear();
    WoxSettings().LogElemPrintf(nullptr, "No definition for element type %s - please check settings/data-folder\n",
                                typeId);
    if (!detail.empty())
        WoxSettings().LogElemMessage(nullptr, detail.c_str());
    return false;
}

void CWoxElemDoc::OnDataFolderChanged(const CWoxPrefsRecord* previous)
{
    const CWoxPrefsRecord& current = WoxSettings().Prefs();
    // The copy must come before the templates are loaded below, or they would be read from a
    // folder that does not have the user's file yet.
    if (previous != nullptr &&
        std::strncmp(previous->ownFilesFolder, current.ownFilesFolder, sizeof current.ownFilesFolder) != 0)
        CopyUserFilesTo(*previous, current);
    Reset();
    LoadElemTypes(true);
    templates_->Load();
}

CWoxElemDoc& GetElemDoc()
{
    static CWoxElemDoc doc;
    return doc;
}

void ApplyNewPlankPresets(const CWoxElemLayerRef& layerEntry, API_Element* element, vx::CParamHandler* params,
                          int32_t kind)
{
    // Any kind other than 1 and 2 counts as a plank and gets no projection base presets.
    const char* name = kind == 1 ? "newelemprojside" : kind == 2 ? "newelemprojtop" : "newelemplank";
    if (kind == 1 || kind == 2)
        ApplyProjBaseSettings(element, params);
    const std::string path = std::string("elem/settings/") + name;
    const XmlNode global = GetElemDoc().GetTagSafe(path.c_str());
    if (!global.IsEmpty())
        vx::ApplyXmlToElem(global, element, params, false);
    // entry -> layers -> elemtype
    const XmlNode type = layerEntry.DefiningNode().Parent().Parent();
    const XmlNode own = XmlFindPath(type, (std::string("settings/") + name).c_str());
    if (!own.IsEmpty())
        vx::ApplyXmlToElem(own, element, params, false);
}

int32_t FindElemLibPart()
{
    int32_t index = 0;
    GSErrCode err = FindLibPart(kElemLibPartUnId, &index, nullptr, APILib_ObjectID);
    if (err == NoError && index > 0)
        return index;
    // A search without an error but with an index of 0 or less also ends here and is reported as
    // APIERR_GENERAL, so a returned index is always positive.
    throw vx::CAcadException(err != NoError ? err : APIERR_GENERAL, APINULLGuid,
                             WoxSettings().FormatResStdString(23, "WoxElement"));
}

void LoadElemPlankMisc(ElemPlankMisc& record)
{
    if (record.loaded != 0)
        return;
    // Marked before reading, so a missing or faulty node is not read and logged again for each
    // plank; the defaults below then stay for this record.
    record.loaded = 1;
    record.minlen = 0.1;
    // The pattern is passed as an argument, not as the format, so its own %s is stored unchanged
    // for later use.
    std::snprintf(record.idstr, sizeof record.idstr, "%s", "%s-001");
    std::snprintf(record.boardidstr, sizeof record.boardidstr, "%s", "%s#01");
    record.sort = ElemPlankMisc::kSortYx;
    CWoxElemDoc& doc = GetElemDoc();
    doc.LoadElemTypes(true);
    XmlNode misc = doc.GetTagSafe("elem/settings/plank/misc");
    std::string unknownSort;
    if (!ReadElemPlankMisc(misc, record, &unknownSort))
        WoxSettings().LogElemPrintf(nullptr, "Unknown sort=\"%s\" in WoxbuilderElements.xml", unknownSort.c_str());
}

const ElemPlankMisc& GetEnvElemPlankMisc()
{
    // The record lives in the operation environment's data, so the file's values are read once per
    // record, and the reference is valid only as long as that data.
    ElemPlankMisc& record = WoxSettings().GetOpEnvX()->GetElemOpEnvData().plankMisc;
    LoadElemPlankMisc(record);
    return record;
}
