// The attribute store and the host's attribute operations.
#include "Attributes.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "GSRoot.h"
#include "HostOpsImpl.h"
#include "Selectors.h"
#include "StepRecord.h"
#include "VectorImage.h"

namespace hostapp {

namespace {

// The default set uses up all of these, so a project starts with pens 1 to 255 and Create refuses
// a further one with APIERR_REFUSEDCMD.
constexpr int kPenCount = 255;

// Folds only the ASCII letters A to Z; other bytes must match exactly, so accented letters in
// different case stay different names. Both texts must be terminated, as the loop ends only at a
// difference or a common end: "Walls" against "WALL" ends at the fifth byte, 's' against 0.
bool SameNameNoCase(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        int ca = static_cast<unsigned char>(*a), cb = static_cast<unsigned char>(*b);
        if (ca >= 'A' && ca <= 'Z')
            ca += 'a' - 'A';
        if (cb >= 'A' && cb <= 'Z')
            cb += 'a' - 'A';
        if (ca != cb)
            return false;
        if (ca == 0)
            return true;
    }
}

// Attribute GUIDs follow from kind and index, so that making the default set of a new
// project draws nothing from the GUID generator that scenarios seed for their elements.
API_Guid AttributeGuid(API_AttrTypeID type, int16_t index)
{
    API_Guid g = APINULLGuid;
    g.time_low = 0x41545452;  // "ATTR"
    g.time_mid = static_cast<uint16_t>(type);
    g.time_hi_and_version = 0x4000;
    g.clock_seq_hi_and_reserved = 0x80;
    // The index is stored high byte first: 300 is 0x012C and gives 0x01 here and 0x2C in the next
    // byte. With the kind in time_mid, two attributes share a GUID only if both kind and index
    // agree.
    g.node[4] = static_cast<uint8_t>(static_cast<uint16_t>(index) >> 8);
    g.node[5] = static_cast<uint8_t>(index & 0xFF);
    return g;
}

// A usable name is not empty and ends within its array. Create and Modify test this before they
// look the name up, because SameNameNoCase would run past an array without a terminator.
bool IsValidName(const char (&name)[256]) { return name[0] != 0 && std::memchr(name, 0, sizeof name) != nullptr; }

// All fields start at zero, so a default sets only what differs. Index and GUID stay zero until
// Create assigns them; a name that is too long is cut to fit and still terminated.
API_Attribute NewRecord(API_AttrTypeID type, const char* name)
{
    API_Attribute a;
    std::memset(&a, 0, sizeof a);
    a.header.typeID = type;
    std::snprintf(a.header.name, sizeof a.header.name, "%s", name);
    return a;
}

// The record is a copy, and Create writes the index into it only on success, so a refused
// attribute gives 0 here.
int16_t Add(AttributeStore& store, API_Attribute rec, const std::vector<API_CompositeSkin>* skins = nullptr)
{
    AttrDefs defs;
    defs.skins = skins;
    store.Create(rec, defs);
    return rec.header.index;
}

// The colours of pens 2 to 255: sixteen hues in sixteen shades, pen 1 black.
API_RGBColor PenColour(int index)
{
    // Pen 1 has to leave before the arithmetic below, where index - 2 would be negative.
    if (index == 1)
        return {0, 0, 0};
    int hueStep = (index - 2) % 16, shade = (index - 2) / 16;
    // Hue, brightness and full saturation turned into RGB; h runs from 0 to 5.625 and its whole
    // part picks the sector. Pen 20 has hue step 2 and shade 1, so h = 0.75, v = 0.945 and t =
    // 0.709, which gives {0.945, 0.709, 0}. The darkest shade, 15, still has v = 0.175, so none of
    // these pens is black.
    double h = hueStep / 16.0 * 6.0, v = 1.0 - 0.055 * shade, f = h - std::floor(h);
    double p = 0, q = v * (1 - f), t = v * f;
    switch (static_cast<int>(h)) {
    case 0: return {v, t, p};
    case 1: return {q, v, p};
    case 2: return {p, v, t};
    case 3: return {p, q, v};
    case 4: return {t, p, v};
    default: return {v, p, q};
    }
}

// Expects an empty store. The order of the blocks matters: building materials look up fills and
// surfaces by name, and composites look up building materials, so each must exist before it is
// named. A name that is not found gives index 0 and no error, so a renamed default must be changed
// in every table that mentions it.
void MakeDefaults(AttributeStore& s)
{
    for (int i = 1; i <= kPenCount; ++i) {
        API_Attribute a = NewRecord(API_PenID, ("Pen " + std::to_string(i)).c_str());
        a.pen.rgb = PenColour(i);
        // Eight widths in turn: pen 1 gets 0.1, pen 8 gets 0.45 and pen 9 starts again at 0.1.
        a.pen.width = 0.1 + 0.05 * ((i - 1) % 8);
        Add(s, a);
    }

    for (const char* name : {"Main Layer", "Walls", "Structure", "Slabs", "Roofs", "Timber", "Annotation"}) {
        API_Attribute a = NewRecord(API_LayerID, name);
        a.layer.intersectionGroup = 1;
        Add(s, a);
    }

    const struct {
        const char* name;
        int32_t kind;
        double period;
    } lineTypes[] = {{"Solid Line", 0, 0}, {"Dashed Line", 1, 0.004}, {"Dotted Line", 1, 0.002},
                     {"Dash-Dot Line", 1, 0.006}, {"Hidden Line", 1, 0.003}};
    for (const auto& l : lineTypes) {
        API_Attribute a = NewRecord(API_LinetypeID, l.name);
        a.linetype.kind = l.kind;
        a.linetype.period = l.period;
        Add(s, a);
    }

    const struct {
        const char* name;
        int32_t kind;
        double spacing;
    } fills[] = {{"Empty Fill", 2, 0},      {"Solid Fill", 1, 0},     {"Brick", 0, 0.004},  {"Concrete", 0, 0.003},
                 {"Timber", 0, 0.002},      {"Insulation", 0, 0.005}, {"Gypsum", 0, 0.001}, {"Stone", 0, 0.006}};
    for (const auto& f : fills) {
        API_Attribute a = NewRecord(API_FilltypeID, f.name);
        a.filltype.kind = f.kind;
        a.filltype.spacing = f.spacing;
        Add(s, a);
    }

    const struct {
        const char* name;
        API_RGBColor rgb;
        double transparency;
    } materials[] = {
        {"Paint - White", {1, 1, 1}, 0},           {"Brick - Red", {0.7, 0.25, 0.2}, 0},
        {"Concrete - Grey", {0.6, 0.6, 0.6}, 0},   {"Wood - Pine", {0.85, 0.7, 0.45}, 0},
        {"Wood - Spruce", {0.9, 0.78, 0.55}, 0},   {"Plaster", {0.95, 0.93, 0.88}, 0},
        {"Stone - Granite", {0.5, 0.48, 0.46}, 0}, {"Glass", {0.6, 0.8, 0.9}, 0.7},
        {"Metal - Steel", {0.55, 0.57, 0.6}, 0},   {"Insulation - Yellow", {0.95, 0.85, 0.3}, 0},
        {"Roof Tile - Red", {0.65, 0.2, 0.12}, 0},
    };
    for (const auto& m : materials) {
        API_Attribute a = NewRecord(API_MaterialID, m.name);
        a.material.surfaceRGB = m.rgb;
        a.material.transparency = m.transparency;
        Add(s, a);
    }

    const struct {
        const char* name;
        const char* fill;
        const char* surface;
    } buildingMaterials[] = {
        {"Brick", "Brick", "Brick - Red"},
        {"Concrete", "Concrete", "Concrete - Grey"},
        {"Timber - Structural", "Timber", "Wood - Pine"},
        {"Insulation - Mineral Wool", "Insulation", "Insulation - Yellow"},
        {"Gypsum Board", "Gypsum", "Plaster"},
        {"Stone", "Stone", "Stone - Granite"},
        {"Timber - Cladding", "Timber", "Wood - Spruce"},
    };
    for (const auto& b : buildingMaterials) {
        API_Attribute a = NewRecord(API_BuildingMaterialID, b.name);
        // Names are looked up within one kind, so the fill "Brick" and the building material
        // "Brick" do not clash. Here "Brick" gives 3, the place of that fill in the table above.
        a.buildingMaterial.cutFill = s.IndexOfName(API_FilltypeID, b.fill);
        a.buildingMaterial.cutFillPen = 1;
        a.buildingMaterial.cutFillBgPen = 0;
        a.buildingMaterial.surfaceMaterial = s.IndexOfName(API_MaterialID, b.surface);
        Add(s, a);
    }

    // Leaves fillIndex at 0, which makes CheckSkins put in the cut fill of the building material.
    auto skin = [&](const char* buildingMaterial, double thickness) {
        API_CompositeSkin k{};
        k.buildingMaterial = s.IndexOfName(API_BuildingMaterialID, buildingMaterial);
        k.thickness = thickness;
        return k;
    };
    const std::vector<API_CompositeSkin> timberFrame = {skin("Timber - Cladding", 0.022), skin("Insulation - Mineral Wool", 0.148),
                                                        skin("Gypsum Board", 0.013)};
    const std::vector<API_CompositeSkin> cavity = {skin("Brick", 0.09), skin("Insulation - Mineral Wool", 0.1), skin("Brick", 0.09)};
    Add(s, NewRecord(API_CompWallID, "Timber Frame Wall"), &timberFrame);
    Add(s, NewRecord(API_CompWallID, "Brick Cavity Wall"), &cavity);

    // The model is drawn with the second pen table and layouts with the third, so that a
    // look-up that stops at the first table shows.
    const struct {
        const char* name;
        bool inModel, inLayouts;
    } penTables[] = {{"Drafting", false, false}, {"Model View", true, false}, {"Layout Print", false, true}};
    for (const auto& t : penTables) {
        API_Attribute a = NewRecord(API_PenTableID, t.name);
        a.penTable.inModel = t.inModel;
        a.penTable.inLayouts = t.inLayouts;
        Add(s, a);
    }

    for (const char* name : {"Sans", "Serif", "Mono"}) {
        API_Attribute font = NewRecord(API_FontID, name);
        font.font.ascent = 800;
        font.font.descent = 200;
        font.font.lineGap = 100;
        Add(s, font);
    }
}

}  // namespace

AttributeStore& Attributes()
{
    static AttributeStore store;
    // The initialiser of this static fills the store once, on first use. Code that Reset runs must
    // work on the store it is given and not call Attributes(), which would enter this
    // initialisation again before it is done.
    static bool made = [] {
        store.Reset();
        return true;
    }();
    (void)made;
    return store;
}

std::string& ProjectFileLocation()
{
    static std::string location;
    return location;
}

void ResetProjectAttributes()
{
    Attributes().Reset();
    ProjectFileLocation().clear();
}

void AttributeStore::Reset()
{
    // Empties the lists but keeps the outer vector, whose size lets a kind serve as its position.
    // Pointers obtained from Find are invalid afterwards.
    for (auto& k : kinds_)
        k.clear();
    MakeDefaults(*this);
}

bool AttributeStore::IsKnownType(API_AttrTypeID type)
{
    // Guards the use of a type as a position in kinds_. The wildcard API_ZombieAttrID is not
    // listed, so callers that accept it test for it separately.
    switch (type) {
    case API_PenID:
    case API_LayerID:
    case API_LinetypeID:
    case API_FilltypeID:
    case API_CompWallID:
    case API_MaterialID:
    case API_FontID:
    case API_PenTableID:
    case API_ProfileID:
    case API_BuildingMaterialID:
        return true;
    default:
        return false;
    }
}

// Does no check of its own: the type must have passed IsKnownType or be known to the caller.
std::vector<AttrEntry>& AttributeStore::Kind(API_AttrTypeID type) { return kinds_[static_cast<size_t>(type)]; }

int32_t AttributeStore::Count(API_AttrTypeID type) const
{
    return IsKnownType(type) ? static_cast<int32_t>(kinds_[static_cast<size_t>(type)].size()) : 0;
}

const AttrEntry* AttributeStore::Find(API_AttrTypeID type, int32_t index) const
{
    // Indices start at 1 and follow the position in the list, so index 1 is element 0. Index 0
    // finds nothing, which lets callers pass on the 0 of a failed IndexOfName without a test.
    if (!IsKnownType(type) || index < 1 || index > Count(type))
        return nullptr;
    return &kinds_[static_cast<size_t>(type)][static_cast<size_t>(index - 1)];
}

AttrEntry* AttributeStore::Find(API_AttrTypeID type, int32_t index)
{
    const AttrEntry* e = static_cast<const AttributeStore&>(*this).Find(type, index);
    if (e == nullptr)
        return nullptr;
    // The note has to come before the pointer is handed out, since the caller may change the entry
    // at once and the step needs its earlier state. The pointer leads into a vector and must not
    // be kept across a Create of the same kind, which may move the entries.
    if (StepRecord* step = OpenStepRecord())
        step->NoteAttribute(type, index);
    return const_cast<AttrEntry*>(e);
}

void AttributeStore::SetEntries(API_AttrTypeID type, const std::vector<AttrEntry>& entries)
{
    // The present entries are noted while they are still there. The new list must be in index
    // order without gaps, because Find goes by position and not by the index in the record.
    if (StepRecord* step = OpenStepRecord())
        for (int32_t i = 1; i <= Count(type); ++i)
            step->NoteAttribute(type, i);
    Kind(type) = entries;
}

// Takes the first match; Create and Modify refuse a name already used within the kind, so there is
// no second one to choose from.
int16_t AttributeStore::IndexOfName(API_AttrTypeID type, const char* name) const
{
    if (!IsKnownType(type) || name == nullptr)
        return 0;
    for (const auto& e : kinds_[static_cast<size_t>(type)])
        if (SameNameNoCase(e.rec.header.name, name))
            return e.rec.header.index;
    return 0;
}

const AttrEntry* AttributeStore::FindByGuid(API_AttrTypeID type, const API_Guid& guid) const
{
    // With API_ZombieAttrID every list is searched, otherwise only the one whose position equals
    // the type. A type without a list matches nothing and gives null, so no check is needed
    // before.
    for (size_t t = 0; t < kinds_.size(); ++t) {
        if (type != API_ZombieAttrID && static_cast<size_t>(type) != t)
            continue;
        for (const auto& e : kinds_[t])
            if (e.rec.header.guid == guid)
                return &e;
    }
    return nullptr;
}

AttrEntry* AttributeStore::FindByGuid(API_AttrTypeID type, const API_Guid& guid)
{
    const AttrEntry* e = static_cast<const AttributeStore&>(*this).FindByGuid(type, guid);
    // Goes through the writing Find so that the open undo step notes the entry. Kind and index
    // come from the record found, because the type asked for may be the wildcard.
    return e != nullptr ? Find(e->rec.header.typeID, e->rec.header.index) : nullptr;
}

// Completes the skins in place and may stop half way with some already changed, so Create and
// Modify pass a copy of their own. The upper limit is the largest skinCount a 16-bit field holds.
GSErrCode AttributeStore::CheckSkins(std::vector<API_CompositeSkin>& skins)
{
    if (skins.empty() || skins.size() > 32767)
        return APIERR_BADPARS;
    for (auto& k : skins) {
        // The cast picks the reading Find: the building material is only looked at, so the undo
        // step need not note it.
        const AttrEntry* b = static_cast<const AttributeStore&>(*this).Find(API_BuildingMaterialID, k.buildingMaterial);
        // Written as a negation so that a thickness that is not a number is refused too; zero is
        // allowed.
        if (b == nullptr || !(k.thickness >= 0))
            return APIERR_BADINDEX;
        // A default "Gypsum Board" skin comes in with 0 and leaves with 7, the index of the fill
        // "Gypsum".
        if (k.fillIndex == 0)
            k.fillIndex = b->rec.buildingMaterial.cutFill;
    }
    return NoError;
}

// Fills in the two counts only when the drawing can be imported and has a polygon, so on failure
// the record is as it was.
GSErrCode AttributeStore::CheckProfile(const std::string& drawing, API_Attribute& rec)
{
    vi::VectorImage image;
    if (!image.Import(drawing.data(), drawing.size()) || image.CountOf(vi::ItemPolygon) == 0)
        return APIERR_BADPARS;
    rec.profile.itemCount = int32_t(image.Count());
    rec.profile.polygonCount = int32_t(image.CountOf(vi::ItemPolygon));
    return NoError;
}

// All checks work on the copy e, and the store changes only after the last of them. When an error
// is returned, neither the store nor the caller's record has been altered.
GSErrCode AttributeStore::Create(API_Attribute& rec, const AttrDefs& defs)
{
    const std::vector<API_CompositeSkin>* skins = defs.skins;
    API_AttrTypeID type = rec.header.typeID;
    if (!IsKnownType(type))
        return APIERR_BADPARS;
    if (!IsValidName(rec.header.name))
        return APIERR_BADNAME;
    if (IndexOfName(type, rec.header.name) != 0)
        return APIERR_ATTREXIST;
    // Indices are 16-bit, so 32767 is the last one that can be given; pens end earlier.
    if (Count(type) >= 32767 || (type == API_PenID && Count(type) >= kPenCount))
        return APIERR_REFUSEDCMD;
    AttrEntry e;
    e.rec = rec;
    if (type == API_CompWallID) {
        if (skins == nullptr)
            return APIERR_BADPARS;
        e.skins = *skins;
        if (GSErrCode err = CheckSkins(e.skins))
            return err;
    }
    if (type == API_ProfileID) {
        if (defs.drawing == nullptr)
            return APIERR_BADPARS;
        e.drawing = *defs.drawing;
        if (GSErrCode err = CheckProfile(e.drawing, e.rec))
            return err;
    }
    // The new entry goes to the end of the list, so its index is the old count plus one, which is
    // what Find relies on.
    e.rec.header.index = static_cast<int16_t>(Count(type) + 1);
    e.rec.header.guid = AttributeGuid(type, e.rec.header.index);
    if (type == API_CompWallID) {
        e.rec.compWall.skinCount = static_cast<int16_t>(e.skins.size());
        // Count and total follow from the skins, whatever the caller's record held. The default
        // timber frame wall adds up 0.022, 0.148 and 0.013 to 0.183.
        e.rec.compWall.totalThickness = 0;
        for (const auto& k : e.skins)
            e.rec.compWall.totalThickness += k.thickness;
    }
    // Noted before the list grows, while Count still gives the old number.
    if (StepRecord* step = OpenStepRecord())
        step->NoteAttributeCount(type);
    Kind(type).push_back(e);
    KeepOnePenTableInUse(e.rec);
    rec = e.rec;
    return NoError;
}

void AttributeStore::KeepOnePenTableInUse(const API_Attribute& rec)
{
    if (rec.header.typeID != API_PenTableID)
        return;
    // A flag of another table survives only if rec does not claim the same one. If "Drafting"
    // takes over the model, "Model View" loses inModel, while "Layout Print" keeps inLayouts. A
    // table that gives up a flag passes it to no other, so a use can be left without a table.
    for (int32_t i = 1; i <= Count(API_PenTableID); ++i) {
        if (i == rec.header.index)
            continue;
        // The writing Find is needed here, so that undo also brings back the flags of the tables
        // that lose them.
        AttrEntry& other = *Find(API_PenTableID, i);
        other.rec.penTable.inModel = other.rec.penTable.inModel && !rec.penTable.inModel;
        other.rec.penTable.inLayouts = other.rec.penTable.inLayouts && !rec.penTable.inLayouts;
    }
}

// New skins, drawing and counts are prepared in copies and put into the entry only after the last
// check, so a refused change leaves the attribute as it was.
GSErrCode AttributeStore::Modify(const API_Attribute& rec, const AttrDefs& defs)
{
    const std::vector<API_CompositeSkin>* skins = defs.skins;
    API_AttrTypeID type = rec.header.typeID;
    if (!IsKnownType(type))
        return APIERR_BADPARS;
    AttrEntry* e = Find(type, rec.header.index);
    if (e == nullptr)
        return APIERR_BADINDEX;
    if (!IsValidName(rec.header.name))
        return APIERR_BADNAME;
    // Finding the attribute itself is no clash, so it can keep its name or change only its case,
    // as from "Walls" to "walls".
    int16_t other = IndexOfName(type, rec.header.name);
    if (other != 0 && other != rec.header.index)
        return APIERR_ATTREXIST;
    std::vector<API_CompositeSkin> newSkins = e->skins;
    if (type == API_CompWallID && skins != nullptr) {
        newSkins = *skins;
        if (GSErrCode err = CheckSkins(newSkins))
            return err;
    }
    API_Attribute newRec = rec;
    std::string newDrawing = e->drawing;
    if (type == API_ProfileID) {
        if (defs.drawing != nullptr)
            newDrawing = *defs.drawing;
        // Runs for a kept drawing as well, because newRec carries the caller's counts and these
        // must be replaced by the real ones.
        if (GSErrCode err = CheckProfile(newDrawing, newRec))
            return err;
    }
    // The assignment below overwrites the whole header with the caller's, so the GUID is saved and
    // put back. The index needs no such care, since the entry was found by it.
    const API_Guid guid = e->rec.header.guid;
    e->rec = newRec;
    e->rec.header.guid = guid;
    e->skins = newSkins;
    e->drawing = newDrawing;
    // Recomputed even when the skins are unchanged, since the assignment above brought in the
    // caller's values.
    if (type == API_CompWallID) {
        e->rec.compWall.skinCount = static_cast<int16_t>(e->skins.size());
        e->rec.compWall.totalThickness = 0;
        for (const auto& k : e->skins)
            e->rec.compWall.totalThickness += k.thickness;
    }
    KeepOnePenTableInUse(e->rec);
    return NoError;
}

}  // namespace hostapp

using hostapp::AttrEntry;
using hostapp::Attributes;
using hostapp::ReadAttributes;

namespace {

// The drawing of a profile's definitions; false when they carry none.
bool DrawingFromDefs(const API_AttributeDef* defs, std::string& drawing)
{
    if (defs == nullptr || defs->profileDrawing == nullptr)
        return false;
    // The length comes from the handle and not from a terminator, so zero bytes within the drawing
    // are kept.
    drawing.assign(*defs->profileDrawing, size_t(BMGetHandleSize(defs->profileDrawing)));
    return true;
}

bool SkinsFromDefs(const API_AttributeDef* defs, std::vector<API_CompositeSkin>& skins)
{
    if (defs == nullptr || defs->compositeSkins == nullptr)
        return false;
    GSSize size = BMGetHandleSize(defs->compositeSkins);
    // An incomplete record at the end is dropped by the division. A handle without a whole record
    // still counts as given and yields an empty list, which CheckSkins refuses; a null handle
    // means not given, and Modify then keeps the old skins.
    size_t n = static_cast<size_t>(size) / sizeof(API_CompositeSkin);
    skins.assign(n, API_CompositeSkin{});
    if (n > 0)
        std::memcpy(skins.data(), *defs->compositeSkins, n * sizeof(API_CompositeSkin));
    return true;
}

// The definitions an add-on handed over, copied out of its handles.
struct DefsCopy {
    std::vector<API_CompositeSkin> skins;
    std::string drawing;
    // Points to the two members above, or stays null for what was not given, so it must not be
    // used after this object is gone.
    hostapp::AttrDefs defs;

    explicit DefsCopy(const API_AttributeDef* given)
    {
        if (SkinsFromDefs(given, skins))
            defs.skins = &skins;
        if (DrawingFromDefs(given, drawing))
            defs.drawing = &drawing;
    }
    // The pointers in a copied defs would still lead to the members of the first object.
    DefsCopy(const DefsCopy&) = delete;
    DefsCopy& operator=(const DefsCopy&) = delete;
};

GSErrCode EnvProject(void* par1, void*, void*)
{
    if (par1 == nullptr)
        return APIERR_BADPARS;
    auto* info = static_cast<API_ProjectInfo*>(par1);
    std::memset(info, 0, sizeof *info);
    const std::string& location = hostapp::ProjectFileLocation();
    info->untitled = location.empty();
    // A location too long for the field is cut and still terminated.
    std::snprintf(info->location, sizeof info->location, "%s", location.c_str());
    return NoError;
}

// The constant is there for its initialiser, which registers EnvProject during static
// initialisation, with no call from elsewhere.
const bool kAttributesRegistered = hostapp::RegisterSelector(hostapp::SelectorOp::Environment, APIEnv_ProjectID, &EnvProject);

}  // namespace

GSErrCode Host_ACAPI_Attribute_Get(API_Attribute* attribute)
{
    if (attribute == nullptr || !hostapp::AttributeStore::IsKnownType(attribute->header.typeID))
        return APIERR_BADPARS;
    const AttrEntry* e = ReadAttributes().Find(attribute->header.typeID, attribute->header.index);
    if (e == nullptr)
        return APIERR_BADINDEX;
    *attribute = e->rec;
    return NoError;
}

// A name takes precedence, and the GUID is used only when the name is empty. A search by name
// needs a definite kind, while one by GUID also accepts API_ZombieAttrID. On success the whole
// header is replaced, so the caller gets index, kind and the stored spelling: "walls" comes back
// as "Walls".
GSErrCode Host_ACAPI_Attribute_Search(API_Attr_Head* head)
{
    if (head == nullptr)
        return APIERR_BADPARS;
    // The name comes from the add-on and may fill its array without a terminator, which the
    // comparison of names depends on.
    if (std::memchr(head->name, 0, sizeof head->name) == nullptr)
        return APIERR_BADNAME;
    const AttrEntry* e = nullptr;
    if (head->name[0] != 0) {
        if (!hostapp::AttributeStore::IsKnownType(head->typeID))
            return APIERR_BADPARS;
        e = ReadAttributes().Find(head->typeID, ReadAttributes().IndexOfName(head->typeID, head->name));
        if (e == nullptr)
            return APIERR_BADNAME;
    } else {
        if (head->typeID != API_ZombieAttrID && !hostapp::AttributeStore::IsKnownType(head->typeID))
            return APIERR_BADPARS;
        // The null GUID means that nothing was asked for, so it is refused and not looked up.
        e = head->guid == APINULLGuid ? nullptr : ReadAttributes().FindByGuid(head->typeID, head->guid);
        if (e == nullptr)
            return APIERR_BADID;
    }
    *head = e->rec.header;
    return NoError;
}

GSErrCode Host_ACAPI_Attribute_Create(API_Attribute* attribute, API_AttributeDef* defs)
{
    if (attribute == nullptr)
        return APIERR_BADPARS;
    // The store works on copies of the handles' contents; the handles themselves are not freed
    // here and remain with the add-on.
    const DefsCopy d(defs);
    return Attributes().Create(*attribute, d.defs);
}

GSErrCode Host_ACAPI_Attribute_Modify(API_Attribute* attribute, API_AttributeDef* defs)
{
    if (attribute == nullptr)
        return APIERR_BADPARS;
    const DefsCopy d(defs);
    GSErrCode err = Attributes().Modify(*attribute, d.defs);
    // Modify does not write to the record it is given, so the stored one is read back to show the
    // add-on the kept GUID and the computed counts.
    if (err == NoError)
        *attribute = ReadAttributes().Find(attribute->header.typeID, attribute->header.index)->rec;
    return err;
}

GSErrCode Host_ACAPI_Attribute_GetNum(API_AttrTypeID type, int32_t* count)
{
    if (count == nullptr || !hostapp::AttributeStore::IsKnownType(type))
        return APIERR_BADPARS;
    *count = Attributes().Count(type);
    return NoError;
}

// Hands out copies in new handles, which the caller has to free; changing them does not touch the
// store.
GSErrCode Host_ACAPI_Attribute_GetDef(API_AttrTypeID type, int16_t index, API_AttributeDef* defs)
{
    if (defs == nullptr || (type != API_CompWallID && type != API_ProfileID))
        return APIERR_BADPARS;
    // Both are cleared first, so the one that does not apply to this kind, and both after a bad
    // index, read as null.
    defs->compositeSkins = nullptr;
    defs->profileDrawing = nullptr;
    const AttrEntry* e = ReadAttributes().Find(type, index);
    if (e == nullptr)
        return APIERR_BADINDEX;
    if (type == API_ProfileID) {
        defs->profileDrawing = BMAllocateHandle(static_cast<GSSize>(e->drawing.size()), 0, 0);
        if (defs->profileDrawing == nullptr)
            return APIERR_MEMFULL;
        std::memcpy(*defs->profileDrawing, e->drawing.data(), e->drawing.size());
        return NoError;
    }
    // The handle's size is exactly the skins' bytes, from which SkinsFromDefs gets their number
    // when the add-on passes the handle back.
    size_t bytes = e->skins.size() * sizeof(API_CompositeSkin);
    defs->compositeSkins = BMAllocateHandle(static_cast<GSSize>(bytes), 0, 0);
    if (defs->compositeSkins == nullptr)
        return APIERR_MEMFULL;
    if (bytes > 0)
        std::memcpy(*defs->compositeSkins, e->skins.data(), bytes);
    return NoError;
}
