#include "machining/McBase.h"

#include <cmath>
#include <cstring>

#include "machining/McEndings.h"
#include "machining/McGroove.h"
#include "machining/McNails.h"
#include "machining/McSurface.h"
#include "machining/McTenonSide.h"

int32_t McValueToInt(double value)
{
    // Casting a double outside the target's range is undefined; the range is checked on the
    // double before truncating. NaN fails both comparisons.
    if (!(value > -2147483649.0 && value < 2147483648.0))
        return kMcNoIntValue;
    return static_cast<int32_t>(value);
}

CWoxMcBase::CWoxMcBase(const CWoxMcBase& other)
    : state(other.state), legacy(other.legacy), legacyRow(other.legacyRow), text(other.text)
{
    std::memcpy(par, other.par, sizeof par);
}

CWoxMcBase& CWoxMcBase::operator=(const CWoxMcBase& other)
{
    if (this != &other) {
        state = other.state;
        legacy = other.legacy;
        legacyRow = other.legacyRow;
        text = other.text;
        std::memcpy(par, other.par, sizeof par);
    }
    return *this;
}

void CWoxMcBase::Reset()
{
    state = legacy = legacyRow = 0;
    text.Clear();
    std::memset(par, 0, sizeof par);
    removeMark = 0;
}

bool CWoxMcBase::ApplyEdit(const CWoxMcBase& edited, const double mask[kMcEditMaskSize])
{
    bool any = false;
    for (int i = 0; i < 16; ++i)
        if (mask[i] != 0.0) {
            par[i] = edited.par[i];
            any = true;
        }
    if (mask[16] != 0.0)
        text = edited.text;
    return any;
}

int32_t CWoxMcBase::Compare(const CWoxMcBase&) const { return 0; }
bool CWoxMcBase::ClipToPlank(const CWoxPlankBody&, McClipData&) { return true; }
bool CWoxMcBase::Merge(const CWoxMcBase&) { return false; }

void CWoxMcBase::GetInfo(McInfo& out) const
{
    out.name[0] = '\0';
    out.pos = GetPos();
    out.side = GetSide();
    out.extra = 0;
}

int32_t CWoxMcBase::GetEndPlane(const CWoxPlankBody&, PlaneEq&, bool) const { return 0; }
int32_t CWoxMcBase::GetEndFacePlane(const CWoxPlankBody&, PlaneEq&) const { return 0; }
int32_t CWoxMcBase::Realize(const CWoxPlankBody&, const CWoxPlankBody&) { return 0; }

bool McIsDamaged(const CWoxMcBase& mc)
{
    // Every value looked at, without a branch for each: NaN fails the comparison too.
    bool whole = true;
    for (int i = 1; i < 16; ++i)
        whole &= std::fabs(mc.par[i]) <= kMcParamLimit;
    bool damaged = !whole;
    if (!damaged) {
        const int32_t index = mc.SideParam();
        if (index < 0 || index > 15)
            return false;
        const int32_t side = McValueToInt(mc.par[index]);
        damaged = side < 1 || side > 6;
    }
    // A machining of no class of its own has no geometry: it is kept as it came anyway. Asked
    // only of a row that looks damaged: lists ask this of every row they compare, and the
    // cast searches the class hierarchy.
    return damaged && dynamic_cast<const CWoxMcUnknown*>(&mc) == nullptr;
}

CWoxMcBase* McCreate(int32_t code)
{
    CWoxMcBase* mc = nullptr;
    switch (code) {
    case 0:
        return nullptr;
    case 100:
    case 200:
        mc = new CWoxMcAngledEndingOld();
        break;
    case 101:
    case 201:
        mc = new CWoxMcAngledEnding();
        break;
    case 110:
    case 210:
        mc = new CWoxMcAngledEndingTenonOld();
        break;
    case 111:
    case 211:
        mc = new CWoxMcHiddenShoeEnding();
        break;
    case 112:
    case 212:
        mc = new CWoxMcEndingTenonMort();
        break;
    case 113:
    case 213:
        mc = new CWoxMcJointEnd();
        break;
    case 114:
    case 214:
        mc = new CWoxMcVCutEnd();
        break;
    case 301:
        mc = new CWoxMcGroove();
        break;
    case 302:
        mc = new CWoxMcDrill();
        break;
    case 303:
        mc = new CWoxMcMarking();
        break;
    case 304:
        mc = new CWoxMcReinforce();
        break;
    case 305:
        mc = new CWoxMcSaw();
        break;
    case 306:
        mc = new CWoxMcNailGroup();
        break;
    case 307:
        mc = new CWoxMcNailLine();
        break;
    case 400:
        mc = new CWoxMcTenonSide();
        break;
    case 401:
        mc = new CWoxMcBalkJoint();
        break;
    default:
        mc = new CWoxMcUnknown();
        break;
    }
    mc->par[0] = code;
    return mc;
}

namespace {

// Reals within 1e-4 are equal; NaN equals NaN and comes after every number, so that the
// order stays total for rows read from damaged parameters.
int32_t CompareReal(double a, double b)
{
    const bool nanA = std::isnan(a), nanB = std::isnan(b);
    if (nanA || nanB)
        return nanA == nanB ? 0 : nanA ? 1 : -1;
    if (a == b || std::fabs(a - b) <= 1e-4)
        return 0;
    return a < b ? -1 : 1;
}

}  // namespace

int32_t CompareMcValues(const CWoxMcBase& a, const CWoxMcBase& b)
{
    for (int i = 0; i < 16; ++i)
        if (const int32_t c = CompareReal(a.par[i], b.par[i]))
            return c;
    const int c = a.text.Str().compare(b.text.Str());
    return c == 0 ? 0 : c < 0 ? -1 : 1;
}
