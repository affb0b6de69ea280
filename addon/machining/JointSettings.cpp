/*
 * Fills the parameter records that describe a joint or a groove cut, either from the attributes of
 * an XML node or from the values of a groove tool page. Numbers from XML pass through one helper
 * that keeps non-finite values out of the records. The joint reader writes over an existing record
 * and can leave some fields as they were, while both groove readers first reset the record and
 * carry over only its search length. Groove settings are then turned into offsets for plank
 * bodies, borders counting against overhangs.
 */
#include "machining/JointSettings.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "machining/McHelpers.h"
#include "pieces/OpEnv.h"
#include "pieces/PlankHandler.h"
#include "pieces/body/PlankBody.h"
#include "shell/TextUtils.h"
#include "shell/WoxSettings.h"
#include "shell/XmlAccess.h"

namespace {

// An attribute as a number: missing gives the default, a text that does not parse 0. A value
// that is not finite ("nan", "inf", "1e999") is none a joint can be made of: the default.
double Num(const XmlNode& node, const char* name, double defaultValue)
{
    const double value = XmlFindAttrNum(node, name, defaultValue);
    return std::isfinite(value) ? value : defaultValue;
}

bool Is(const std::string& text, const char* name) { return StrCmpNoCase(text.c_str(), name) == 0; }

// The width of the plank, through the current environment (one is opened for the look-up
// when none is); false when no piece answers to the GUID.
bool PlankWidth(const API_Guid& guid, double& width)
{
    // Declared before the look-up so that an environment opened here lasts until the bottom line
    // has been read. On failure the width is left untouched.
    std::unique_ptr<CWoxOpEnv> env;
    CreateOpEnvIfNone(env);
    IWoxPlankHandler* plank = WoxSettings().FindPlankHandler(guid, false);
    if (plank == nullptr)
        return false;
    CWoxBottomLine3D line;
    plank->GetBottomLine3D(line, 0);
    width = line.width;
    return true;
}

}  // namespace

CWoxJointSettings::CWoxJointSettings()
{
    // Clears the padding fields too, since the record is stored byte for byte. It has to come
    // before extendmaxlen is set, or that value would be wiped.
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    extendmaxlen = 50.0;
}

void CWoxJointSettings::ReadXml(const XmlNode& node, const API_Guid* plank)
{
    const std::string tag = node.Name() != nullptr ? node.Name() : "";
    // Tags are compared with case, and a tag not listed, or no name at all, gives a tenon. The
    // hidden shoe kind is never set here.
    kind = tag == "dovetail" ? kKindDovetail : tag == "balkwedge" ? kKindBalkWedge : tag == "cut" ? kKindCut : kKindTenon;
    recordFlag = 1;
    extendmaxlen = Num(node, "extendmaxlen", 50.0);
    jointgap = Num(node, "jointgap", 0.0);
    len = Num(node, "len", 0.05);
    bordertop = Num(node, "bordertop", 0.05);
    borderbot = Num(node, "borderbot", 0.05);
    borderside = Num(node, "borderside", 0.01);
    roundingr = Num(node, "roundingr", 0.0225);
    endgap = Num(node, "endgap", 0.003);
    sidegap = Num(node, "sidegap", 0.001);
    topgap = Num(node, "topgap", 0.0);
    // Only a dovetail broadens.
    angle = kind == kKindDovetail ? mc::Rad(Num(node, "angle", 0.0)) : 0.0;
    if (!std::isfinite(angle))
        angle = 0.0;
    // A flag is a number here: 1 sets it, while the text "true" does not parse and reads as 0.
    toend = Num(node, "toend", 0.0) != 0.0 ? 1 : 0;
    expandopfind = Num(node, "expandopfind", 0.0);
    // The bottom width belongs to the shapes that have one; a tenon keeps its own.
    if (kind == kKindDovetail || kind == kKindBalkWedge)
        bottomwidth = Num(node, "bottomwidth", 0.05);
    if (plank != nullptr) {
        const std::string relative = XmlFindAttr(node, "lenrelative");
        double width = 0.0;
        if (!relative.empty() && PlankWidth(*plank, width)) {
            // The factor scales the plank's width: "0.5" on a plank 0.2 wide gives a len of 0.1,
            // whatever "len" said.
            const double scaled = std::strtod(relative.c_str(), nullptr) * width;
            if (std::isfinite(scaled))
                len = scaled;
        }
    }
    const std::string shape = XmlFindAttr(node, "endshape");
    // Written on every read, unlike endshape, and it is what tells the two endshape 2 names apart.
    deletefirst = Is(shape, "angleddelfirst") ? 1 : 0;
    if (Is(shape, "anglednoext"))
        endshape = 1;
    else if (Is(shape, "angleddel") || Is(shape, "angleddelfirst"))
        endshape = 2;
    else if (Is(shape, "straightshort"))
        endshape = 3;
    else if (Is(shape, "straightlong"))
        endshape = 4;
    const std::string remove = XmlFindAttr(node, "removepart");
    if (Is(remove, "up"))
        removepart = 1;
    else if (Is(remove, "down"))
        removepart = 2;
}

void CWoxGroCutSettings::ReadXml(const XmlNode& node)
{
    // The caller's extendmaxlen has to outlive the reset, which returns fields that no attribute
    // sets, such as marginsearch, to their defaults.
    const double keptExtend = extendmaxlen;
    *this = CWoxGroCutSettings();
    extendmaxlen = keptExtend;
    const std::string tag = node.Name() != nullptr ? node.Name() : "";
    kind = tag == "balkcut" || tag == "groove" ? 2 : 1;
    overtop = Num(node, "overtop", 0.0);
    overbot = Num(node, "overbot", 0.0);
    // The fallback for each side: overside 0.02 with overleft 0.05 gives 0.05 on the left and 0.02
    // on the right.
    const double overside = Num(node, "overside", 0.0);
    overleft = Num(node, "overleft", overside);
    overright = Num(node, "overright", overside);
    overlen[0] = overlen[1] = Num(node, "overlen", 0.0);
    forcedepth = Num(node, "forcedepth", 0.0);
    force90 = Num(node, "force90", 0.0) != 0.0;
    forcetargetside = int8_t(McValueToInt(Num(node, "forcetargetside", 0.0)));
    // Borders are left inside a balk border only.
    if (kind == 1) {
        // For kind 2 the borders stay at the zeros of the reset.
        bordertop = Num(node, "bordertop", 0.01);
        borderbot = Num(node, "borderbot", 0.01);
        borderside = Num(node, "borderside", 0.01);
    }
}

void CWoxGroCutSettings::FromToolValues(const WoxGroToolValues& values, PlankBodyOffsets& offsets)
{
    const double keptExtend = extendmaxlen;
    *this = CWoxGroCutSettings();
    extendmaxlen = keptExtend;
    kind = 2;
    overtop = values.overtop;
    overbot = values.overbot;
    overleft = values.overleft;
    // Without separateright the left overhang serves both sides and the stored right value is
    // ignored.
    overright = values.separateright != 0 ? values.overright : values.overleft;
    overlen[0] = overlen[1] = values.overlen;
    marginsearch = values.marginsearch != 0;
    forcedepth = values.forcedepth;
    force90 = values.force90 != 0;
    forcetargetside = values.forcetargetside;
    forceoperatorside = values.forceoperatorside;

    // Starts from the defaults, so the branch not taken below leaves its fields there: margins and
    // an explicit size are never both set.
    offsets = PlankBodyOffsets();
    offsets.begExt = offsets.endExt = values.overlen;
    offsets.lift = values.heightShift;
    offsets.sideShift = values.widthShift;
    if (values.usemargins != 0) {
        offsets.top = overtop;
        offsets.bottom = overbot;
        offsets.left = overleft;
        offsets.right = overright;
    } else {
        offsets.widthOverride = values.width;
        offsets.heightOverride = values.height;
    }
}

void CWoxGroCutSettings::GetExpansion(PlankBodyOffsets& offsets, bool withMargins) const
{
    const bool borders = kind == 1;
    // Borders count for kind 1 only. With overtop 0.03 and bordertop 0.01 the top offset is 0.02
    // with margins and -0.01 without; for kind 2 it is 0.03 and 0.
    const double top = borders ? bordertop : 0.0, bot = borders ? borderbot : 0.0, side = borders ? borderside : 0.0;
    offsets.top = (withMargins ? overtop : 0.0) - top;
    offsets.bottom = (withMargins ? overbot : 0.0) - bot;
    offsets.left = (withMargins ? overleft : 0.0) - side;
    offsets.right = (withMargins ? overright : 0.0) - side;
    // The ends have no border, so without margins they do not move. Fields of offsets other than
    // these six keep the caller's values.
    offsets.begExt = withMargins ? overlen[0] : 0.0;
    offsets.endExt = withMargins ? overlen[1] : 0.0;
}
