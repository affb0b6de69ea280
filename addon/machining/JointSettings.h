#pragma once
// The parameter records of the joints: the shape of a joint a target plank receives where
// it meets an operator plank (CWoxJointSettings), and the margins and forcing options of a
// groove joint or balk cut (CWoxGroCutSettings). Lengths in metres, angles in radians; the
// settings files give angles in degrees.

#include <cstddef>
#include <cstdint>

#include "ApiTypes.h"

class XmlNode;
struct PlankBodyOffsets;

// Kept in its stored layout of 264 bytes: stored tenon operations and the tool pages' records
// hold it byte for byte, the bytes no field names included.
struct CWoxJointSettings {
    enum : int32_t {
        kKindTenon = 1,
        kKindDovetail = 2,
        kKindHiddenShoe = 3,
        kKindBalkWedge = 4,
        kKindCut = 1000,
    };

    int32_t kind;          // 1 tenon, 2 dovetail, 3 hidden shoe, 4 balk wedge, 1000 plain cut
    int32_t removepart;    // 0 none, 1 up, 2 down, 3 the part farther from the keep point
    double extendmaxlen;   // how far beyond a plank end a meeting still counts
    double jointgap;
    double keeppoint[3];
    double len;            // tenon, dovetail or wedge length
    double bordertop;
    double borderbot;
    double borderside;
    double roundingr;
    double endgap;
    double sidegap;
    double topgap;
    double angle;          // a dovetail's broadening angle
    uint8_t recordFlag;    // set before an XML read, written 1 by the tool pages
    uint8_t usematerial;
    uint8_t noadjust;
    uint8_t toend;
    uint8_t follow;
    uint8_t numbered;
    uint8_t deletefirst;
    int8_t shoetype;
    char shoeId[24];       // the hidden shoe's id, NUL-terminated
    double shoevalue;
    int32_t endshape;      // 0 plain, 1 anglednoext, 2 angleddel(first), 3 straightshort, 4 straightlong
    int32_t shoeparam;
    double expandopfind;
    int32_t anchor;
    uint8_t fixedheight;
    int8_t endfaces;
    uint8_t fixedwidth;
    uint8_t pad183;
    double bottomwidth;
    double height;
    double shift;
    double rotation;
    uint8_t doubletenon;
    uint8_t pad217[7];
    double dbllen;
    double m1, m2, m3, m4;

    // Everything zero but extendmaxlen 50.
    CWoxJointSettings();

    // The kind from the node's tag, then its attributes; attributes that are missing give
    // their defaults, except "removepart" and "endshape", which like any text they do not
    // know leave their fields as they were. With a plank GUID, "lenrelative" times that
    // plank's width replaces "len" (a GUID no piece answers to keeps "len"). A value that is
    // not finite gives the attribute's default; an angle too large for radians reads 0, and
    // a relative length whose product is not finite keeps "len".
    void ReadXml(const XmlNode& node, const API_Guid* plank);
};
static_assert(sizeof(CWoxJointSettings) == 264, "the joint settings are stored as 264 bytes");
// Every field at its stored offset: the record is read and written as bytes.
#define WOX_JOINT_AT(field, offset) \
    static_assert(offsetof(CWoxJointSettings, field) == (offset), "joint settings: " #field " at " #offset)
WOX_JOINT_AT(kind, 0);
WOX_JOINT_AT(removepart, 4);
WOX_JOINT_AT(extendmaxlen, 8);
WOX_JOINT_AT(jointgap, 16);
WOX_JOINT_AT(keeppoint, 24);
WOX_JOINT_AT(len, 48);
WOX_JOINT_AT(bordertop, 56);
WOX_JOINT_AT(borderbot, 64);
WOX_JOINT_AT(borderside, 72);
WOX_JOINT_AT(roundingr, 80);
WOX_JOINT_AT(endgap, 88);
WOX_JOINT_AT(sidegap, 96);
WOX_JOINT_AT(topgap, 104);
WOX_JOINT_AT(angle, 112);
WOX_JOINT_AT(recordFlag, 120);
WOX_JOINT_AT(usematerial, 121);
WOX_JOINT_AT(noadjust, 122);
WOX_JOINT_AT(toend, 123);
WOX_JOINT_AT(follow, 124);
WOX_JOINT_AT(numbered, 125);
WOX_JOINT_AT(deletefirst, 126);
WOX_JOINT_AT(shoetype, 127);
WOX_JOINT_AT(shoeId, 128);
WOX_JOINT_AT(shoevalue, 152);
WOX_JOINT_AT(endshape, 160);
WOX_JOINT_AT(shoeparam, 164);
WOX_JOINT_AT(expandopfind, 168);
WOX_JOINT_AT(anchor, 176);
WOX_JOINT_AT(fixedheight, 180);
WOX_JOINT_AT(endfaces, 181);
WOX_JOINT_AT(fixedwidth, 182);
WOX_JOINT_AT(pad183, 183);
WOX_JOINT_AT(bottomwidth, 184);
WOX_JOINT_AT(height, 192);
WOX_JOINT_AT(shift, 200);
WOX_JOINT_AT(rotation, 208);
WOX_JOINT_AT(doubletenon, 216);
WOX_JOINT_AT(pad217, 217);
WOX_JOINT_AT(dbllen, 224);
WOX_JOINT_AT(m1, 232);
WOX_JOINT_AT(m2, 240);
WOX_JOINT_AT(m3, 248);
WOX_JOINT_AT(m4, 256);
#undef WOX_JOINT_AT

// The values of a groove tool page, as a stored groove operation keeps them (152 bytes).
struct WoxGroToolValues {
    uint8_t usemargins;
    uint8_t marginsearch;
    uint8_t force90;
    uint8_t separateright;
    int8_t forcetargetside;
    int8_t forceoperatorside;
    uint8_t follow;
    uint8_t zero7;
    double overtop;
    double overbot;
    double overleft;
    double width;        // the explicit width, used without margins
    double height;       // the explicit height, used without margins
    double heightShift;
    double widthShift;
    double forcedepth;
    double overlen;
    double overright;    // used with separateright
    uint8_t carried[64];
};
static_assert(sizeof(WoxGroToolValues) == 152, "the groove tool values are stored as 152 bytes");

struct CWoxGroCutSettings {
    int32_t kind = 1;  // 2 for "balkcut" and "groove" and from tool values, 1 otherwise
    double extendmaxlen = 0.0;  // set by the caller of a groove run (50)
    double bordertop = 0.0;
    double borderbot = 0.0;
    double borderside = 0.0;
    double overtop = 0.0;
    double overbot = 0.0;
    double overleft = 0.0;
    double overright = 0.0;
    double overlen[2] = {0.0, 0.0};  // at the begin and at the end
    bool marginsearch = false;
    double forcedepth = 0.0;
    bool force90 = false;
    int8_t forcetargetside = 0;
    int8_t forceoperatorside = 0;

    // A value that is not finite gives the attribute's default.
    void ReadXml(const XmlNode& node);
    // The settings of a tool page or a stored groove, and the offsets of the target bodies.
    void FromToolValues(const WoxGroToolValues& values, PlankBodyOffsets& offsets);
    // How far the target's faces move when the groove's extent is measured: with margins
    // the overhangs less the borders, without only the borders inwards.
    void GetExpansion(PlankBodyOffsets& offsets, bool withMargins) const;
};
