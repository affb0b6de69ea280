/*
 * Decides from the bottom lines of two planks, and for some kinds from their bodies, whether they
 * are joined in one of the ways a node's conntype names. ReadXml turns the attribute into flag
 * bits and distances, and Accepts then tries the kinds whose bits are set, in a fixed order, until
 * one holds. The end-on-line and crossing tests may add to keptEnds when they succeed, and
 * HasKeptEnd answers from that list later. The list grows from one Accepts call to the next, so a
 * new round of decisions needs ClearKeptEnds first.
 */
#include "machining/ConnFilter.h"

#include <cmath>
#include <cstring>
#include <strings.h>

#include "geometry/BottomLine3D.h"
#include "pieces/body/PlankBody.h"
#include "shell/TextUtils.h"
#include "shell/XmlAccess.h"

namespace {

// Points coincide, and a point lies on a line, within this.
constexpr double kTouch = 0.0001;
// The two centre lines of crossing planks pass within this of each other.
constexpr double kCrossing = 0.0005;

bool HasAttribute(const XmlNode& node, const char* name)
{
    // Attribute names match in any letter case, while ConnTypeFlag compares the tokens of the
    // value exactly.
    for (const pugi::xml_attribute& a : node.Raw().attributes())
        if (strcasecmp(a.name(), name) == 0)
            return true;
    return false;
}

// A distance attribute: missing, or a value that is not finite, leaves it out (0).
double Distance(const XmlNode& node, const char* name)
{
    const double value = XmlFindAttrNum(node, name, 0.0);
    return std::isfinite(value) ? value : 0.0;
}

int32_t ConnTypeFlag(const char* token)
{
    static const struct {
        const char* name;
        int32_t flag;
    } kNames[] = {{"endtoend", CWoxConnFilter::kEndToEnd},
                  {"endtoline", CWoxConnFilter::kEndToLine},
                  {"linetoend", CWoxConnFilter::kLineToEnd},
                  {"linex", CWoxConnFilter::kLineX},
                  {"hasx", CWoxConnFilter::kHasX}};
    for (const auto& n : kNames)
        if (std::strcmp(token, n.name) == 0)
            return n.flag;
    return 0;
}

Sector3D BodyCentreLine(const CWoxPlankBody& body) { return SectorOf(body.bottomLine.p0, body.bottomLine.p1); }

// Where the centre lines of a and b pass each other, as the signed distance along a from its
// begin; false when they are parallel or pass farther apart.
bool CrossingAlong(const CWoxPlankBody& a, const CWoxPlankBody& b, double& along)
{
    Vector3D meeting;
    if (!IntersectSectors3D(BodyCentreLine(a), BodyCentreLine(b), meeting, kCrossing))
        return false;
    // The projection on a's direction is negative before a's begin and exceeds a's length past its
    // end; callers compare it with both.
    along = (meeting - a.bottomLine.p0).Dot(a.bottomLine.xDir);
    return true;
}

bool BodiesMeet(const CWoxPlankBody& a, const CWoxPlankBody& b) { return a.IntersectsBody(b); }

}  // namespace

void CWoxConnFilter::ReadXml(const XmlNode& node)
{
    // Cleared first, so a filter used again for a node without conntype keeps nothing of the
    // earlier node.
    flags = 0;
    mindisttoend = disttoend = maxdisttoend = maxdisttoendop = 0.0;
    if (!HasAttribute(node, "conntype"))
        return;
    const std::string value = XmlFindAttr(node, "conntype");
    char text[256];
    std::snprintf(text, sizeof text, "%s", value.c_str());
    char* rest = text;
    for (;;) {
        char* token = nullptr;
        rest = NextToken(rest, &token, '|');
        // Both must be empty to stop: an empty token with text still after it goes on to
        // ConnTypeFlag, gets 0 and raises. "endtoend|linex" gives 1 | 8 = 9.
        if (*token == '\0' && *rest == '\0')
            break;
        const int32_t flag = ConnTypeFlag(token);
        if (flag == 0)
            ThrowXmlException(node, "Bad conntype=\"%s\"", value.c_str());
        flags |= flag;
    }
    mindisttoend = Distance(node, "mindisttoend");
    disttoend = Distance(node, "disttoend");
    maxdisttoend = Distance(node, "maxdisttoend");
    maxdisttoendop = Distance(node, "maxdisttoendop");
}

// The order of the tests matters for keptEnds, because the first kind that holds returns at once.
// With endtoend and linex both set, planks that touch at their ends are accepted before Crossing
// could record anything.
bool CWoxConnFilter::Accepts(const CWoxPlankBody& a, const CWoxPlankBody& b)
{
    if (flags == 0)
        return true;
    // All four pairings of ends are tried, so it makes no difference which end of a plank is its
    // begin.
    if ((flags & kEndToEnd) != 0) {
        const Vector3D endsA[2] = {a.bottomLine.p0, a.bottomLine.p1};
        const Vector3D endsB[2] = {b.bottomLine.p0, b.bottomLine.p1};
        for (const Vector3D& pa : endsA)
            for (const Vector3D& pb : endsB)
                if ((pa - pb).Length() < kTouch)
                    return true;
    }
    if ((flags & kEndToLine) != 0 && EndOnLine(a, b, false))
        return true;
    // The roles are swapped: b's end lies on a's line, so the end kept is one of a's, with b as
    // the plank that caused it. The call above records nothing.
    if ((flags & kLineToEnd) != 0 && EndOnLine(b, a, true))
        return true;
    if ((flags & kLineX) != 0 && Crossing(a, b))
        return true;
    if ((flags & kHasX) != 0 && BodiesMeet(a, b))
        return true;
    return false;
}

bool CWoxConnFilter::EndOnLine(const CWoxPlankBody& x, const CWoxPlankBody& y, bool record)
{
    const CWoxBottomLine3D& ly = y.bottomLine;
    const Sector3D lineY = BodyCentreLine(y);
    const double lenY = ly.length;
    // The touch at distance d along Y: near Y's begin or its end; the end of Y away from it
    // is kept.
    auto byDistToEnd = [&](double d) {
        // With lenY 4 and disttoend 1, a touch at d = 1 keeps Y's end point and one at d = 3 keeps
        // its begin; d = 2 fails.
        const bool nearBegin = std::fabs(d - disttoend) < kTouch;
        if (!nearBegin && std::fabs(lenY - d - disttoend) >= kTouch)
            return false;
        if (record)
            keptEnds.push_back({nearBegin ? ly.p1 : ly.p0, x.handler});
        return true;
    };
    auto withinY = [&](double d) { return d > -kTouch && d < lenY + kTouch; };

    // 1. X's begin point on Y's line.
    Vector3D found = x.bottomLine.p0;
    bool onLine = false;
    if (DistPointToSector3D(lineY, found) < kTouch) {
        const double d = (found - ly.p0).Dot(ly.xDir);
        // With disttoend set, a begin point on the line settles the answer alone; X's end point
        // and mindisttoend are not looked at.
        if (disttoend != 0.0)
            return byDistToEnd(d);
        onLine = withinY(d);
    }
    // 2. Else X's end point.
    if (!onLine) {
        found = x.bottomLine.p1;
        if (DistPointToSector3D(lineY, found) >= kTouch)
            return false;
        const double d = (found - ly.p0).Dot(ly.xDir);
        if (disttoend != 0.0)
            return byDistToEnd(d);
        if (!withinY(d))
            return false;
    }
    // 3.
    if (mindisttoend == 0.0)
        return true;
    return (found - ly.p0).Length() >= mindisttoend && (found - ly.p1).Length() >= mindisttoend;
}

bool CWoxConnFilter::Crossing(const CWoxPlankBody& a, const CWoxPlankBody& b)
{
    // 1.
    if (!BodiesMeet(a, b))
        return false;
    // 2. How far the crossing lies from A's ends.
    if (maxdisttoend != 0.0 || mindisttoend != 0.0) {
        double f = 0.0;
        if (!CrossingAlong(a, b, f))
            return false;
        const double lenA = a.bottomLine.length;
        // For a length of 5 and mindisttoend 1, f has to lie from 1.0001 to 3.9999.
        if (mindisttoend != 0.0 && (f < mindisttoend + kTouch || f > lenA - mindisttoend - kTouch))
            return false;
        // With maxdisttoend set the result is final in this block, so step 3 is reached only when
        // it is 0.
        if (maxdisttoend != 0.0) {
            if (f < maxdisttoend + kTouch)
                keptEnds.push_back({a.bottomLine.p1, b.handler});
            else if (f > lenA - maxdisttoend - kTouch)
                keptEnds.push_back({a.bottomLine.p0, b.handler});
            else
                return false;
            return true;
        }
    }
    // 3. ... and from B's.
    if (maxdisttoendop == 0.0)
        return true;
    // The same measure with the roles exchanged: g runs along B, so the end kept is B's and a is
    // its cause.
    double g = 0.0;
    if (!CrossingAlong(b, a, g))
        return false;
    const double lenB = b.bottomLine.length;
    if (g < maxdisttoendop + kTouch) {
        keptEnds.push_back({b.bottomLine.p1, a.handler});
        return true;
    }
    if (g > lenB - maxdisttoendop - kTouch) {
        keptEnds.push_back({b.bottomLine.p0, a.handler});
        return true;
    }
    return false;
}

bool CWoxConnFilter::HasKeptEnd(const Vector3D& point, const IWoxPlankHandler* handler) const
{
    for (const KeptEnd& k : keptEnds)
        if ((k.point - point).Length() < 0.0005 && (handler == nullptr || k.handler == handler))
            return true;
    return false;
}
