#pragma once
// What the balk joints and grooves pages share: their operator list and stored marquee
// buttons, and the groove run with the joints it made counted for the status line.

#include <cstdint>

class CWoxPlankList;
namespace DG {
class Item;
}
class MarqueeArea;
struct CWoxGroRun;
struct PlankBodyOffsets;
namespace vx {
class CElemListHolder;
}

// The operator and marquee buttons of both pages, which share their item ids: "Get
// operators/female (1)" (2) takes the selected pieces as operators, "Select" (3) selects
// them in the host, "Get marquee (Alt+2)" (5) keeps the host's marquee (or the outline of
// the one selected element) and "Show" (6) gives it back to the host. False for another id.
bool GroovePageOperatorCommand(int32_t id, vx::CElemListHolder& operators, MarqueeArea& marquee);

// The joints a groove run made: in the targets (grooves and balk joints added to them) and
// in the operators (the operators cut at the targets' faces, or removed inside them).
struct CWoxGrooveJointCounts {
    int32_t male = 0;
    int32_t female = 0;
};

// The status line after a run: "Male joints %d, female joints %d".
void ShowGrooveJointCounts(DG::Item& status, const CWoxGrooveJointCounts& counts);

// Grooves the list's targets from its operators (MakeGrooveJoint) and counts what it made.
CWoxGrooveJointCounts RunGrooveJoint(CWoxPlankList& planks, CWoxGroRun& run, const PlankBodyOffsets& grooveOffsets,
                                     const PlankBodyOffsets& searchOffsets);
