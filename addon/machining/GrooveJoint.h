#pragma once
// Groove joints: operator planks sunk into target planks. Where an operator lies in or
// against a target, the target receives a groove of the operator's section, bounded by the
// target's faces as the run's offsets move them. An operator that passes right through a
// target is cut at the target's faces (split in two when it goes on beyond), one lying
// wholly inside a target is removed, and balk-border settings mark the target where the
// operators sit. A groove made with a link is tied to a stored groove operation: the piece
// that made it holds the main operation, each grooved piece a linked one.

#include <cstdint>
#include <map>
#include <set>
#include <utility>

#include "Geometry.h"
#include "machining/JointSettings.h"

class CWoxConnFilter;
class CWoxOpGro;
class XmlNode;
class CWoxPlankBody;
class CWoxPlankList;
class IWoxPlankHandler;
class PlanePolygon;
struct PlankBodyOffsets;
struct Point2D;
struct WoxGroLink;

// What every step of a groove run is handed.
struct CWoxGroRun {
    CWoxGroCutSettings settings;         // extendmaxlen 50 set by every caller
    WoxGroLink* link = nullptr;          // the stored groove operation being built or applied
    CWoxConnFilter* filter = nullptr;
    int32_t count = 0;                   // grooves, balk joints and operator cuts made
    // The link is a stored operation being made again, not one being built.
    bool existingOp = false;
    // Set when an operator was split in the run.
    bool opSplit = false;
    // With a link: the main operation each operator holds for the run, and the linked
    // operation each (operator, grooved piece) pair shares, so that one pair has one
    // operation however many grooves it makes. A re-application fills in the stored ones.
    std::map<IWoxPlankHandler*, int32_t> mainIds;
    std::map<std::pair<IWoxPlankHandler*, IWoxPlankHandler*>, int32_t> pairIds;
};

// For each operator, the targets it has grooved in the run.
using CWoxGroDoneSet = std::map<IWoxPlankHandler*, std::set<IWoxPlankHandler*>>;

// Grooves the target from the operator; true when something was made (a groove, a cut of
// the operator, its removal). With a target piece the body is rebuilt from it with the
// offsets and the target receives the groove; a body without a piece is a shape that cuts
// its groove (or notch) into the operator itself. The operator is cut where the body
// crosses its whole section, split when it goes on beyond (not in modes 1 and -1), and
// removed when it lies wholly inside. forcedSide (1..6, 0 any) is the operator face that
// makes the groove. With checkDone a (target, operator) pair met again makes nothing.
bool GrooveByOperator(const CWoxPlankBody& targetBody, IWoxPlankHandler* target, uint32_t listFlags, CWoxGroRun& run,
                      const PlankBodyOffsets& offsets, CWoxPlankList& planks, IWoxPlankHandler* op,
                      CWoxGroDoneSet& done, int32_t mode, int32_t forcedSide, bool checkDone);

// GrooveByOperator with a done-set of its own.
bool GrooveOne(const CWoxPlankBody& targetBody, IWoxPlankHandler* target, uint32_t listFlags, CWoxGroRun& run,
               const PlankBodyOffsets& offsets, CWoxPlankList& planks, IWoxPlankHandler* op, int32_t forcedSide);

// How deep the operator's body reaches below the face along one edge of it (start to end in
// face coordinates, length long): the operator's section by the plane standing square on
// the face through the edge, down to 100 below the face. The section's extent along the
// edge grows the box (face coordinates); 0 when the plane cuts nothing.
double GrooveDepthAlongLine(const CWoxPlankBody& opBody, const PlanePolygon& face, Box2DData& box,
                            const Point2D& start, const Point2D& end, double length);

// Grooves every target of the list (flag 1) from its operators (flag 2). groove offsets grow
// the target where the groove's extent is measured, search offsets where operators are
// looked for.
void MakeGrooveJoint(CWoxPlankList& planks, CWoxGroRun& run, const PlankBodyOffsets& grooveOffsets,
                     const PlankBodyOffsets& searchOffsets);

// The "groove" rule of an element or cover type over the pieces its selectors chose: its
// first child element holds the settings (its tag the kind) and the connection filter; the
// grooves it makes store operations that follow changes. A rule without a child element
// raises XMLException naming the rule.
void RunGrooveRule(const XmlNode& rule, CWoxPlankList& planks);

// Makes the stored groove operation of the piece again (after edited fields, when edited,
// were copied into it). 0 keep it, 1 remove it keeping its machinings, 2 with them.
int32_t ReapplyGrooveOp(CWoxOpGro& op, IWoxPlankHandler* piece, bool edited);
