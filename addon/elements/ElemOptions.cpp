/*
 * Keeps the option and corner settings of a layer in two XML documents and runs the Lua scripts of
 * the matching definitions on that layer. A pass walks the entries of a document, binds each to
 * its definition by id, sorts them by order number and then calls the script with the entry's
 * text. Around a call the layer is made the script handler's current element and cleared again
 * afterwards, so scripts depend on that pairing. Each pass logs the error of a single entry and
 * goes on with the next.
 */
#include "elements/ElemOptions.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <stdexcept>

#include "GSGuid.h"
#include "elements/Elem.h"
#include "elements/ElemDoc.h"
#include "elements/ElemLua.h"
#include "elements/ElemParentLua.h"
#include "shell/DataBlockStore.h"
#include "shell/TextUtils.h"
#include "shell/WoxSettings.h"

namespace {

// The predicate path of the child with the id; XMLException naming an id the path
// grammar cannot carry.
std::string IdPath(const XmlNode& at, const char* child, const char* id)
{
    // The id is set between single quotes in the predicate, so it has to be checked before the
    // path is put together.
    if (!XmlIsSafePathValue(id))
        ThrowXmlException(at, "The id '%s' cannot be looked up", id);
    return std::string(child) + "[@id='" + id + "']";
}

std::string EntryText(const XmlNode& entry)
{
    const char* raw = XmlGetText(entry, nullptr, true);
    if (raw == nullptr)
        return std::string();
    // The first call only measures, the second fills the buffer. The extra byte leaves room for a
    // terminator, and the resize takes it off again.
    const size_t size = XmlUnescape(raw, nullptr, 0);
    std::string out(size + 1, '\0');
    XmlUnescape(raw, &out[0], out.size());
    out.resize(size);
    return out;
}

std::string Escaped(const char* text)
{
    // Measures first and fills second, in the same way as EntryText.
    const size_t size = XmlEscape(text, nullptr, 0);
    std::string out(size + 1, '\0');
    XmlEscape(text, &out[0], out.size());
    out.resize(size);
    return out;
}

std::string Cut(const char* text, size_t size)
{
    // Null gives an empty string. The size is counted in bytes.
    std::string s = text != nullptr ? text : "";
    if (s.size() > size)
        s.resize(size);
    return s;
}

// The option or corner entry of the layer, else empty.
XmlNode LayerEntry(CWoxElem& layer, bool option, const char* id, int32_t n)
{
    // Both look-ups below pass create as false, so asking for a setting does not add an entry to
    // the layer's documents.
    ElemXmlPair& docs = layer.XmlDocs();
    XmlNode out;
    if (option) {
        if (id != nullptr && id[0] != '\0')
            FindOrCreateElemOption(docs.first, id, out, false);
    } else {
        // A corner is found by its number alone; the id is not used.
        FindOrCreateElemCorner(docs, n, out, false);
    }
    return out;
}

}  // namespace

// --- documents

bool ReadElemXmlBlocks(ElemXmlPair& out, const DataBlockStore* store)
{
    // Emptied before the look-up, so the early return below hands back two empty documents.
    out = ElemXmlPair();
    const DataBlockHeader* head = nullptr;
    const char* bytes = store != nullptr ? store->Find(kElemOptionsTag, &head)
                                         : WoxSettings().ReadPref(kElemDefaultOptionsTag, &head, 1);
    // A negative size must be refused here, as the conversion to size_t below would turn it into a
    // huge length.
    if (bytes == nullptr || head == nullptr || head->size < 0)
        return false;
    // Parse errors are logged but do not change the answer: true means that a block was there, not
    // that both documents could be read.
    std::vector<std::string> errors;
    ParseElemXmlBlock(bytes, size_t(head->size), out, &errors);
    for (const std::string& e : errors)
        WoxSettings().LogException(std::runtime_error(e), "ReadElemXmlBlocks: a document of the element options is not read");
    return true;
}

void WriteElemXmlBlocks(const ElemXmlPair& docs, DataBlockStore* store)
{
    // Both documents go into one block. A caller that changes only one must still pass the other
    // as it was read, or it is lost.
    const std::string bytes = FormatElemXmlBlock(docs);
    if (store != nullptr)
        store->SetBlock(kElemOptionsTag, int32_t(bytes.size()), 0, bytes.data());
    else
        WoxSettings().WritePref(kElemDefaultOptionsTag, int32_t(bytes.size()), 0, bytes.data(), 1);
}

bool FindOrCreateXmlChild(XmlNode& root, const char* rootName, const char* child, const char* id, XmlNode& out,
                          bool create)
{
    // False is returned both for a missing child and for one just made. Callers that need to tell
    // them apart look at whether out is empty.
    out = XmlNode();
    const bool withId = id != nullptr;
    if (!root.IsEmpty()) {
        const std::string path = withId ? IdPath(root, child, id) : std::string(child);
        out = XmlFindPath(root, path.c_str());
        if (!out.IsEmpty())
            return true;
    } else if (withId && !XmlIsSafePathValue(id)) {
        // With an empty root there is nothing to search, but a bad id is still refused, so the
        // outcome does not depend on whether the document exists yet.
        ThrowXmlException(root, "The id '%s' cannot be looked up", id);
    }
    if (!create)
        return false;
    if (root.IsEmpty()) {
        // The caller's root is replaced by a node that shares ownership of the new document, which
        // keeps it alive after this function returns.
        auto doc = std::make_shared<pugi::xml_document>();
        pugi::xml_node top = doc->append_child(rootName);
        root = XmlNode(doc, top);
    }
    pugi::xml_node made = root.Raw().append_child(child);
    if (withId)
        made.append_attribute("id").set_value(id);
    out = XmlNode(root.Document(), made);
    return false;
}

bool FindOrCreateElemOption(XmlNode& options, const char* id, XmlNode& out, bool create)
{
    return FindOrCreateXmlChild(options, "elemoptions", "option", id, out, create);
}

bool FindOrCreateElemCorner(ElemXmlPair& docs, int32_t n, XmlNode& out, bool create)
{
    char name[32];
    // The number is part of the element name, so n = 3 looks for corner3 without an id. The id
    // attribute of that entry holds the corner's type instead.
    std::snprintf(name, sizeof name, "corner%d", int(n));
    return FindOrCreateXmlChild(docs.second, "elemcorners", name, nullptr, out, create);
}

bool SetElemCornerType(ElemXmlPair& docs, int32_t n, const char* typeId, XmlNode* out)
{
    XmlNode entry;
    const bool empty = typeId == nullptr || typeId[0] == '\0';
    // Creates only when there is a type to store, so clearing a corner that has no entry adds
    // nothing.
    FindOrCreateElemCorner(docs, n, entry, !empty);
    // Read before the attribute is written below, since the answer compares the old type with the
    // new one.
    const std::string old = XmlFindAttr(entry, "id");
    const bool hadId = !entry.IsEmpty() && entry.Raw().attribute("id");
    bool changed = false;
    if (!empty) {
        changed = !hadId || old != typeId;
        pugi::xml_attribute a = entry.Raw().attribute("id");
        if (!a)
            a = entry.Raw().append_attribute("id");
        a.set_value(typeId);
        if (out != nullptr)
            *out = entry;
    } else {
        // An entry without an id is still removed below, but that does not count as a change of
        // type.
        changed = hadId;
        if (!entry.IsEmpty())
            entry.Raw().parent().remove_child(entry.Raw());
        // The entry has just been taken out of its document, so the caller gets an empty node and
        // not a handle to it.
        if (out != nullptr)
            *out = XmlNode();
    }
    return changed;
}

int32_t GetElemOptionState(const XmlNode& options, const char* id)
{
    // The look-up takes its root by non-const reference, so it works on a copy of the handle.
    // Nothing is created.
    XmlNode root = options, entry;
    if (!FindOrCreateElemOption(root, id, entry, false) || !entry.Raw().attribute("state"))
        return -1;
    // Any text other than "1" counts as off.
    return XmlFindAttr(entry, "state") == "1" ? 1 : 0;
}

bool IsOptionButton(const XmlNode& definition) { return XmlFindAttr(definition, "type") == "button"; }

int32_t GetOptionOrder(const XmlNode& definition)
{
    const std::string text = XmlFindAttr(definition, "ordernum");
    // Text that is not a number gives 0 and so sorts ahead of the definitions without an order
    // number, which get 100.
    return text.empty() ? 100 : int32_t(std::atoi(text.c_str()));
}

// --- COptionBase

COptionBase COptionBase::InitOption() { return COptionBase(); }

COptionBase COptionBase::InitCorner()
{
    COptionBase c;
    // The path and the flag belong together: the path finds the definition, the flag decides which
    // of the layer's documents holds the settings.
    c.basePath_ = "elem/corners/corner";
    c.option_ = false;
    return c;
}

void COptionBase::SetNode(const XmlNode& node)
{
    node_ = node;
    // Each binding gets its own handler, and copies of this object share it. Running the script
    // defines the global functions that HasFunction looks for and the other methods call.
    lua_ = std::make_shared<CWoxElemParentLua>();
    const XmlNode script = XmlGetPath(node, "script");
    lua_->RunFromXml(script);
}

bool COptionBase::FindById(const char* id)
{
    CWoxElemDoc& doc = GetElemDoc();
    // Loaded before the tree is searched. CallScriptIn reads the same tree without loading it.
    doc.LoadElemTypes(true);
    if (!XmlIsSafePathValue(id))
        ThrowXmlException(doc.Tree(), "The id '%s' cannot be looked up", id);
    const std::string path = std::string(basePath_) + "[@id='" + id + "']";
    const XmlNode node = XmlFindPath(doc.Tree(), path.c_str());
    if (node.IsEmpty())
        return false;
    SetNode(node);
    return true;
}

CWoxElemParentLua& COptionBase::GetLua() const
{
    if (!lua_)
        throw std::runtime_error("COptionBase::GetLua()");
    return *lua_;
}

bool COptionBase::HasFunction(const char* name) const
{
    lua_State* L = GetLua().State();
    // lua_getglobal pushes one value even when the name is unknown, so the pop below is always
    // needed to keep the stack level.
    lua_getglobal(L, name);
    const bool is = lua_isfunction(L, -1);
    lua_pop(L, 1);
    return is;
}

bool COptionBase::HasSettings() const { return HasFunction("Settings"); }

std::string COptionBase::GetName(const char* prefix) const
{
    const std::string name = GetLangAttrText(node_, "name");
    char err[1024] = "";
    const char* result = nullptr;
    // A missing or failing GetName is not an error here; the name attribute is the fallback.
    if (GetLua().CallFunction(true, err, int(sizeof err), "GetName", "ss>s", prefix != nullptr ? prefix : "",
                              name.c_str(), &result) &&
        result != nullptr)
        return result;
    return name;
}

bool COptionBase::RunSettings(XmlNode& entry) const
{
    const std::string text = EntryText(entry);
    char err[1025] = "";
    const char* result = nullptr;
    if (!GetLua().CallFunction(true, err, int(sizeof err), "Settings", "s>S", text.c_str(), &result))
        ThrowXmlException(node_, "Lua: %s", Cut(err, 1024).c_str());
    if (result == nullptr)
        return false;
    // Escaped because EntryText unescapes when it reads. Without this, a text that itself contains
    // escape sequences would come back changed.
    const std::string escaped = Escaped(result);
    entry.Raw().text().set(escaped.c_str());
    return true;
}

bool COptionBase::CallHas(CWoxElem& layer, int32_t& result) const
{
    CWoxElemParentLua& lua = GetLua();
    lua.SetCurElem(&layer);
    int has = -1;
    char err[1024] = "";
    const bool ok = lua.CallFunction(true, err, int(sizeof err), "Has", "s>i", "", &has);
    // Cleared before the result is looked at, so the handler does not keep a pointer to the layer
    // after a failed call.
    lua.SetCurElem(nullptr);
    result = ok ? has : 0;
    return ok;
}

void COptionBase::CallScript(CWoxElem& layer, int32_t n, const char* func, bool always, bool cornerArgs) const
{
    CallScriptIn(layer, n, func, always, cornerArgs, {});
}

// Runs func with the re-apply children around it. If A lists B and B is on and present, the order
// is Reset of B, func of A, Set of B, and B's own children are handled the same way inside each
// call. The chain is passed by value, so it holds the path down to this definition and not
// everything visited in other branches.
void COptionBase::CallScriptIn(CWoxElem& layer, int32_t n, const char* func, bool always, bool cornerArgs,
                               std::vector<XmlNode> chain) const
{
    // 1.
    if (!always && !HasFunction(func))
        return;
    // 2. The definitions already in the chain are not followed again: a ring of re-apply
    // children would otherwise never end.
    chain.push_back(node_);
    // The children that were reset, kept in order so that step 6 can set the same ones again.
    std::vector<COptionBase> remembered;
    XmlChildIter it(node_);
    for (XmlNode child; it.Get(child); it.Next()) {
        if (std::strcmp(child.Name(), "reapply") != 0 || !child.Raw().attribute("id"))
            continue;
        const std::string id = XmlFindAttr(child, "id");
        // For a corner this is the entry of corner n whatever the child's id is, so that one state
        // decides for all its re-apply children.
        const XmlNode entry = LayerEntry(layer, option_, id.c_str(), n);
        if (entry.IsEmpty() || XmlFindAttr(entry, "state") != "1")
            continue;
        COptionBase other = option_ ? InitOption() : InitCorner();
        const std::string path = std::string(basePath_) + "[@id='" + id + "']";
        // For an option LayerEntry has already refused such an id. A corner's look-up does not use
        // the id, so it is checked here before the search.
        if (!XmlIsSafePathValue(id.c_str()))
            ThrowXmlException(child, "The id '%s' cannot be looked up", id.c_str());
        const XmlNode definition = XmlFindPath(GetElemDoc().Tree(), path.c_str());
        if (definition.IsEmpty() || std::find(chain.begin(), chain.end(), definition) != chain.end())
            continue;
        other.SetNode(definition);
        int32_t has = 0;
        // Has must both succeed and answer something other than 0. A child whose Has fails is
        // passed over without an error.
        if (other.CallHas(layer, has) && has != 0) {
            other.CallScriptIn(layer, n, "Reset", always, cornerArgs, chain);
            remembered.push_back(other);
        }
    }
    // 3.
    CWoxElemParentLua& lua = GetLua();
    lua.SetCurElem(&layer);
    // 4.
    char err[513] = "";
    bool ok = false;
    if (cornerArgs) {
        const std::string text = GetElemOptionText(*this, &layer, n);
        const std::string guid = GS::GuidToString(layer.Guid());
        ok = lua.CallFunction(true, err, int(sizeof err), func, "ssi", text.c_str(), guid.c_str(), int(n));
    } else {
        lua_State* L = lua.State();
        // The handler lives on between calls, so a gbCancel left from an earlier run has to be
        // wiped before this one.
        lua_pushnil(L);
        lua_setglobal(L, "gbCancel");
        const std::string text = GetElemOptionText(*this, &layer, 0);
        ok = lua.CallFunction(true, err, int(sizeof err), func, "s", text.c_str());
        // Tested before ok, so a cancelled script raises nothing even if its call failed. Step 6
        // is left out too, and the children reset in step 2 stay reset.
        if (lua.GetGlobalBool("gbCancel")) {
            lua.SetCurElem(nullptr);
            return;
        }
    }
    // 5.
    lua.SetCurElem(nullptr);
    // Raised only after the current element is cleared. The throw also skips step 6.
    if (!ok)
        ThrowXmlException(node_, "Lua: %s", Cut(err, 512).c_str());
    // 6.
    for (const COptionBase& other : remembered)
        other.CallScriptIn(layer, n, "Set", always, cornerArgs, chain);
}

void COptionBase::OnPlanksCreated(CWoxElem& cornerLayer, CWoxElem& plankLayer, int32_t n) const
{
    // The function is optional, so a corner script without it is no error.
    if (!HasFunction("OnPlanksCreated"))
        return;
    CWoxElemParentLua& lua = GetLua();
    // The settings come from the corner layer, while the GUID, the layer type and the current
    // element are those of the plank layer.
    const std::string text = GetElemOptionText(*this, &cornerLayer, n);
    const std::string guid = GS::GuidToString(plankLayer.Guid());
    // strnlen stops at the end of the array, so a type that fills the whole field without a
    // terminator is not read past its end.
    const std::string layerType(plankLayer.Settings().layerType,
                                strnlen(plankLayer.Settings().layerType, sizeof plankLayer.Settings().layerType));
    lua.SetCurElem(&plankLayer);
    char err[1025] = "";
    const bool ok = lua.CallFunction(true, err, int(sizeof err), "OnPlanksCreated", "sssi", text.c_str(), guid.c_str(),
                                     layerType.c_str(), int(n));
    lua.SetCurElem(nullptr);
    if (!ok)
        ThrowXmlException(node_, "Lua: %s", Cut(err, 1024).c_str());
}

std::string GetElemOptionText(const COptionBase& definition, CWoxElem* layer, int32_t n)
{
    // 1.
    if (layer == nullptr)
        return EntryText(definition.Node());
    // Stays empty for a corner, which is found by n. For an option idsettings goes first, so
    // several definitions can share one entry: id "7" with idsettings "3" reads the settings of
    // option 3.
    std::string key;
    if (definition.IsOption()) {
        key = XmlFindAttr(definition.Node(), "idsettings");
        if (key.empty())
            key = XmlFindAttr(definition.Node(), "id");
    }
    const XmlNode entry = LayerEntry(*layer, definition.IsOption(), key.c_str(), n);
    // 2.
    return EntryText(entry);
}

// --- passes

void ApplyOptions(const XmlNode& options, CWoxElem& layer, int32_t mode)
{
    // 1.
    std::vector<COptionBase> taken;
    XmlChildIter it(options);
    for (XmlNode entry; it.Get(entry); it.Next()) {
        if (XmlFindAttr(entry, "state") != "1" || !entry.Raw().attribute("id"))
            continue;
        // The try is inside the loop, so a bad id or a broken script costs only its own entry.
        try {
            COptionBase option = COptionBase::InitOption();
            if (!option.FindById(XmlFindAttr(entry, "id").c_str()))
                continue;
            const XmlNode& d = option.Node();
            // Mode 0 takes the definitions marked prespacing. Mode 1 takes the others, including
            // those with no applystate, because both sides of the comparison are then false. Mode
            // 2 ignores applystate.
            const bool take = mode == 2 ? XmlFindAttr(d, "reapplyupdate") == "1"
                                        : (XmlFindAttr(d, "applystate") == "prespacing") == (mode == 0);
            if (take)
                taken.push_back(option);
        } catch (const std::exception& e) {
            WoxSettings().LogException(e, "ApplyOptions/Parse: Skipping element option when creating planks");
        }
    }
    // 2.
    std::stable_sort(taken.begin(), taken.end(), [](const COptionBase& a, const COptionBase& b) {
        // The sort is stable, so options with equal order numbers keep the order of the document.
        return GetOptionOrder(a.Node()) < GetOptionOrder(b.Node());
    });
    // 3.
    for (const COptionBase& option : taken) {
        // Set and Reset run only after the walk over the entries has ended. If Reset throws, the
        // Set of that option is skipped as well.
        try {
            if (mode == 2)
                option.Reset(layer);
            option.Set(layer);
        } catch (const std::exception& e) {
            WoxSettings().LogException(e, "ApplyOptions/Set: Skipping element option when creating planks");
        }
    }
}

void ApplyCornersPreSpacingPlanks(CWoxElem& master, CWoxElem& plankLayer)
{
    ElemXmlPair& docs = master.XmlDocs();
    // 1.
    std::vector<std::pair<COptionBase, int32_t>> taken;
    XmlChildIter it(docs.second);
    for (XmlNode entry; it.Get(entry); it.Next()) {
        const char* name = entry.Name();
        // An entry needs a type id and a name starting with corner. Unlike in ApplyOptions, no
        // state is asked for.
        if (!entry.Raw().attribute("id") || std::strncmp(name, "corner", 6) != 0)
            continue;
        const char* digits = name + 6;
        // Only plain digits may follow, so corner12 gives 12 while corner and corner1a are passed
        // over. Nine digits at most keep the value within int32_t.
        if (digits[0] == '\0' || std::strspn(digits, "0123456789") != std::strlen(digits) || std::strlen(digits) > 9)
            continue;
        const int32_t n = int32_t(std::atoi(digits));
        // Corner numbers start at 1, so names such as corner0 or corner00 are left out.
        if (n == 0)
            continue;
        try {
            COptionBase corner = COptionBase::InitCorner();
            if (corner.FindById(XmlFindAttr(entry, "id").c_str()))
                taken.emplace_back(corner, n);
        } catch (const std::exception& e) {
            WoxSettings().LogException(e,
                                       "ApplyCornersPreSpacingPlanks/Parse: Skipping element option when creating planks");
        }
    }
    // 2.
    std::stable_sort(taken.begin(), taken.end(), [](const auto& a, const auto& b) {
        // Corners with equal order numbers stay in document order and are not sorted by their
        // number.
        return GetOptionOrder(a.first.Node()) < GetOptionOrder(b.first.Node());
    });
    // 3.
    for (const auto& [corner, n] : taken) {
        try {
            // The master supplies the corner's settings, and the script works on the plank layer.
            corner.OnPlanksCreated(master, plankLayer, n);
        } catch (const std::exception& e) {
            WoxSettings().LogException(e, "ApplyCornersPreSpacingPlanks/Set: Skipping element option when creating planks");
        }
    }
}
