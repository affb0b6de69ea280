#pragma once
// Groove joints: operator planks sunk into target planks.

#include <cstdint>

#include "machining/JointSettings.h"

class CWoxConnFilter;
class CWoxOpGro;
class XmlNode;
class CWoxPlankBody;
class CWoxPlankList;
class IWoxPlankHandler;
class PolyShape;
struct PlankBodyOffsets;
struct WoxGroLink;

// What every step of a groove run is handed.
struct CWoxGroRun {
    CWoxGroCutSettings settings;         // extendmaxlen 50 set by every caller
    WoxGroLink* link = nullptr;          // the stored groove operation being built or applied
    CWoxConnFilter* filter = nullptr;
    int32_t count = 0;                   // grooves, balk joints and operator cuts made
    int32_t boardMode = 0;
    const PolyShape* boardPolygon = nullptr;
};

// The groove or notch the body cuts into the operator piece's partner; true when something
// was made.
bool GrooveOne(const CWoxPlankBody& targetBody, IWoxPlankHandler* target, uint32_t listFlags, CWoxGroRun& run,
               const PlankBodyOffsets& offsets, CWoxPlankList& planks, IWoxPlankHandler* op, int32_t forcedSide);

// Grooves every target of the list (flag 1) from its operators (flag 2). groove offsets grow
// the target where the groove's extent is measured, search offsets where operators are
// looked for.
void MakeGrooveJoint(CWoxPlankList& planks, CWoxGroRun& run, const PlankBodyOffsets& grooveOffsets,
                     const PlankBodyOffsets& searchOffsets);

// The "groove" rule of an element or cover type over the pieces its selectors chose.
void RunGrooveRule(const XmlNode& rule, CWoxPlankList& planks);

// Makes the stored groove operation of the piece again (after edited fields, when edited,
// were copied into it). 0 keep it, 1 remove it keeping its machinings, 2 with them.
int32_t ReapplyGrooveOp(CWoxOpGro& op, IWoxPlankHandler* piece, bool edited);
