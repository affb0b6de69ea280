/*
 * Keeps each link between a source and an observer in two mirrored lists, changed together on
 * attach and detach; each destructor takes its object out of the lists on the other side.
 */
#include "GSEvent.h"

#include <algorithm>

namespace GS {

namespace {
template <typename T>
void Remove(std::vector<T*>& v, const T* p)
{
    v.erase(std::remove(v.begin(), v.end(), p), v.end());
}
}  // namespace

EventSource::~EventSource()
{
    // The list is emptied before the first SourceDestroyed call, so HasObserver is already false
    // for every observer during these calls.
    std::vector<EventObserver*> observers;
    observers.swap(observers_);
    for (EventObserver* o : observers) {
        Remove(o->sources_, this);
        o->SourceDestroyed(this);
    }
}

bool EventSource::HasObserver(const EventObserver* observer) const
{
    return std::find(observers_.begin(), observers_.end(), observer) != observers_.end();
}

void EventSource::AttachObserver(EventObserver* observer)
{
    // A repeated attach is ignored, which keeps each pair once in both lists.
    if (observer == nullptr || HasObserver(observer))
        return;
    observers_.push_back(observer);
    observer->sources_.push_back(this);
}

void EventSource::DetachObserver(EventObserver* observer)
{
    if (observer == nullptr || !HasObserver(observer))
        return;
    Remove(observers_, observer);
    Remove(observer->sources_, this);
}

EventObserver::~EventObserver()
{
    std::vector<EventSource*> sources;
    sources.swap(sources_);
    for (EventSource* s : sources)
        Remove(s->observers_, this);
}

}  // namespace GS
