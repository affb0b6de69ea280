// Template tags, the XML form of instances and the expansion of an instance into an
// element type.

#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "elements/templates/ElemTemplates.h"
#include "shell/TextUtils.h"
#include "elements/templates/TemplateLog.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Collects all errors of one tag in one text: the first call writes the head line with the tag,
// later calls see a text that is not empty and add only their own line. A null error means the
// caller wants no report.
void AddTagError(std::string* error, const std::string& tag, const std::string& message)
{
    if (error == nullptr)
        return;
    if (error->empty()) {
        char head[512];
        FormatText(head, sizeof head, "Bad element template tag %.400s", tag.c_str());
        *error = head;
    }
    *error += "\n";
    *error += message.substr(0, 511);
}

// Where the next tag or CDATA section of the text begins and ends.
struct TagHit {
    enum Kind { None, Tag, Cdata, OpenCdata } kind = None;
    // Both offsets count from the start of the whole text. For None and OpenCdata the end stays 0,
    // so a caller must look at the kind before it moves on to the end.
    size_t begin = 0;  // "[" of a tag, "<" of a section
    size_t end = 0;    // behind "]" or "]]>"
};

// Finds the next "[" and decides from the characters around it whether it opens a tag or belongs
// to a CDATA section. In "a[b;type=x]c" from 0 the hit is a tag with begin 1 and end 11, and
// TagText cuts "b;type=x" out of it. Tags do not nest: the first "]" ends one.
TagHit FindNextTag(const std::string& text, size_t pos)
{
    TagHit hit;
    const size_t open = text.find('[', pos);
    if (open == std::string::npos)
        return hit;
    static const char kCdataOpen[] = "<![CDATA[";
    // The "[" found first in a section is the third character of its opening, hence the two steps
    // back. They must not reach before pos, where the text has already been dealt with.
    if (open >= pos + 2 && text.compare(open - 2, 9, kCdataOpen) == 0) {
        hit.begin = open - 2;
        // Seven characters from this "[" lead just behind the opening, so an empty section is
        // closed correctly too.
        const size_t close = text.find("]]>", open + 7);
        if (close == std::string::npos) {
            hit.kind = TagHit::OpenCdata;
            return hit;
        }
        hit.kind = TagHit::Cdata;
        hit.end = close + 3;
        return hit;
    }
    const size_t close = text.find(']', open + 1);
    // A "[" without any "]" behind it ends the search: the rest of the text is plain and is copied
    // as it stands.
    if (close == std::string::npos)
        return hit;
    hit.kind = TagHit::Tag;
    hit.begin = open;
    hit.end = close + 1;
    return hit;
}

std::string TagText(const std::string& text, const TagHit& hit) { return text.substr(hit.begin + 1, hit.end - hit.begin - 2); }

// The node's first child element of that name (exact), or a null node.
pugi::xml_node FirstChildNamed(pugi::xml_node node, const char* name)
{
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && std::strcmp(c.name(), name) == 0)
            return c;
    return pugi::xml_node();
}

// Removes every child element of that name: only the first was read, and a second one left
// behind would be read in its place next time.
void RemoveChildrenNamed(pugi::xml_node node, const char* name)
{
    while (pugi::xml_node old = FirstChildNamed(node, name))
        node.remove_child(old);
}

// Parses an XML fragment made by this file and appends a copy of its top element.
void AppendParsed(XmlNode& target, const std::string& text)
{
    XmlParseError error;
    XmlNode part = XmlParseText(text, nullptr, &error);
    if (part.IsEmpty())
        ThrowXmlException(target, "Could not parse the element template instance: %.2000s", text.c_str());
    // The copy belongs to the target's document, so the parsed fragment may go away with this
    // function.
    target.Raw().append_copy(part.Raw());
}

}  // namespace

// Compares attribute names without regard to case and accepts an empty value; only a missing
// attribute, an empty node or a null name throws. Parse relies on that difference: an empty layer
// attribute is valid, an absent one rejects the instance.
std::string XmlRequiredAttr(const XmlNode& node, const char* name)
{
    if (!node.IsEmpty() && name != nullptr)
        for (pugi::xml_attribute a : node.Raw().attributes())
            if (StrCmpNoCase(a.name(), name) == 0)
                return a.value();
    ThrowXmlException(node, "XML-Attribute %s missing.", name != nullptr ? name : "");
}

// Takes plain text, not XML: "&amp;" passed in comes out as "&amp;amp;", so a text must go through
// here just once. Both kinds of quotes are escaped, which lets the result stand in an attribute as
// well as between tags.
std::string XmlEscapeText(const std::string& text)
{
    // Line ends and tabs as character references, and a text of blanks only wholly so: a
    // reader turns them into blanks in attributes and drops blank texts, and what is written
    // must read back the same.
    const bool blank = !text.empty() && text.find_first_not_of(" \t\r\n") == std::string::npos;
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '"': out += "&quot;"; break;
        case '&': out += "&amp;"; break;
        case '\'': out += "&apos;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '\r': out += "&#13;"; break;
        case '\n': out += "&#10;"; break;
        case '\t': out += "&#9;"; break;
        // "a b" keeps its blank, while a text of two blanks becomes "&#32;&#32;".
        case ' ': out += blank ? "&#32;" : " "; break;
        default: out += c; break;
        }
    }
    return out;
}

bool XmlCopyNode(XmlNode& target, const XmlNode& source)
{
    if (source.IsEmpty()) {
        target = XmlNode();
        return false;
    }
    target = XmlDeepCopy(source);
    return true;
}

char* GetInstanceId(const XmlNode& node, char* buffer, size_t size)
{
    if (buffer != nullptr && size > 0)
        std::snprintf(buffer, size, "%s", GetInstanceId(node).c_str());
    return buffer;
}

std::string GetInstanceId(const XmlNode& node) { return XmlFindAttr(node, "id"); }

namespace {

// The length of the entity or character reference at text[at] ("&amp;", "&#10;", "&#x3C;"),
// or 0 when none stands there.
size_t ReferenceLength(const std::string& text, size_t at)
{
    if (at >= text.size() || text[at] != '&')
        return 0;
    size_t p = at + 1;
    auto isAlpha = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    auto isHex = [&isDigit](char c) { return isDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); };
    size_t first = 0;
    if (p < text.size() && text[p] == '#') {
        ++p;
        const bool hex = p < text.size() && (text[p] == 'x' || text[p] == 'X');
        if (hex)
            ++p;
        first = p;
        while (p < text.size() && (hex ? isHex(text[p]) : isDigit(text[p])))
            ++p;
    } else {
        first = p;
        if (p < text.size() && isAlpha(text[p]))
            while (p < text.size() && (isAlpha(text[p]) || isDigit(text[p])))
                ++p;
    }
    // At least one character must stand between the opening and the ";": "&;" and "&#;" give 0, as
    // does "& b;", and their ";" then counts as a separator. For "&amp;B" the result is 5.
    if (p == first || p >= text.size() || text[p] != ';')
        return 0;
    return p + 1 - at;
}

// The next ";" that ends a segment: the tag is XML text, so the ";" closing a reference
// ("A&amp;B") belongs to the segment's value.
size_t NextSegmentEnd(const std::string& tag, size_t from)
{
    for (size_t p = from; p < tag.size(); ++p) {
        if (tag[p] == ';')
            return p;
        // Jumps to the reference's own ";", and the loop's step then passes it. In "A&amp;B;x" the
        // reference at 1 has length 5, the scan goes on at 6 and returns 7.
        if (const size_t n = ReferenceLength(tag, p))
            p += n - 1;
    }
    return std::string::npos;
}

}  // namespace

std::string TagDefaultText(const std::string& defaultValue)
{
    // Only a "&" can start a reference, so other texts need no parser. The rest is wrapped in an
    // element and decoded by the parser: "A&amp;B" gives "A&B". A text that does not parse is
    // returned unchanged.
    if (defaultValue.find('&') == std::string::npos)
        return defaultValue;
    XmlParseError error;
    const XmlNode parsed = XmlParseText("<v>" + defaultValue + "</v>", nullptr, &error);
    if (parsed.IsEmpty())
        return defaultValue;
    const char* text = XmlGetText(parsed, nullptr, false);
    return text != nullptr ? text : "";
}

// Splits "name;key=value;..." into its parts. From "a; default = 12 ;prompt=Size" come the name
// "a", the default "12" and the prompt "Size", with an empty type. Only an empty name makes the
// result false; an unknown key is reported and skipped, so a true result can still come with an
// error text. Values stay XML text, with their references undecoded.
bool ParseElemTemplateTag(const std::string& tag, std::string& name, std::string& type, std::string& defaultValue,
                          std::string& prompt, std::string* error)
{
    name.clear();
    type.clear();
    defaultValue.clear();
    prompt.clear();
    if (error != nullptr)
        error->clear();
    // Without a ";" the whole tag is the name and the loop below does not run.
    size_t pos = tag.find(';');
    name = tag.substr(0, pos);
    if (name.empty())
        AddTagError(error, tag, "Empty tag name");
    while (pos != std::string::npos && pos < tag.size()) {
        size_t start = pos + 1;
        // A ";" at the very end adds nothing.
        if (start >= tag.size())
            break;
        while (start < tag.size() && IsBlank(tag[start]))
            ++start;
        const size_t next = NextSegmentEnd(tag, start);
        const std::string segment = tag.substr(start, next == std::string::npos ? std::string::npos : next - start);
        pos = next;
        std::string* target = nullptr;
        size_t keyLength = 0;
        for (auto key : {std::make_pair("type", &type), std::make_pair("default", &defaultValue),
                         std::make_pair("prompt", &prompt)}) {
            const size_t n = std::strlen(key.first);
            if (segment.compare(0, n, key.first) != 0)
                continue;
            size_t at = n;
            while (at < segment.size() && IsBlank(segment[at]))
                ++at;
            // The key must be followed by "=", with blanks allowed between them: "type = x"
            // matches, "types=x" is an unknown key. When a key comes twice, the later value
            // replaces the earlier one.
            if (at < segment.size() && segment[at] == '=') {
                target = key.second;
                keyLength = at + 1;
                break;
            }
        }
        if (target == nullptr) {
            char message[512];
            FormatText(message, sizeof message, "Unknown key skipped: %.*s", int(segment.size()), segment.c_str());
            AddTagError(error, tag, message);
            continue;
        }
        size_t b = keyLength;
        while (b < segment.size() && IsBlank(segment[b]))
            ++b;
        size_t e = segment.size();
        while (e > b && (segment[e - 1] == ' ' || segment[e - 1] == '\t'))
            --e;
        *target = segment.substr(b, e - b);
    }
    return !name.empty();
}

const char* GetDefaultTagPrompt(const char* name, char* buffer, size_t size)
{
    static const struct {
        const char* name;
        const char* prompt;
    } kPrompts[] = {
        {"density", "Density kg/l"},
        {"opening_normal", "Planks to opening hor 0/1"},
        {"opening_parallel", "Planks to opening sides 0/1/2"},
        {"showelemtype", "Show element type 0/1"},
        {"matid", "Material ID"},
        {"thickness", "Layer thickness"},
        {"boardid", "Board type ID"},
        {"boardoverlap", "Overlap multilayer boards 0/1"},
        {"boardingtype", "Boarding strategy (see help)"},
        {"boarddialine", "Board diagonal line 0/1"},
        {"layer", "Layer, empty=default"},
    };
    // A null or unknown name gives an empty prompt, not a failure.
    const char* found = "";
    if (name != nullptr)
        for (const auto& p : kPrompts)
            if (std::strcmp(p.name, name) == 0)
                found = p.prompt;
    if (buffer != nullptr && size > 0)
        std::snprintf(buffer, size, "%s", found);
    return buffer;
}

std::string GetDefaultTagPrompt(const std::string& name)
{
    // The longest prompt in the table has 29 characters; one of more than 63 would be cut here.
    char buffer[64];
    return GetDefaultTagPrompt(name.c_str(), buffer, sizeof buffer);
}

// --- templates ---

bool CWoxElemTemplates::CParsedTemplate::ScanTags(const XmlNode& templateNode)
{
    node = templateNode;
    // Scans the serialised text rather than the tree, so that tags in attributes and in element
    // text are found alike. ParseTags substitutes in the same form.
    return ScanTagsInText(templateNode.ToXml());
}

// Collects one entry per tag name, in the order of first appearance and with an empty value; a
// later tag of the same name adds nothing, even with another default. CDATA sections are passed
// over. An unclosed section gives false, and the tags found before it stay in the list.
bool CWoxElemTemplates::CParsedTemplate::ScanTagsInText(const std::string& text)
{
    tags.clear();
    for (size_t pos = 0;;) {
        const TagHit hit = FindNextTag(text, pos);
        if (hit.kind == TagHit::None)
            break;
        if (hit.kind == TagHit::OpenCdata)
            return false;
        pos = hit.end;
        if (hit.kind == TagHit::Cdata)
            continue;
        const std::string tag = TagText(text, hit);
        std::string name, type, def, prompt, error;
        if (ParseElemTemplateTag(tag, name, type, def, prompt, &error) && FindTag(tags, name) == nullptr)
            tags.push_back(CWoxTemplateTag{tag, name, std::string()});
        // Reported apart from the result above, since a tag with an unknown key is still taken.
        if (!error.empty())
            LogTemplateTagError(text.substr(hit.begin, hit.end - hit.begin), error);
    }
    return true;
}

// The result points into the vector, so it holds only until the vector changes.
const CWoxTemplateTag* CWoxElemTemplates::CParsedTemplate::FindTag(const std::vector<CWoxTemplateTag>& tags,
                                                                    const std::string& name)
{
    for (const CWoxTemplateTag& t : tags)
        if (t.name == name)
            return &t;
    return nullptr;
}

CWoxTemplateTag* CWoxElemTemplates::CParsedTemplate::FindTag(std::vector<CWoxTemplateTag>& tags,
                                                              const std::string& name)
{
    for (CWoxTemplateTag& t : tags)
        if (t.name == name)
            return &t;
    return nullptr;
}

// Works on a serialised copy and parses that again, which leaves the template itself untouched for
// the next instance. This is why inserted values must be escaped: a raw "<" or "&" in one would
// make the whole result unparsable.
XmlNode CWoxElemTemplates::CParsedTemplate::ParseTags(const XmlNode& templateNode,
                                                       const std::vector<CWoxTemplateTag>& values)
{
    const std::string out = SubstituteTags(templateNode.ToXml(), values, templateNode);
    XmlParseError error;
    XmlNode result = XmlParseText(out, nullptr, &error);
    if (result.IsEmpty())
        ThrowXmlException(templateNode, "Could not parse the element template instance: %.2000s", out.c_str());
    return result;
}

std::string CWoxElemTemplates::CParsedTemplate::SubstituteTags(const std::string& text,
                                                               const std::vector<CWoxTemplateTag>& values,
                                                               const XmlNode& templateNode)
{
    std::string out;
    out.reserve(text.size());
    // Start of the text not yet copied. Each round copies the part before the hit, moves this
    // behind the hit and then writes the replacement, so nothing is copied twice.
    size_t pending = 0;
    for (;;) {
        const TagHit hit = FindNextTag(text, pending);
        if (hit.kind == TagHit::None)
            break;
        if (hit.kind == TagHit::OpenCdata)
            ThrowXmlException(templateNode,
                              "CWoxElemTemplates::CParsedTemplate::ParseTags, CDATA end tag missing in xml: %.100s",
                              text.c_str() + hit.begin);
        if (hit.kind == TagHit::Cdata) {
            // A section goes over whole, brackets included: what looks like a tag inside it is not
            // replaced.
            out.append(text, pending, hit.end - pending);
            pending = hit.end;
            continue;
        }
        out.append(text, pending, hit.begin - pending);
        pending = hit.end;
        std::string name, type, def, prompt;
        // A tag without a name leaves nothing in its place, because the position has already moved
        // behind it.
        if (!ParseElemTemplateTag(TagText(text, hit), name, type, def, prompt, nullptr))
            continue;
        // An entry wins over the default even when its value is empty. With "[x;default=5]" and no
        // entry for x, "5" is written; with the value "<3" it is "&lt;3".
        if (const CWoxTemplateTag* entry = FindTag(values, name)) {
            std::string value = entry->value;
            // One step only: a reference's target is taken as it stands.
            if (!value.empty() && value[0] == '@')
                if (const CWoxTemplateTag* target = FindTag(values, value.substr(1)))
                    value = target->value;
            out += XmlEscapeText(value);
            continue;
        }
        // "[x;default=@y]" takes the value given for y. When the values hold no y, the default is
        // written literally as "@y".
        if (!def.empty() && def[0] == '@')
            if (const CWoxTemplateTag* target = FindTag(values, def.substr(1))) {
                out += XmlEscapeText(target->value);
                continue;
            }
        // A default is part of the template's text: XML already.
        out += def;
    }
    out.append(text, pending, std::string::npos);
    return out;
}

// --- instances ---

int32_t GetTemplateClass(const char* text)
{
    if (text == nullptr)
        return 0;
    if (std::strcmp(text, "layer") == 0)
        return kTemplateClassLayer;
    if (std::strcmp(text, "boarding") == 0)
        return kTemplateClassBoarding;
    if (std::strcmp(text, "composite") == 0)
        return kTemplateClassComposite;
    // Null and unknown names share the result 0, which Parse rejects and which no popup mask lets
    // through.
    return 0;
}

// Fills the object from the node, starting from empty lists. It may throw halfway and leave the
// object partly filled; AddInstances therefore parses into a new object and drops it on failure.
void CWoxElemTemplates::CParsedInstance::Parse(const XmlNode& instanceNode)
{
    node = instanceNode;
    values.clear();
    layers.clear();
    options = XmlNode();
    if (GetTemplateClass(instanceNode.Name()) == 0)
        ThrowXmlException(instanceNode, "Unknown template instance type");
    const XmlNode strings(instanceNode.Document(), FirstChildNamed(instanceNode.Raw(), "strings"));
    XmlChildIter it(strings);
    for (XmlNode child; it.Get(child); it.Next()) {
        CWoxTemplateTag value;
        value.source = XmlRequiredAttr(child, "source");
        std::string type, def, prompt;
        // The source may be a whole tag or just its name; only the name is matched against the
        // template's tags later.
        if (!ParseElemTemplateTag(value.source, value.name, type, def, prompt, nullptr))
            value.name.clear();
        const char* text = XmlGetText(child, nullptr, true);
        value.value = text != nullptr ? text : "";
        values.push_back(value);
    }
    const XmlNode layerList(instanceNode.Document(), FirstChildNamed(instanceNode.Raw(), "layers"));
    XmlChildIter lit(layerList);
    for (XmlNode child; lit.Get(child); lit.Next()) {
        CWoxCompositeLayer layer;
        // A child of another name gets class 0 instead of being rejected, and WriteLayerXml writes
        // it back as "layer".
        layer.layerClass = GetTemplateClass(child.Name());
        // All six attributes must be present, though they may be empty. WriteLayerXml writes all
        // of them for the same reason, so an attribute added here must be added there too.
        layer.ref = XmlRequiredAttr(child, "ref");
        layer.anchorname1 = XmlRequiredAttr(child, "anchorname1");
        layer.anchorname2 = XmlRequiredAttr(child, "anchorname2");
        layer.type = XmlRequiredAttr(child, "type");
        layer.studs = XmlRequiredAttr(child, "studs");
        layer.spacepre = XmlRequiredAttr(child, "spacepre");
        layers.push_back(layer);
    }
    // Still a node inside the instance's own document, not a copy.
    options = XmlNode(instanceNode.Document(), FirstChildNamed(instanceNode.Raw(), "elemoptions"));
}

void CWoxElemTemplates::CParsedInstance::WriteLayerXml(const CWoxCompositeLayer& layer, std::string& text)
{
    const char* name = layer.layerClass == kTemplateClassBoarding ? "boarding" : "layer";
    text += "<";
    text += name;
    const std::pair<const char*, const std::string*> attributes[] = {
        {"ref", &layer.ref},   {"anchorname1", &layer.anchorname1}, {"anchorname2", &layer.anchorname2},
        {"type", &layer.type}, {"studs", &layer.studs},             {"spacepre", &layer.spacepre}};
    for (const auto& a : attributes) {
        text += " ";
        text += a.first;
        text += "=\"";
        text += XmlEscapeText(*a.second);
        text += "\"";
    }
    text += "></";
    text += name;
    text += ">\n";
}

// Starts from a copy of the node, so attributes and children this code does not know survive. The
// three parts held in fields are then removed and written anew from the fields, each behind the
// children already there. An empty list or empty options leave no element at all.
XmlNode CWoxElemTemplates::CParsedInstance::BuildXml() const
{
    XmlNode out;
    if (!XmlCopyNode(out, node))
        return out;
    pugi::xml_node raw = out.Raw();
    RemoveChildrenNamed(raw, "strings");
    if (!values.empty()) {
        std::string text = "<strings>\n";
        // The source is written as the bare name, not as the tag text it was read from:
        // "thickness;default=5" becomes "thickness", which Parse reads back to the same name.
        for (const CWoxTemplateTag& v : values)
            text += "<replace source=\"" + XmlEscapeText(v.name) + "\">" + XmlEscapeText(v.value) + "</replace>\n";
        text += "</strings>\n";
        AppendParsed(out, text);
    }
    RemoveChildrenNamed(raw, "layers");
    if (!layers.empty()) {
        std::string text = "<layers>\n";
        for (const CWoxCompositeLayer& layer : layers)
            WriteLayerXml(layer, text);
        text += "</layers>\n";
        AppendParsed(out, text);
    }
    RemoveChildrenNamed(raw, "elemoptions");
    if (!options.IsEmpty())
        raw.append_copy(options.Raw());
    return out;
}

// Only the exact value "1" means local; anything else counts as shared.
bool CWoxElemTemplates::CParsedInstance::IsLocal() const { return XmlFindAttr(node, "local") == "1"; }

bool CWoxElemTemplates::CParsedInstance::IsComposite() const
{
    return std::strcmp(node.Name(), "composite") == 0;
}

// Changes the object in place, so whoever holds a pointer to the instance sees the new content.
// The fields must change together, since BuildXml combines the node with the other three; a new
// field has to be copied here as well.
void CWoxElemTemplates::CParsedInstance::TakeContentOf(const CParsedInstance& other)
{
    node = other.node;
    values = other.values;
    layers = other.layers;
    options = other.options;
}

// --- expansion ---

void CWoxElemTemplates::ExpandInstance(const CParsedInstancePtr& instance, CWoxElemTemplates& store,
                                       XmlNode& documentNode, XmlNode& elemTypeNode, bool recurse)
{
    // Both results are emptied first and set only at the very end, so they stay empty when
    // anything below throws.
    documentNode = XmlNode();
    elemTypeNode = XmlNode();
    if (!instance)
        throw std::invalid_argument("CWoxElemTemplates::ExpandInstance: no instance");
    // 1.
    const std::string based = XmlRequiredAttr(instance->node, "based");
    // A missing template throws, whereas a layer whose instance is missing is passed over further
    // down.
    const CParsedTemplatePtr tpl = store.FindTemplate(based.c_str(), true);
    // 2.
    auto doc = std::make_shared<pugi::xml_document>();
    pugi::xml_node elemTypes = doc->append_child("woxbuilder").append_child("elem").append_child("elemtypes");
    // 3.
    XmlNode type = CParsedTemplate::ParseTags(tpl->node, instance->values);
    // The top element takes the name expected under "elemtypes", whatever the template's own was
    // called.
    type.Raw().set_name("elemtype");
    // 4.
    if (!instance->layers.empty()) {
        std::string text = "<layers>\n";
        for (const CWoxCompositeLayer& layer : instance->layers) {
            // The layer is listed before its instance is looked up, so its reference stays in the
            // type even when no instance is found.
            CParsedInstance::WriteLayerXml(layer, text);
            if (!recurse)
                continue;
            const CParsedInstancePtr layerInstance = store.FindInstance(layer.ref.c_str(), false);
            if (!layerInstance)
                continue;
            XmlNode layerDoc, layerType;
            // Expands one level only: the layers of a layer instance are listed in its type but
            // not expanded, which also keeps instances that refer to each other from recursing
            // without end. A composite C with layers A and B puts the types A, B, C into the
            // document, in that order. A layer referenced twice is added twice.
            ExpandInstance(layerInstance, store, layerDoc, layerType, false);
            elemTypes.append_copy(layerType.Raw());
        }
        text += "</layers>\n";
        AppendParsed(type, text);
    }
    // 5.
    if (!instance->options.IsEmpty()) {
        // The filtering below works on this copy, so the instance keeps its options of every
        // state.
        pugi::xml_node options = type.Raw().append_copy(instance->options.Raw());
        options.set_name("options");
        for (pugi::xml_node c = options.first_child(); c;) {
            // Fetched before the removal, which destroys the node and its link to the next one.
            pugi::xml_node next = c.next_sibling();
            if (c.type() != pugi::node_element || std::strcmp(c.attribute("state").value(), "1") != 0 ||
                !c.attribute("state"))
                options.remove_child(c);
            c = next;
        }
    }
    // 6.
    pugi::xml_node placed = elemTypes.append_copy(type.Raw());
    documentNode = XmlNode(doc, doc->document_element());
    // Must be the placed copy: the type built above lives in a document of its own. Both results
    // share the new document.
    elemTypeNode = XmlNode(doc, placed);
}
