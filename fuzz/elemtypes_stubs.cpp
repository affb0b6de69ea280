// What the element types reach outside the code fuzzed. The target resolves every entry
// against its own document, so the elements document is never asked for; a missing "layers"
// node is not reported here.

#include <cstdlib>

#include "elements/ElemDoc.h"

CWoxElemDoc& GetElemDoc() { std::abort(); }

XmlNode CWoxXmlBase::GetTagSafe(const XmlNode& start, const char* path) { return XmlFindPath(start, path); }
