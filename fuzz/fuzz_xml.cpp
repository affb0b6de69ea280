// The XML access layer on arbitrary bytes: the input is a path, a NUL byte and a document.
// Whatever parses must write out as XML that parses again to the same text, and path
// look-ups, attribute reads, copies and exception texts must stay within the tree.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "shell/XmlAccess.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    const void* nul = std::memchr(bytes, 0, size);
    std::string path = nul != nullptr ? std::string(bytes, static_cast<const char*>(nul)) : std::string();
    const char* doc = nul != nullptr ? static_cast<const char*>(nul) + 1 : bytes;
    size_t docSize = size - static_cast<size_t>(doc - bytes);

    XmlParseError err;
    XmlNode root = XmlParseText(doc, docSize, nullptr, &err);
    if (root.IsEmpty()) {
        if (err.line < 1 || err.column < 1 || err.problem.empty())
            std::abort();
        return 0;
    }
    std::string text = root.ToXml();
    XmlNode again = XmlParseText(text, nullptr, &err);
    if (again.IsEmpty())
        std::abort();
    if (again.ToXml() != text)
        std::abort();

    XmlNode found = XmlFindPath(root, path.c_str());
    (void)XmlGetText(found, nullptr, true);
    (void)XmlFindAttr(found, "id");
    (void)XmlFindAttrNum(found, "x", 0);
    XmlNode copy = XmlDeepCopy(found);
    if (copy.ToXml() != found.ToXml())
        std::abort();
    try {
        XmlGetPath(found, "\x01missing");
    } catch (const XMLException& e) {
        if (e.Node() != found)
            std::abort();
    }
    XmlChildIter it(found);
    for (XmlNode c; it.Get(c); it.Next())
        (void)c.Name();
    return 0;
}
