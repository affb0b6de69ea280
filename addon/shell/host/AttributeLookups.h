#pragma once
// Look-ups in the host's attribute tables shared by several tools: the surface material a
// side of a wall, column or beam shows, the surface material of a composite's skin,
// attributes by name (with wildcards) and by index in UTF-8, and the project file's path.
// They keep no state.

#include <cstdint>
#include <vector>

#include "ApiAttributes.h"

// The surface material that the building material names; 0 when it cannot be read.
int16_t SurfaceOfBuildingMaterial(int16_t buildingMaterial);

// The surface material of side 0 (reference), 1 (opposite) or 2 (ends) of a wall: the
// side's override when set and not 0, else from the wall's structure (basic: its building
// material; composite: the first skin's building material; profile: 0).
int16_t WallSideMaterial(const API_WallType& wall, int side);
// The column's override when set (even 0), else the veneer's building material when the
// veneer is thicker than 1e-4, else the core's.
int16_t ColumnMaterial(const API_ColumnType& column);
// Side 0 to 4 of a beam: the side's override when set and not 0, else its building material.
int16_t BeamSideMaterial(const API_BeamType& beam, int side);

// A composite with its skins (items), read from the host.
class CompositeWrapper {
public:
    // Reads the composite and its skins; on failure the wrapper has no item list.
    GSErrCode Load(int16_t compositeIndex);
    bool HasItems() const { return hasItems_; }
    int32_t ItemCount() const { return static_cast<int32_t>(items_.size()); }
    const API_CompositeSkin& Item(int32_t index) const { return items_.at(static_cast<size_t>(index)); }
    const API_CompWallType& Record() const { return attr_.compWall; }

private:
    API_Attribute attr_{};
    std::vector<API_CompositeSkin> items_;
    bool hasItems_ = false;
};

// The surface material of the building material of one skin. Raises std::out_of_range
// "GetComp" when the wrapper has no item list or the index is not below the item count.
int16_t GetCompItemMaterial(const CompositeWrapper& composite, int32_t item);

// The attribute of that kind named exactly (without regard to case), else, when the name
// holds '*' or '?', the first in index order whose name matches the pattern.
bool FindAttrByName(API_AttrTypeID type, const char* name, API_Attribute* attribute);
// The index of the attribute with the UTF-8 name; 0 when there is none.
int16_t GetAttrIndexByUniName(API_AttrTypeID type, const char* utf8Name);
// The attribute's name in UTF-8 (cut at a whole character to fit); the host's error, with
// an empty buffer, when it cannot be read.
GSErrCode GetAttrNameByIndex(API_AttrTypeID type, int16_t index, char* buffer, int size);

// The current project's file path, cut to fit; false with an empty buffer for an untitled
// project or when the host cannot tell.
bool GetProjectFilePath(char* buffer, int size);
