#pragma once
// Groove joints: operator planks sunk into target planks.

#include <cstdint>

#include "machining/JointSettings.h"

class CWoxConnFilter;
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
