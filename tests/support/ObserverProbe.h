#pragma once
// What the settings' observer script is told when pieces are cleaned up after an edit: the
// script calls record(value), registered here, and each call notes the value and how many
// references to the owning element the watched piece holds at that moment.

#include <utility>
#include <vector>

class CWoxElemBase;

namespace woxtest {

struct ObserverProbe {
    static CWoxElemBase* piece;  // watched; null: none
    static std::vector<std::pair<int, int>> calls;
};

// Registers record() in the observer script's state (the settings must be loaded with an
// observer) and clears what was noted; false without an observer.
bool RegisterObserverProbe();

}  // namespace woxtest
