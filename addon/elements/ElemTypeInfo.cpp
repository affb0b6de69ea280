#include "elements/ElemTypeInfo.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "elements/ElemDoc.h"
#include "shell/TextUtils.h"
#include "shell/XmlBase.h"

namespace {

// The attribute of that name (without regard to case, as every attribute read), or null.
const char* FindAttribute(const XmlNode& node, const char* name)
{
    if (node.IsEmpty() || name == nullptr)
        return nullptr;
    for (pugi::xml_attribute a = node.Raw().first_attribute(); a; a = a.next_attribute())
        if (StrCmpNoCase(a.name(), name) == 0)
            return a.value();
    return nullptr;
}

}  // namespace

void CWoxElemLayerRef::Init(const XmlNode& layer, const XmlNode& owner)
{
    ownerNode = owner;
    refId[0] = '\0';
    layerNode = layer;
    refNode = XmlNode();

    const char* ref = FindAttribute(layer, "ref");
    if (ref == nullptr)
        return;
    std::snprintf(refId, sizeof refId, "%s", ref);
    const char* kind = layer.IsEmpty() || *layer.Name() == '\0' ? "layer" : layer.Name();
    // The path grammar has no escape: a ref it cannot carry would look up something else.
    // The whole ref is looked up, not its cut id, so that a long id never finds another type.
    if (!XmlIsSafePathValue(ref))
        ThrowXmlException(layer, "Path %s is missing.", ref);
    std::string path = std::string("elem/elemtypes/elemtype[@id='") + ref + "']/layers/" + kind;
    const XmlNode& root = owner.IsEmpty() ? GetElemDoc().Tree() : owner;
    refNode = XmlGetPath(root, path.c_str());
}

const char* CWoxElemLayerRef::GetAttr(const char* name, bool emptyIfMissing) const
{
    const char* value = FindAttribute(layerNode, name);
    if (value == nullptr)
        value = FindAttribute(refNode, name);
    if (value == nullptr && emptyIfMissing)
        return "";
    return value;
}

std::string CWoxElemLayerRef::GetAttrText(const char* name) const { return GetAttr(name, true); }

void CWoxElemTypeInfo::Init(const XmlNode& typeNode, const XmlNode& owner)
{
    Clear();
    typeNode_ = typeNode;
    if (typeNode.IsEmpty())
        return;
    try {
        XmlNode layers = CWoxXmlBase::GetTagSafe(typeNode, "layers");
        XmlChildIter it(layers);
        for (XmlNode child; it.Get(child); it.Next()) {
            if (std::strcmp(child.Name(), "layer") != 0 && std::strcmp(child.Name(), "boarding") != 0)
                continue;
            CWoxElemLayerRef entry;
            entry.Init(child, owner);
            layers_.push_back(entry);
        }
    } catch (...) {
        Clear();
        throw;
    }
}

void CWoxElemTypeInfo::Clear()
{
    typeNode_ = XmlNode();
    layers_.clear();
}

const CWoxElemLayerRef& CWoxElemTypeInfo::GetLayer(size_t index) const
{
    if (index >= layers_.size())
        throw std::out_of_range("CWoxElemTypeInfo::GetLayer: no layer entry at that index");
    return layers_[index];
}
