/*
 * Gives a truss its place in a renumbering, with an order among elements and a box and length of
 * zero, while opening one throws.
 */
#include "trusses/Truss.h"

#include <functional>
#include <stdexcept>

void CWoxTruss::Open(const API_Guid&) { throw std::runtime_error("CWoxTruss::Open: trusses are not available"); }

int32_t CWoxTruss::CompareForRenum(IWoxRenumElem& other)
{
    auto* truss = dynamic_cast<CWoxTruss*>(&other);
    if (truss != nullptr && geometryGroup_ != 0 && truss->geometryGroup_ != 0) {
        if (truss->geometryGroup_ == geometryGroup_)
            return 0;
        return geometryGroup_ < truss->geometryGroup_ ? -1 : 1;
    }
    // std::less gives unrelated addresses a consistent order, which the plain < operator does not
    // promise.
    const std::less<const void*> less;
    const void* a = this;
    const void* b = &other;
    return less(a, b) ? -1 : less(b, a) ? 1 : 0;
}

void CWoxTruss::GetRenumInfo(CWoxRenumInfo& info)
{
    info.head = head_;
    info.box = API_Box3D{};
    info.length = 0.0;
}
