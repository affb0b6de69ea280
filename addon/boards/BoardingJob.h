#pragma once
// The boarding of an element layer: the boards laid on the layer, collected when the layer
// is opened, and the run that lays them from a boarding entry of the layer's type.
//
// Boards of element layers are not available yet: a layer that has none is described
// truly by an empty job, and everything that would need boards (a layer holding board
// references, a run) raises std::runtime_error naming the job.

#include <cstdint>
#include <vector>

#include "ApiTypes.h"

class CWoxElem;
class XmlNode;

class CWoxBoardingJob {
public:
    // Collects the boards the layer refers to (references 4004).
    explicit CWoxBoardingJob(CWoxElem& layer);

    // Lays the boards of the entry on the layer (mode 1: boarding of an element), the planks
    // of plankLayer carrying them when given.
    void Run(const XmlNode& entry, int32_t mode, CWoxElem& layer, CWoxElem* plankLayer);

    const std::vector<API_Guid>& Boards() const { return boards_; }

private:
    std::vector<API_Guid> boards_;
};
