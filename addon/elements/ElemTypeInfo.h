#pragma once
// The element type of an element as the element code reads it: the type node of the
// elements document (or of an expanded template instance) and one entry per layer, each
// entry possibly taking the attributes it lacks from the layer of another type ("ref").

#include <cstddef>
#include <string>
#include <vector>

#include "shell/XmlAccess.h"

// Ids of element types and refs are kept in 32-byte fields: at most this many characters.
constexpr size_t kElemTypeIdMax = 31;

// One layer entry ("layer" or "boarding" child of a type's "layers"), a plain record copied
// by value. Its nodes keep their trees alive, so a holder keeps the definition it was given
// after the document reloads.
class CWoxElemLayerRef {
public:
    XmlNode layerNode;  // the entry itself
    XmlNode refNode;    // the entry of the referenced type; empty without ref
    XmlNode ownerNode;  // the root in which ref was resolved (an expanded instance); empty for the elements file
    char refId[kElemTypeIdMax + 1] = {};  // the ref attribute cut to 31 characters; "" without ref

    CWoxElemLayerRef() = default;

    // Takes the entry and resolves its ref: the entry of the same node name in the layers
    // of the type of that id, under the owner root, or under the elements document when the
    // owner is empty. A ref that names no such entry, or that cannot stand in a look-up path,
    // raises XMLException "Path %s is missing.".
    void Init(const XmlNode& layer, const XmlNode& owner);
    // The attribute of the entry; when it has none, that of the referenced entry; when
    // neither has it, "" with emptyIfMissing, else null. The text lives as long as the node.
    const char* GetAttr(const char* name, bool emptyIfMissing) const;
    // The same as a string ("" when neither has it).
    std::string GetAttrText(const char* name) const;
    // The node that defines the entry: the referenced entry when there is one, else the entry.
    const XmlNode& DefiningNode() const { return refNode.IsEmpty() ? layerNode : refNode; }
    bool IsEmpty() const { return layerNode.IsEmpty(); }
    void Clear() { *this = CWoxElemLayerRef(); }
};

class CWoxElemTypeInfo {
public:
    CWoxElemTypeInfo() = default;

    // Takes the type node and rebuilds the layer entries from the "layer" and "boarding"
    // children of its "layers" (a missing "layers" is reported by the document and gives no
    // entry), each resolved against the owner (see CWoxElemLayerRef::Init, whose XMLException
    // leaves this info cleared).
    void Init(const XmlNode& typeNode, const XmlNode& owner);
    void Clear();

    // The entry at the index; std::out_of_range past the end.
    const CWoxElemLayerRef& GetLayer(size_t index) const;
    size_t GetLayerCount() const { return layers_.size(); }
    const std::vector<CWoxElemLayerRef>& Layers() const { return layers_; }
    const XmlNode& TypeNode() const { return typeNode_; }
    bool IsEmpty() const { return typeNode_.IsEmpty(); }

private:
    XmlNode typeNode_;
    std::vector<CWoxElemLayerRef> layers_;
};
