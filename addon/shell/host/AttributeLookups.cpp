/*
 * Answers questions about host attributes by reading records one at a time by kind and index. The
 * material look-ups for walls, columns and beams first look for an override on the element and
 * otherwise go from a building material to its surface. Name look-ups try the host's own search
 * before walking the table with a pattern. Where a function returns an index or a bool, the host's
 * reason for a failure is lost.
 */
#include "shell/host/AttributeLookups.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

#include "GSRoot.h"
#include "shell/ApiForward.h"
#include "shell/TextUtils.h"
#include "shell/host/HostLookups.h"

namespace {

bool ReadAttribute(API_AttrTypeID type, int16_t index, API_Attribute& attr)
{
    std::memset(&attr, 0, sizeof attr);
    attr.header.typeID = type;
    attr.header.index = index;
    return ACAPI_Attribute_Get(&attr) == NoError;
}

int16_t SideOverride(const API_OverriddenAttribute& side)
{
    // An override that names index 0 counts as none, so the caller goes on to the element's
    // structure.
    return side.overridden && side.attributeIndex != 0 ? side.attributeIndex : 0;
}

}  // namespace

int16_t SurfaceOfBuildingMaterial(int16_t buildingMaterial)
{
    API_Attribute attr;
    if (!ReadAttribute(API_BuildingMaterialID, buildingMaterial, attr))
        return 0;
    return attr.buildingMaterial.surfaceMaterial;
}

int16_t WallSideMaterial(const API_WallType& wall, int side)
{
    // The order must match the side numbers 0, 1 and 2; another number skips the overrides and is
    // answered from the structure.
    const API_OverriddenAttribute* sides[] = {&wall.refMat, &wall.oppMat, &wall.sidMat};
    if (side >= 0 && side <= 2) {
        if (int16_t own = SideOverride(*sides[side]))
            return own;
    }
    switch (wall.modelElemStructureType) {
    case API_BasicStructure:
        return SurfaceOfBuildingMaterial(wall.buildingMaterial);
    case API_CompositeStructure: {
        CompositeWrapper composite;
        if (composite.Load(wall.composite) != NoError || composite.ItemCount() == 0)
            return 0;
        int16_t buildingMaterial = composite.Item(0).buildingMaterial;
        return buildingMaterial != 0 ? SurfaceOfBuildingMaterial(buildingMaterial) : 0;
    }
    default:
        return 0;
    }
}

int16_t ColumnMaterial(const API_ColumnType& column)
{
    if (column.material.overridden)
        return column.material.attributeIndex;
    if (column.veneerThickness > 1e-4)
        return SurfaceOfBuildingMaterial(column.veneerBuildingMaterial);
    return SurfaceOfBuildingMaterial(column.buildingMaterial);
}

int16_t BeamSideMaterial(const API_BeamType& beam, int side)
{
    if (side >= 0 && side <= 4) {
        if (int16_t own = SideOverride(beam.sideMaterials[side]))
            return own;
    }
    return SurfaceOfBuildingMaterial(beam.buildingMaterial);
}

GSErrCode CompositeWrapper::Load(int16_t compositeIndex)
{
    // Dropping the old skins first means that a failed reload cannot leave those of the previous
    // composite behind.
    items_.clear();
    hasItems_ = false;
    if (!ReadAttribute(API_CompWallID, compositeIndex, attr_))
        return APIERR_BADINDEX;
    API_AttributeDef defs{};
    GSErrCode err = ACAPI_Attribute_GetDef(API_CompWallID, compositeIndex, &defs);
    if (err == NoError && defs.compositeSkins != nullptr) {
        // The number of skins comes from the handle's byte size: three skins fill three records,
        // so n is 3.
        size_t n = static_cast<size_t>(BMGetHandleSize(defs.compositeSkins)) / sizeof(API_CompositeSkin);
        items_.resize(n);
        if (n > 0)
            std::memcpy(items_.data(), *defs.compositeSkins, n * sizeof(API_CompositeSkin));
        // This is set even for zero skins, so HasItems tells that a list was read, not that it
        // holds something.
        hasItems_ = true;
    }
    // The skins have been copied by now; the handle is released on the error path too.
    BMKillHandle(&defs.compositeSkins);
    return err;
}

int16_t GetCompItemMaterial(const CompositeWrapper& composite, int32_t item)
{
    if (!composite.HasItems() || item < 0 || item >= composite.ItemCount())
        throw std::out_of_range("GetComp");
    return SurfaceOfBuildingMaterial(composite.Item(item).buildingMaterial);
}

bool FindAttrByName(API_AttrTypeID type, const char* name, API_Attribute* attribute)
{
    if (name == nullptr || attribute == nullptr)
        return false;
    API_Attr_Head head;
    std::memset(&head, 0, sizeof head);
    head.typeID = type;
    // A name too long for the record names no attribute; cut, it could name another one.
    const size_t length = std::strlen(name);
    // The bound leaves room for the closing zero, which the copy of length + 1 bytes takes along.
    if (length > 0 && length < sizeof head.name) {
        std::memcpy(head.name, name, length + 1);
        // A hit ends the look-up, even if reading the record then fails. The exact name thus wins
        // over a pattern, also for a name that itself holds '*'.
        if (ACAPI_Attribute_Search(&head) == NoError)
            return ReadAttribute(type, head.index, *attribute);
    }
    if (std::strpbrk(name, "?*") == nullptr)
        return false;
    int32_t count = 0;
    if (ACAPI_Attribute_GetNum(type, &count) != NoError)
        return false;
    API_Attribute attr;
    // The index is 16 bits wide, so the second bound keeps the cast in range; entries that cannot
    // be read are passed over.
    for (int32_t i = 1; i <= count && i <= INT16_MAX; ++i) {
        if (ReadAttribute(type, static_cast<int16_t>(i), attr) && MatchWildcardNoCase(name, attr.header.name)) {
            *attribute = attr;
            return true;
        }
    }
    return false;
}

int16_t GetAttrIndexByUniName(API_AttrTypeID type, const char* utf8Name)
{
    if (utf8Name == nullptr)
        return 0;
    char name[256];
    Utf8ToAnsi(utf8Name, name, sizeof name);
    API_Attribute attr;
    return FindAttrByName(type, name, &attr) ? attr.header.index : 0;
}

GSErrCode GetAttrNameByIndex(API_AttrTypeID type, int16_t index, char* buffer, int size)
{
    if (buffer == nullptr || size <= 0)
        return APIERR_BADPARS;
    buffer[0] = 0;
    // The read is spelled out here because ReadAttribute would reduce the host's error to false.
    API_Attribute attr;
    std::memset(&attr, 0, sizeof attr);
    attr.header.typeID = type;
    attr.header.index = index;
    GSErrCode err = ACAPI_Attribute_Get(&attr);
    if (err != NoError)
        return err;
    AnsiToUtf8(attr.header.name, buffer, size);
    return NoError;
}

bool GetProjectFilePath(char* buffer, int size)
{
    if (buffer == nullptr || size <= 0)
        return false;
    buffer[0] = 0;
    API_ProjectInfo info;
    std::memset(&info, 0, sizeof info);
    if (ACAPI_Environment(APIEnv_ProjectID, &info, nullptr, nullptr) != NoError || info.untitled)
        return false;
    std::snprintf(buffer, static_cast<size_t>(size), "%s", info.location);
    // A saved project with an empty location also counts as having no path.
    return buffer[0] != 0;
}
