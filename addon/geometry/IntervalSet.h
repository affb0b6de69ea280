#pragma once
// Sorted, pairwise disjoint intervals on one axis. Intervals shorter than the minimum
// length vanish and gaps narrower than it close, so the set never holds two intervals
// closer than that.

#include <vector>

#include "geometry/GeomEps.h"

struct Interval {
    double a = 0.0;
    double b = 0.0;
};

class IntervalSet {
public:
    explicit IntervalSet(double minLength = kSamePoint) : m_(minLength) {}

    std::vector<Interval> items;

    double MinLength() const { return m_; }
    int Count() const { return int(items.size()); }
    bool Empty() const { return items.empty(); }

    void Copy(const IntervalSet& other);
    void Set(double a, double b);
    void Add(double a, double b);
    int IntersectInto(const IntervalSet& other, IntervalSet& out) const;
    int IntersectWith(const IntervalSet& other);
    int SubtractInto(const IntervalSet& other, IntervalSet& out) const;
    int Subtract(const IntervalSet& other);
    int FindInterval(double x, bool widen) const;
    double TotalLength() const;
    double SlideToGap(double a, double b, int direction) const;

private:
    double m_;
};
