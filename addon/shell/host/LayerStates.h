#pragma once
// Layers: their states saved and put back around a command that has to show hidden layers
// or unlock locked ones, look-ups by name, and small attribute helpers.

#include <cstdint>
#include <vector>

#include "ApiAttributes.h"
#include "shell/host/AttributeLookups.h"

class LayerStateList {
public:
    LayerStateList() = default;
    ~LayerStateList() { RestoreAll(); }
    LayerStateList(const LayerStateList&) = delete;
    LayerStateList& operator=(const LayerStateList&) = delete;

    // Appends the layer's state; with onlyOnce, a layer saved already keeps its first state.
    void Save(const API_Attribute& layer, bool onlyOnce);
    // Layers whose flags or intersection group differ from the saved ones get them back;
    // then the list is emptied.
    void Restore();
    void RestoreAll();
    size_t Count() const { return states_.size(); }

private:
    struct State {
        int16_t index;
        int16_t flags;
        int32_t intersectionGroup;
    };
    std::vector<State> states_;
};

// The layer of that name (host code page, up to 255 characters); the host's error goes to
// *err when given. The record is zeroed first.
bool FindLayerByName(const char* name, API_Attribute* layer, GSErrCode* err = nullptr);
// The same with a UTF-8 name.
bool FindLayerByUniName(const char* utf8Name, API_Attribute* layer, GSErrCode* err = nullptr);
bool AttributeExists(API_AttrTypeID type, int16_t index);
// Releases what the record holds and zeroes it.
void DisposeAttribute(API_Attribute* attribute);
// The skin of that index of a composite read with its definition; std::out_of_range
// "GetComp" when the composite has no skins or the index is not below their count.
const API_CompositeSkin& GetComp(const CompositeWrapper& composite, int32_t index);
