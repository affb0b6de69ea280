#pragma once
// The operation rules of an element type run on the planks of one layer: the plank set's
// entries are the pieces the rules choose from (by their group text, numbered in set
// order), and the pieces the joints make are offered to the set.

#include <cstddef>

#include "machining/OpXml.h"

class CWoxElemPlanks;

class CWoxElemOpXml : public CWoxOpXml {
public:
    explicit CWoxElemOpXml(CWoxElemPlanks& planks) : planks_(planks) {}

    // Applies the rules, then offers the created pieces to the plank set.
    void Run(const XmlNode& operations) override;
    // Back before the first entry; the created pieces are offered to the set.
    void Reset() override;
    // The first call starts at the first entry, later calls move on; entries whose plank is
    // marked for deletion (removed, or replaced by a joint) are passed over.
    bool Next() override;
    // The entry's plank, its group text, its number (from 1) and whether it lies in the
    // set's regeneration areas (the numbered selectors are open to it then). std::out_of_range
    // "CWoxElemOpXml::GetCurrent" without a current entry.
    void GetCurrent(CWoxOpXmlCurrent& current) override;

private:
    void HandOver();

    CWoxElemPlanks& planks_;
    size_t next_ = 0;        // index of the entry the next Next looks at
    bool started_ = false;
    bool current_ = false;
    size_t index_ = 0;
};
