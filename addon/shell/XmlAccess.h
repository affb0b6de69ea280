#pragma once
// The add-on's layer over the XML DOM (pugixml): handles to element nodes that keep their
// tree alive, look-ups by path with attribute and index predicates, attribute and text
// reads, iteration over children, deep copies, and XMLException, which carries the node at
// fault and shows its XML in the message.
//
// Texts are 8-bit in the host code page throughout: documents are parsed without UTF-8
// validation, and character references are turned into code-page bytes.
//
// Path grammar (no escapes): steps separated by "/" or "->"; a step may end in a predicate,
// either [@attr='value'] (the first child whose attribute equals the value exactly) or [n]
// (the n-th child of that name, counted from 1). Element and attribute names compare
// without regard to case. A name or value put into a path must pass XmlIsSafePathValue.

#include <memory>
#include <stdexcept>
#include <string>

#include <pugixml.hpp>

#include "shell/TextUtils.h"

// A handle to an element node of a parsed tree, or an empty handle. Copies share the tree;
// the tree lives while any handle to it exists.
class XmlNode {
public:
    XmlNode() = default;
    // Handles refer to elements only: any other kind of node gives an empty handle.
    XmlNode(std::shared_ptr<pugi::xml_document> doc, pugi::xml_node node);

    bool IsEmpty() const { return !node_; }
    explicit operator bool() const { return !IsEmpty(); }
    bool operator==(const XmlNode& other) const { return node_ == other.node_; }
    bool operator!=(const XmlNode& other) const { return !(*this == other); }

    // The element name; "" for an empty handle.
    const char* Name() const;
    // The parent element; empty for the document's top element.
    XmlNode Parent() const;
    // The topmost element above this one (itself when it has no parent element).
    XmlNode Top() const;
    // Both walk the children from the first: loops over children use XmlChildIter.
    int ChildCount() const;
    // The child element at a 0-based index, or an empty handle.
    XmlNode Child(int index) const;
    // The element written as compact XML text; "" for an empty handle.
    std::string ToXml() const;

    pugi::xml_node Raw() const { return node_; }
    const std::shared_ptr<pugi::xml_document>& Document() const { return doc_; }

private:
    std::shared_ptr<pugi::xml_document> doc_;
    pugi::xml_node node_;
};

class XMLException : public std::runtime_error {
public:
    XMLException(const std::string& message, XmlNode node) : std::runtime_error(message), node_(std::move(node)) {}
    // The node at fault; may be empty.
    const XmlNode& Node() const { return node_; }

private:
    XmlNode node_;
};

// Where and why a parse failed. Line and column count from 1 (bytes of the 8-bit text).
struct XmlParseError {
    int line = 0;
    int column = 0;
    std::string problem;
    // "line L column C: problem"
    std::string Message() const;
};

// The XML kit's global options, set once at start-up. Texts are 8-bit in the host code
// page; a text that starts with a byte-order mark is converted to it first when Unicode
// guessing is on; with UTF-8 validation a text that is not valid UTF-8 is refused; white
// space between elements is dropped unless told otherwise.
struct XmlKitOptions {
    bool guessUnicode = true;
    bool validateUtf8 = false;
    bool dropWhiteSpace = true;
};
void XmlSetKitOptions(const XmlKitOptions& options);
const XmlKitOptions& XmlGetKitOptions();

// Parses 8-bit text (as the kit's options say): white space between elements is dropped, there is no DTD processing,
// no entity other than the five predefined ones (and character references) is expanded,
// and nothing is fetched. Answers the top element named rootName (without regard to case),
// or the first top element when rootName is null; an empty handle with the error filled in
// when the text is not well-formed or has no such root.
XmlNode XmlParseText(const char* text, size_t length, const char* rootName, XmlParseError* error);
XmlNode XmlParseText(const std::string& text, const char* rootName, XmlParseError* error);

// The node at the path below the start node, or an empty handle; an empty path gives the
// start node. Never throws.
XmlNode XmlFindPath(const XmlNode& node, const char* path);
// As XmlFindPath, but a missing node raises XMLException "Path %s is missing.".
XmlNode XmlGetPath(const XmlNode& node, const char* path);

// The attribute's value, or "" when the node is empty or has no such attribute (the first
// attribute of that name, compared without regard to case, counts).
std::string XmlFindAttr(const XmlNode& node, const char* name);
// The attribute read as a decimal real (leading text only), or the default when "".
double XmlFindAttrNum(const XmlNode& node, const char* name, double defaultValue);
// As XmlFindAttr, but a missing attribute raises XMLException "XML-Attribute %s missing.".
std::string XmlGetAttr(const XmlNode& node, const char* name);
double XmlGetAttrNum(const XmlNode& node, const char* name);

// The node's first text (after XmlFindPath when a path is given), or null. With
// includeCdata a node without text answers the content of its first CDATA section. The
// pointer points into the tree and is valid while the tree lives.
const char* XmlGetText(const XmlNode& node, const char* path, bool includeCdata);

// A new, independent tree holding a copy of the node (an empty node gives an empty handle).
XmlNode XmlDeepCopy(const XmlNode& node);

// Raises XMLException: the formatted text (when a format is given) and a blank line, then
// the XML of the node and of its parent element (each cut to 1000 characters).
[[noreturn]] void ThrowXmlException(const XmlNode& node, const char* format, ...) WOX_PRINTF(2, 3);

// True when the text can stand as a step name or as a predicate value in a path and find
// what it says: not empty, at most kXmlMaxPathValue bytes, and without ' " [ ] / or "->".
// The path grammar has no escape, so callers refuse names that fail this.
constexpr size_t kXmlMaxPathValue = 200;
bool XmlIsSafePathValue(const char* text);

// Iterates over the child elements of one node.
class XmlChildIter {
public:
    XmlChildIter() = default;
    explicit XmlChildIter(const XmlNode& node) { Start(node); }

    void Reset();
    void Start(const XmlNode& node);
    // The child at the position: true, or false and an empty handle past the end.
    bool Get(XmlNode& child) const;
    void Next();

private:
    XmlNode node_;
    pugi::xml_node current_;  // the child at the index, null past the end
    int index_ = -1;          // -1: no node
};
