#pragma once
// Interface selectors of the dialog area.

#include <cstdint>

#include "ApiTypes.h"

// Makes a user control of a dialog the host's attribute chooser.
// par1: const API_UCCallbackType*.
constexpr uint32_t APIIo_SetUserControlCallbackID = WoxFourCC("SUCC");

struct API_UCCallbackType {
    int32_t type;      // attribute kind: 1 pens, 16 materials, 18 layers, 21 line types, 22 fills
    int16_t dialogID;  // DG::Panel::GetId
    int16_t itemID;
};
