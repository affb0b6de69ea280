/*
 * Parses, searches, writes and copies XML on top of pugixml, with text decoded into the host code
 * page. XmlParseText converts and checks the input as the kit options ask, loads it with escapes
 * left undecoded, decodes them in a second pass and hands out the matching top element. Nodes
 * share ownership of their document, so a tree lives as long as some node or iterator refers to
 * it. Path and attribute look-ups come in pairs: the Find variants report absence through an empty
 * result or a default, while the Get variants build on them and raise XMLException with an excerpt
 * of the XML.
 */
#include "shell/XmlAccess.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "IOFiles.h"

namespace {

// Longest text between the brackets of a path step, in bytes; ParsePredicate marks a longer one
// Unusable.
constexpr size_t kMaxPredicate = 255;

// Read by XmlParseText on each call, so a change affects later parses and not trees already
// loaded.
XmlKitOptions g_kitOptions;

// The byte offset of the first byte that does not belong to a well-formed UTF-8 sequence,
// or -1.
ptrdiff_t FindInvalidUtf8(const char* text, size_t length)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    for (size_t i = 0; i < length;) {
        // Lead bytes 0xC0 and 0xC1 could only start overlong forms, and those above 0xF4 would
        // exceed 0x10FFFF, so the ranges below leave them out.
        unsigned char c = p[i];
        size_t extra = 0;
        if (c < 0x80)
            extra = 0;
        else if (c >= 0xC2 && c <= 0xDF)
            extra = 1;
        else if ((c & 0xF0) == 0xE0)
            extra = 2;
        else if (c >= 0xF0 && c <= 0xF4)
            extra = 3;
        else
            return ptrdiff_t(i);
        // The sequence would run past the end. As i is below length, the subtraction cannot wrap,
        // and the loop below never reads outside the buffer.
        if (extra > length - i - 1)
            return ptrdiff_t(i);
        for (size_t k = 1; k <= extra; ++k)
            if ((p[i + k] & 0xC0) != 0x80)
                return ptrdiff_t(i);
        i += extra + 1;
    }
    return -1;
}
// Applied separately to the node and to its parent in an exception message, so one message holds
// at most two excerpts of this size.
constexpr size_t kMaxShownXml = 1000;

// Folds ASCII letters only, whatever the locale; bytes from 0x80 up must match exactly.
bool EqualNoCase(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        unsigned char ca = static_cast<unsigned char>(*a), cb = static_cast<unsigned char>(*b);
        if (ca >= 'A' && ca <= 'Z')
            ca = static_cast<unsigned char>(ca - 'A' + 'a');
        if (cb >= 'A' && cb <= 'Z')
            cb = static_cast<unsigned char>(cb - 'A' + 'a');
        if (ca != cb)
            return false;
        if (ca == 0)
            return true;
    }
}

// Text and attribute values escaped as the kit writes them, except that a text of white
// space only is written as character references, because a reader drops white space
// between elements, and that a carriage return is always written as one, because a reader
// turns it into a line feed: what is written reads back the same.
void AppendEscaped(std::string& out, const char* text, bool attribute)
{
    // An empty text does not count as blank. A text of one space and a line feed becomes
    // "&#32;&#10;", while "a b" keeps its plain space because the letters already protect it.
    const bool blank = !attribute && *text != 0 && text[std::strspn(text, " \t\r\n")] == 0;
    for (const char* p = text; *p != 0; ++p) {
        switch (*p) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += attribute ? ">" : "&gt;"; break;
        case '"': out += attribute ? "&quot;" : "\""; break;
        case '\r': out += "&#13;"; break;
        // In an attribute a plain line feed or tab would be read back as a space, so both are
        // written as references there even when the value is not blank.
        case '\n': out += attribute || blank ? "&#10;" : "\n"; break;
        case '\t': out += attribute || blank ? "&#09;" : "\t"; break;
        case ' ': out += blank ? "&#32;" : " "; break;
        default: out += *p; break;
        }
    }
}

// Writes the start of the node: the whole node when it has no children (true then), else
// its start tag.
bool WriteNodeStart(pugi::xml_node n, std::string& out)
{
    // A false result obliges the caller to write the children and then the end tag, as WriteXml
    // does when it climbs back up.
    switch (n.type()) {
    case pugi::node_element:
        out += '<';
        out += n.name();
        for (pugi::xml_attribute a : n.attributes()) {
            out += ' ';
            out += a.name();
            out += "=\"";
            AppendEscaped(out, a.value(), true);
            out += '"';
        }
        if (!n.first_child()) {
            out += "/>";
            return true;
        }
        out += '>';
        return false;
    case pugi::node_pcdata: AppendEscaped(out, n.value(), false); return true;
    case pugi::node_cdata: {
        // "]]>" cannot stand inside a section: it is split over two.
        std::string value = n.value();
        out += "<![CDATA[";
        // The cut falls after the two brackets, so the ">" opens the next section. For "a]]>b" the
        // first section holds "a]]" and the second ">b"; a reader that joins them gets the
        // original value.
        for (size_t at; (at = value.find("]]>")) != std::string::npos; value.erase(0, at + 2)) {
            out.append(value, 0, at + 2);
            out += "]]><![CDATA[";
        }
        out += value;
        out += "]]>";
        return true;
    }
    default: return true;  // the reader keeps no other kinds of node
    }
}

// The element as compact XML text, at most `limit` bytes of it; the walk does not recurse,
// so deep trees are written too, and it stops once the limit is reached.
std::string WriteXml(pugi::xml_node top, size_t limit)
{
    std::string out;
    pugi::xml_node n = top;
    // The size is tested between nodes only, so one long value can overshoot the limit; the resize
    // at the end then cuts it, possibly in the middle of a tag.
    while (out.size() < limit) {
        if (!WriteNodeStart(n, out)) {
            n = n.first_child();
            continue;
        }
        // Climbs from a finished node, closing each parent that has no more siblings to visit. The
        // test against top comes first, so siblings of the starting element are never written.
        while (n != top && !n.next_sibling()) {
            n = n.parent();
            out += "</";
            out += n.name();
            out += '>';
        }
        if (n == top)
            break;
        n = n.next_sibling();
    }
    if (out.size() > limit)
        out.resize(limit);
    return out;
}

// --- entities and character references, decoded into the host code page ---

bool DecodeCharRef(const char* p, const char*& end, std::string& out)
{
    // p points after "&#".
    int base = 10;
    if (*p == 'x' || *p == 'X') {
        base = 16;
        ++p;
    }
    // On failure neither out nor end is changed, which lets DecodeEntities copy the reference as
    // written.
    unsigned long code = 0;
    const char* q = p;
    for (; *q != 0 && *q != ';'; ++q) {
        int d;
        if (*q >= '0' && *q <= '9')
            d = *q - '0';
        else if (base == 16 && *q >= 'a' && *q <= 'f')
            d = *q - 'a' + 10;
        else if (base == 16 && *q >= 'A' && *q <= 'F')
            d = *q - 'A' + 10;
        else
            return false;
        code = code * static_cast<unsigned long>(base) + static_cast<unsigned long>(d);
        // Checked after every digit, so code stays small enough that the next multiplication
        // cannot overflow, however many digits follow.
        if (code > 0x10FFFF)
            return false;
    }
    // Refuses a reference with no digits or no semicolon, surrogate halves, and zero, which would
    // end the C string it is stored in.
    if (*q != ';' || q == p || code == 0 || (code >= 0xD800 && code <= 0xDFFF))
        return false;
    end = q + 1;
    if (code < 0x80) {
        out += static_cast<char>(code);
        return true;
    }
    // Builds the UTF-8 form first because the converter takes UTF-8. For "&#228;" the code is
    // 0xE4, giving the bytes 0xC3 and 0xA4, which are then converted.
    std::string utf8;
    if (code < 0x800) {
        utf8 += static_cast<char>(0xC0 | (code >> 6));
    } else if (code < 0x10000) {
        utf8 += static_cast<char>(0xE0 | (code >> 12));
        utf8 += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    } else {
        utf8 += static_cast<char>(0xF0 | (code >> 18));
        utf8 += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        utf8 += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    }
    utf8 += static_cast<char>(0x80 | (code & 0x3F));
    out += IO::Utf8ToCp1252(utf8);
    return true;
}

// Replaces the five predefined entities and character references; any other ampersand
// (an undeclared entity) stays as written.
bool DecodeEntities(const char* text, std::string& out)
{
    // False means nothing to decode and leaves out untouched, so DecodeTree skips rewriting the
    // value.
    if (std::strchr(text, '&') == nullptr)
        return false;
    static const struct {
        const char* name;
        char ch;
    } kEntities[] = {{"lt;", '<'}, {"gt;", '>'}, {"amp;", '&'}, {"apos;", '\''}, {"quot;", '"'}};
    out.clear();
    for (const char* p = text; *p != 0;) {
        if (*p != '&') {
            out += *p++;
            continue;
        }
        const char* end = nullptr;
        // When the reference is malformed, the entity loop below finds no match either, and only
        // the ampersand is copied before scanning goes on.
        if (p[1] == '#' && DecodeCharRef(p + 2, end, out)) {
            p = end;
            continue;
        }
        bool done = false;
        for (const auto& e : kEntities) {
            size_t n = std::strlen(e.name);
            if (std::strncmp(p + 1, e.name, n) == 0) {
                out += e.ch;
                // Moves past the whole entity, so decoded characters are not scanned again:
                // "&amp;lt;" becomes "&lt;" and not "<".
                p += 1 + n;
                done = true;
                break;
            }
        }
        if (!done)
            out += *p++;
    }
    return true;
}

// Visits the tree in document order without recursion, so depth costs no stack. CDATA sections are
// left alone, since an ampersand has no special meaning in them. It must run once per document; a
// second run would decode text such as "&lt;" that the first one produced.
void DecodeTree(pugi::xml_document& doc)
{
    std::string decoded;
    pugi::xml_node n = doc.first_child();
    while (n) {
        if (n.type() == pugi::node_element) {
            for (pugi::xml_attribute a : n.attributes())
                if (DecodeEntities(a.value(), decoded))
                    a.set_value(decoded.c_str());
        } else if (n.type() == pugi::node_pcdata) {
            if (DecodeEntities(n.value(), decoded))
                n.set_value(decoded.c_str());
        }
        if (n.first_child()) {
            n = n.first_child();
            continue;
        }
        // Climbs to the nearest ancestor with a following sibling; reaching the document node
        // means the walk is finished.
        while (n && n != doc && !n.next_sibling())
            n = n.parent();
        if (!n || n == doc)
            break;
        n = n.next_sibling();
    }
}

void OffsetToLine(const char* text, size_t length, ptrdiff_t offset, XmlParseError& error)
{
    size_t end = offset < 0 ? 0 : std::min(static_cast<size_t>(offset), length);
    int line = 1;
    size_t lineStart = 0;
    for (size_t i = 0; i < end; ++i) {
        // CR LF counts once, at its line feed, and a lone CR counts by itself. The length test
        // comes first so that a CR in last place does not read past the buffer.
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= length || text[i + 1] != '\n'))) {
            ++line;
            lineStart = i + 1;
        }
    }
    error.line = line;
    error.column = static_cast<int>(end - lineStart) + 1;
}

// --- paths ---

struct Predicate {
    // None accepts the first child of the right name, and Unusable accepts no child at all.
    enum Kind { None, Attribute, Index, Unusable } kind = None;
    std::string attr;
    std::string value;
    // Counted from 1 among the children of the same name; FindChild treats values below 2 as the
    // first.
    long index = 1;
};

// Reads either @name='value' or a number. For "@id='a b'" the "=" is at 3 and the quotes at 4 and
// 8, giving attr "id" and value "a b". Text of neither form leaves kind None, so the step then
// goes by its name alone.
Predicate ParsePredicate(const char* begin, const char* end)
{
    Predicate pred;
    if (static_cast<size_t>(end - begin) > kMaxPredicate) {
        // Too long to be read whole; cutting it would find some other node.
        pred.kind = Predicate::Unusable;
        return pred;
    }
    std::string text(begin, end);
    if (!text.empty() && text[0] == '@') {
        size_t eq = text.find('=');
        size_t q1 = eq == std::string::npos ? eq : text.find('\'', eq + 1);
        size_t q2 = q1 == std::string::npos ? q1 : text.find('\'', q1 + 1);
        if (q2 != std::string::npos) {
            pred.kind = Predicate::Attribute;
            pred.attr = text.substr(1, eq - 1);
            pred.value = text.substr(q1 + 1, q2 - q1 - 1);
        }
        return pred;
    }
    char* numEnd = nullptr;
    long n = std::strtol(text.c_str(), &numEnd, 10);
    if (numEnd != text.c_str()) {
        pred.kind = Predicate::Index;
        pred.index = n;
    }
    return pred;
}

// Null means the attribute is absent, as opposed to present but empty. The pointer refers to the
// document's own storage.
const char* FindAttrRaw(pugi::xml_node node, const char* name)
{
    for (pugi::xml_attribute a : node.attributes())
        if (EqualNoCase(a.name(), name))
            return a.value();
    return nullptr;
}

// Element and attribute names are compared without regard to case, but the attribute value must
// match exactly.
pugi::xml_node FindChild(pugi::xml_node parent, const std::string& name, const Predicate& pred)
{
    if (pred.kind == Predicate::Unusable)
        return {};
    // Number of matching children to pass over: "item[3]" skips two elements named item and
    // returns the third, ignoring children of other names.
    long skip = pred.kind == Predicate::Index && pred.index > 1 ? pred.index - 1 : 0;
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element || !EqualNoCase(c.name(), name.c_str()))
            continue;
        if (pred.kind == Predicate::Attribute) {
            // An empty attribute is treated like a missing one, so a predicate with an empty value
            // finds nothing.
            const char* v = FindAttrRaw(c, pred.attr.c_str());
            if (v == nullptr || *v == 0 || pred.value != v)
                continue;
        }
        if (skip > 0) {
            --skip;
            continue;
        }
        return c;
    }
    return {};
}

// Returns the node itself when it is already an element, so callers step to the next sibling first
// when they want to advance.
pugi::xml_node NextElement(pugi::xml_node n)
{
    while (n && n.type() != pugi::node_element)
        n = n.next_sibling();
    return n;
}

}  // namespace

// --- XmlNode ---

XmlNode::XmlNode(std::shared_ptr<pugi::xml_document> doc, pugi::xml_node node)
{
    // Anything but an element yields the empty node. Parent and Child rely on this: the parent of
    // a top element is the document node, which comes out as empty.
    if (doc && node && node.type() == pugi::node_element) {
        doc_ = std::move(doc);
        node_ = node;
    }
}

const char* XmlNode::Name() const { return node_ ? node_.name() : ""; }

XmlNode XmlNode::Parent() const
{
    if (!node_)
        return {};
    return XmlNode(doc_, node_.parent());
}

XmlNode XmlNode::Top() const
{
    if (!node_)
        return {};
    pugi::xml_node n = node_;
    // The document node is not an element, so the climb stops at the outermost element.
    while (n.parent().type() == pugi::node_element)
        n = n.parent();
    return XmlNode(doc_, n);
}

int XmlNode::ChildCount() const
{
    int count = 0;
    for (pugi::xml_node c = NextElement(node_.first_child()); c; c = NextElement(c.next_sibling()))
        ++count;
    return count;
}

// Walks from the first child on each call, so visiting all children by index takes quadratic time;
// XmlChildIter moves along in one pass. An index past the end gives the empty node.
XmlNode XmlNode::Child(int index) const
{
    if (index < 0)
        return {};
    pugi::xml_node c = NextElement(node_.first_child());
    for (int i = 0; c && i < index; ++i)
        c = NextElement(c.next_sibling());
    return XmlNode(doc_, c);
}

std::string XmlNode::ToXml() const { return node_ ? WriteXml(node_, std::string::npos) : std::string(); }

// --- parsing ---

std::string XmlParseError::Message() const
{
    return "line " + std::to_string(line) + " column " + std::to_string(column) + ": " + problem;
}

XmlNode XmlParseText(const char* text, size_t length, const char* rootName, XmlParseError* error)
{
    XmlParseError local;
    XmlParseError& err = error != nullptr ? *error : local;
    // Clears whatever an earlier parse left in the caller's object, so after a success it holds no
    // stale problem.
    err = XmlParseError();
    if (text == nullptr) {
        text = "";
        length = 0;
    }
    // A text with a byte-order mark is not 8-bit: converted, it parses like any other.
    std::unique_ptr<char, decltype(&std::free)> converted(nullptr, &std::free);
    int bom = 0;
    if (g_kitOptions.guessUnicode && DetectTextEncoding(text, length, &bom, false) != kEncodingOther) {
        // From here on text points to the converted copy, and reported lines and columns refer to
        // that copy. The holder releases it with free when the function returns.
        converted.reset(TextToAnsi(text, length, false));
        if (converted == nullptr)
            throw std::bad_alloc();
        text = converted.get();
        length = std::strlen(text);
    }
    if (g_kitOptions.validateUtf8) {
        ptrdiff_t bad = FindInvalidUtf8(text, length);
        if (bad >= 0) {
            OffsetToLine(text, length, bad, err);
            err.problem = "Not valid UTF-8";
            return {};
        }
    }
    auto doc = std::make_shared<pugi::xml_document>();
    // Escapes are decoded afterwards, into the host code page rather than UTF-8.
    unsigned flags = pugi::parse_cdata | pugi::parse_wconv_attribute | pugi::parse_eol;
    // Only literal white space is dropped. A text written as "&#32;" is not yet white space when
    // pugixml sees it, so it is kept.
    if (!g_kitOptions.dropWhiteSpace)
        flags |= pugi::parse_ws_pcdata;
    // load_buffer copies the input, so neither the caller's text nor the converted copy has to
    // outlive this call.
    pugi::xml_parse_result r = doc->load_buffer(text, length, flags, pugi::encoding_utf8);
    if (!r) {
        OffsetToLine(text, length, r.offset, err);
        err.problem = r.description();
        return {};
    }
    DecodeTree(*doc);
    for (pugi::xml_node n = doc->first_child(); n; n = n.next_sibling()) {
        if (n.type() != pugi::node_element)
            continue;
        // Without a root name the first top-level element is taken; with one, top-level elements
        // of other names are passed over.
        if (rootName == nullptr || EqualNoCase(n.name(), rootName))
            return XmlNode(doc, n);
    }
    err.line = 1;
    err.column = 1;
    err.problem = rootName != nullptr ? std::string("No element <") + rootName + "> at the top of the document"
                                      : std::string("No document element found");
    return {};
}

void XmlSetKitOptions(const XmlKitOptions& options) { g_kitOptions = options; }

const XmlKitOptions& XmlGetKitOptions() { return g_kitOptions; }

XmlNode XmlParseText(const std::string& text, const char* rootName, XmlParseError* error)
{
    return XmlParseText(text.data(), text.size(), rootName, error);
}

// --- look-ups ---

XmlNode XmlFindPath(const XmlNode& node, const char* path)
{
    // An empty path names the node itself, and an empty node passes through as empty, so look-ups
    // can be chained without checks between them.
    if (node.IsEmpty() || path == nullptr || *path == 0)
        return node;
    pugi::xml_node cur = node.Raw();
    const char* p = path;
    while (*p != 0) {
        const char* slash = std::strchr(p, '/');
        const char* arrow = std::strstr(p, "->");
        const char* stepEnd = p + std::strlen(p);
        const char* next = stepEnd;
        // Whichever separator comes first ends the step, so "a->b/c" is read as the steps a, b and
        // c. A trailing separator adds no step, but a leading one makes an empty name that matches
        // nothing.
        if (slash != nullptr && (arrow == nullptr || slash < arrow)) {
            stepEnd = slash;
            next = slash + 1;
        } else if (arrow != nullptr) {
            stepEnd = arrow;
            next = arrow + 2;
        }
        // The step end found above may lie inside a quoted value. In "a[@x='p/q']/b" the first
        // slash is the one in the value, but the bracket before it is still found, and the step
        // end is then worked out again from the closing bracket.
        const char* bracket = static_cast<const char*>(std::memchr(p, '[', static_cast<size_t>(stepEnd - p)));
        std::string name;
        Predicate pred;
        if (bracket != nullptr) {
            name.assign(p, bracket);
            const char* close = std::strchr(bracket + 1, ']');
            const char* predEnd = close != nullptr ? close : bracket + std::strlen(bracket);
            pred = ParsePredicate(bracket + 1, predEnd);
            if (close != nullptr) {
                // Only a "/" separates the step after a predicate.
                const char* s = std::strchr(close + 1, '/');
                next = s != nullptr ? s + 1 : close + std::strlen(close);
            } else {
                // Without a closing bracket the predicate takes the rest of the path, so this is
                // the last step.
                next = predEnd;
            }
        } else {
            name.assign(p, stepEnd);
        }
        cur = FindChild(cur, name, pred);
        if (!cur)
            return {};
        p = next;
    }
    return XmlNode(node.Document(), cur);
}

// Never returns an empty node: a missing path, or an empty starting node, raises XMLException.
XmlNode XmlGetPath(const XmlNode& node, const char* path)
{
    XmlNode found = XmlFindPath(node, path);
    if (found.IsEmpty())
        ThrowXmlException(node, "Path %s is missing.", path != nullptr ? path : "");
    return found;
}

// A missing attribute and an empty one both give an empty string; XmlGetAttr therefore reports
// either as missing.
std::string XmlFindAttr(const XmlNode& node, const char* name)
{
    if (node.IsEmpty() || name == nullptr)
        return {};
    const char* v = FindAttrRaw(node.Raw(), name);
    return v != nullptr ? std::string(v) : std::string();
}

double XmlFindAttrNum(const XmlNode& node, const char* name, double defaultValue)
{
    std::string v = XmlFindAttr(node, name);
    // The default stands in for a missing or empty attribute only; a value that does not start
    // with a number gives 0.
    return v.empty() ? defaultValue : std::strtod(v.c_str(), nullptr);
}

std::string XmlGetAttr(const XmlNode& node, const char* name)
{
    std::string v = XmlFindAttr(node, name);
    if (v.empty())
        ThrowXmlException(node, "XML-Attribute %s missing.", name != nullptr ? name : "");
    return v;
}

double XmlGetAttrNum(const XmlNode& node, const char* name)
{
    return std::strtod(XmlGetAttr(node, name).c_str(), nullptr);
}

// Looks at direct children only and returns the first text, or null when there is none. Plain text
// wins over CDATA even when the section comes first. The pointer belongs to the document, so the
// caller must keep a node of it alive while using the text.
const char* XmlGetText(const XmlNode& node, const char* path, bool includeCdata)
{
    XmlNode n = path != nullptr ? XmlFindPath(node, path) : node;
    if (n.IsEmpty())
        return nullptr;
    for (pugi::xml_node c = n.Raw().first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_pcdata)
            return c.value();
    if (includeCdata)
        for (pugi::xml_node c = n.Raw().first_child(); c; c = c.next_sibling())
            if (c.type() == pugi::node_cdata)
                return c.value();
    return nullptr;
}

XmlNode XmlDeepCopy(const XmlNode& node)
{
    if (node.IsEmpty())
        return {};
    // The copy gets a document of its own and becomes its top element, so changes to either tree
    // do not reach the other and the copy has no parent.
    auto doc = std::make_shared<pugi::xml_document>();
    pugi::xml_node copy = doc->append_copy(node.Raw());
    return XmlNode(doc, copy);
}

// Always throws. The formatted part is cut to 2079 bytes; a null format leaves just the XML
// excerpts. The node travels with the exception, which needs it to say where the problem is.
void ThrowXmlException(const XmlNode& node, const char* format, ...)
{
    std::string message;
    if (format != nullptr) {
        char buffer[2080];
        va_list args;
        va_start(args, format);
        std::vsnprintf(buffer, sizeof buffer, format, args);
        va_end(args);
        message = buffer;
        message += "\n\n";
    }
    if (!node.IsEmpty()) {
        message += WriteXml(node.Raw(), kMaxShownXml);
        XmlNode parent = node.Parent();
        if (!parent.IsEmpty()) {
            message += "\n\n";
            message += WriteXml(parent.Raw(), kMaxShownXml);
        }
    }
    throw XMLException(message, node);
}

bool XmlIsSafePathValue(const char* text)
{
    if (text == nullptr || *text == 0 || std::strlen(text) > kXmlMaxPathValue)
        return false;
    // These characters and the arrow are the path syntax: a quote would end the value early and a
    // "]" would end the predicate. Callers can test a value with this before placing it between
    // quotes in a path.
    return std::strpbrk(text, "'\"[]/") == nullptr && std::strstr(text, "->") == nullptr;
}

// --- XmlChildIter ---

void XmlChildIter::Reset()
{
    node_ = XmlNode();
    current_ = pugi::xml_node();
    // An index of -1 marks an iterator that has not been started; Get then reports no child and
    // Next does nothing.
    index_ = -1;
}

// Usual order: Start, then Get until it returns false, with Next after each child. Storing the
// node keeps the document alive during the walk. An empty node, or one without child elements,
// makes the first Get return false.
void XmlChildIter::Start(const XmlNode& node)
{
    node_ = node;
    current_ = NextElement(node.Raw().first_child());
    index_ = 0;
}

bool XmlChildIter::Get(XmlNode& child) const
{
    if (index_ < 0 || !current_) {
        // Clears the output at the end, so the caller does not go on with the previous child.
        child = XmlNode();
        return false;
    }
    child = XmlNode(node_.Document(), current_);
    return true;
}

void XmlChildIter::Next()
{
    // Calls past the end change nothing, so the index stops at the number of child elements
    // visited.
    if (index_ < 0 || !current_)
        return;
    current_ = NextElement(current_.next_sibling());
    ++index_;
}
