/*
 * Keeps layer states so that a command can change layers and put them back, and looks up layers
 * and other attributes. Save records the flags and intersection group, and Restore writes them
 * back in the order saved. The look-ups fill a zeroed record's header first, since the host finds
 * an attribute by the type and the name or index given there.
 */
#include "shell/host/LayerStates.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "shell/ApiForward.h"
#include "shell/TextUtils.h"

// Without onlyOnce a layer can be listed twice; Restore then applies both states and the later one
// remains.
void LayerStateList::Save(const API_Attribute& layer, bool onlyOnce)
{
    if (onlyOnce)
        for (const State& s : states_)
            if (s.index == layer.header.index)
                return;
    states_.push_back(State{layer.header.index, layer.header.flags, layer.layer.intersectionGroup});
}

void LayerStateList::Restore()
{
    // Taken off the list first: a failure on the way must not leave the states for the
    // destructor to put back a second time (a destructor that throws ends the program).
    std::vector<State> states;
    states.swap(states_);
    for (const State& s : states) {
        API_Attribute layer{};
        layer.header.typeID = API_LayerID;
        layer.header.index = s.index;
        // Reads the layer as it is now, so that only the two saved values are overwritten and
        // other changes made meanwhile survive. A layer that can no longer be read is skipped.
        if (ACAPI_Attribute_Get(&layer) != NoError)
            continue;
        if (layer.header.flags == s.flags && layer.layer.intersectionGroup == s.intersectionGroup)
            continue;
        layer.header.flags = s.flags;
        layer.layer.intersectionGroup = s.intersectionGroup;
        ACAPI_Attribute_Modify(&layer, nullptr);
    }
}

void LayerStateList::RestoreAll()
{
    Restore();
    states_.shrink_to_fit();
}

bool FindLayerByName(const char* name, API_Attribute* layer, GSErrCode* err)
{
    std::memset(layer, 0, sizeof *layer);
    layer->header.typeID = API_LayerID;
    std::snprintf(layer->header.name, sizeof layer->header.name, "%s", name != nullptr ? name : "");
    GSErrCode e = ACAPI_Attribute_Search(&layer->header);
    // The search works on the header alone; the full record, with the layer's own settings, needs
    // this second read.
    if (e == NoError)
        e = ACAPI_Attribute_Get(layer);
    if (err != nullptr)
        *err = e;
    return e == NoError;
}

// Converts to the host code page first; a null name is searched as an empty one.
bool FindLayerByUniName(const char* utf8Name, API_Attribute* layer, GSErrCode* err)
{
    char name[256];
    Utf8ToAnsi(utf8Name != nullptr ? utf8Name : "", name, sizeof name);
    return FindLayerByName(name, layer, err);
}

bool AttributeExists(API_AttrTypeID type, int16_t index)
{
    API_Attribute attr{};
    attr.header.typeID = type;
    attr.header.index = index;
    return ACAPI_Attribute_Get(&attr) == NoError;
}

void DisposeAttribute(API_Attribute* attribute)
{
    // The host's surface materials carry no texture file location to release.
    if (attribute != nullptr)
        std::memset(attribute, 0, sizeof *attribute);
}

const API_CompositeSkin& GetComp(const CompositeWrapper& composite, int32_t index)
{
    // Valid indices run from 0 to ItemCount() - 1; with three skins, 2 passes and 3 throws.
    if (!composite.HasItems() || index < 0 || index >= composite.ItemCount())
        throw std::out_of_range("GetComp");
    return composite.Item(index);
}
