#pragma once
// The projection base presets of the main settings document, applied to every new projection
// piece and element layer object.

union API_Element;
namespace vx {
class CParamHandler;
}

// Applies "settings/misc/projections/projbase" of the main settings document, when it has
// one, to the record and, when given, the parameters.
void ApplyProjBaseSettings(API_Element* element, vx::CParamHandler* params);
