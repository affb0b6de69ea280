#pragma once
// Host observers on the add-on's objects, so that the host reports later changes of them.

#include <cstdint>
#include <set>

#include "ApiTypes.h"

using AttachObserverCallback = void (*)(const API_Element& elem, int32_t libIndex);

// Every object whose library-part index is in the set is passed to the callback (when one
// is given) and gets the host's element observer attached.
void AttachObserversByLibPart(const std::set<int32_t>& libIndices, AttachObserverCallback callback);
