// Panelings on arbitrary bytes. An even first byte: the rest is a paneling's XML, read into
// the board's table of triples; an odd one: the rest is a stored "iPanelProf" table (8-byte
// reals), written out as XML. A reading that succeeds holds whole triples, every panel ended
// by its end triple; a written text parses and reads back with every attribute there.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "boards/PanelingXml.h"
#include "shell/XmlAccess.h"

namespace {

void WriteAndCheck(const std::vector<double>& table)
{
    WoxPanelingHead head;
    head.thickness = 0.022;
    head.repeat = 0.1;
    head.rotDegrees = 90;
    head.id = "P&<\"'>";
    std::string text;
    std::vector<std::string> log;
    if (!WritePanelingText(head, table, XmlNode(), text, log))
        return;
    XmlParseError error;
    const XmlNode written = XmlParseText(text, "paneling", &error);
    if (written.IsEmpty())
        std::abort();
    std::vector<double> again;
    try {
        ReadPanelingRows(written, again);
    } catch (const XMLException& e) {
        // Only the reader's checks of the values may refuse what was written: a stored table
        // may hold no depth, or a panel's y1 above its y2. Every attribute is there.
        if (std::strstr(e.what(), "Thickness must be > 1 mm") == nullptr &&
            std::strstr(e.what(), "Attribute y1 must be smaller than y2") == nullptr)
            std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    if ((data[0] & 1) != 0) {
        std::vector<double> table((size - 1) / sizeof(double));
        if (!table.empty())
            std::memcpy(table.data(), data + 1, table.size() * sizeof(double));
        WriteAndCheck(table);
        return 0;
    }
    XmlParseError error;
    const XmlNode root = XmlParseText(reinterpret_cast<const char*>(data + 1), size - 1, "paneling", &error);
    if (root.IsEmpty())
        return 0;
    std::vector<double> rows;
    bool read = true;
    try {
        ReadPanelingRows(root, rows);
    } catch (const XMLException&) {
        read = false;
    }
    if (rows.size() % 3 != 0)
        std::abort();
    if (read) {
        if (rows.empty() || rows.back() != -100.0)
            std::abort();
        WriteAndCheck(rows);
    }
    return 0;
}
