#pragma once
// Small routines the element code shares: orderings of plank entries, openings and relation
// pairs, with the sorts that use them, and two tests of a strip around a segment.
//
// LessBeyondTol and ComparePlankEntriesAcrossLine are tolerant: values within the tolerance
// count as equal, but a chain of such values is not (a ~ b and b ~ c while a < c beyond the
// tolerance), so they are no strict weak order. std::sort may then read past its range. The
// sorts below put the items first in an exact order (a strict weak order), then run a stable
// merge sort with the tolerant order, so the result is safe and the same whatever order the
// items came in.

#include <cstddef>
#include <functional>
#include <algorithm>
#include <utility>
#include <vector>

#include "ApiTypes.h"
#include "Geometry.h"
#include "geometry/Line2D.h"

class PolyShape;

// a before b when a is smaller by more than 1e-4.
bool LessBeyondTol(double a, double b);

// Plank entries by their box (x1, y1, x2, y2) in the layer plane: by the signed distance d of
// the box centre from the line when those differ by more than 0.001, else by the centre's
// foot t along the line when those differ by more than 0.001 (t(A) < t(B)).
bool ComparePlankEntriesAcrossLine(const Line2D& line, const Box2DData& a, const Box2DData& b);

// Openings by their polygons: the one whose box has the smaller lowest y first.
bool CompareOpeningRecords(const PolyShape& a, const PolyShape& b);

// The keys of one relation pair that the ordering reads: the other element's group GUID and
// element type id, and where the pair is kept (its order in memory).
struct RelationPairKeys {
    API_Guid otherGroup = APINULLGuid;
    const char* otherTypeId = "";
    const void* address = nullptr;
};
// By the other element's group GUID when they differ. For one group: by memory order when
// the group is null or both other type ids are equal (without regard to case); else the pair
// whose other type is the layer's own type (layerTypeId) first, else memory order.
bool CompareRelationPairs(const char* layerTypeId, const RelationPairKeys& a, const RelationPairKeys& b);

// A stable bottom-up merge sort. Safe with any deterministic before-test, also one that is
// no strict weak order: it never reads outside the items. The items need only be movable.
template <class T, class Less>
void StableMergeSort(std::vector<T>& items, Less less)
{
    const size_t n = items.size();
    if (n < 2)
        return;
    std::vector<size_t> order(n), merged(n);
    for (size_t i = 0; i < n; ++i)
        order[i] = i;
    for (size_t width = 1; width < n; width *= 2) {
        for (size_t lo = 0; lo < n; lo += 2 * width) {
            const size_t mid = std::min(lo + width, n);
            const size_t hi = std::min(lo + 2 * width, n);
            size_t i = lo, j = mid, k = lo;
            while (i < mid && j < hi)
                merged[k++] = less(items[order[j]], items[order[i]]) ? order[j++] : order[i++];
            while (i < mid)
                merged[k++] = order[i++];
            while (j < hi)
                merged[k++] = order[j++];
        }
        order.swap(merged);
    }
    std::vector<T> sorted;
    sorted.reserve(n);
    for (size_t i : order)
        sorted.push_back(std::move(items[i]));
    items.swap(sorted);
}

// Sorts by a number of each item (valueOf(item) -> double) with LessBeyondTol.
template <class T, class ValueOf>
void SortBeyondTol(std::vector<T>& items, ValueOf valueOf)
{
    StableMergeSort(items, [&](const T& a, const T& b) { return valueOf(a) < valueOf(b); });
    StableMergeSort(items, [&](const T& a, const T& b) { return LessBeyondTol(valueOf(a), valueOf(b)); });
}

// The exact order that comes first: by d, t and then the box's corners.
bool PlankEntryExactLess(const Line2D& line, const Box2DData& a, const Box2DData& b);

// Sorts plank entries (boxOf(item) -> Box2DData) with ComparePlankEntriesAcrossLine.
template <class T, class BoxOf>
void SortPlankEntriesAcrossLine(std::vector<T>& items, const Line2D& line, BoxOf boxOf)
{
    StableMergeSort(items, [&](const T& a, const T& b) { return PlankEntryExactLess(line, boxOf(a), boxOf(b)); });
    StableMergeSort(items,
                    [&](const T& a, const T& b) { return ComparePlankEntriesAcrossLine(line, boxOf(a), boxOf(b)); });
}

// The box of the strip of half-width 0.01 around the segment P1 P2.
Box2DData StripBox(const Line2D& segment);

// Whether the strip of half-width w around the segment lies in the region: across, the part
// of the strip inside the region starts at most 1e-4 from the strip's edge and spans at least
// 2w - 1e-4; along, it covers at least 0.9 of the segment. False for w below 1e-4, for a
// segment without length and when a polygon operation fails.
bool StripFitsInRegion(const PolyShape& region, const Line2D& segment, double w);
