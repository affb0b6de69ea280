#pragma once
// New elements from element types: a parent rebuilt with one new layer object per layer
// entry of the type (CWoxElemParent::CreateFromType), each with its presets, its settings
// record, its offset against the normal and the type's default options; nothing is written
// to the host before CWoxElemParent::SaveAll.

#include <cstdint>

union API_Element;
class CWoxElem;
class CWoxElemParent;
struct CWoxElemSettings;
namespace vx {
class CParamHandler;
}

// Makes the layer a new element layer object of the type id with the record: the element
// library part (its vx::CAcadException when not loaded), the object tool's defaults, the
// current story, the host layer the record names when it exists, the record's floor-plan cut
// plane, the presets (projection base, elem/settings/newelem, the type's settings/newelem),
// "iElemTypeId" and "iProjAsElem" 1, the type's options switched on, a boarding record.
void ApplyNewElemSettings(CWoxElem& layer, const char* typeId, const CWoxElemSettings& record);
// The master layer's whole type id, the group, the type's settings/masterelem or
// settings/slaveelem presets and "iElemTypeIdShow" of every layer.
void ApplyMasterSlaveSettings(CWoxElemParent& parent, const char* typeId);
// The new-plank presets of the layer's entry (ElemDoc.h) for a piece of the layer.
void ApplyNewPlankPresets(CWoxElem& layer, API_Element* element, vx::CParamHandler* params, int32_t kind);
