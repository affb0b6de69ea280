#pragma once
// Event sources and their observers know each other, so that either may be destroyed
// first: a destroyed observer is removed from its sources, and a destroyed source tells
// its observers (SourceDestroyed) and forgets them.

#include <vector>

namespace GS {

class EventObserver;

class EventSource {
public:
    EventSource() = default;
    EventSource(const EventSource&) = delete;
    EventSource& operator=(const EventSource&) = delete;
    virtual ~EventSource();

    bool HasObserver(const EventObserver* observer) const;
    // A copy, so that observers may detach while an event is delivered.
    std::vector<EventObserver*> GetObservers() const { return observers_; }

protected:
    void AttachObserver(EventObserver* observer);
    void DetachObserver(EventObserver* observer);

private:
    friend class EventObserver;
    std::vector<EventObserver*> observers_;
};

class EventObserver {
public:
    EventObserver() = default;
    EventObserver(const EventObserver&) = delete;
    EventObserver& operator=(const EventObserver&) = delete;
    virtual ~EventObserver();

protected:
    virtual void SourceDestroyed(EventSource*) {}

private:
    friend class EventSource;
    std::vector<EventSource*> sources_;
};

}  // namespace GS
