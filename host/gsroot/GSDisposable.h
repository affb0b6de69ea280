#pragma once
// Objects that dispose of themselves: a closed palette hands itself to a garbage collector,
// which deletes it later, outside the callback in which it closed.

#include <vector>

namespace GS {

class DisposableObject;

class DisposeHandler {
public:
    virtual ~DisposeHandler() = default;
    virtual void DisposeRequested(DisposableObject& source) = 0;
};

class GarbageCollector {
public:
    virtual ~GarbageCollector() = default;
    virtual void Collect(DisposableObject* object) = 0;
};

// The host's collector: keeps what it is given and deletes it when the host runs
// DeleteCollected (after each event it delivered has returned).
class DefaultGarbageCollector : public GarbageCollector {
public:
    void Collect(DisposableObject* object) override;
    // Deletes everything collected so far, including what destructors collect meanwhile.
    void DeleteCollected();
    std::size_t Pending() const { return pending_.size(); }

private:
    std::vector<DisposableObject*> pending_;
};

DefaultGarbageCollector& GetDefaultGarbageCollector();

class DisposableObject {
public:
    DisposableObject() = default;
    DisposableObject(const DisposableObject&) = delete;
    DisposableObject& operator=(const DisposableObject&) = delete;
    virtual ~DisposableObject() = default;

    void SetDisposeHandler(DisposeHandler* handler) { disposeHandler_ = handler; }
    DisposeHandler* GetDisposeHandler() const { return disposeHandler_; }
    void SetGarbageCollector(GarbageCollector* collector) { collector_ = collector; }
    GarbageCollector* GetGarbageCollector() const { return collector_; }

    // Tells the dispose handler (once, then forgets it) and hands the object to its
    // collector; without a collector the object stays alive.
    void Dispose();

private:
    DisposeHandler* disposeHandler_ = nullptr;
    GarbageCollector* collector_ = nullptr;
};

}  // namespace GS
