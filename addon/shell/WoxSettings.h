#pragma once
// The add-on's one global state object and its preference record.

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <set>
#include <string>
#include <vector>

#include "ApiTypes.h"
#include "pieces/ChangeHandler.h"
#include "shell/BlocksXml.h"
#include "shell/DataBlockStore.h"
#include "shell/host/AcadElemNotify.h"

class CWoxContainerBase;
class CWoxElemBase;
class CWoxOpEnv;
class IWoxPlankHandler;
class IWoxType;
class PlanePolygon;

// The preference record, kept in the main configuration file as block "WXS1" (896 bytes,
// version 0). Every byte is part of the image: fields not named here are kept as read.
struct CWoxPrefsRecord {
    uint8_t plankPaletteOpen;       // 0
    uint8_t elemPaletteOpen;        // 1
    uint8_t autoUpdateOff;          // 2
    uint8_t coverPaletteOpen;       // 3
    uint8_t mainPaletteOpen;        // 4
    uint8_t foundationPaletteOpen;  // 5
    uint8_t trussPaletteOpen;       // 6
    uint8_t mcPaletteOpen;          // 7
    char dataFolder[256];           // 8
    uint8_t useDataFolder;          // 264
    uint8_t mcRollDown[3];          // 265
    uint8_t reserved268;
    uint8_t elemPageOption;         // 269, stored inverted
    uint8_t reserved270[2];
    int32_t plankPage;              // 272
    int32_t elemPage;               // 276
    int32_t coverPage;              // 280
    int32_t mainPage;               // 284
    int32_t reserved288;
    int32_t trussPage;              // 292
    uint32_t mcPage;                // 296
    int32_t plankPage9Variant;      // 300
    uint8_t printChosen;            // 304
    uint8_t printUpdateElevations;  // 305
    uint8_t reserved306[2];
    char langOverride[4];           // 308: "Eng", "Fin", "Nor", "Swe", "Ger" or empty
    char cncScript[64];             // 312
    int32_t printScale;             // 376
    int32_t reserved380;
    char rendererPath[256];         // 384
    char ownFilesFolder[256];       // 640

    // The own-files folder when it names an existing folder, else the per-user special
    // folder; a backslash added when missing, then the file name.
    char* GetUserFilePath(char* buffer, size_t bufferLength, const char* fileName) const;
};
static_assert(sizeof(CWoxPrefsRecord) == 896, "the preference record is 896 bytes");
static_assert(offsetof(CWoxPrefsRecord, useDataFolder) == 264 && offsetof(CWoxPrefsRecord, elemPageOption) == 269 &&
                  offsetof(CWoxPrefsRecord, plankPage) == 272 && offsetof(CWoxPrefsRecord, trussPage) == 292 &&
                  offsetof(CWoxPrefsRecord, printChosen) == 304 && offsetof(CWoxPrefsRecord, langOverride) == 308 &&
                  offsetof(CWoxPrefsRecord, cncScript) == 312 && offsetof(CWoxPrefsRecord, printScale) == 376 &&
                  offsetof(CWoxPrefsRecord, rendererPath) == 384 && offsetof(CWoxPrefsRecord, ownFilesFolder) == 640,
              "preference record offsets");

constexpr char kPrefsTag[4] = {'W', 'X', 'S', '1'};

class CWoxSettings : public vx::IAcadElemNotifyEvents {
public:
    CWoxSettings();
    ~CWoxSettings() override;
    CWoxSettings(const CWoxSettings&) = delete;
    CWoxSettings& operator=(const CWoxSettings&) = delete;

    // --- host notifications ---
    void OnElemNew(const API_Element& elem, const vx::AcadEventInfo& info) override;
    void OnElemChanged(const API_Element& elem, const vx::AcadEventInfo& info) override;
    void OnElemDeleted(const API_Element& elem, const vx::AcadEventInfo& info) override;
    void OnBeginEvents(const vx::AcadEventInfo& info) override;
    void OnEndEvents(const vx::AcadEventInfo& info) override;
    void OnSelectionChanged(const API_Element* elem, const API_Neig* item) override;
    void OnUndoLostElem(vx::CAcadElemNotify& notifier) override;
    void OnProjectEvent(int32_t code, int32_t param) override;

    // --- the configuration file ---
    std::string& CfgFilePath() { return cfgFilePath_; }
    DataBlockStore& PrefStore() { return prefStore_; }
    CWoxPrefsRecord& Prefs() { return prefs_; }
    CWoxBlocksXml& BlocksXml() { return blocksXml_; }

    // Adds or replaces (flags bit 0 set) or removes (clear) a block of the preference store.
    bool WritePref(const char tag[4], int32_t size, int32_t version, const void* data, int32_t flags);
    // The payload of a block (and its header) when flags bit 0 is set and it exists.
    const char* ReadPref(const char tag[4], const DataBlockHeader** header, int32_t flags) const;
    // Records which palettes are open and writes the record as "WXS1".
    void StorePaletteFlags();
    // Reopens the palettes whose open flag is set and which are closed.
    void RestorePalettes();
    void SetAutoUpdateOff(bool on);
    // After the preferences dialog replaced the record; `previous` is the record before.
    void ApplyPrefsChange(const CWoxPrefsRecord& previous);
    // Reloads the main settings document when its file changed (then every palette is
    // rebuilt); true when it did.
    bool ReloadMaterialsIfChanged();

    // --- the change tracker ---
    CWoxChangeHandler& ChangeHandler() { return changeHandler_; }
    // Whether a host event of the element is recorded: never for undo and redo, nor while
    // update automation is off; walls, windows and doors that carry covers, and objects of
    // the add-on's library parts.
    bool ShouldTrackElemEvent(int32_t code, const API_Element& elem);
    // Deletes the listed elements from the host; withRelated adds the elements that go with
    // them (projections, and a projection's master when it asks for that); with an
    // environment their wrappers are marked and, with track, the tracker told.
    void DeleteElems(vx::CElemListHolder& list, bool withRelated, bool track);

    // --- operation environments ---
    // The root (outermost) environment of the current one; without one vx::CAcadException
    // 0x81060001 "CWoxSettings::GetOpEnvX: No environment".
    CWoxOpEnv* GetOpEnvX();
    // The root environment's handler cache; the same error without one.
    CWoxContainerBase& GetContainerX();
    // The innermost open environment, or null.
    CWoxOpEnv* GetCurOpEnv() const { return curOpEnv_; }
    void SetCurOpEnv(CWoxOpEnv* env) { curOpEnv_ = env; }
    // The wrapper of the element from the root cache, made and cached when missing (read in
    // the floor plan); null when the mask does not take its kind or it cannot be read.
    CWoxElemBase* FindElemHandler(const API_Guid& guid, int32_t kindMask);
    // The same as a piece handler; with editableOnly no read-only wrapper.
    IWoxPlankHandler* FindPlankHandler(const API_Guid& guid, bool editableOnly);
    // Marks the listed elements for deletion: they join the root environment's delete list
    // and their wrappers in the root container are marked (mode and flags 0).
    // vx::CAcadException without an environment.
    void MarkElemsChanged(const vx::CElemListHolder& list, int32_t mode, int32_t flags);
    // Every open environment, from the current one outwards, reads the stories again.
    void ReloadStoryInfo();

    // --- texts in the interface language ---
    char* GetResString(char* buffer, size_t size, int32_t index) const;
    char* FormatResString(char* buffer, size_t size, int32_t index, ...) const;
    std::string GetResStdString(int32_t index) const;
    std::string FormatResStdString(int32_t index, ...) const;
    std::string GetUndoName() const { return GetResStdString(1); }
    char* GetHelpKeyText(char* buffer, size_t size) const;
    // Opens the help file (string 57, in the add-on's folder): with a named destination in
    // the viewer registered for it, at that destination; else, or when the viewer does not
    // start, the file with its program; when that fails too, an error box names the file.
    void OpenHelp(const char* destination);
    std::string FormatLengthText(double value);

    // --- reports ---
    // The string as a printf format, in an OK message box; the button pressed.
    int32_t ResMessageBox(int32_t index, ...) const;
    // OK box with "Woxbuilder exception %s: %s" and the optional detail; the element a
    // vx::CAcadException names is then selected and shown.
    void ReportException(const std::exception& e, const char* format = nullptr, ...);
    void LogException(const std::exception& e, const char* format = nullptr, ...);
    // Appends a line to the log window (a line break added when the text has none). With an
    // element GUID the line names the element: "(ELEM TYPE=%d FLOOR=%d)", or for a library-
    // part object "(OBJ TYPE=%s FLOOR=%d GUID=%sID=%s POSX=%.3f POSY=%.3f)".
    void LogElemMessage(const API_Guid* guid, const char* text);
    void LogElemPrintf(const API_Guid* guid, const char* format, ...) __attribute__((format(printf, 3, 4)));
    // The language's string at the index used as the printf format of LogElemMessage.
    void LogElemResPrintf(const API_Guid* guid, int32_t index, ...);

    // --- folders ---
    bool GetDefaultDataPath(const char* fileName, std::string& path) const;
    bool GetPrefDataPath(const char* fileName, std::string& path, const CWoxPrefsRecord* record = nullptr) const;
    bool FindDataFile(const char* fileName, std::string& path) const;

    // --- library parts ---
    void UpdateLibraryKinds();
    // The four piece kinds (plank, log, log column, board), created on first use.
    const std::vector<IWoxType*>& GetPieceKinds();
    const std::set<int32_t>& AddOnLibIndices() const { return libIndices_; }
    const API_Guid& PlankSubtype() const { return plankSubtype_; }
    const API_Guid& LogSubtype() const { return logSubtype_; }
    const API_Guid& LogColSubtype() const { return logColSubtype_; }
    const API_Guid& BoardSubtype() const { return boardSubtype_; }
    const API_Guid& ElemSubtype() const { return elemSubtype_; }
    const API_Guid& FixedSubtype2() const { return fixedSubtype2_; }
    const API_Guid& FixedSubtype3() const { return fixedSubtype3_; }
    const API_Guid& TrussSubtype() const { return trussSubtype_; }
    // Asks the host to report later changes of the element to the add-on; the host's answer.
    GSErrCode AttachObserver(const API_Elem_Head& head);

    // --- the drawing plane ---
    // A unit normal (within 0.001) and a constant, stored with the normal never pointing
    // down; null switches the plane off. Any other plane raises vx::CAcadException.
    void SetWorkPlane(const double* plane);
    bool WorkPlaneOn() const { return planeOn_ != 0; }
    const double* WorkPlane() const { return plane_; }
    // The drawing plane's frame (geometry/DrawingPlane.h); throws vx::CAcadException
    // 0x81060001 "Bad drawing plane" when the plane is not set, vertical or out of reach.
    void GetWorkPlanePolygon(PlanePolygon& out) const;

    bool& RebuildPending() { return rebuildPending_; }
    int32_t& QuietMode() { return quietMode_; }
    int32_t& CommandRunning() { return commandRunning_; }
    int32_t LogLineCount() const { return logLineCount_; }

private:
    bool FindCopySource(const API_Element& elem, API_Element& owner, API_ElementMemo& memo);
    // The language's string at the index (cut to formatLimit - 1 bytes) as a printf format,
    // the result cut to 4095 bytes.
    std::string FormatResV(int32_t index, size_t formatLimit, va_list ap) const;

    std::string cfgFilePath_;
    DataBlockStore prefStore_;
    CWoxBlocksXml blocksXml_;
    API_Guid plankSubtype_ = APINULLGuid;
    API_Guid logSubtype_ = APINULLGuid;
    API_Guid logColSubtype_ = APINULLGuid;
    API_Guid boardSubtype_ = APINULLGuid;
    API_Guid elemSubtype_ = APINULLGuid;
    API_Guid fixedSubtype2_ = APINULLGuid;
    API_Guid fixedSubtype3_ = APINULLGuid;
    API_Guid trussSubtype_ = APINULLGuid;
    std::set<int32_t> libIndices_;
    CWoxPrefsRecord prefs_;
    std::string mcClipboard_;
    int32_t quietMode_ = 0;
    int32_t logLineCount_ = 0;
    CWoxOpEnv* curOpEnv_ = nullptr;
    double plane_[4] = {0, 0, 0, 0};
    uint8_t planeOn_ = 0;
    bool rebuildPending_ = false;
    int32_t commandRunning_ = 0;
    std::vector<IWoxType*> pieceKinds_;
    CWoxChangeHandler changeHandler_;
};

// The one global state object, alive from module load to unload.
CWoxSettings& WoxSettings();

// The library index registered first for a main GUID; raises vx::CAcadException (string 23
// of the language, naming the GUID) when no loaded part has it.
int32_t GetLibPartIndexX(const API_Guid& guid);
