#pragma once
// Joining planks that lie on one line into one plank: the first plank of each collinear group
// is lengthened to cover the others, their machinings and joint operations move over to it,
// and the others are marked for deletion, so that they go when the command's outermost
// operation environment closes.

#include <cstdint>

class CWoxPlankList;
class IWoxPlankHandler;

// Merges the listed planks that lie on one line (directions within 0.003, the later plank's
// begin within 0.001 of the earlier one's line), wherever along the line they lie: they need
// not touch. Pieces marked for deletion take no part. Works inside the current operation
// environment (vx::CAcadException 0x81060001 without one). The number of planks merged into
// others.
int32_t JoinCollinearPlanks(CWoxPlankList& planks);

// Moves the source's machinings and operations to the target, whose coordinates they must
// already be in. A machining one of the target's takes in is left behind; each operation
// gets a new id in the target and its partners are pointed at it there.
void MoveMachiningsAndOps(IWoxPlankHandler* target, IWoxPlankHandler* source);
