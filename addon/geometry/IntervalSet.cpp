/*
 * Keeps the interval list sorted and merged by passing new ranges through Add, and combines two
 * sets by walking both lists in step, which depends on that order. The walks write into a separate
 * result, so the in-place forms first copy this set. The receiving set's minimum length decides
 * which pieces survive.
 */
#include "geometry/IntervalSet.h"

#include <algorithm>

// The minimum length is taken over too, so the copy merges and subtracts by the same rule.
void IntervalSet::Copy(const IntervalSet& other)
{
    items = other.items;
    m_ = other.m_;
}

void IntervalSet::Set(double a, double b)
{
    items.clear();
    Add(a, b);
}

void IntervalSet::Add(double a, double b)
{
    if (a > b)
        std::swap(a, b);
    if (b - a < m_)
        return;
    for (size_t i = 0; i < items.size(); ++i) {
        Interval& it = items[i];
        if (b + m_ < it.a) {
            items.insert(items.begin() + long(i), Interval{a, b});
            return;
        }
        if (a - m_ < it.b) {
            it.a = std::min(a, it.a);
            it.b = std::max(b, it.b);
            // The widened interval may now reach its followers. With minimum 0.1, adding [1.05,
            // 1.95] to [0, 1] and [2, 3] first gives [0, 1.95], which then absorbs [2, 3] into [0,
            // 3].
            while (i + 1 < items.size() && items[i + 1].a < items[i].b + m_) {
                items[i].b = std::max(items[i].b, items[i + 1].b);
                items.erase(items.begin() + long(i) + 1);
            }
            return;
        }
    }
    items.push_back(Interval{a, b});
}

// out is emptied before the walk, so it must be neither operand.
int IntervalSet::IntersectInto(const IntervalSet& other, IntervalSet& out) const
{
    out.items.clear();
    size_t i = 0, j = 0;
    while (i < items.size() && j < other.items.size()) {
        const Interval& p = items[i];
        const Interval& q = other.items[j];
        const double a = std::max(p.a, q.a), b = std::min(p.b, q.b);
        if (a < b)
            out.Add(a, b);
        // The interval that ends first cannot meet anything further on in the other set, so only
        // that one is passed.
        if (p.b <= q.b)
            ++i;
        else
            ++j;
    }
    return out.Count();
}

int IntervalSet::IntersectWith(const IntervalSet& other)
{
    IntervalSet copy;
    copy.Copy(*this);
    return copy.IntersectInto(other, *this);
}

int IntervalSet::SubtractInto(const IntervalSet& other, IntervalSet& out) const
{
    out.items.clear();
    // Not reset per interval: a cutter reaching over two intervals must still be there for the
    // second. [0, 10] minus [2, 3] and [5, 12] yields [0, 2] and [3, 5].
    size_t j = 0;
    for (const Interval& it : items) {
        double c = it.a;
        const double b = it.b;
        while (b > c + m_) {
            while (j < other.items.size() && other.items[j].b < c + m_)
                ++j;
            if (j < other.items.size() && other.items[j].a <= b) {
                if (c < other.items[j].a)
                    out.Add(c, other.items[j].a);
                c = other.items[j].b;
            } else {
                out.Add(c, b);
                break;
            }
        }
    }
    return out.Count();
}

int IntervalSet::Subtract(const IntervalSet& other)
{
    IntervalSet copy;
    copy.Copy(*this);
    return copy.SubtractInto(other, *this);
}

int IntervalSet::FindInterval(double x, bool widen) const
{
    // Widened, the ends move out by the minimum length; otherwise they move in by it.
    const double h = widen ? -m_ : m_;
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].a + h < x && x < items[i].b - h)
            return int(i);
    return -1;
}

double IntervalSet::TotalLength() const
{
    double sum = 0.0;
    for (const Interval& it : items)
        sum += it.b - it.a;
    return sum;
}

// The span keeps its width and may touch an interval. Moving down among [0, 2] and [3, 5], the
// span [4, 4.5] fits at 2.5, while [4, 5.5] is too wide for the gap and ends at -1.5.
double IntervalSet::SlideToGap(double a, double b, int direction) const
{
    if (items.empty())
        return a;
    const double w = b - a;
    double start = a;
    // Each round moves the span past one interval, so the loop ends within the set's size.
    for (size_t round = 0; round <= items.size() + 1; ++round) {
        const double end = start + w;
        if (direction < 0) {
            const Interval* hit = nullptr;
            for (const Interval& it : items)
                if (it.b > start - kSamePoint) {
                    hit = &it;
                    break;
                }
            if (hit == nullptr || end < hit->a + kSamePoint)
                return start;
            start = hit->a - w;
        } else {
            const Interval* hit = nullptr;
            for (auto it = items.rbegin(); it != items.rend(); ++it)
                if (it->a < end + kSamePoint) {
                    hit = &*it;
                    break;
                }
            if (hit == nullptr || start > hit->b - kSamePoint)
                return start;
            start = hit->b;
        }
    }
    return start;
}
