#pragma once
// The connection filter of a join: whether two planks meet in the way an operation asks for
// (end to end, an end on the other's line, crossing, or touching at all). While it decides,
// it notes kept ends: the ends of planks that lie away from the connection found, which
// stay where they are when the join cuts the plank.

#include <cstdint>
#include <vector>

#include "geometry/Vector3D.h"

class CWoxPlankBody;
class IWoxPlankHandler;
class XmlNode;

class CWoxConnFilter {
public:
    struct KeptEnd {
        Vector3D point;
        IWoxPlankHandler* handler = nullptr;  // the plank whose connection kept it
    };
    enum : int32_t {
        kEndToEnd = 1,
        kEndToLine = 2,
        kLineToEnd = 4,
        kLineX = 8,
        kHasX = 0x100,
    };

    std::vector<KeptEnd> keptEnds;
    // 0: every pair is accepted.
    int32_t flags = 0;
    // Distances in metres; 0 leaves them out.
    double mindisttoend = 0.0;
    double disttoend = 0.0;
    double maxdisttoend = 0.0;
    double maxdisttoendop = 0.0;

    // The "conntype" attribute ("endtoend", "endtoline", "linetoend", "linex", "hasx", joined
    // by "|") and, with it, the distance attributes. Without "conntype" everything is 0. A
    // token of another name raises XMLException `Bad conntype="..."` with the whole value. A
    // distance that is not finite is left out (0).
    // The kept ends stay as they are.
    void ReadXml(const XmlNode& node);
    // Whether b meets a (the plank being worked on) as the flags ask.
    bool Accepts(const CWoxPlankBody& a, const CWoxPlankBody& b);
    // A kept end within 0.0005 of the point; with a handler, one that handler caused.
    bool HasKeptEnd(const Vector3D& point, const IWoxPlankHandler* handler) const;
    void ClearKeptEnds() { keptEnds.clear(); }

private:
    bool EndOnLine(const CWoxPlankBody& x, const CWoxPlankBody& y, bool record);
    bool Crossing(const CWoxPlankBody& a, const CWoxPlankBody& b);
};
