// The element types of an elements document on arbitrary bytes: the input is the document.
// Every element type's layer entries are resolved against the document itself (an expanded
// template instance is read the same way); an entry either resolves or the type is refused
// with an XMLException and left empty. Resolved entries point into their own tree, keep a
// ref id of at most 31 characters, and a referenced entry is of the same kind as the entry.
// The plank numbering settings read into their fields, texts always terminated.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "elements/ElemPlankMisc.h"
#include "elements/ElemTypeInfo.h"
#include "shell/TextUtils.h"
#include "shell/XmlAccess.h"

namespace {

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

bool Terminated(const char* field, size_t size) { return std::memchr(field, 0, size) != nullptr; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    XmlParseError err;
    XmlNode root = XmlParseText(reinterpret_cast<const char*>(data), size, "woxbuilder", &err);
    if (root.IsEmpty())
        return 0;

    XmlChildIter it(XmlFindPath(root, "elem/elemtypes"));
    for (XmlNode type; it.Get(type); it.Next()) {
        CWoxElemTypeInfo info;
        try {
            info.Init(type, root);
        } catch (const XMLException& e) {
            Check(info.IsEmpty() && info.GetLayerCount() == 0);
            Check(std::strstr(e.what(), "Path ") == e.what());
            continue;
        }
        Check(info.TypeNode() == type);
        for (size_t i = 0; i < info.GetLayerCount(); ++i) {
            const CWoxElemLayerRef& entry = info.GetLayer(i);
            Check(entry.layerNode.Parent().Parent() == type);
            Check(entry.ownerNode == root);
            Check(Terminated(entry.refId, sizeof entry.refId));
            if (entry.refNode.IsEmpty()) {
                Check(entry.refId[0] == '\0' || XmlFindAttr(entry.layerNode, "ref").empty() == false);
            } else {
                Check(entry.refNode.Document() == root.Document());
                Check(StrCmpNoCase(entry.refNode.Name(), entry.layerNode.Name()) == 0);
                Check(std::strncmp(entry.refId, XmlFindAttr(entry.layerNode, "ref").c_str(), kElemTypeIdMax) == 0);
            }
            for (const char* name : {"type", "thickness", "spacepre", "studs", "ref"}) {
                const char* value = entry.GetAttr(name, true);
                Check(value != nullptr);
                (void)std::strlen(value);
            }
        }
        try {
            info.GetLayer(info.GetLayerCount());
            std::abort();
        } catch (const std::out_of_range&) {
        }
    }

    ElemPlankMisc misc;
    std::string unknown;
    const bool known = ReadElemPlankMisc(XmlFindPath(root, "elem/settings/plank/misc"), misc, &unknown);
    Check(Terminated(misc.idstr, sizeof misc.idstr) && Terminated(misc.boardidstr, sizeof misc.boardidstr));
    Check(misc.sort >= 0 && misc.sort <= 2);
    Check(known || misc.sort == ElemPlankMisc::kSortYx);
    return 0;
}
