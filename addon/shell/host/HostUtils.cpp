/*
 * Wraps host and Windows calls for layers, dialogs and databases, and turns most failures into
 * plain results such as false, 0 or a zeroed record. The database functions belong together:
 * SaveDatabase notes the current database before it switches, and RestoreDatabase goes back
 * through ChangeDatabase, which skips the switch when it sees that the wanted database is current.
 * A record of type 0 means that nothing was stored, so a failed save leads to a restore that does
 * nothing. EnsureLayer gathers its questions into one message and changes the layer after the
 * answer.
 */
#include "HostUtils.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "ApiInput.h"
#include "ApiWinServices.h"
#include "ApiWindows.h"
#include "GSRoot.h"
#include "shell/ApiForward.h"
#include "shell/HostLookups.h"
#include "shell/Messages.h"
#include "shell/host/DialogHelpers.h"

namespace {

// Texts of the layer list.
constexpr int32_t kTextNotMine = 1;
constexpr int32_t kTextHidden = 2;
constexpr int32_t kTextLocked = 3;
constexpr int32_t kTextChangeSettings = 4;
constexpr int32_t kTextMustCreate = 5;

}  // namespace

// Scans the loaded format and appends to a separate string, so a %s inside the name itself is not
// replaced again. Without a name the text comes back as loaded.
std::string LayerText(int32_t textBase, int32_t index, const char* name)
{
    char format[512];
    LoadIndString(format, sizeof format, textBase, index);
    if (name == nullptr)
        return format;
    std::string text;
    // The texts hold one %s for the layer name.
    for (const char* p = format; *p != '\0'; ++p) {
        // For a lone % at the end, p[1] is the closing NUL, so looking ahead stays inside the
        // buffer.
        if (p[0] == '%' && p[1] == 's') {
            text += name;
            ++p;
        } else {
            text += *p;
        }
    }
    return text;
}

namespace {

void SetErr(GSErrCode* err, GSErrCode code)
{
    if (err != nullptr)
        *err = code;
}

// Gives a failed create or modify to the caller when there is an err, and shows it to the user
// otherwise. The result is false so that EnsureLayer can return it directly.
bool ReportRefusal(GSErrCode code, GSErrCode* err)
{
    if (err != nullptr)
        *err = code;
    else
        HostErrorBox(code);
    return false;
}

}  // namespace

// Finds the layer, refuses what the permissions forbid, asks once, then creates or modifies.
// Cancelling, like a missing layer under kLayerMustNotCreate, returns false with err still
// NoError, so callers must test the result and not err alone.
bool EnsureLayer(int16_t& index, const char* name, int32_t textBase, bool ask, GSErrCode* err, int32_t permissions)
{
    SetErr(err, NoError);
    API_Attribute layer;
    std::memset(&layer, 0, sizeof layer);
    layer.header.typeID = API_LayerID;
    bool create = false;
    std::string question;
    if (name != nullptr) {
        if (name[0] == '\0') {
            // An empty name stands for layer 1, with no look-up and no question.
            index = 1;
            return true;
        }
        // The host keeps 255 characters of a name.
        std::snprintf(layer.header.name, sizeof layer.header.name, "%s", name);
        if (ACAPI_Attribute_Search(&layer.header) != NoError) {
            create = true;
            // Asking leads nowhere when the layer may not be created.
            if ((permissions & kLayerMustNotCreate) != 0)
                return false;
            if (ask)
                question = LayerText(textBase, kTextMustCreate, layer.header.name);
        } else {
            // Set before the checks below, so the caller's index can change even when the result
            // is false.
            index = layer.header.index;
            if (ACAPI_Attribute_Get(&layer) != NoError)
                return true;
        }
    } else {
        layer.header.index = index;
        if (ACAPI_Attribute_Get(&layer) != NoError)
            return true;
    }
    // A layer still to be created has no flags, which carries it past the ownership, hidden and
    // locked tests to the question.
    int16_t flags = create ? 0 : layer.header.flags;
    if ((flags & APILay_NotMine) != 0) {
        if (ask)
            ErrorBox("%s", LayerText(textBase, kTextNotMine).c_str());
        else
            SetErr(err, APIERR_NOTMINE);
        return false;
    }
    if (!create && (flags & (APILay_Hidden | APILay_Locked)) == 0)
        return true;
    if ((flags & APILay_Hidden) != 0) {
        if ((permissions & kLayerMayShow) == 0) {
            SetErr(err, APIERR_HIDDENLAY);
            return false;
        }
        if (ask)
            question = LayerText(textBase, kTextHidden, layer.header.name);
    }
    if ((flags & APILay_Locked) != 0) {
        if ((permissions & kLayerMayUnlock) == 0) {
            SetErr(err, APIERR_LOCKEDLAY);
            return false;
        }
        // A layer both hidden and locked yields the hidden text, a line break and the locked text;
        // the closing question follows after a blank line.
        if (ask)
            question += (question.empty() ? "" : "\n") + LayerText(textBase, kTextLocked, layer.header.name);
    }
    if (ask) {
        question += "\n\n" + LayerText(textBase, kTextChangeSettings);
        if (MessageBoxF(MB_OKCANCEL | MB_ICONQUESTION, "%s", question.c_str()) != IDOK)
            return false;
    }
    if (create) {
        API_Attribute fresh;
        std::memset(&fresh, 0, sizeof fresh);
        fresh.header.typeID = API_LayerID;
        std::memcpy(fresh.header.name, layer.header.name, sizeof fresh.header.name);
        fresh.layer.intersectionGroup = 1;
        if (GSErrCode e = ACAPI_Attribute_Create(&fresh, nullptr))
            return ReportRefusal(e, err);
        index = fresh.header.index;
        return true;
    }
    // Both bits can be cleared together, because a set bit without its permission has already
    // returned false above. The other flags stay as they were read.
    layer.header.flags = int16_t(layer.header.flags & ~(APILay_Hidden | APILay_Locked));
    if (GSErrCode e = ACAPI_Attribute_Modify(&layer, nullptr))
        return ReportRefusal(e, err);
    return true;
}

// Shows the dialog at most twice: first with the caller's path, then, if the dialog itself reports
// an error, with an empty one. The path buffer is therefore both input and output and may come
// back emptied after a failure.
bool BrowseFile(bool save, char* path, size_t size, const char* title, const char* filter, const char* defExt)
{
    if (path == nullptr || size == 0)
        return false;
    // Room for the longest copied filter and its double NUL.
    char filterList[1024 + 2] = {};
    const char* filters = filter;
    if (filter != nullptr && std::strchr(filter, '|') != nullptr) {
        std::strncpy(filterList, filter, 1024);
        // Each '|' is overwritten after the loop test has passed it, so the new NULs do not end
        // the scan early.
        for (char* p = filterList; *p != '\0'; ++p)
            if (*p == '|')
                *p = '\0';
        filters = filterList;
    }
    std::string ext = defExt != nullptr ? defExt : "";
    if (save && ext.empty() && filters != nullptr && filters[0] != '\0') {
        // The first pattern starts after the first description's NUL: "Text|*.txt;*.csv|" gives
        // "*.txt;*.csv", the dot leaves "txt;*.csv", and the cut at ';' leaves "txt".
        const char* pattern = filters + std::strlen(filters) + 1;
        if (const char* dot = std::strchr(pattern, '.')) {
            ext = dot + 1;
            // A list of patterns ("*.txt;*.csv") gives the first one's extension.
            ext = ext.substr(0, ext.find(';'));
        }
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::string folder;
        const char* slash = std::strrchr(path, '\\');
        // An empty path starts in the add-on's own folder; the second attempt also comes through
        // here. A path such as "C:\Work\a.txt" starts in "C:\Work".
        if (path[0] == '\0') {
            char own[kWinMaxPath + 1];
            folder = GetAddOnPath(own, sizeof own, false);
            if (!folder.empty() && folder.back() == '\\')
                folder.pop_back();
        } else if (slash != nullptr) {
            folder.assign(path, size_t(slash - path));
        }
        WIN_OpenFileName ofn;
        ofn.filter = filters;
        ofn.filterIndex = 1;
        ofn.file = path;
        ofn.maxFile = uint32_t(size);
        // Points into folder, as defExt points into ext, so both strings must outlive the dialog
        // call.
        ofn.initialDir = folder.empty() ? nullptr : folder.c_str();
        ofn.title = title;
        ofn.defExt = ext.empty() ? nullptr : ext.c_str();
        // A save dialog that asked for an existing file could never make a new one.
        ofn.flags = save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST;
        int32_t chosen = 0;
        GSErrCode e = save ? GetSaveFileNameA(&ofn, &chosen) : GetOpenFileNameA(&ofn, &chosen);
        if (e == NoError && chosen != 0)
            return true;
        uint32_t dialogError = 0;
        CommDlgExtendedError(&dialogError);
        // No dialog error means that the user cancelled, which must not open the dialog a second
        // time.
        if (dialogError == 0 || attempt == 1)
            return false;
        // The given path did not suit the dialog: try once more from scratch.
        path[0] = '\0';
    }
    return false;
}

bool BrowseFolder(char* path, size_t size, const char* title)
{
    if (path == nullptr || size == 0)
        return false;
    char chosenPath[kWinMaxPath + 1] = "";
    WIN_BrowseInfo info;
    info.title = title;
    info.path = chosenPath;
    info.maxPath = sizeof chosenPath;
    info.flags = BIF_NEWDIALOGSTYLE | BIF_EDITBOX;
    int32_t chosen = 0;
    if (SHBrowseForFolderA(&info, &chosen) != NoError || chosen == 0)
        return false;
    // A path that does not fit with its NUL is refused instead of cut, since a cut path could name
    // another folder. The caller's buffer is then unchanged.
    if (std::strlen(chosenPath) >= size)
        return false;
    std::memcpy(path, chosenPath, std::strlen(chosenPath) + 1);
    return true;
}

int32_t GetCurrentWindowType()
{
    API_WindowInfo info;
    std::memset(&info, 0, sizeof info);
    if (ACAPI_Database(APIDb_GetCurrentWindowID, &info, nullptr, nullptr) != NoError)
        return 0;
    return info.typeID;
}

int32_t CurrentDatabaseType()
{
    API_DatabaseInfo info;
    std::memset(&info, 0, sizeof info);
    if (ACAPI_Database(APIDb_GetCurrentDatabaseID, &info, nullptr, nullptr) != NoError)
        return 0;
    return info.typeID;
}

// Without a GUID, a current database of the right type is enough. If the current one cannot be
// read, the switch is attempted anyway.
GSErrCode ChangeDatabase(int32_t type, const API_Guid* guid)
{
    API_DatabaseInfo current;
    std::memset(&current, 0, sizeof current);
    if (ACAPI_Database(APIDb_GetCurrentDatabaseID, &current, nullptr, nullptr) == NoError && current.typeID == type &&
        (guid == nullptr || current.databaseUnId == *guid))
        return NoError;
    API_DatabaseInfo wanted;
    std::memset(&wanted, 0, sizeof wanted);
    wanted.typeID = type;
    if (guid != nullptr)
        wanted.databaseUnId = *guid;
    return ACAPI_Database(APIDb_ChangeCurrentDatabaseID, &wanted, nullptr, nullptr);
}

// The query must come before the switch, or the floor plan would be stored as the database to
// return to. The result of the switch is not passed on.
API_DatabaseInfo& SaveDatabase(API_DatabaseInfo& record, bool switchToPlan)
{
    std::memset(&record, 0, sizeof record);
    if (ACAPI_Database(APIDb_GetCurrentDatabaseID, &record, nullptr, nullptr) != NoError)
        std::memset(&record, 0, sizeof record);
    if (switchToPlan)
        ChangeDatabase(APIWind_FloorPlanID, nullptr);
    return record;
}

GSErrCode RestoreDatabase(const API_DatabaseInfo& record)
{
    if (record.typeID == 0)
        return NoError;
    return ChangeDatabase(record.typeID, &record.databaseUnId);
}

// Clearing sets the type to 0, so a second restore from the same record does nothing.
void RestoreDatabaseAndClear(API_DatabaseInfo& record)
{
    RestoreDatabase(record);
    std::memset(&record, 0, sizeof record);
}

bool IsModifierKeyDown(int32_t key)
{
    static const int32_t kKeys[] = {VK_SHIFT, VK_MENU, VK_CONTROL};
    if (key < 0 || key > 2)
        return false;
    int16_t state = 0;
    if (GetKeyState(kKeys[key], &state) != NoError)
        return false;
    // The key state has its high bit set while the key is down, which makes the 16-bit value
    // negative; the low bit is only the toggle state and must not count.
    return state < 0;
}

bool ShellOpen(const char* fileOrUrl)
{
    if (fileOrUrl == nullptr)
        return false;
    intptr_t result = 0;
    if (ShellExecuteA("open", fileOrUrl, nullptr, ".", SW_SHOWNORMAL, &result) != NoError)
        return false;
    // ShellExecute returns a value above 32 on success; 32 and below are error codes.
    return result > 32;
}

void DrawRubberRect(const API_Box& r)
{
    // The first corner is repeated at the end, so edge i runs from corner i to corner i + 1 and
    // the fourth edge closes the rectangle.
    const double corners[5][2] = {
        {r.xMin, r.yMin}, {r.xMax, r.yMin}, {r.xMax, r.yMax}, {r.xMin, r.yMax}, {r.xMin, r.yMin}};
    for (int i = 0; i < 4; ++i) {
        API_RubberLineType line;
        std::memset(&line, 0, sizeof line);
        line.c1 = {corners[i][0], corners[i][1], 0.0};
        line.c2 = {corners[i + 1][0], corners[i + 1][1], 0.0};
        ACAPI_Interface(APIIo_DrawRubberLineID, &line, nullptr, nullptr);
    }
}

void DisposeHandle(GSHandle& handle) { BMKillHandle(&handle); }

void DisposeStoryInfo(API_StoryInfo& info) { BMKillHandle(reinterpret_cast<GSHandle*>(&info.data)); }

void DisposeAttributeGuard(API_Attribute& attribute) { std::memset(&attribute, 0, sizeof attribute); }

void DisposeAttrWithDefs(API_Attribute& attribute, API_AttributeDef& defs)
{
    // Freed before the record is zeroed, because zeroing first would lose the handle and leak its
    // memory.
    BMKillHandle(&defs.compositeSkins);
    std::memset(&defs, 0, sizeof defs);
    DisposeAttributeGuard(attribute);
}
