#pragma once
// The project's attributes (pens, layers, line types, fills, composites, surface materials,
// fonts, pen tables, profiles, building materials) and the current project's file
// location. A new project starts with a default set of each kind but profiles.

#include <string>
#include <vector>

#include "ApiAttributes.h"

namespace hostapp {

struct AttrEntry {
    API_Attribute rec{};
    std::vector<API_CompositeSkin> skins;  // composites only
    std::string drawing;                   // profiles only: drawing data (vi::VectorImage)
};

// What an attribute keeps beside its record: the skins of a composite, the drawing of a
// profile. Null: not given.
struct AttrDefs {
    const std::vector<API_CompositeSkin>* skins = nullptr;
    const std::string* drawing = nullptr;
};

class AttributeStore {
public:
    // Forgets every attribute and makes the default set of a new project.
    void Reset();

    static bool IsKnownType(API_AttrTypeID type);
    int32_t Count(API_AttrTypeID type) const;
    // The attribute for writing (the open undo step keeps it as it is now: StepRecord.h),
    // and for reading (ReadAttributes()).
    AttrEntry* Find(API_AttrTypeID type, int32_t index);
    const AttrEntry* Find(API_AttrTypeID type, int32_t index) const;
    // Names compare without regard to case; 0 when there is none.
    int16_t IndexOfName(API_AttrTypeID type, const char* name) const;
    // Any kind when type is API_ZombieAttrID.
    AttrEntry* FindByGuid(API_AttrTypeID type, const API_Guid& guid);
    const AttrEntry* FindByGuid(API_AttrTypeID type, const API_Guid& guid) const;
    // Every attribute of a known kind in index order, and all of them replaced (undo).
    const std::vector<AttrEntry>& Entries(API_AttrTypeID type) const { return kinds_[static_cast<size_t>(type)]; }
    void SetEntries(API_AttrTypeID type, const std::vector<AttrEntry>& entries);

    // Adds an attribute with the next index of its kind and a new GUID (both written back
    // into the record). Composites need their skins; a building material named by a skin
    // must exist, and a skin without a fill takes the building material's cut fill.
    // Profiles need their drawing, which must hold a polygon item (APIERR_BADPARS).
    GSErrCode Create(API_Attribute& rec, const AttrDefs& defs = AttrDefs());
    // Changes the attribute of rec.header.typeID and rec.header.index; its GUID stays.
    // Without skins a composite keeps its own, without a drawing a profile its own.
    GSErrCode Modify(const API_Attribute& rec, const AttrDefs& defs = AttrDefs());
    // The same with the skins alone.
    GSErrCode Create(API_Attribute& rec, const std::vector<API_CompositeSkin>* skins)
    {
        return Create(rec, AttrDefs{skins, nullptr});
    }
    GSErrCode Modify(const API_Attribute& rec, const std::vector<API_CompositeSkin>* skins)
    {
        return Modify(rec, AttrDefs{skins, nullptr});
    }

private:
    GSErrCode CheckSkins(std::vector<API_CompositeSkin>& skins);
    // The record's counts of a profile drawing; APIERR_BADPARS for one that is no profile.
    static GSErrCode CheckProfile(const std::string& drawing, API_Attribute& rec);
    // The model and the layouts are drawn with one pen table each: a table taking one of
    // them over clears it in the others.
    void KeepOnePenTableInUse(const API_Attribute& rec);
    std::vector<AttrEntry>& Kind(API_AttrTypeID type);

    std::vector<std::vector<AttrEntry>> kinds_ = std::vector<std::vector<AttrEntry>>(API_LastAttributeID + 1);
};

AttributeStore& Attributes();
// The same store for reading: its lookups note nothing in the open undo step.
inline const AttributeStore& ReadAttributes() { return Attributes(); }

// The current project's file (Windows form); empty for an untitled project.
std::string& ProjectFileLocation();

// Called when a new project starts: default attributes, untitled.
void ResetProjectAttributes();

}  // namespace hostapp
