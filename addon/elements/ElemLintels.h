#pragma once
// Lintels over the openings of an element layer, asked for by an element script with a table
// of settings rows: one or more planks laid on (or in place of) the header plank above each
// opening, resting on its supporting studs, with extra studs beside the supports when asked,
// the studs and cripple studs cut to the lintel and the studs grooved for a stack of lintels.
// All geometry is in the layer's rotated outline coordinates (u along the element, v up).

#include <cstdint>
#include <string>
#include <vector>

#include "geometry/Line2D.h"
#include "pieces/PlankList.h"

class CWoxElem;
class CWoxElemPlankDef;
struct lua_State;

// One row of the script's lintel table.
struct CWoxLintelSettings {
    double minwidth = 0.0;  // the row applies to headers at least this long
    std::string mat;        // material id (31 characters at most); "" or unknown: the header's section
    double thickness = 0.0; // the section when the material gives none
    double height = 0.0;
    int32_t front = 0;      // lintel planks on the front side
    int32_t back = 0;       // ... on the back side
    uint8_t delorg = 0;     // the lintels take the header's place
    int32_t studs = 0;      // extra studs beside each support
    uint8_t cutabove = 0;   // cripple studs cut to the lintel, no grooves
    uint8_t extorg = 0;     // the header extended to the outermost studs (not with totop)
    uint8_t totop = 0;      // the lintels rise to just under the top plate
};

class CWoxLintel {
public:
    explicit CWoxLintel(CWoxElem& layer) : layer_(layer) {}

    // Reads the table at Lua argument 2, in Lua's traversal order, into the settings rows.
    // std::runtime_error "CWoxLintel::ParseLuaSettings: bad/missing lintel table" without the
    // table or for a value of it that is no table; the Lua error "Lua table field %s missing"
    // for a missing required key.
    void ParseLuaSettings(lua_State* L);
    // The layer's own planks that are selected (in the plank list) and lie horizontally.
    bool FindSelectedHeaders();
    // The layer's own horizontal planks along the top edges of its openings.
    bool FindHeaders();
    // For one header: its left and right supports (null when missing) and the studs standing
    // on it.
    void FindSupports(CWoxElemPlankDef& header, CWoxElemPlankDef*& left, CWoxElemPlankDef*& right,
                      std::vector<CWoxElemPlankDef*>& cripples);
    // Joins the outermost new stud to the plank above its support.
    void JoinOuterStud(CWoxElemPlankDef& stud, CWoxElemPlankDef& support);
    // Makes the lintels of every target.
    void Create();

    std::vector<CWoxLintelSettings>& Settings() { return settings_; }
    std::vector<CWoxElemPlankDef*>& Targets() { return targets_; }
    CWoxPlankList& Selection() { return selection_; }

private:
    // The entries of the layer's own planks (link flags without bits 0 and 1), alive.
    std::vector<CWoxElemPlankDef*> UsableEntries() const;
    void CreateForHeader(CWoxElemPlankDef& header);

    CWoxElem& layer_;
    std::vector<CWoxLintelSettings> settings_;
    std::vector<CWoxElemPlankDef*> targets_;
    CWoxPlankList selection_;
};

// The element request "lintels" ("elem_lintels") on the current layer: the table read, the
// headers found (the selected ones, else those over the openings), the lintels made.
void LintelsRequest(CWoxElem& layer, lua_State* L);
