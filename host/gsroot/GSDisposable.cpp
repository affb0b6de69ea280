/*
 * Queues disposed objects and deletes them later in batches, so that no object is destroyed inside
 * its own Dispose call.
 */
#include "GSDisposable.h"

#include <algorithm>

namespace GS {

void DefaultGarbageCollector::Collect(DisposableObject* object)
{
    if (object != nullptr && std::find(pending_.begin(), pending_.end(), object) == pending_.end())
        pending_.push_back(object);
}

void DefaultGarbageCollector::DeleteCollected()
{
    while (!pending_.empty()) {
        std::vector<DisposableObject*> batch;
        // Destructors may call Collect meanwhile; that fills pending_, not the batch being walked.
        batch.swap(pending_);
        for (DisposableObject* o : batch)
            delete o;
    }
}

DefaultGarbageCollector& GetDefaultGarbageCollector()
{
    static DefaultGarbageCollector collector;
    return collector;
}

void DisposableObject::Dispose()
{
    if (DisposeHandler* h = disposeHandler_) {
        // Cleared first, so a Dispose from inside the handler does not notify it again.
        disposeHandler_ = nullptr;
        h->DisposeRequested(*this);
    }
    if (collector_ != nullptr)
        collector_->Collect(this);
}

}  // namespace GS
