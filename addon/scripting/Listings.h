#pragma once
// Listing and CNC runs: the runner between the model and the listing scripts of the data
// folder. It loads a listing or CNC script, reads the listing definitions the script
// declares in gtblListings, collects the pieces to list, sorts and checks them, hands them
// to the script through Lua globals, calls the script's callbacks in a fixed order (main
// chunk, filter per row, start callback, save dialog, writing callback), and reports the
// error table a CNC script leaves behind. Every run loads the script into a new Lua state,
// so that nothing one run leaves in its globals is seen by the next.
//
// Every operation that touches pieces runs inside an operation environment the caller
// opened; the pieces come from its cache.

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "ApiTypes.h"
#include "elements/ElemParentLua.h"
#include "geometry/BottomLine3D.h"
#include "scripting/ListingTables.h"

class CLuaHandler;
class IWoxPlankHandler;

// One listed piece.
struct CWoxListingRow {
    // The piece's whole element ID: rows whose IDs differ only after some length are still
    // different rows for sorting and for the same-ID check.
    std::string id;
    char material[64] = {};            // text property 1, the material id
    IWoxPlankHandler* piece = nullptr;  // in the environment's cache, not owned
    CWoxBottomLine3D geometry;         // length, width and height are sort keys
};

// The script handler of a run: the element-parent handler (piece and element requests)
// with the script's path and the extension its start callback gave.
class CWoxListLuaHandler : public CWoxElemParentLua {
public:
    // std::runtime_error when no state can be made.
    CWoxListLuaHandler();

    // Opens the COM binding, sets gsManu, keeps the path, loads the file and runs its main
    // chunk; a failure is logged and reported as a script error, then false. With defs, the
    // definitions of gtblListings are appended (std::runtime_error "tgblListings.%s missing"
    // for a definition without a required key).
    bool LoadScript(const char* path, std::vector<CWoxListingDef>* defs);
    // "%s, %s: %s" (gsCurrentLogId, the script path, the error) in an error box and the log,
    // unless the script set gbCancel to true: then nothing, and true.
    bool ReportScriptError(const char* error);
    // The lines of gTblCncErr in the log as one message; the elements they name selected
    // and shown.
    void ReportCncErrors();

    const std::string& ScriptPath() const { return scriptPath_; }
    const char* Extension() const { return extension_; }
    void SetExtension(const char* ext);

private:
    std::string scriptPath_;
    char extension_[32] = {};
};

using CWoxListLuaHandlerPtr = boost::shared_ptr<CWoxListLuaHandler>;

class CWoxListings {
public:
    static constexpr int32_t kListingMode = 1;
    static constexpr int32_t kCncMode = 0;
    static constexpr int32_t kUnsorted = 999;

    // checkIds: pieces with the same ID that differ are reported, and the default
    // definition checks IDs.
    explicit CWoxListings(bool checkIds);

    // Stores the mode, loads the script (the given data file, else "<stem>_custom.lua",
    // else "<stem>.lua", the stem by mode) into a new handler and rebuilds the definitions,
    // the default one first. False when the script cannot be loaded (already reported).
    // std::runtime_error "tgblListings.%s missing" for an incomplete definition.
    bool Init(int32_t mode, const char* fileName);

    // The selected elements, or without a selection every library-part object of the plan
    // on visible layers (of the current storey unless all; in the marquee when there is
    // one), as rows of pieces of the kind mask; a projection lists its master. With a
    // definition whose nCollectElem is set, every plank of each piece's element too.
    // sortMode 999 leaves the rows unsorted. True when there is a row.
    bool CollectPlanks(int32_t kindMask, int32_t sortMode, bool all, const CWoxListingDef* def);
    bool CollectSelectedPlanks(bool all);
    // A row for a piece not listed yet that is no projection-only piece; true when added.
    bool AddPlank(IWoxPlankHandler* piece);
    void AddPlankUnchecked(IWoxPlankHandler* piece);

    // Stable: 0 (and any other value) by id, 1 group then id then length, 2 group then
    // length then id. IDs compare as numbers when every row's ID is digits only.
    void SortRows(int32_t mode);
    // gbPlanksSel, then gTblPlanks (each row through the filter, and in a CNC run only
    // pieces marked for CNC), gtblWoxMat, gsScriptPath and gnListingAll.
    void SetScriptGlobals(CWoxListLuaHandler& handler, const char* filterFunc);
    // The same into any script's state, gsScriptPath the folder of scriptPath.
    void SetScriptGlobals(CLuaHandler& handler, const std::string& scriptPath, const char* filterFunc);
    // For rows sorted by id: a run of equal IDs whose pieces differ is logged once.
    void CheckSameIds();
    // Pairs of rows where the one lies inside the other (equal pieces count twice); both
    // pieces of a pair go to the root environment's select-at-close list.
    int32_t DoubleCheck();

    // One complete run; a std::exception is shown, not passed on.
    void RunScript(const CWoxListingDef& def);
    void RunScriptInt(const CWoxListingDef& def);

    const std::vector<CWoxListingRow>& Rows() const { return rows_; }
    std::vector<CWoxListingRow>& Rows() { return rows_; }
    const std::vector<CWoxListingDef>& Definitions() const { return definitions_; }
    const CWoxListLuaHandlerPtr& Handler() const { return handler_; }
    int32_t Mode() const { return mode_; }
    bool PlanksSelected() const { return planksSelected_; }
    bool ListAll() const { return listAll_; }
    int32_t StatusCount() const { return statusCount_; }

    // The stems of the two kinds of script.
    static const char* StemOf(int32_t mode) { return mode == kListingMode ? "WoxbuilderListing" : "WoxbuilderCnc"; }

private:
    std::vector<CWoxListingRow> rows_;
    std::set<API_Guid> guids_;
    CWoxListLuaHandlerPtr handler_;
    std::vector<CWoxListingDef> definitions_;
    bool checkIds_;
    bool defaultSortByGroup_ = false;
    int32_t mode_ = kListingMode;
    bool planksSelected_ = false;
    int32_t statusCount_ = -1;
    bool listAll_ = false;
};

// -1, 0 or 1: two IDs made of decimal digits compared by their values, however long (7 and
// 007 are equal).
int CompareDigitIds(const std::string& a, const std::string& b);
// Whether the text is digits only (an empty text is).
bool IsDigitId(const std::string& id);
