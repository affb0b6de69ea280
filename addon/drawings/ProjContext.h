#pragma once
// The context of one drawing update command: the drawing tool's record "TBPR" (the drawings'
// host layer, story and row width), the host layer resolved from it, the margins and texts of
// the main settings document, and the pieces and reference set of the drawing frame being
// built. Made, loaded and given its flags by the caller of an update, used for every drawing
// of the command and dropped with it.

#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "ApiTypes.h"
#include "drawings/ProjToolPrefs.h"
#include "shell/XmlAccess.h"

class CWoxElemRefSet;
struct ElemCutPlane;

class CWoxProjContext {
public:
    // The record's defaults (row width 80), the settings of "settings/misc/projections" of
    // the main settings document, an empty reference set and layer index 0.
    CWoxProjContext();
    ~CWoxProjContext();
    CWoxProjContext(const CWoxProjContext&) = delete;
    CWoxProjContext& operator=(const CWoxProjContext&) = delete;

    // The host layer of the record's layer name (UTF-8, converted to the system code page),
    // shown and unlocked when needed but never made: its index, or -1 when there is no such
    // layer or it cannot be used. An empty name is layer 1. The index is kept in layerIndex.
    int32_t ResolveLayer();

    WoxProjToolPrefs prefs;
    int32_t layerIndex = 0;
    // Gaps and margins of drawings in metres ("margboxes", "margleft", "margtop",
    // "margright", "margbottom", "margproj" of settings/misc/projections).
    double margBoxes = 4.0;
    double margLeft = 1.0;
    double margTop = 2.0;
    double margRight = 1.0;
    double margBottom = 1.0;
    double margProj = 0.5;
    // settings/misc/projections/text_summary and its text in the interface language.
    XmlNode summaryNode;
    std::string summaryText;
    // "midout" of settings/misc/projections/dimsettings/drill, non-zero (default 1).
    uint8_t drillMidOut = 1;
    // One counter per side of a plank drawing's views.
    int32_t sideCounters[6] = {};
    // The pieces the drawing is built from and the drawing frame's references, shared.
    std::set<API_Guid> sources;
    std::shared_ptr<CWoxElemRefSet> refSet;
    uint8_t dropMainDimension = 0;
    uint8_t force = 0;
    // A flag of the element being drawn, set by the element drawing update.
    uint8_t* elemFlag = nullptr;
    // The cut-plane setting of the element layer whose pieces are being made, while they are.
    const ElemCutPlane* layerCutPlane = nullptr;
};

// Loads the drawing tool's record into the context: the defaults (empty name, story 0, row
// width 80), then the stored "TBPR" block copied over them (at most 272 bytes; a shorter block
// leaves the rest at the defaults), byte 134 cleared and the name's last byte forced to 0.
// False when no block is stored (the defaults stay).
bool LoadProjToolPrefs(CWoxProjContext& context);
// Stores the record under "TBPR" (version 0) in the main configuration file's preference
// store, the name cut to 127 bytes at a character boundary and the runtime flags 0. False
// when the store refuses it.
bool WriteProjToolPrefs(const WoxProjToolPrefs& record);
