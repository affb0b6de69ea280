#include "shell/script/AcadXmlToElem.h"

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ApiElemGeometry.h"
#include "ApiLibPart.h"
#include "shell/ApiForward.h"
#include "ApiStories.h"
#include "GSRoot.h"
#include "shell/AcadException.h"
#include "shell/Messages.h"
#include "shell/TextUtils.h"
#include "shell/host/AttributeLookups.h"
#include "shell/host/HostSeams.h"
#include "shell/host/LibPartGuidMap.h"
#include "shell/host/ParamHandler.h"
#include "shell/host/Stories.h"

namespace vx {

namespace {

enum FieldId : int16_t {
    kFontName = 1, kFontSize = 2, kFontStyle = 3, kJust = 4, kPen = 5, kLineType = 6, kDimLinePen = 7,
    kMarkerSize = 8, kMarkerPen = 9, kMarkerType = 10, kRadius = 11, kLevel = 12, kHeight = 13,
    kThickness = 14, kFill = 15, kCutFill = 16, kCutLinePen = 17, kCutFillPen = 18, kCutFillBgPen = 19,
    kMaterial = 20, kMaterialRgb = 21, kTextPaper = 22, kWallComposite = 23, kLibName = 24,
};

struct FieldEntry {
    int16_t id;
    int16_t offset;
    int16_t kind;  // 1 byte, 2 int16, 4 int32, 8 double (a wall's material: an overridden attribute)
};

#define WOX_FIELD(id, rec, field, kind) {id, int16_t(offsetof(rec, field)), kind}

const FieldEntry kWallFields[] = {
    WOX_FIELD(kPen, API_WallType, contPen, 2),          WOX_FIELD(kLineType, API_WallType, contLtype, 2),
    WOX_FIELD(kHeight, API_WallType, height, 8),        WOX_FIELD(kLevel, API_WallType, bottomOffset, 8),
    WOX_FIELD(kFill, API_WallType, buildingMaterial, 2), WOX_FIELD(kWallComposite, API_WallType, composite, 2),
    WOX_FIELD(kThickness, API_WallType, thickness, 8),  WOX_FIELD(kThickness, API_WallType, thickness1, 8),
    WOX_FIELD(kMaterial, API_WallType, refMat, 8),      WOX_FIELD(kMaterial, API_WallType, oppMat, 8),
    WOX_FIELD(kMaterial, API_WallType, sidMat, 8),      {0, 0, 0},
};
const FieldEntry kObjectFields[] = {
    WOX_FIELD(kPen, API_ObjectType, pen, 2),
    WOX_FIELD(kLineType, API_ObjectType, ltypeInd, 2),
    WOX_FIELD(kLibName, API_ObjectType, libInd, 4),
    WOX_FIELD(kMaterial, API_ObjectType, mat, 2),
    WOX_FIELD(kLevel, API_ObjectType, level, 8),
    WOX_FIELD(kCutFill, API_ObjectType, sectFill, 2),
    WOX_FIELD(kCutLinePen, API_ObjectType, sectContPen, 2),
    WOX_FIELD(kCutFillPen, API_ObjectType, sectFillPen, 2),
    WOX_FIELD(kCutFillBgPen, API_ObjectType, sectBGPen, 2),
    {0, 0, 0},
};
const FieldEntry kTextFields[] = {
    WOX_FIELD(kFontName, API_TextType, font, 2),       WOX_FIELD(kFontSize, API_TextType, size, 8),
    WOX_FIELD(kFontStyle, API_TextType, faceBits, 2),  WOX_FIELD(kJust, API_TextType, just, 4),
    WOX_FIELD(kPen, API_TextType, pen, 2),             WOX_FIELD(kTextPaper, API_TextType, fixedSize, 1),
    {0, 0, 0},
};
const FieldEntry kLabelFields[] = {
    WOX_FIELD(kFontName, API_LabelType, frameFont, 2),      WOX_FIELD(kFontName, API_LabelType, font, 2),
    WOX_FIELD(kFontSize, API_LabelType, frameSize, 8),      WOX_FIELD(kFontSize, API_LabelType, size, 8),
    WOX_FIELD(kFontStyle, API_LabelType, frameFaceBits, 2), WOX_FIELD(kFontStyle, API_LabelType, faceBits, 2),
    WOX_FIELD(kJust, API_LabelType, just, 4),               WOX_FIELD(kPen, API_LabelType, leaderPen, 2),
    WOX_FIELD(kPen, API_LabelType, arrowPen, 2),            WOX_FIELD(kPen, API_LabelType, textPen, 2),
    {0, 0, 0},
};
const FieldEntry kLineFields[] = {
    WOX_FIELD(kPen, API_LineType, pen, 2),
    WOX_FIELD(kLineType, API_LineType, ltypeInd, 2),
    {0, 0, 0},
};

const FieldEntry kDimensionFields[] = {
    WOX_FIELD(kFontName, API_DimensionType, textFont, 2),
    WOX_FIELD(kFontSize, API_DimensionType, textSize, 8),
    WOX_FIELD(kFontStyle, API_DimensionType, faceBits, 2),
    WOX_FIELD(kPen, API_DimensionType, textPen, 2),
    WOX_FIELD(kDimLinePen, API_DimensionType, linPen, 2),
    WOX_FIELD(kMarkerSize, API_DimensionType, marker.markerSize, 8),
    WOX_FIELD(kMarkerPen, API_DimensionType, marker.markerPen, 2),
    WOX_FIELD(kMarkerType, API_DimensionType, marker.markerType, 4),
    {0, 0, 0},
};
const FieldEntry kAngleDimensionFields[] = {
    WOX_FIELD(kPen, API_AngleDimensionType, linPen, 2),
    WOX_FIELD(kPen, API_AngleDimensionType, marker.markerPen, 2),
    WOX_FIELD(kPen, API_AngleDimensionType, textPen, 2),
    WOX_FIELD(kFontSize, API_AngleDimensionType, textSize, 8),
    WOX_FIELD(kMarkerSize, API_AngleDimensionType, marker.markerSize, 8),
    WOX_FIELD(kRadius, API_AngleDimensionType, radius, 8),
    {0, 0, 0},
};

#undef WOX_FIELD

const FieldEntry* FieldTable(API_ElemTypeID type)
{
    switch (type) {
    case API_WallID: return kWallFields;
    case API_ObjectID: return kObjectFields;
    case API_DimensionID: return kDimensionFields;
    case API_AngleDimensionID: return kAngleDimensionFields;
    case API_TextID: return kTextFields;
    case API_LabelID: return kLabelFields;
    case API_LineID: return kLineFields;
    default: return nullptr;
    }
}

const struct {
    const char* name;
    int16_t id;
} kFieldNames[] = {
    {"fontname", kFontName},     {"fontsize", kFontSize},         {"fontstyle", kFontStyle},
    {"just", kJust},             {"pen", kPen},                   {"linetype", kLineType},
    {"dimlinepen", kDimLinePen}, {"markersize", kMarkerSize},     {"markerpen", kMarkerPen},
    {"markertype", kMarkerType}, {"radius", kRadius},             {"level", kLevel},
    {"height", kHeight},         {"thickness", kThickness},       {"fill", kFill},
    {"cutfill", kCutFill},       {"cutlinepen", kCutLinePen},     {"cutfillpen", kCutFillPen},
    {"cutfillbgpen", kCutFillBgPen}, {"material", kMaterial},     {"materialrgb", kMaterialRgb},
    {"textpaper", kTextPaper},   {"libname", kLibName},
};

int16_t FieldIdOf(const char* name)
{
    for (const auto& f : kFieldNames)
        if (StrCmpNoCase(f.name, name) == 0)
            return f.id;
    return 0;
}

uint8_t* FieldPtr(API_Element& element, const FieldEntry& e) { return element.bytes + e.offset; }

int16_t GetI16(API_Element& el, const FieldEntry& e)
{
    int16_t v;
    std::memcpy(&v, FieldPtr(el, e), sizeof v);
    return v;
}
void SetI16(API_Element& el, const FieldEntry& e, int16_t v) { std::memcpy(FieldPtr(el, e), &v, sizeof v); }
int32_t GetI32(API_Element& el, const FieldEntry& e)
{
    int32_t v;
    std::memcpy(&v, FieldPtr(el, e), sizeof v);
    return v;
}
void SetI32(API_Element& el, const FieldEntry& e, int32_t v) { std::memcpy(FieldPtr(el, e), &v, sizeof v); }
double GetF64(API_Element& el, const FieldEntry& e)
{
    double v;
    std::memcpy(&v, FieldPtr(el, e), sizeof v);
    return v;
}
void SetF64(API_Element& el, const FieldEntry& e, double v) { std::memcpy(FieldPtr(el, e), &v, sizeof v); }

// An integer field of either width.
int32_t GetInt(API_Element& el, const FieldEntry& e)
{
    switch (e.kind) {
    case 1: return *FieldPtr(el, e);
    case 2: return GetI16(el, e);
    case 4: return GetI32(el, e);
    default: return 0;
    }
}
void SetInt(API_Element& el, const FieldEntry& e, int32_t v)
{
    switch (e.kind) {
    case 1: *FieldPtr(el, e) = uint8_t(v); break;
    case 2: SetI16(el, e, int16_t(v)); break;
    case 4: SetI32(el, e, v); break;
    default: break;
    }
}

bool AttributeName(API_AttrTypeID type, int16_t index, std::string& name)
{
    API_Attribute attr;
    std::memset(&attr, 0, sizeof attr);
    attr.header.typeID = type;
    attr.header.index = index;
    if (ACAPI_Attribute_Get(&attr) != NoError)
        return false;
    name = attr.header.name;
    return true;
}

bool IsDigitsOnly(const char* text)
{
    for (const char* p = text; *p != 0; ++p)
        if (*p < '0' || *p > '9')
            return false;
    return true;
}

double TextNumber(const char* text, CAcadXmlToElem* applier)
{
    double value = 0.0;
    if (applier != nullptr)
        applier->ParseNumber(text, value);
    else
        value = std::atof(text);
    return value;
}

int32_t Sign(double x) { return x > 0 ? 1 : (x < 0 ? -1 : 0); }

// A number for an integer field, truncated and held inside the int range (0 for NaN), so
// that no value from a settings file or a script makes an undefined cast.
int32_t WholeNumber(double v)
{
    if (!(v > double(INT32_MIN)))
        return v != v ? 0 : INT32_MIN;
    return v < double(INT32_MAX) ? int32_t(v) : INT32_MAX;
}

// The range of whole numbers an element field holds (doubles: every finite number).
enum class FieldRange { Any, Finite, Byte, Int16, Int32 };

FieldRange RangeOfField(int16_t id)
{
    switch (id) {
    case kFontSize: case kMarkerSize: case kRadius: case kLevel: case kHeight: case kThickness: return FieldRange::Finite;
    case kTextPaper: return FieldRange::Byte;
    case kFontName: case kFontStyle: case kPen: case kLineType: case kDimLinePen: case kMarkerPen: case kCutLinePen:
    case kCutFillPen: case kCutFillBgPen: case kFill: case kCutFill: case kMaterial: return FieldRange::Int16;
    case kJust: case kMarkerType: case kLibName: return FieldRange::Int32;
    default: return FieldRange::Any;
    }
}

int32_t ParseFontStyle(const char* text)
{
    std::vector<char> copy(text, text + std::strlen(text) + 1);
    std::vector<char*> tokens;
    SplitTokens(tokens, copy.data(), ',');
    int32_t bits = 0;
    for (char* t : tokens) {
        for (char* word = std::strtok(t, " "); word != nullptr; word = std::strtok(nullptr, " ")) {
            if (StrCmpNoCase(word, "bold") == 0)
                bits |= 1;
            else if (StrCmpNoCase(word, "italic") == 0)
                bits |= 2;
            else if (StrCmpNoCase(word, "underline") == 0)
                bits |= 4;
        }
    }
    return bits;
}

int32_t ParseJust(const char* text)
{
    const char* names[] = {"left", "center", "right", "full"};
    for (int i = 0; i < 4; ++i)
        if (StrCmpNoCase(text, names[i]) == 0)
            return i;
    return 0;
}

// The index of the element's attribute in one entry (Part of the wall material rule for
// wall sides).
int16_t GetElemAttrIndex(API_Element& el, API_AttrTypeID type, const FieldEntry& e, int entryOfId)
{
    if (type == API_MaterialID && e.kind == 8) {
        API_OverriddenAttribute side;
        std::memcpy(&side, FieldPtr(el, e), sizeof side);
        if (side.overridden)
            return side.attributeIndex;
        if (el.header.typeID == API_WallID)
            return WallSideMaterial(el.wall, entryOfId);
        return 0;
    }
    if (e.kind == 2)
        return GetI16(el, e);
    if (e.kind == 4)
        return int16_t(GetI32(el, e));
    return 0;
}

int32_t CheckElemAttrField(API_Element& el, API_AttrTypeID type, const char* pattern, const FieldEntry* table,
                           int16_t id)
{
    int n = 0;
    for (const FieldEntry* e = table; e->id != 0; ++e) {
        if (e->id != id)
            continue;
        const int16_t index = GetElemAttrIndex(el, type, *e, n++);
        std::string name;
        if (index != 0 && AttributeName(type, index, name) && CompareWildcardList(pattern, name.c_str(), '|') != 0)
            return 1;
    }
    return 0;
}

void ApplyElemAttrField(const FieldEntry& e, API_Element& el, API_AttrTypeID type, int16_t value)
{
    if (type == API_MaterialID && e.kind == 8) {
        API_OverriddenAttribute side;
        std::memcpy(&side, FieldPtr(el, e), sizeof side);
        side.attributeIndex = value;
        side.overridden = true;
        std::memcpy(FieldPtr(el, e), &side, sizeof side);
    } else if (type == API_FilltypeID && value < 0 && el.header.typeID == API_WallID) {
        el.wall.modelElemStructureType = API_CompositeStructure;
        el.wall.composite = int16_t(-value);
    } else if (e.kind == 2) {
        SetI16(el, e, value);
    }
}

// The first entry with the id, or null.
const FieldEntry* FirstEntry(const FieldEntry* table, int16_t id)
{
    for (const FieldEntry* e = table; e->id != 0; ++e)
        if (e->id == id)
            return e;
    return nullptr;
}

void WriteMaterial(API_Element& el, const FieldEntry* table, int16_t index)
{
    if (index == 0)
        return;
    for (const FieldEntry* e = table; e->id != 0; ++e)
        if (e->id == kMaterial)
            ApplyElemAttrField(*e, el, API_MaterialID, index);
}

// 0 when the element's library part matches the '|'-separated pattern list: by its unique ID
// when the pattern begins with '{' (only the main GUID unless the pattern names a revision
// too), else by its name.
int32_t CompareLibPart(int32_t libInd, const char* pattern)
{
    API_LibPart part{};
    part.index = libInd;
    if (libInd <= 0 || ACAPI_LibPart_Get(&part) != NoError)
        return 1;
    std::string subject;
    if (pattern[0] == '{') {
        subject.assign(part.ownUnID, strnlen(part.ownUnID, sizeof part.ownUnID));
        const size_t close = subject.find('}');
        if (std::strstr(pattern, "}-{") == nullptr && close != std::string::npos)
            subject.resize(close + 1);
    } else {
        char16_t uname[129] = {};
        std::memcpy(uname, part.docu_UName, sizeof part.docu_UName);
        char name[256];
        UnicodeToAnsi(name, uname, sizeof name);
        subject = name;
    }
    return CompareWildcardList(pattern, subject.c_str(), '|') != 0 ? 1 : 0;
}

bool RunFieldTable(API_Element& el, ElemFieldItem& item, const char* name)
{
    const FieldEntry* table = FieldTable(el.header.typeID);
    const int16_t id = FieldIdOf(name);
    if (table == nullptr || id == 0)
        return false;
    const FieldEntry* first = FirstEntry(table, id);
    if (first == nullptr && !(id == kMaterialRgb && FirstEntry(table, kMaterial) != nullptr))
        return false;

    const bool write = item.mode == ElemFieldItem::kWrite;
    const bool compare = item.mode == ElemFieldItem::kCompare;
    const char* text = item.text;
    auto number = [&]() { return text != nullptr ? TextNumber(text, item.applier) : item.number; };
    auto recordDiff = [&](int32_t d) {
        if (item.difference == 0)
            item.difference = d;
    };

    switch (id) {
    case kFontName: {
        const int16_t font = text != nullptr ? FindAttrIndex(API_FontID, text, item.applier) : int16_t(WholeNumber(item.number));
        for (const FieldEntry* e = table; e->id != 0; ++e) {
            if (e->id != id)
                continue;
            if (write && font != 0) {
                SetI16(el, *e, font);
            } else if (compare && font != 0 && GetI16(el, *e) != 0) {
                recordDiff(GetI16(el, *e) - font);
                break;
            } else if (item.mode == ElemFieldItem::kRead && GetI16(el, *e) != 0) {
                item.result = GetI16(el, *e);
                break;
            }
        }
        return true;
    }
    case kFontSize: case kMarkerSize: case kRadius: case kLevel: case kHeight: case kThickness: {
        if (item.mode == ElemFieldItem::kRead) {
            item.result = GetF64(el, *first);
            return true;
        }
        double value = number();
        if (item.applier != nullptr)
            value = item.applier->ConvertLength(item.node, id, value);
        for (const FieldEntry* e = table; e->id != 0; ++e) {
            if (e->id != id)
                continue;
            if (write) {
                SetF64(el, *e, value);
            } else if (std::fabs(GetF64(el, *e) - value) > 1e-5) {
                recordDiff(Sign(GetF64(el, *e) - value));
                break;
            }
        }
        return true;
    }
    case kFontStyle: case kJust: case kTextPaper: {
        if (item.mode == ElemFieldItem::kRead) {
            item.result = GetInt(el, *first);
            return true;
        }
        int32_t value = WholeNumber(item.number);
        if (text != nullptr)
            value = id == kFontStyle ? ParseFontStyle(text) : id == kJust ? ParseJust(text) : WholeNumber(number());
        for (const FieldEntry* e = table; e->id != 0; ++e) {
            if (e->id != id)
                continue;
            if (write) {
                SetInt(el, *e, value);
            } else if (GetInt(el, *e) != value) {
                recordDiff(id == kTextPaper ? Sign(GetInt(el, *e) - value) : GetInt(el, *e) - value);
                break;
            }
        }
        return true;
    }
    case kMarkerType:
        if (item.mode == ElemFieldItem::kRead)
            item.result = GetInt(el, *first);
        else if (write)
            SetInt(el, *first, WholeNumber(number()));
        return true;
    case kPen: case kLineType: case kDimLinePen: case kMarkerPen: case kCutLinePen: case kCutFillPen:
    case kCutFillBgPen: {
        const API_AttrTypeID type = id == kLineType ? API_LinetypeID : API_PenID;
        if (item.mode == ElemFieldItem::kRead) {
            item.result = GetInt(el, *first);
            return true;
        }
        if (compare) {
            if (text != nullptr)
                recordDiff(CheckElemAttrField(el, type, text, table, id));
            else if (GetInt(el, *first) != WholeNumber(item.number))
                recordDiff(GetInt(el, *first) - WholeNumber(item.number));
            return true;
        }
        const int32_t index = text != nullptr ? FindAttrIndex(type, text, item.applier) : WholeNumber(item.number);
        if (index != 0)
            for (const FieldEntry* e = table; e->id != 0; ++e)
                if (e->id == id)
                    SetInt(el, *e, index);
        return true;
    }
    case kFill: case kCutFill: {
        const bool wall = el.header.typeID == API_WallID;
        const API_AttrTypeID type = wall ? API_BuildingMaterialID : API_FilltypeID;
        if (item.mode == ElemFieldItem::kRead) {
            item.result = GetInt(el, *first);
            return true;
        }
        if (compare) {
            if (wall && el.wall.modelElemStructureType == API_CompositeStructure)
                recordDiff(CheckElemAttrField(el, API_CompWallID, text != nullptr ? text : "", table, kWallComposite));
            else
                recordDiff(CheckElemAttrField(el, type, text != nullptr ? text : "", table, id));
            return true;
        }
        int16_t index = text != nullptr ? FindAttrIndex(type, text, item.applier) : int16_t(WholeNumber(item.number));
        if (index == 0 && text != nullptr && !wall)
            index = int16_t(-FindAttrIndex(API_CompWallID, text, item.applier));
        if (index != 0)
            for (const FieldEntry* e = table; e->id != 0; ++e)
                if (e->id == id)
                    ApplyElemAttrField(*e, el, wall ? API_FilltypeID : type, index);
        return true;
    }
    case kMaterial: {
        if (item.mode == ElemFieldItem::kRead) {
            item.result = GetElemAttrIndex(el, API_MaterialID, *first, 0);
            return true;
        }
        if (compare) {
            recordDiff(CheckElemAttrField(el, API_MaterialID, text != nullptr ? text : "", table, id));
            return true;
        }
        WriteMaterial(el, table, text != nullptr ? FindAttrIndex(API_MaterialID, text, item.applier)
                                                 : int16_t(WholeNumber(item.number)));
        return true;
    }
    case kMaterialRgb:
        if (!write || text == nullptr || *text == 0)
            return false;
        WriteMaterial(el, table, FindMaterialByRgb(text));
        return true;
    case kLibName: {
        if (item.mode == ElemFieldItem::kRead) {
            item.result = GetI32(el, *first);
            return true;
        }
        if (compare) {
            if (text != nullptr)
                recordDiff(CompareLibPart(GetI32(el, *first), text));
            else
                recordDiff(GetI32(el, *first) - WholeNumber(item.number));
            return true;
        }
        int32_t libInd = WholeNumber(item.number);
        if (text != nullptr && FindLibPart(text, &libInd, nullptr, APILib_ObjectID) != NoError)
            libInd = 0;
        // A part that is not loaded leaves the element's part: index 0 names no part.
        if (libInd > 0)
            for (const FieldEntry* e = table; e->id != 0; ++e)
                if (e->id == id)
                    SetI32(el, *e, libInd);
        return true;
    }
    default: return false;
    }
}

// The dimension kind of a text: comma-separated tokens, the last one recognised wins;
// false when none is.
bool ParseDimensionKind(const char* text, int32_t& kind)
{
    std::vector<char> copy(text, text + std::strlen(text) + 1);
    std::vector<char*> tokens;
    SplitTokens(tokens, copy.data(), ',');
    bool found = false;
    for (char* t : tokens) {
        while (*t == ' ' || *t == '\t')
            ++t;
        size_t n = std::strlen(t);
        while (n > 0 && (t[n - 1] == ' ' || t[n - 1] == '\t'))
            t[--n] = 0;
        if (StrCmpNoCase(t, "linear") == 0) {
            kind = APIDim_Linear;
            found = true;
        } else if (StrCmpNoCase(t, "cumulative") == 0) {
            kind = APIDim_Cumulative;
            found = true;
        }
    }
    return found;
}

// The fields of a linear dimension that have no table entry; read and write only.
bool DimensionField(API_DimensionType& dim, ElemFieldItem& item, const char* name)
{
    const bool write = item.mode == ElemFieldItem::kWrite;
    auto number = [&]() { return item.text != nullptr ? TextNumber(item.text, item.applier) : item.number; };
    if (StrCmpNoCase(name, "dimensiontype") == 0) {
        if (!write) {
            item.result = dim.dimKind;
            return true;
        }
        int32_t kind = dim.dimKind;
        if (item.text != nullptr)
            ParseDimensionKind(item.text, kind);
        else
            kind = WholeNumber(item.number);
        dim.dimKind = API_DimensionKind(kind);
        return true;
    }
    if (StrCmpNoCase(name, "witness") == 0) {
        if (write)
            dim.witnessKind = WholeNumber(number());
        else
            item.result = dim.witnessKind;
        return true;
    }
    if (StrCmpNoCase(name, "dimwitnessgap") == 0) {
        if (write)
            dim.witnessGap = number();
        else
            item.result = dim.witnessGap;
        return true;
    }
    return false;
}

struct StoryInfoHolder {
    API_StoryInfo info{};
    ~StoryInfoHolder() { BMKillHandle(reinterpret_cast<GSHandle*>(&info.data)); }
};

}  // namespace

bool CAcadXmlToElem::ExpandValue(const char* text, char* buffer, size_t size)
{
    if (size == 0)
        return true;
    std::strncpy(buffer, text, size - 1);
    buffer[size - 1] = 0;
    return true;
}

void CAcadXmlToElem::ReportLayerError(GSErrCode err, const char* layerName)
{
    char format[256];
    char text[512];
    GetString(3, format, sizeof format);
    FormatText(text, int(sizeof text), format, layerName);
    throw CAcadException(err, API_Guid{}, text);
}

double CAcadXmlToElem::ConvertLength(const XmlNode&, int32_t, double value) { return value; }

bool CAcadXmlToElem::ParseNumber(const char* text, double& value)
{
    value = std::atof(text);
    return true;
}

const char* CAcadXmlToElem::GetString(int32_t kind, char* buffer, size_t size)
{
    static const char* const kTexts[] = {
        "Parsing element info, unknown tag %.100s",
        "Parsing element info, bad number %.100s",
        "Parsing element info, bad string %.100s",
        "Parsing element info, creating or editing layer %.100s failed.",
        "Parsing element info, required attribute %.100s is missing.",
        "Parsing element info, object %s does not have parameter %.100s.",
    };
    if (kind >= 0 && kind < 6)
        FormatText(buffer, int(size), "%s", kTexts[kind]);
    else
        FormatText(buffer, int(size), "CAcadXmlToElem::GetString(%d)", kind);
    return buffer;
}

void CAcadXmlToElem::SetTarget(API_Element* element, CParamHandler* params)
{
    element_ = element;
    params_ = params;
    compare_ = false;
    firstDifference_ = 0;
}

void CAcadXmlToElem::RecordMismatch(int32_t difference)
{
    if (firstDifference_ == 0)
        firstDifference_ = difference;
}

void CAcadXmlToElem::ThrowKind(const XmlNode& node, int32_t kind, const char* argument, const char* second)
{
    char format[256];
    char text[512];
    GetString(kind, format, sizeof format);
    // Names and values are arguments, never the format.
    FormatText(text, int(sizeof text), format, argument, second != nullptr ? second : "");
    ThrowXmlException(node, "%s", text);
}

void CAcadXmlToElem::ExpandFitting(const XmlNode& node, const char* value, char* buffer, size_t size)
{
    std::vector<char> room(size + 1, '\0');
    if (!ExpandValue(value, room.data(), room.size()) || std::strlen(room.data()) >= size)
        ThrowKind(node, 2, value);
    std::memcpy(buffer, room.data(), size);
}

bool CAcadXmlToElem::Apply(const XmlNode& node, bool strict)
{
    bool result = true;
    XmlChildIter it(node);
    for (XmlNode child; it.Get(child); it.Next())
        if (!ApplyTag(child, strict))
            result = false;
    return result;
}

bool CAcadXmlToElem::ApplyPath(const XmlNode& node, const char* path, bool strict)
{
    const XmlNode target = path != nullptr ? XmlFindPath(node, path) : node;
    if (target.IsEmpty())
        return false;
    return Apply(target, strict);
}

bool CAcadXmlToElem::ApplyTag(const XmlNode& child, bool strict)
{
    const char* tag = child.Name();
    const char* raw = XmlGetText(child, nullptr, false);
    const char* value = raw != nullptr ? raw : "";
    bool applied = false;
    if (StrCmpNoCase(tag, "floor") == 0) {
        applied = ApplyFloor(child, value);
    } else if (StrCmpNoCase(tag, "layer") == 0) {
        applied = ApplyLayer(child, value);
    } else if (StrCmpNoCase(tag, "elemtype") == 0) {
        if (compare_)
            RecordMismatch(int32_t(element_->header.typeID) - std::atoi(value));
        else
            element_->header.typeID = API_ElemTypeID(std::atoi(value));
        applied = true;
    } else if (StrCmpNoCase(tag, "objparam") == 0) {
        applied = ApplyObjParam(child, strict);
    } else if (StrCmpNoCase(tag, "elemparam") == 0) {
        const std::string name = XmlFindAttr(child, "name");
        if (name.empty())
            ThrowKind(child, 4, "name");
        ElemFieldItem item;
        item.mode = compare_ ? ElemFieldItem::kCompare : ElemFieldItem::kWrite;
        item.name = name.c_str();
        item.text = value;
        item.applier = this;
        item.node = child;
        applied = ElemFieldByName(*element_, item);
        if (applied && compare_)
            RecordMismatch(item.difference);
    }
    if (applied)
        return true;
    if (strict)
        ThrowKind(child, 0, tag);
    return false;
}

bool CAcadXmlToElem::ApplyFloor(const XmlNode& child, const char* value)
{
    char expanded[256];
    ExpandFitting(child, value, expanded, sizeof expanded);
    StoryInfoHolder stories;
    if (compare_) {
        if (CompareWildcardList(expanded, GetStoryTypeX(stories.info, element_->header.floorInd).name, '|') != 0)
            RecordMismatch(1);
        return true;
    }
    int16_t index = 0;
    if (FindStoryByName(stories.info, expanded, &index, true))
        element_->header.floorInd = index;
    return true;
}

bool CAcadXmlToElem::ApplyLayer(const XmlNode& child, const char* value)
{
    // Layer names hold 255 characters: a longer one is refused, never cut to another name.
    char expanded[256];
    ExpandFitting(child, value, expanded, sizeof expanded);
    if (compare_) {
        std::string name;
        if (!AttributeName(API_LayerID, element_->header.layer, name) ||
            CompareWildcardList(expanded, name.c_str(), '|') != 0)
            RecordMismatch(1);
        return true;
    }
    if (*expanded == 0)
        return true;
    constexpr int32_t kShowAndUnlock = 3;
    int16_t index = FindAttrIndex(API_LayerID, expanded, this);
    GSErrCode err = NoError;
    bool ok = false;
    if (index != 0) {
        ok = EnsureLayer(index, nullptr, 0, false, &err, kShowAndUnlock);
        int16_t byName = 0;
        EnsureLayer(byName, expanded, 0, false, nullptr, kShowAndUnlock);
    } else {
        ok = EnsureLayer(index, expanded, 0, false, &err, kShowAndUnlock);
    }
    if (!ok) {
        ReportLayerError(err, expanded);
        index = FindAttrIndex(API_LayerID, expanded, this);
    }
    element_->header.layer = index;
    return true;
}

void CAcadXmlToElem::ThrowHandlerError()
{
    ThrowAcadErrorElem(params_->GetErrCode(), element_->header.guid, "%s", params_->GetErrContext());
}

bool CAcadXmlToElem::ApplyObjParam(const XmlNode& child, bool strict)
{
    const std::string name = XmlFindAttr(child, "name");
    if (name.empty())
        ThrowKind(child, 4, "name");
    if (params_ == nullptr)
        return false;
    const char* raw = XmlGetText(child, nullptr, false);
    char value[256];
    ExpandFitting(child, raw != nullptr ? raw : "", value, sizeof value);
    auto parse = [&](double& number) {
        if (!ParseNumber(value, number))
            ThrowKind(child, 1, value);
    };

    const bool object = element_->header.typeID == API_ObjectID;
    if (object && (StrCmpNoCase(name.c_str(), "a") == 0 || StrCmpNoCase(name.c_str(), "b") == 0)) {
        const bool alongA = StrCmpNoCase(name.c_str(), "a") == 0;
        double size = 0.0;
        parse(size);
        // The record keeps the size as a ratio to the part's default size.
        double defaultSize = 0.0;
        if (GSErrCode err = GetObjectDefaultSize(*element_, alongA, defaultSize))
            ThrowAcadErrorElem(err, element_->header.guid, "%s", "CAcadXmlToElem: reading the library part's size");
        (alongA ? element_->object.xRatio : element_->object.yRatio) = defaultSize != 0.0 ? size / defaultSize : size;
    } else if (object && StrCmpNoCase(name.c_str(), "#id") == 0) {
        if (!params_->SetElemIdText(value))
            ThrowHandlerError();
        return true;
    } else if (object && StrCmpNoCase(name.c_str(), "#useobjlinetype") == 0) {
        double flag = 0.0;
        parse(flag);
        element_->object.useObjLtype = flag != 0.0;
        return true;
    }

    API_AddParType* param = params_->FindParam(name.c_str());
    // An array parameter cannot take one value: it is reported as missing, strict or not.
    if (param == nullptr || param->typeMod == API_ParArray) {
        if (param == nullptr && !strict)
            return false;
        char part[256];
        params_->GetLibPartName(part, sizeof part);
        ThrowKind(child, 5, part, name.c_str());
    }
    if (param->typeID == APIParT_CString) {
        char current[256];
        params_->GetStr(name.c_str(), current, sizeof current);
        if (std::strcmp(current, value) == 0)
            return true;
        if (!params_->NeedEdit() || !params_->SetStr(name.c_str(), value))
            ThrowHandlerError();
        return true;
    }

    double number = 0.0;
    bool lookedUp = false;  // an attribute name that matches nothing leaves the parameter
    const std::string type = XmlFindAttr(child, "type");
    auto lookUp = [&](API_AttrTypeID attrType) {
        lookedUp = true;
        return double(FindAttrIndex(attrType, value, this));
    };
    if (!type.empty()) {
        const char* t = type.c_str();
        if (StrCmpNoCase(t, "attr_linetype") == 0 || StrCmpNoCase(t, "linetype") == 0) {
            number = lookUp(API_LinetypeID);
        } else if (StrCmpNoCase(t, "attr_material") == 0 || StrCmpNoCase(t, "material") == 0) {
            number = lookUp(API_MaterialID);
        } else if (StrCmpNoCase(t, "attr_materialrgb") == 0 || StrCmpNoCase(t, "materialrgb") == 0) {
            number = FindMaterialByRgb(value);
        } else if (StrCmpNoCase(t, "attr_fill") == 0 || StrCmpNoCase(t, "fill") == 0) {
            number = lookUp(API_FilltypeID);
        } else if (StrCmpNoCase(t, "attr_composite") == 0 || StrCmpNoCase(t, "composite") == 0) {
            number = -lookUp(API_CompWallID);
        } else {
            char format[256];
            char text[512];
            GetString(2, format, sizeof format);
            FormatText(text, int(sizeof text), format, t);
            throw CAcadException(APIERR_BADID, element_->header.guid, text);
        }
    } else if (param->typeID == APIParT_LineTyp) {
        number = lookUp(API_LinetypeID);
    } else if (param->typeID == APIParT_Mater) {
        number = lookUp(API_MaterialID);
    } else if (param->typeID == APIParT_FillPat) {
        number = lookUp(API_FilltypeID);
        if (number == 0.0)
            number = -lookUp(API_CompWallID);
    } else {
        parse(number);
    }
    if (lookedUp && number == 0.0)
        return true;
    if (std::fabs(number - param->value.real) > 1e-5) {
        if (!params_->NeedEdit() || !params_->SetNum(name.c_str(), number, 0, 0))
            ThrowHandlerError();
    }
    return true;
}

bool ApplyXmlPathToElem(const XmlNode& node, const char* path, API_Element* element, CParamHandler* params,
                        bool strict)
{
    CAcadXmlToElem applier;
    applier.SetTarget(element, params);
    return applier.ApplyPath(node, path, strict);
}

bool ApplyXmlToElem(const XmlNode& node, API_Element* element, CParamHandler* params, bool strict)
{
    CAcadXmlToElem applier;
    applier.SetTarget(element, params);
    return applier.Apply(node, strict);
}

bool ElemFieldByName(API_Element& element, ElemFieldItem& item)
{
    if (item.buffer != nullptr && item.bufferSize > 0)
        item.buffer[0] = 0;
    const char* name = item.name != nullptr ? item.name : "";
    if (*name == '#')
        ++name;
    if (RunFieldTable(element, item, name))
        return true;
    if (item.mode == ElemFieldItem::kCompare)
        return false;
    if (element.header.typeID == API_ObjectID && StrCmpNoCase(name, "angle") == 0 &&
        item.mode == ElemFieldItem::kWrite) {
        const int32_t degrees = item.text != nullptr ? std::atoi(item.text) : WholeNumber(item.number);
        element.object.angle = degrees * M_PI / 180.0;
        return true;
    }
    if (element.header.typeID == API_DimensionID)
        return DimensionField(element.dimension, item, name);
    return false;
}

GSErrCode GetObjectDefaultSize(const API_Element& object, bool alongA, double& size)
{
    double a = 0.0, b = 0.0;
    const GSErrCode err = GetObjectDefaultSizes(object, a, b);
    size = alongA ? a : b;
    return err;
}

GSErrCode GetObjectDefaultSizes(const API_Element& object, double& a, double& b)
{
    API_ElementMemo memo{};
    int32_t count = 0;
    a = b = 0.0;
    const GSErrCode err = ACAPI_LibPart_GetParams(object.object.libInd, &a, &b, &count, &memo.params);
    ACAPI_DisposeElemMemoHdls(&memo);
    if (err != NoError)
        a = b = 0.0;
    return err;
}

bool ElemFieldNumberFits(API_ElemTypeID type, const char* name, double value)
{
    if (name != nullptr && *name == '#')
        ++name;
    if (name == nullptr)
        return true;
    FieldRange range = FieldTable(type) != nullptr ? RangeOfField(FieldIdOf(name)) : FieldRange::Any;
    if (range == FieldRange::Any) {
        if (type == API_ObjectID && StrCmpNoCase(name, "angle") == 0)
            range = FieldRange::Int32;  // whole degrees
        else if (type == API_DimensionID && StrCmpNoCase(name, "dimwitnessgap") == 0)
            range = FieldRange::Finite;
        else if (type == API_DimensionID &&
                 (StrCmpNoCase(name, "dimensiontype") == 0 || StrCmpNoCase(name, "witness") == 0))
            range = FieldRange::Int32;
    }
    const double whole = std::trunc(value);
    switch (range) {
    case FieldRange::Any: return true;
    case FieldRange::Finite: return std::isfinite(value);
    case FieldRange::Byte: return whole >= 0 && whole <= 255;
    case FieldRange::Int16: return whole >= INT16_MIN && whole <= INT16_MAX;
    case FieldRange::Int32: return whole >= double(INT32_MIN) && whole <= double(INT32_MAX);
    }
    return true;
}

void ElemFieldSpans(API_ElemTypeID type, const char* name, std::vector<std::pair<size_t, size_t>>& spans)
{
    spans.clear();
    if (name != nullptr && *name == '#')
        ++name;
    if (name == nullptr)
        return;
    const FieldEntry* table = FieldTable(type);
    int16_t id = FieldIdOf(name);
    if (id == kMaterialRgb)
        id = kMaterial;
    if (table != nullptr && id != 0) {
        for (const FieldEntry* e = table; e->id != 0; ++e)
            if (e->id == id)
                spans.emplace_back(size_t(e->offset), size_t(e->kind));
        if (!spans.empty())
            return;
    }
    if (type == API_ObjectID && StrCmpNoCase(name, "angle") == 0) {
        spans.emplace_back(offsetof(API_ObjectType, angle), sizeof(double));
    } else if (type == API_DimensionID) {
        if (StrCmpNoCase(name, "dimensiontype") == 0)
            spans.emplace_back(offsetof(API_DimensionType, dimKind), sizeof(int32_t));
        else if (StrCmpNoCase(name, "witness") == 0)
            spans.emplace_back(offsetof(API_DimensionType, witnessKind), sizeof(int32_t));
        else if (StrCmpNoCase(name, "dimwitnessgap") == 0)
            spans.emplace_back(offsetof(API_DimensionType, witnessGap), sizeof(double));
    }
}

int16_t FindAttrIndex(API_AttrTypeID type, const char* text, CAcadXmlToElem* applier)
{
    if (IsDigitsOnly(text)) {
        // A number no attribute index can be names no attribute.
        const double number = TextNumber(text, applier);
        if (!(number >= 1 && number < double(INT16_MAX) + 1))
            return 0;
        const int16_t index = int16_t(number);
        std::string name;
        return index != 0 && AttributeName(type, index, name) ? index : 0;
    }
    if (std::strpbrk(text, "*?|") != nullptr) {
        int32_t count = 0;
        if (ACAPI_Attribute_GetNum(type, &count) != NoError)
            return 0;
        for (int32_t i = 1; i <= count && i <= INT16_MAX; ++i) {
            std::string name;
            if (AttributeName(type, int16_t(i), name) && CompareWildcardList(text, name.c_str(), '|') == 0)
                return int16_t(i);
        }
        return 0;
    }
    API_Attribute attr;
    std::memset(&attr, 0, sizeof attr);
    return FindAttrByName(type, text, &attr) ? attr.header.index : 0;
}

int16_t FindMaterialByRgb(const char* text)
{
    double c[3] = {0, 0, 0};
    std::vector<char> copy(text, text + std::strlen(text) + 1);
    std::vector<char*> tokens;
    SplitTokens(tokens, copy.data(), ',');
    for (size_t i = 0; i < tokens.size() && i < 3; ++i)
        c[i] = std::round(std::atof(tokens[i]) * 255.0);
    const double m1 = (c[0] + c[1] + c[2]) / 3.0;
    int32_t count = 0;
    ACAPI_Attribute_GetNum(API_MaterialID, &count);
    int16_t best = 1;
    double bestDistance = 0.0;
    bool found = false;
    for (int32_t i = 1; i <= count && i <= INT16_MAX; ++i) {
        API_Attribute attr;
        std::memset(&attr, 0, sizeof attr);
        attr.header.typeID = API_MaterialID;
        attr.header.index = int16_t(i);
        if (ACAPI_Attribute_Get(&attr) != NoError)
            continue;
        const double m[3] = {std::round(attr.material.surfaceRGB.red * 255.0),
                             std::round(attr.material.surfaceRGB.green * 255.0),
                             std::round(attr.material.surfaceRGB.blue * 255.0)};
        const double m2 = (m[0] + m[1] + m[2]) / 3.0;
        double distance = 0.0;
        for (int k = 0; k < 3; ++k) {
            const double d = c[k] - m[k];
            const double dm = (c[k] - m1) - (m[k] - m2);
            distance += d * d + dm * dm;
        }
        if (!found || distance < bestDistance) {
            found = true;
            bestDistance = distance;
            best = int16_t(i);
        }
    }
    return best;
}

}  // namespace vx
