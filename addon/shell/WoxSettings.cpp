/*
 * Runs the add-on's one settings object: it filters host element events into a change tracker,
 * applies a finished batch inside an operation environment, hands out piece handlers, resolves
 * texts and data files, and writes the log. The event callbacks only record; OnEndEvents does the
 * work. The filter recognises objects by the library index set that UpdateLibraryKinds builds, so
 * that function runs first, at the latest on the first object event. Handler lookups go through
 * the container of the outermost open environment and throw when none is open.
 */
#include "WoxSettings.h"

#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>

#include "ApiWinServices.h"
#include "ApiWindows.h"
#include "GSGuid.h"
#include "IOFiles.h"
#include "boards/TypeBoard.h"
#include "scripting/CopiedElemMap.h"
#include "elements/ElemDoc.h"
#include "geometry/DrawingPlane.h"
#include "pieces/Container.h"
#include "shell/host/ElemList.h"
#include "pieces/ElemRefs.h"
#include "pieces/OpEnv.h"
#include "pieces/PieceKinds.h"
#include "pieces/PieceUtils.h"
#include "pieces/PlankHandler.h"
#include "shell/ApiForward.h"
#include "shell/FileUtils.h"
#include "shell/HostLookups.h"
#include "shell/Messages.h"
#include "shell/TextUtils.h"
#include "shell/WoxEnv.h"
#include "shell/host/ElemObservers.h"
#include "shell/host/HostMemo.h"
#include "shell/host/HostUtils.h"
#include "shell/host/LibPartGuidMap.h"
#include "shell/ModuleState.h"
#include "shell/host/Units.h"
#include "shell/host/WaitCursor.h"
#include "ui/PaletteManager.h"

namespace {

CWoxSettings g_settings;

API_Guid ParseSettingsGuid(const char* text)
{
    API_Guid g = APINULLGuid;
    GS::StringToGuid(text, g);
    return g;
}

// The empty test comes first because back() on an empty string is undefined.
bool EndsWithBackslash(const std::string& s) { return !s.empty() && s.back() == '\\'; }

// Folder plus file name; with a file name true when the file exists, without one true
// when the folder exists.
bool FolderAndFile(const std::string& folder, const char* fileName, std::string& path)
{
    // The path is filled in even when the result is false. Folder "c:\data" and file "a.xml" give
    // "c:\data\a.xml"; an empty folder gives "\a.xml", which is why GetPrefDataPath tests the
    // folder for emptiness itself.
    path = folder;
    if (fileName == nullptr)
        return IsDirectory(path.c_str());
    if (!EndsWithBackslash(path))
        path += '\\';
    path += fileName;
    return IO::FileExists(path);
}

// The result holds at most limit - 1 characters; longer text is cut. The argument list is used up
// by the call, so a caller must not read from it again, only end it.
std::string VFormatSettings(const char* format, va_list ap, size_t limit)
{
    std::string buf(limit, '\0');
    std::vsnprintf(&buf[0], limit, format, ap);
    // The buffer is still limit bytes long here. Without this cut the string would keep its zero
    // padding, and text appended by the callers would land behind the first terminator.
    buf.resize(std::strlen(buf.c_str()));
    return buf;
}

// The name of a loaded library part in the host code page; empty when the host cannot read
// the part.
std::string LibPartNameA(int32_t libInd)
{
    API_LibPart part{};
    part.index = libInd;
    if (ACAPI_LibPart_Get(&part) != NoError)
        return std::string();
    char16_t name[129] = {};
    std::memcpy(name, part.docu_UName, sizeof part.docu_UName);
    char text[256];
    UnicodeToAnsi(text, name, int(sizeof text));
    return text;
}

// What a log line says about the element it concerns, so that the user can find it: a
// library-part object by its part, story, GUID, ID and position, any other element by its
// type and story. Empty when the element cannot be read.
std::string ElemReferenceText(const API_Guid& guid)
{
    API_Element elem;
    std::memset(&elem, 0, sizeof elem);
    elem.header.guid = guid;
    if (ACAPI_Element_Get(&elem) != NoError)
        return std::string();
    char ref[1024];
    if (elem.header.typeID != API_ObjectID) {
        std::snprintf(ref, sizeof ref, "ELEM TYPE=%d FLOOR=%d", int(elem.header.typeID), int(elem.header.floorInd));
        return ref;
    }
    std::snprintf(ref, sizeof ref, "OBJ TYPE=%s FLOOR=%d GUID=%s", LibPartNameA(elem.object.libInd).c_str(),
                  int(elem.header.floorInd), GS::GuidToString(guid).c_str());
    // The first half is copied out before ref is written again for the second half.
    std::string text = ref;
    // No operation environment can be open yet, so no piece handler gives the object's
    // bottom line: the object's own ID and position name it.
    std::string id;
    GetElemIdByGuid(elem, id);
    std::snprintf(ref, sizeof ref, "ID=%s POSX=%.3f POSY=%.3f", id.c_str(), elem.object.pos.x, elem.object.pos.y);
    return text + ref;
}

}  // namespace

CWoxSettings& WoxSettings() { return g_settings; }

// The object keeps its address, so references obtained earlier from WoxSettings() reach the new
// object. Pointers to piece kinds do not survive: the destructor deletes them and GetPieceKinds
// makes new ones on its next call.
void ResetSettingsState()
{
    // Made again in its place, as a freshly loaded module makes it.
    g_settings.~CWoxSettings();
    new (&g_settings) CWoxSettings();
}

// These four subtypes are fixed. The plank, log, log column and board subtypes are read from the
// kinds in UpdateLibraryKinds instead.
CWoxSettings::CWoxSettings()
{
    std::memset(&prefs_, 0, sizeof prefs_);
    elemSubtype_ = ParseSettingsGuid("{62E4BE5A-8A8D-4332-BCEF-576D35CFDF77}");
    fixedSubtype2_ = ParseSettingsGuid("{87A2CD79-A277-429b-BE6A-F456F7D22961}");
    fixedSubtype3_ = ParseSettingsGuid("{616A4902-C75E-4D30-8DF7-97162F8B2154}");
    trussSubtype_ = ParseSettingsGuid("{46A09C3B-7574-4983-A84A-4511C3E8E76F}");
}

// The kinds created in GetPieceKinds belong to this object, so pointers handed out by that method
// end with it.
CWoxSettings::~CWoxSettings()
{
    for (IWoxType* kind : pieceKinds_)
        delete kind;
}

// --- the change tracker's host events

bool CWoxSettings::ShouldTrackElemEvent(int32_t code, const API_Element& elem)
{
    // Turned-away events are never recorded, so edits made while automatic update is off are not
    // caught up when it is switched on again.
    if (code > 10 || prefs_.autoUpdateOff != 0)
        return false;
    switch (elem.header.typeID) {
    case API_WallID:
    case API_WindowID:
    case API_DoorID: {
        // Only elements that carry covers follow anything.
        CWoxElemRefList refs;
        refs.Parse(elem, false);
        return refs.Refs().FindByKind(kRefCoverPiece) != nullptr;
    }
    case API_ObjectID:
        // Started in an open project, the add-on hears of the user's first edit before the
        // start-up work has read the library: that edit's objects are known all the same.
        if (plankSubtype_ == APINULLGuid)
            UpdateLibraryKinds();
        // The set holds the library indices of the four piece kinds and of elemSubtype_. Objects
        // made from other library parts are ignored.
        return libIndices_.count(elem.object.libInd) != 0;
    default:
        return false;
    }
}

void CWoxSettings::OnElemNew(const API_Element& elem, const vx::AcadEventInfo& info)
{
    if (!ShouldTrackElemEvent(info.code, elem))
        return;
    WoxTrackEvent event(info);
    API_Element owner;
    std::memset(static_cast<void*>(&owner), 0, sizeof owner);
    // A copy source is looked for only when the host names no parent itself. The owner is a local
    // variable, so event.parent is valid only until this method returns.
    if (info.parent == nullptr && elem.header.typeID == API_ObjectID && FindCopySource(elem, owner, event.memo))
        event.parent = &owner;
    changeHandler_.AddElem(elem, event, kTrackHost | kTrackCreated);
}

// A new object whose add-on data belongs to another element was copied with it: when its
// parameters equal that element's (the parameters a copy may differ in left out), the owner
// is its source, and its state becomes the new element's snapshot.
bool CWoxSettings::FindCopySource(const API_Element& elem, API_Element& owner, API_ElementMemo& memo)
{
    DataBlockStore store;
    API_Guid ownerGuid = APINULLGuid;
    // Data that names the element itself as its owner is the normal case of a piece that was not
    // copied, and ends the search, as do missing data and a null owner.
    if (store.LoadFromElem(&elem.header, false, &ownerGuid) != NoError || ownerGuid == APINULLGuid ||
        ownerGuid == elem.header.guid)
        return false;
    std::memset(static_cast<void*>(&owner), 0, sizeof owner);
    owner.header.guid = ownerGuid;
    if (ACAPI_Element_Get(&owner) != NoError || owner.header.typeID != API_ObjectID)
        return false;
    // This handler is made outside the container and freed on return, so it leaves nothing behind
    // in an operation environment.
    std::unique_ptr<CWoxElemBase> source(CreateHandlerForElem(owner, kPieceMaskAll));
    if (source == nullptr || !source->HasParams())
        return false;
    vx::CParamHandlerDiscard copy;
    if (!copy.OpenElem(elem, false))
        return false;
    // Zero means equal. The source supplies both its parameters and the list of those left out, so
    // each piece kind can decide what a copy may differ in.
    if (copy.CompareParams(source->GetParams(), source->GetIgnoredParams()) != 0)
        return false;
    // The old memo contents are released only after all tests have passed, so an earlier false
    // return leaves the caller's memo as it was. If the copying below fails, the memo no longer
    // holds its former contents.
    HostDisposeElemMemo(&memo);
    return CopyMemoParamsAndInfo(&memo, &source->GetMemoRef()) == NoError;
}

void CWoxSettings::OnElemChanged(const API_Element& elem, const vx::AcadEventInfo& info)
{
    if (!ShouldTrackElemEvent(info.code, elem))
        return;
    WoxTrackEvent event(info);
    changeHandler_.AddElem(elem, event, kTrackHost | kTrackChanged);
}

void CWoxSettings::OnElemDeleted(const API_Element& elem, const vx::AcadEventInfo& info)
{
    if (!ShouldTrackElemEvent(info.code, elem))
        return;
    WoxTrackEvent event(info);
    changeHandler_.AddElem(elem, event, kTrackHost | kTrackDeleted);
}

// A batch starts clean.
void CWoxSettings::OnBeginEvents(const vx::AcadEventInfo&) { changeHandler_.Clear(); }

void CWoxSettings::OnEndEvents(const vx::AcadEventInfo&)
{
    // Nothing recorded (undo and redo among them): no command to run.
    if (changeHandler_.Count() == 0)
        return;
    // Exceptions end in this method and go to the log, since the caller is the host's notification
    // and not a command of the add-on.
    try {
        // 1.
        CWoxOpEnv env(false);
        CWoxCopiedElemMap copies;
        // 2. Planks refuse some host edits of projections by the edit's transformation.
        API_ActTranPars tran;
        std::memset(&tran, 0, sizeof tran);
        // When the host has no transformation to report, the pointer is not set, and later steps
        // can tell this from a transformation filled with zeros.
        if (ACAPI_Notify_GetTranParams(&tran) == NoError)
            env.TransformParams() = &tran;
        // 3. to 6.
        env.SuspendGroups();
        changeHandler_.Apply(&env, &copies);
        // The marks belong to this one pass. They are cleared on the wrappers after the changes
        // have been applied and before the environment is closed.
        for (CWoxElemBase* w : env.Container().Wrappers())
            w->Flags() &= ~kElemFlagScopeMarks;
        env.Close(&copies, false);
        // The environment holds a pointer to the local tran, so it is dropped before the block
        // ends.
        env.TransformParams() = nullptr;
    } catch (const std::exception& e) {
        // 8.
        changeHandler_.Clear();
        LogException(e, "OnElemNotifyEnd");
    }
}

void CWoxSettings::DeleteElems(vx::CElemListHolder& list, bool withRelated, bool track)
{
    // 1.
    if (withRelated) {
        // Related elements are gathered in a set and added after the loop: the list does not grow
        // while it is walked by index, and an element related to several others is collected once.
        // This must come before the deletion, while the elements can still be read.
        std::set<API_Guid> related;
        for (size_t i = 0; i < list.GetCount(); ++i) {
            const API_Guid guid = list.GetElemPtr(i)->guid;
            if (curOpEnv_ != nullptr) {
                CollectRelatedElems(FindElemHandler(guid, kPieceMaskAll), related);
                continue;
            }
            API_Element elem;
            std::memset(static_cast<void*>(&elem), 0, sizeof elem);
            elem.header.guid = guid;
            if (ACAPI_Element_Get(&elem) != NoError)
                continue;
            // Outside a command only editable pieces are asked what relates to them.
            std::unique_ptr<IWoxPlankHandler> temporary(CreatePlankHandlerForElem(elem, true));
            CollectRelatedElems(temporary.get(), related);
        }
        list.AddFromGuidSet(related);
    }
    // 2.
    if (curOpEnv_ != nullptr) {
        // The handlers in the container are marked before the host deletes their elements. The
        // track argument counts only inside this branch, so without an open environment nothing is
        // recorded as deleted.
        GetContainerX().MarkListForDelete(list, true);
        if (track)
            for (size_t i = 0; i < list.GetCount(); ++i)
                changeHandler_.AddDeleted(list.GetElemPtr(i)->guid);
    }
    // 3.
    if (GSErrCode err = list.DeleteElems())
        ThrowAcadError(err, "CWoxSettings::DeleteElems");
}
void CWoxSettings::OnSelectionChanged(const API_Element*, const API_Neig*) {}
void CWoxSettings::OnUndoLostElem(vx::CAcadElemNotify&) {}

// Bit 0 of flags decides whether the data goes into the store; without it the block is set with
// its size and version but a null data pointer. Only an invalid_argument becomes false, other
// exceptions pass through.
bool CWoxSettings::WritePref(const char tag[4], int32_t size, int32_t version, const void* data, int32_t flags)
{
    try {
        prefStore_.SetBlock(tag, size, version, (flags & 1) != 0 ? data : nullptr);
        return true;
    } catch (const std::invalid_argument&) {
        return false;
    }
}

const char* CWoxSettings::ReadPref(const char tag[4], const DataBlockHeader** header, int32_t flags) const
{
    // Cleared before the flag test, so a caller that gets null because bit 0 is missing does not
    // keep an old header pointer.
    if (header != nullptr)
        *header = nullptr;
    if ((flags & 1) == 0)
        return nullptr;
    return prefStore_.Find(tag, header);
}

namespace {

// The palette kinds in the order they are recorded and reopened, with their open flags.
std::vector<std::pair<int32_t, uint8_t*>> PaletteFlags(CWoxPrefsRecord& prefs)
{
    // The pointers lead into the caller's record, so the list must not outlive it. The order is
    // deliberate data: kind 4 stands before kind 3, and palettes reopen in this sequence.
    return {{0, &prefs.mainPaletteOpen},  {1, &prefs.plankPaletteOpen},      {2, &prefs.elemPaletteOpen},
            {4, &prefs.trussPaletteOpen}, {3, &prefs.coverPaletteOpen},      {5, &prefs.foundationPaletteOpen},
            {6, &prefs.mcPaletteOpen}};
}

}  // namespace

// Each kind is asked for itself (a held Ctrl key does not turn the plank palette into the
// machining palette here). A kind whose palette is not built keeps the flag recorded when
// it was, so that it reopens once it exists again.
void CWoxSettings::StorePaletteFlags()
{
    for (const auto& [palette, flag] : PaletteFlags(prefs_))
        if (PaletteKindAvailable(palette))
            *flag = PaletteToggleKind(palette, false) ? 0 : 1;
    // The whole preference record is written, not just the palette flags, so other changes made in
    // prefs_ are stored along with them.
    prefStore_.SetBlock(kPrefsTag, int32_t(sizeof prefs_), 0, &prefs_);
}

// A palette that cannot be reopened is named in the log; the others still open.
void CWoxSettings::RestorePalettes()
{
    for (const auto& [palette, flag] : PaletteFlags(prefs_)) {
        if (*flag == 0)
            continue;
        try {
            // Asked first, because toggling a palette that is already open would close it.
            if (PaletteToggleKind(palette, false))
                PaletteToggleKind(palette, true);
        } catch (const std::exception& e) {
            LogElemPrintf(nullptr, "%s", e.what());
        }
    }
}

void CWoxSettings::SetAutoUpdateOff(bool on)
{
    prefs_.autoUpdateOff = on ? 1 : 0;
    UpdateAllPaletteTitles();
}

bool CWoxSettings::ReloadMaterialsIfChanged()
{
    // Palettes are refreshed only when the file was really read again; the result tells the caller
    // whether that happened.
    if (!blocksXml_.ReloadIfChanged())
        return false;
    RefreshAllPalettes();
    return true;
}

CWoxOpEnv* CWoxSettings::GetOpEnvX()
{
    if (curOpEnv_ == nullptr)
        ThrowAcadError(0x81060001, "CWoxSettings::GetOpEnvX: No environment");
    // Environments can be nested. Returning the root makes nested operations share one container,
    // so an element has one handler across them.
    return curOpEnv_->GetRoot();
}

CWoxContainerBase& CWoxSettings::GetContainerX() { return GetOpEnvX()->Container(); }

CWoxElemBase* CWoxSettings::FindElemHandler(const API_Guid& guid, int32_t kindMask)
{
    CWoxContainerBase& cache = GetContainerX();
    // A cached handler of a kind outside the mask gives null. No second handler is made for the
    // same element, so the result depends on the mask but the cache does not. The floor plan scope
    // below covers only the lookup of elements not yet cached.
    if (CWoxElemBase* cached = cache.Find(guid))
        return (uint32_t(kindMask) & cached->KindFlags()) != 0 ? cached : nullptr;
    CFloorPlanScope plan;
    return cache.FindOrCreate(guid, kindMask);
}

IWoxPlankHandler* CWoxSettings::FindPlankHandler(const API_Guid& guid, bool editableOnly)
{
    CWoxContainerBase& cache = GetContainerX();
    if (CWoxElemBase* cached = cache.Find(guid)) {
        IWoxPlankHandler* piece = cached->ToPlank();
        if (piece == nullptr)
            return nullptr;
        // A cached plank that is not editable is returned when editableOnly is false and gives
        // null when it is true. Cached pieces that are not planks have already given null above.
        return !editableOnly || (cached->KindFlags() & kPieceMaskEditable) != 0 ? piece : nullptr;
    }
    CFloorPlanScope plan;
    return cache.FindOrCreatePlank(guid, editableOnly);
}

// Puts each listed element on the root environment's delete list, then marks the same elements in
// the root container. The two integer arguments are not used. Throws when no environment is open.
void CWoxSettings::MarkElemsChanged(const vx::CElemListHolder& list, int32_t, int32_t)
{
    CWoxOpEnv* root = GetOpEnvX()->GetRoot();
    for (size_t i = 0; i < list.GetCount(); ++i) {
        const vx::CElemListHolder::CElem* e = list.GetElemPtr(i);
        root->DeleteList().AddByGuid(e->type, e->guid, nullptr);
    }
    root->Container().MarkListForDelete(list, true);
}

void CWoxSettings::ReloadStoryInfo()
{
    // Goes from the innermost environment out to the root, since each keeps its own stories. With
    // none open it does nothing, unlike the methods that call GetOpEnvX.
    for (CWoxOpEnv* env = curOpEnv_; env != nullptr; env = env->Parent())
        env->ReloadStories();
}

// Tries the interface language, then English, then writes a visible placeholder: index 57 missing
// from both gives "string #31200/57 not found". Callers therefore need no error check, but a
// missing text used as a format ignores its arguments.
char* CWoxSettings::GetResString(char* buffer, size_t size, int32_t index) const
{
    if (GetIndString(buffer, size, CurrentLangResBase(), index) != nullptr)
        return buffer;
    if (GetIndString(buffer, size, kEnglishResBase, index) != nullptr)
        return buffer;
    if (buffer != nullptr && size > 0)
        std::snprintf(buffer, size, "string #%d/%d not found", int(kEnglishResBase), int(index));
    return buffer;
}

// The resource text is the format, so its placeholders must agree in number, order and type with
// the arguments in every language; the compiler cannot check this.
char* CWoxSettings::FormatResString(char* buffer, size_t size, int32_t index, ...) const
{
    char format[1024];
    GetResString(format, sizeof format, index);
    va_list ap;
    va_start(ap, index);
    std::vsnprintf(buffer, size, format, ap);
    va_end(ap);
    return buffer;
}

std::string CWoxSettings::GetResStdString(int32_t index) const
{
    char buf[256];
    return GetResString(buf, sizeof buf, index);
}

// formatLimit bounds the text read from the resource, and the formatted result is cut to 4095
// characters whatever that limit is. The caller starts and ends the argument list.
std::string CWoxSettings::FormatResV(int32_t index, size_t formatLimit, va_list ap) const
{
    std::string format(formatLimit, '\0');
    GetResString(&format[0], formatLimit, index);
    // Passing c_str() makes the format end at its first terminator, so the zero padding of the
    // buffer does no harm.
    return VFormatSettings(format.c_str(), ap, 4096);
}

std::string CWoxSettings::FormatResStdString(int32_t index, ...) const
{
    va_list ap;
    va_start(ap, index);
    std::string r = FormatResV(index, 1024, ap);
    va_end(ap);
    return r;
}

char* CWoxSettings::GetHelpKeyText(char* buffer, size_t size) const
{
    GetResString(buffer, size, 176);
    // Keeps the part before the first tab: "a\tb" becomes "a". A text without a tab stays whole.
    if (char* tab = std::strchr(buffer, '\t'))
        *tab = '\0';
    return buffer;
}

void CWoxSettings::OpenHelp(const char* destination)
{
    char name[64];
    GetResString(name, sizeof name, 57);
    char folder[kWinMaxPath + 1];
    GetAddOnPath(folder, sizeof folder, false);
    // Folder and name are joined as they are, so the folder has to arrive with its closing
    // backslash. The copy in dir loses it, because it is passed on as a directory.
    std::string path = std::string(folder) + name;
    if (destination != nullptr) {
        // The viewer registered for the help file is started at the named destination;
        // Acrobat's viewers also want "/n" to open a new window.
        std::string dir = folder;
        if (!dir.empty() && dir.back() == '\\')
            dir.pop_back();
        char program[kWinMaxPath + 1] = "";
        intptr_t found = 0;
        // Windows reports success of this call and of ShellExecute by a value above 32; smaller
        // values are error codes.
        if (FindExecutableA(path.c_str(), dir.c_str(), program, &found) == NoError && found > 32) {
            std::string viewer = program;
            for (char& c : viewer)
                c = char(std::tolower(static_cast<unsigned char>(c)));
            // The path stands in quotes because folder names may contain blanks, which would
            // otherwise split it into several arguments.
            std::string args = std::string("/A nameddest=") + destination + " " +
                               (viewer.find("acro") != std::string::npos ? "/n " : "") + "\"" + path + "\"";
            intptr_t started = 0;
            if (ShellExecuteA("open", viewer.c_str(), args.c_str(), nullptr, SW_SHOWNORMAL, &started) == NoError &&
                started > 32)
                return;
        }
    }
    // Reached without a destination and also when no viewer was found or started, so the help file
    // still opens, only not at the wanted place. If this fails too, the user is shown the path.
    if (!ShellOpen(path.c_str()))
        ErrorBox("%s", path.c_str());
}

std::string CWoxSettings::FormatLengthText(double value)
{
    char text[256];
    FormatValueInUnits(value, kUnitLength, text, sizeof text, kUnitPrefsDimension, nullptr);
    return text;
}

int32_t CWoxSettings::ResMessageBox(int32_t index, ...) const
{
    char format[1024];
    GetResString(format, sizeof format, index);
    va_list ap;
    va_start(ap, index);
    int32_t r = ShowMessageBoxV(MB_OK, format, &ap);
    va_end(ap);
    return r;
}

void CWoxSettings::ReportException(const std::exception& e, const char* format, ...)
{
    char text[4080];
    std::snprintf(text, sizeof text, "Woxbuilder exception %s: %s", ExceptionTypeName(e).c_str(), e.what());
    std::string all = text;
    if (format != nullptr) {
        va_list ap;
        va_start(ap, format);
        all += "\n\n" + VFormatSettings(format, ap, 4096);
        va_end(ap);
    }
    ShowMessageBoxV(MB_OK, all.c_str(), nullptr);
    // Only the add-on's own exception type carries an element. It is selected after the message
    // has been shown, and a null GUID leaves the selection alone.
    const auto* acad = dynamic_cast<const vx::CAcadException*>(&e);
    if (acad != nullptr && acad->ElemGuid() != APINULLGuid)
        WXMISC_SelectElemByGuid(acad->ElemGuid(), 139);
}

void CWoxSettings::LogException(const std::exception& e, const char* format, ...)
{
    char text[4080];
    std::snprintf(text, sizeof text, "Woxbuilder exception %s: %s", ExceptionTypeName(e).c_str(), e.what());
    std::string all = text;
    if (format != nullptr) {
        va_list ap;
        va_start(ap, format);
        all += "\n" + VFormatSettings(format, ap, 4096);
        va_end(ap);
    }
    const auto* acad = dynamic_cast<const vx::CAcadException*>(&e);
    // The element is passed on as a GUID, and LogElemMessage turns it into a readable reference.
    // Unlike ReportException this shows no message box and leaves the selection unchanged, so it
    // suits event handling.
    LogElemMessage(acad != nullptr ? &acad->ElemGuid() : nullptr, all.c_str());
}

// The other log methods here end in this one. The line count rises with each call, even for an
// empty text, so comparing it before and after an operation shows whether something was logged.
void CWoxSettings::LogElemMessage(const API_Guid* guid, const char* text)
{
    ++logLineCount_;
    std::string line = text != nullptr ? text : "";
    if (guid != nullptr && *guid != APINULLGuid) {
        std::string ref = ElemReferenceText(*guid);
        if (!ref.empty())
            line += " (" + ref + ")";
    }
    // A missing line break is added and an existing one is not doubled. A null text without an
    // element gives an empty line.
    if (line.empty() || line.back() != '\n')
        line += '\n';
    char title[256];
    OpenLogWindow(GetResString(title, sizeof title, 27));
    AppendLog(line.c_str());
}

void CWoxSettings::LogElemPrintf(const API_Guid* guid, const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    std::string text = VFormatSettings(format, ap, 4096);
    va_end(ap);
    LogElemMessage(guid, text.c_str());
}

void CWoxSettings::LogElemResPrintf(const API_Guid* guid, int32_t index, ...)
{
    va_list ap;
    va_start(ap, index);
    std::string text = FormatResV(index, 4096, ap);
    va_end(ap);
    LogElemMessage(guid, text.c_str());
}

GSErrCode CWoxSettings::AttachObserver(const API_Elem_Head& head) { return ACAPI_Element_AttachObserver(&head, 0); }

bool CWoxSettings::GetDefaultDataPath(const char* fileName, std::string& path) const
{
    std::string folder;
    const std::string& docPath = blocksXml_.Path();
    size_t last = docPath.rfind('\\');
    // With the settings file "c:\wox\cfg\main.xml" the parent is "c:\wox\cfg" and the folder tried
    // is "c:\wox\WoxbuilderData\". It is used only if it exists; otherwise the configured default
    // folder applies.
    if (!docPath.empty() && last != std::string::npos) {
        // A "WoxbuilderData" folder beside the folder that holds the main settings file.
        std::string parent = docPath.substr(0, last);
        size_t up = parent.rfind('\\');
        std::string sibling = (up == std::string::npos ? std::string() : parent.substr(0, up + 1)) + "WoxbuilderData\\";
        if (IsDirectory(sibling.c_str()))
            folder = sibling;
    }
    if (folder.empty())
        folder = WoxEnvOwn().ConfigRecord().defaultDataFolder != nullptr ? WoxEnvOwn().ConfigRecord().defaultDataFolder
                                                                          : "c:\\woxbuilder\\data\\";
    return FolderAndFile(folder, fileName, path);
}

bool CWoxSettings::GetPrefDataPath(const char* fileName, std::string& path, const CWoxPrefsRecord* record) const
{
    const CWoxPrefsRecord& r = record != nullptr ? *record : prefs_;
    // The length is bounded by the field, because a folder name that fills it completely has no
    // terminator.
    std::string folder(r.dataFolder, strnlen(r.dataFolder, sizeof r.dataFolder));
    bool found = FolderAndFile(folder, fileName, path);
    // An empty folder would turn the search into one at the root of the current drive, so a file
    // found that way does not count.
    return fileName != nullptr ? !folder.empty() && found : found;
}

bool CWoxSettings::FindDataFile(const char* fileName, std::string& path) const
{
    bool preferPrefs = prefs_.useDataFolder != 0;
    auto preferred = [&](std::string& p) {
        return preferPrefs ? GetPrefDataPath(fileName, p) : GetDefaultDataPath(fileName, p);
    };
    auto other = [&](std::string& p) {
        return preferPrefs ? GetDefaultDataPath(fileName, p) : GetPrefDataPath(fileName, p);
    };
    if (preferred(path) || other(path))
        return true;
    // Both attempts write to path, so it now names the second place. Asking the preferred place
    // again makes the path returned with a failure name the folder the user has chosen.
    return preferred(path);
}

const std::vector<IWoxType*>& CWoxSettings::GetPieceKinds()
{
    // Created on first use. The order is fixed, because UpdateLibraryKinds takes the subtypes by
    // position: plank 0, log 1, log column 2, board 3.
    if (pieceKinds_.empty()) {
        pieceKinds_.push_back(new CWoxTypePlank);
        pieceKinds_.push_back(new CWoxTypeLog);
        pieceKinds_.push_back(new CWoxTypeLogCol);
        pieceKinds_.push_back(new CWoxTypeBoard);
    }
    return pieceKinds_;
}

void CWoxSettings::UpdateLibraryKinds()
{
    // The map is built first because the index lookups below read from it.
    GetLibPartGuidMap().Build();
    const std::vector<IWoxType*>& kinds = GetPieceKinds();
    plankSubtype_ = kinds[0]->GetSubtypeGuid().guid;
    logSubtype_ = kinds[1]->GetSubtypeGuid().guid;
    logColSubtype_ = kinds[2]->GetSubtypeGuid().guid;
    boardSubtype_ = kinds[3]->GetSubtypeGuid().guid;

    // GetIndices is called once for each subtype and adds to the same set, so indices of the
    // previously loaded library have to go first.
    libIndices_.clear();
    for (const API_Guid* g : {&plankSubtype_, &logSubtype_, &logColSubtype_, &boardSubtype_, &elemSubtype_})
        GetLibPartGuidMap().GetIndices(*g, &libIndices_);

    {
        // The inner block ends the floor plan scope and the wait cursor before the element
        // document is told of the change.
        CFloorPlanScope floorPlan;
        WaitCursor wait;
        AttachObserversByLibPart(libIndices_, nullptr);
    }
    GetElemDoc().OnDataFolderChanged(nullptr);
}

void CWoxSettings::SetWorkPlane(const double* plane)
{
    if (plane == nullptr) {
        // Only the switch is cleared; the old plane numbers stay but are not used while it is 0.
        planeOn_ = 0;
    } else {
        double len = std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
        // Written so that a NaN anywhere fails the test; an infinite constant is refused too.
        if (!(std::fabs(len - 1.0) <= 0.001) || !std::isfinite(plane[3]))
            ThrowAcadError(APIERR_GENERAL, "Bad plane - cannot set");
        // A plane and its negative are the same plane, so a normal pointing down is turned up
        // together with the constant: (0, 0, -1, 3) is stored as (0, 0, 1, -3). The small
        // tolerance keeps nearly vertical planes from being flipped by rounding.
        double sign = plane[2] < -1e-4 ? -1.0 : 1.0;
        for (int i = 0; i < 4; ++i)
            plane_[i] = sign * plane[i];
        planeOn_ = 1;
    }
    UpdateAllPaletteTitles();
}

void CWoxSettings::GetWorkPlanePolygon(PlanePolygon& out) const
{
    // No plane set and a plane without a usable frame end in the same exception, so callers never
    // go on with an unfilled polygon.
    if (planeOn_ == 0 || !DrawingPlaneFrame(PlaneEq{plane_[0], plane_[1], plane_[2], plane_[3]}, out))
        ThrowAcadError(APIERR_GENERAL, "Bad drawing plane");
}

int32_t GetLibPartIndexX(const API_Guid& guid)
{
    int32_t index = GetLibPartGuidMap().GetIndices(guid, nullptr);
    if (index == 0)
        ThrowAcadError(APIERR_GENERAL, "%s", WoxSettings().FormatResStdString(23, GS::GuidToString(guid).c_str()).c_str());
    // Index 0 means that no loaded library part matches. The finished text goes through "%s" so
    // that percent signs in it are not taken as placeholders.
    return index;
}

char* CWoxPrefsRecord::GetUserFilePath(char* buffer, size_t bufferLength, const char* fileName) const
{
    if (buffer == nullptr || bufferLength == 0)
        return buffer;
    std::string own(ownFilesFolder, strnlen(ownFilesFolder, sizeof ownFilesFolder));
    // The user's own folder counts only if it exists; otherwise the personal folder is taken, and
    // an empty text if that cannot be found either.
    if (!own.empty() && IsDirectory(own.c_str())) {
        std::snprintf(buffer, bufferLength, "%s", own.c_str());
    } else if (GetSpecialFolder(CSIDL_PERSONAL, buffer, bufferLength) != NoError) {
        buffer[0] = '\0';
    }
    size_t n = std::strlen(buffer);
    // The backslash is added only if it and the terminator both fit: in a buffer of 10 a folder of
    // 8 characters gets one, a folder of 9 does not. An empty folder gets none, so the result is
    // then the bare file name.
    if (n > 0 && buffer[n - 1] != '\\' && n + 1 < bufferLength) {
        buffer[n++] = '\\';
        buffer[n] = '\0';
    }
    if (fileName != nullptr)
        std::snprintf(buffer + n, bufferLength - n, "%s", fileName);
    return buffer;
}
