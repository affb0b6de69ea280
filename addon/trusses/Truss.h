#pragma once
// A roof truss: a host object of the truss part, renumbered like any other element. Opening
// one is not available yet: Open throws naming itself, so a renumbering run over a selection
// that holds a truss fails before it numbers anything.

#include <cstdint>

#include "ApiTypes.h"
#include "pieces/PlankHandler.h"

class CWoxTruss : public IWoxRenumElem {
public:
    CWoxTruss() = default;
    ~CWoxTruss() override = default;

    // Reads the truss object. Not available yet: std::runtime_error naming itself.
    void Open(const API_Guid& guid);

    // --- IWoxRenumElem
    // Trusses of one geometry group (numbers the renumbering gives) are identical; others
    // compare by group, and without a group by address.
    int32_t CompareForRenum(IWoxRenumElem& other) override;
    void GetRenumInfo(CWoxRenumInfo& info) override;

    int32_t& GeometryGroup() { return geometryGroup_; }

private:
    API_Elem_Head head_{};
    int32_t geometryGroup_ = 0;
};
