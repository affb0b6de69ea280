#pragma once
// What the plank palette's "Join to side" page and the machining palette's "Join to side"
// dialog share: the shoe popup from the main settings' shoe catalogue, a balk wedge's values
// for one run, and a joint type's defaults from the selected object's material.

#include <cstdint>
#include <string>
#include <vector>

#include "UC.h"
#include "machining/JointSettings.h"

// The popup from the catalogue's shoes (the children of settings/balkhiddenjoints that have
// both an "id" and a "name"), their ids in popup order into ids; the shoe whose id is the
// stored one exactly is chosen, else the first. A catalogue that cannot be read offers what
// was found before the failure; with nothing found the popup's one entry says that the
// settings file is missing, and it has no id.
void FillShoePopup(UC::UC257& popup, std::vector<std::string>& ids, const char* storedId);

// A balk wedge for one run: a border top of about nothing (above -0.0001, below 0.001)
// becomes -0.04, the border the wedge needs above it, and it has no tenon bottom gap, side
// gap or broadening. Another type is left as it is.
void AdjustBalkWedgeRun(CWoxJointSettings& joint);

// The joint node of the type ("dovetail" 2, "balkwedge" 4, else "mortisetenon") for the last
// selected object (under its material, else the global one) read into a record of zeros but
// its flag. False (the record untouched) when no object is selected, its parameters cannot
// be read or there is no such node.
bool ReadMaterialJointDefaults(int32_t type, CWoxJointSettings& record);
