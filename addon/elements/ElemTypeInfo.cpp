#include "elements/ElemTypeInfo.h"

#include <stdexcept>

void CWoxElemLayerRef::Init(const XmlNode&, const XmlNode&)
{
    throw std::runtime_error("CWoxElemLayerRef::Init: not available");
}

const char* CWoxElemLayerRef::GetAttr(const char*, bool) const
{
    throw std::runtime_error("CWoxElemLayerRef::GetAttr: not available");
}

std::string CWoxElemLayerRef::GetAttrText(const char* name) const { return GetAttr(name, true); }

void CWoxElemTypeInfo::Init(const XmlNode&, const XmlNode&)
{
    throw std::runtime_error("CWoxElemTypeInfo::Init: not available");
}

void CWoxElemTypeInfo::Clear()
{
    typeNode_ = XmlNode();
    layers_.clear();
}

const CWoxElemLayerRef& CWoxElemTypeInfo::GetLayer(size_t index) const
{
    if (index >= layers_.size())
        throw std::out_of_range("CWoxElemTypeInfo::GetLayer");
    return layers_[index];
}
