#include "elements/ElemLayerSync.h"

#include <stdexcept>

void ResyncElemLayer(const API_ElementMemo&, const API_Element&, const API_Element&)
{
    throw std::runtime_error("ResyncElemLayer: element layers cannot be followed yet");
}
