#pragma once
// The operations that cuts, side cuts, tenons and grooves store: side cuts over a plank list,
// the operation pair of a tenon and of a groove, and lap operations a new lap groove makes
// obsolete.

#include <cstdint>

#include "machining/JointSettings.h"

class CWoxMcBase;
class CWoxPlankBody;
class CWoxPlankList;
class IWoxPlankHandler;
struct CWoxJoinToOpRecord;
struct CWoxJoinToParams;
struct CWoxTenonGeom;
struct WoxSideCutRecord;

// What one groove run keeps to link its grooves: the record the main operation stores, the
// main operation's id once made, an id to hand out again instead of a new pair, and whether
// operations are stored at all.
struct WoxGroLink {
    WoxGroToolValues record{};
    int32_t mainId = 0;
    int32_t reuseId = 0;
    bool noStore = false;
};

// Side cuts of the list's targets (flag 1): kind 3 by every other entry flagged operator
// (2), other kinds by the record's planes. With the record's follow switch each cut that
// made a saw stores its operation (by operator: a main one on the target and a linked one
// on the operator); a cut that made none gives its id back. The number of cuts made. A
// record without any plane fails with host error 0x81060001, cutting nothing.
int32_t CreateSideCuts(CWoxPlankList& list, const WoxSideCutRecord& record);

// The mortise the tenon needs in the operator of the record: a side mortise on a long face
// lying in the cut plane, an end mortise in an end face (or in a face the record names or
// the plane does not lie in); none for a hidden shoe. The first mortise of an operator in a
// joint also clears the face: its hidden shoe endings and the older mortises the target now
// covers go, and an end face the target covers almost wholly has its end set at the plane.
// The operation pair is linked and the mortise added (par15 its id) when it reaches at
// least 0.001 deep, or always for a hidden shoe; the run's markCount counts it, so that the two
// counters are the male joints (target ends) and the female joints (what the operators got)
// the tool pages report. True then.
bool MakeMortise(const CWoxTenonGeom& tenon, const CWoxPlankBody& targetBody, int32_t jointNumber, int32_t side,
                 CWoxJoinToParams& params, double depth, CWoxJoinToOpRecord& op);

// The id the operator's mortise machinings carry: the one being re-applied, the one the
// operator record already holds, or a new linked tenon operation on the operator (with the
// main one, jointNumber, on the target); 0 when nothing is stored (the joint's numbered
// switch off, or a re-application without an id for this operator).
int32_t LinkTenonOps(CWoxJoinToOpRecord& op, IWoxPlankHandler* opPiece, const CWoxJoinToParams& params,
                     IWoxPlankHandler* target, int32_t jointNumber, int32_t side);

// The id the groove machinings of the grooved piece carry; the other piece holds the run's
// one main groove operation, each grooved piece a linked one. 0 when nothing is stored.
int32_t LinkGrooveOps(WoxGroLink* link, IWoxPlankHandler* grooved, IWoxPlankHandler* other);

// Removes (with their machinings) the lap operations of the piece, other than keepId, whose
// groove of the same kind and side as the new groove lies along the piece within the new
// groove's outline.
void RemoveCoveredLapOps(IWoxPlankHandler* piece, int32_t keepId, const CWoxMcBase& newGroove);
