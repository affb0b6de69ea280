#pragma once
// Element options and corners: the option and corner documents of a layer (stored on the
// layer object as the block "WXEU", the defaults for new elements as the preference "WESE"),
// the definitions of the elements settings file (elem/options/option, elem/corners/corner)
// bound to their Lua scripts, and the two passes that apply them while planks are made.
//
// Block "WXEU" / "WESE", little-endian, a string list:
//   0   i32  number of strings (2)
//   4   i32  total size in bytes, head and padding included
//   8   8    zero
//   16  per string: i32 length, then its bytes (no terminator): 0 the option document,
//       1 the corner document, each its formatted XML in UTF-8 ("" for an empty document)
//   end zero padding to a multiple of 8
//
// Ids are put into look-up paths whole: an id the path grammar cannot carry
// (XmlIsSafePathValue) is refused with an XMLException naming it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "shell/XmlAccess.h"

class CWoxElem;
class CWoxElemParentLua;
class DataBlockStore;

constexpr char kElemDefaultOptionsTag[4] = {'W', 'E', 'S', 'E'};

// first: the option document (root "elemoptions"), second: the corner document (root
// "elemcorners"); either may be empty.
using ElemXmlPair = std::pair<XmlNode, XmlNode>;

// Reads a block's payload: at least 16 bytes and a stated size within the payload, else two
// empty documents and false. A string that does not fit, or has a negative length, is empty;
// a document that does not parse is empty and its error added to errors.
bool ParseElemXmlBlock(const char* bytes, size_t size, ElemXmlPair& out, std::vector<std::string>* errors = nullptr);
// The payload as written.
std::string FormatElemXmlBlock(const ElemXmlPair& docs);
// From "WXEU" of the store, or from the preference "WESE" without one; false (two empty
// documents) when there is no block. A document that does not parse is logged.
bool ReadElemXmlBlocks(ElemXmlPair& out, const DataBlockStore* store);
// Into "WXEU" of the store (version 0), or into the preference "WESE" without one.
void WriteElemXmlBlocks(const ElemXmlPair& docs, DataBlockStore* store);

// The child of the root named child with [@id='id'] (without id the first child of that
// name); when missing and create is set, the root is made when empty (named rootName) and
// the child appended, with the id when given. True when it was found.
bool FindOrCreateXmlChild(XmlNode& root, const char* rootName, const char* child, const char* id, XmlNode& out,
                          bool create);
bool FindOrCreateElemOption(XmlNode& options, const char* id, XmlNode& out, bool create);
bool FindOrCreateElemCorner(ElemXmlPair& docs, int32_t n, XmlNode& out, bool create);
// Sets the corner's type (an empty id removes the entry); true when it changed.
bool SetElemCornerType(ElemXmlPair& docs, int32_t n, const char* typeId, XmlNode* out = nullptr);
// -1 no entry or no state, 1 state "1", 0 otherwise.
int32_t GetElemOptionState(const XmlNode& options, const char* id);
// The definition's type is "button".
bool IsOptionButton(const XmlNode& definition);
// The definition's ordernum (100 without).
int32_t GetOptionOrder(const XmlNode& definition);

// An option or corner definition bound to its script.
class COptionBase {
public:
    static COptionBase InitOption();
    static COptionBase InitCorner();

    // Binds the node, makes a new script handler and runs the node's script child
    // (XMLException "Path script is missing." without one).
    void SetNode(const XmlNode& node);
    // The definition of the id in the elements settings document, bound; false when none.
    bool FindById(const char* id);
    const XmlNode& Node() const { return node_; }
    bool IsOption() const { return option_; }
    // std::runtime_error "COptionBase::GetLua()" when not bound.
    CWoxElemParentLua& GetLua() const;

    bool HasSettings() const;
    // The script's GetName(prefix, name) when it answers a text, else the name attribute.
    std::string GetName(const char* prefix) const;
    // The script's Settings on the entry's text; a text answered is stored escaped into the
    // entry (true); nil answers false; a failing call raises XMLException "Lua: %s".
    bool RunSettings(XmlNode& entry) const;
    // Has("") with the layer current; false (result 0) when the call failed.
    bool CallHas(CWoxElem& layer, int32_t& result) const;
    // Calls the script's function (the re-apply chain around it); with cornerArgs the
    // function gets (settings text of corner n, the layer object's GUID text, n). A
    // definition met again in its own chain is passed over.
    void CallScript(CWoxElem& layer, int32_t n, const char* func, bool always, bool cornerArgs) const;
    void Set(CWoxElem& layer) const { CallScript(layer, 0, "Set", true, false); }
    void Reset(CWoxElem& layer) const { CallScript(layer, 0, "Reset", false, false); }
    void SetCorner(CWoxElem& master, int32_t n) const { CallScript(master, n, "Set", true, true); }
    void OnPlanksCreated(CWoxElem& cornerLayer, CWoxElem& plankLayer, int32_t n) const;

private:
    void CallScriptIn(CWoxElem& layer, int32_t n, const char* func, bool always, bool cornerArgs,
                      std::vector<XmlNode> chain) const;
    bool HasFunction(const char* name) const;

    XmlNode node_;
    std::shared_ptr<CWoxElemParentLua> lua_;
    const char* basePath_ = "elem/options/option";
    bool option_ = true;
};

// The settings text of the definition for the layer (without a layer the definition's own
// text): the entry of the layer's option document (the definition's idsettings, else its
// id) or corner n of its corner document, unescaped; "" without an entry.
std::string GetElemOptionText(const COptionBase& definition, CWoxElem* layer, int32_t n);

// The options of the layer's option document that are on: mode 0 those applied before stud
// spacing, 1 those after, 2 those re-applied on update (Reset, then Set). Errors are logged
// and the next option follows.
void ApplyOptions(const XmlNode& options, CWoxElem& layer, int32_t mode);
// The corners of the master layer's corner document after the planks of the plank layer
// were made, in their order, each with its own number.
void ApplyCornersPreSpacingPlanks(CWoxElem& master, CWoxElem& plankLayer);
