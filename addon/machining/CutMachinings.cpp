#include "machining/CutMachinings.h"

#include "pieces/PlankHandler.h"
#include "pieces/body/PlankBody.h"
#include "shell/host/Units.h"

namespace {

void ReplaceAll(std::string& text, const std::string& tag, const std::string& value)
{
    for (size_t at = text.find(tag); at != std::string::npos; at = text.find(tag, at + value.size()))
        text.replace(at, tag.size(), value);
}

}  // namespace

void ExpandMarkingText(const CWoxPlankBody& body, const std::string& templ, std::string& out)
{
    out = templ;
    if (out.find('<') == std::string::npos)
        return;
    char length[256] = {};
    FormatValueInUnits(body.bottomLine.length, kUnitLength, length, sizeof length, kUnitPrefsDimension, nullptr);
    ReplaceAll(out, "<l>", length);
    ReplaceAll(out, "<L>", length);
    std::string id;
    if (body.handler != nullptr && (out.find("<id>") != std::string::npos || out.find("<ID>") != std::string::npos))
        body.handler->GetElemIdStr(id);
    ReplaceAll(out, "<id>", id);
    ReplaceAll(out, "<ID>", id);
}
