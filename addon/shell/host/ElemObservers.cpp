#include "ElemObservers.h"

// Nobody watches the add-on's objects yet: the element notifications that observers feed
// are not installed, so there is nothing to attach.
void AttachObserversByLibPart(const std::set<int32_t>&, AttachObserverCallback) {}
