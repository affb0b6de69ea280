#include "elements/ElemParent.h"

#include <stdexcept>

const PolyShape& CWoxElemOutline::FrontPolyX() const
{
    if (polys.items.empty())
        throw std::runtime_error("Element has no polygon");
    return polys.items.front();
}

// Wall and floor elements are not available yet: every operation that would read or change
// an element's layers refuses, naming itself, so no caller mistakes it for done work.

const CWoxElemOutline& CWoxElem::GetRotatedOutline()
{
    throw std::runtime_error("CWoxElem::GetRotatedOutline: wall and floor elements are not available");
}

double CWoxElem::GetLayerAngle()
{
    throw std::runtime_error("CWoxElem::GetLayerAngle: wall and floor elements are not available");
}

CWoxElemParent::CWoxElemParent() = default;
CWoxElemParent::~CWoxElemParent() = default;

void CWoxElemParent::Open(const API_Guid&, bool, CWoxElemGuidFilter, int32_t)
{
    layers_.clear();
    throw std::runtime_error("CWoxElemParent::Open: wall and floor elements are not available");
}

void CWoxElemParent::AttachPlank(IWoxPlankHandler*, std::set<API_Guid>&, IWoxPlankHandler*, void*,
                                 const WoxProjRecord*, int32_t)
{
    throw std::runtime_error("CWoxElemParent::AttachPlank: wall and floor elements are not available");
}

void CWoxElemParent::SaveAll()
{
    throw std::runtime_error("CWoxElemParent::SaveAll: wall and floor elements are not available");
}

CWoxElem& CWoxElemParent::GetMasterElemX(int32_t&)
{
    throw std::runtime_error("CWoxElemParent::GetMasterElemX: wall and floor elements are not available");
}
