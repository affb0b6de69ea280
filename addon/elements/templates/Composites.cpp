// Composites and layer types: the slot table, the test an instance must pass, the numbering
// of slot types, rebasing on a template and the instance's id, stamp and storage place.

#include <cstdlib>
#include <cstring>

#include "elements/ElemDoc.h"
#include "elements/templates/ElemTemplates.h"
#include "shell/TextUtils.h"
#include "shell/WoxSettings.h"

namespace {

// Indexed by slot number, so the order must match the slot constants. No name is the start of
// another; the prefix match in GetCompositeSlot relies on that.
const char* const kSlotNames[kCompositeSlotCount] = {"finish_ext", "extstud",      "boarding_ext", "core",
                                                     "intstud",    "boarding_int", "finish_int",   "UNKNOWN"};

// The attribute of that name (without regard to case) set to the text, added when missing.
void SetNodeAttr(const XmlNode& node, const char* name, const std::string& text)
{
    pugi::xml_node raw = node.Raw();
    if (!raw)
        return;
    // Searched by hand because pugixml's own look-up minds case: an existing "Based" would
    // otherwise gain a second attribute "based".
    for (pugi::xml_attribute a : raw.attributes())
        if (StrCmpNoCase(a.name(), name) == 0) {
            a.set_value(text.c_str());
            return;
        }
    raw.append_attribute(name).set_value(text.c_str());
}

// A number held as text: its leading decimal number, 0 without one.
double LeadingNumber(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

void AddMessage(std::string& message, const std::string& text)
{
    if (!message.empty())
        message += "\n";
    message += text;
}

}  // namespace

const char* GetCompositeSlotName(int32_t slot)
{
    return slot >= 0 && slot < kCompositeSlotCount ? kSlotNames[slot] : kSlotNames[kCompositeSlotUnknown];
}

// Only the start of the text is compared, with regard to case, so the numbered types that
// AssignLayerTypes writes, such as "extstud2", still find their slot. Null reads as empty text and
// gives the unknown slot.
int32_t GetCompositeSlot(const char* type)
{
    const char* text = type != nullptr ? type : "";
    for (int32_t i = 0; i < kCompositeSlotCount; ++i)
        if (std::strncmp(text, kSlotNames[i], std::strlen(kSlotNames[i])) == 0)
            return i;
    return kCompositeSlotUnknown;
}

std::string GetCompositeSlotDisplayName(int32_t slot)
{
    const std::string names = WoxSettings().GetResStdString(168);
    size_t begin = 0;
    // Steps past one comma for each slot: slot 2 of "a,b,c" ends at "c". When the commas run out,
    // begin becomes npos, the piece stays empty and the internal name is answered.
    for (int32_t i = 0; i < slot && begin != std::string::npos; ++i) {
        begin = names.find(',', begin);
        if (begin != std::string::npos)
            ++begin;
    }
    std::string piece;
    if (begin != std::string::npos)
        piece = names.substr(begin, names.find(',', begin) - begin);
    return piece.empty() ? GetCompositeSlotName(slot) : piece;
}

// Checks everything without stopping at the first failure, so message collects one line for each
// problem found. The instance passes when message is still empty at the end.
bool CWoxElemTemplates::CParsedInstance::Validate(CWoxElemTemplates& store, std::string& message) const
{
    CWoxSettings& settings = WoxSettings();
    // 1.
    message.clear();
    const std::string id = XmlRequiredAttr(node, "id");
    // 2.
    bool used = !GetElemDoc().FindElemTypeById(id.c_str()).IsEmpty();
    // The instance may already be in the store, so it is left out by address; otherwise it would
    // clash with its own id.
    for (const CParsedInstancePtr& other : store.Instances())
        used = used || (other.get() != this && other->Id() == id);
    if (used)
        AddMessage(message, settings.FormatResStdString(171, id.c_str()));
    // 3.
    if (id.empty())
        AddMessage(message, settings.GetResStdString(180));
    // 4. Values as written: a reference reads as 0.
    for (const CWoxTemplateTag& v : values) {
        // An empty matid passes; one that is set must name a known material. For the sizes, text
        // that does not start with a number reads as 0 and is reported, while "12.5mm" reads as
        // 12.5 and passes.
        if (v.name == "matid" && !v.value.empty() && !settings.BlocksXml().FindMaterial(v.value.c_str()))
            AddMessage(message, settings.FormatResStdString(175, v.value.c_str()));
        else if (v.name == "thickness" && LeadingNumber(v.value) < 0.0001)
            AddMessage(message, settings.GetResStdString(177));
        else if ((v.name == "boardwidth" || v.name == "boardheight") && LeadingNumber(v.value) < 0.0001)
            AddMessage(message, settings.GetResStdString(178));
    }
    // 5.
    if (!layers.empty()) {
        // One layer of unknown type is enough to fail, and one anchor name on one layer is enough
        // to pass. Each message appears once for the whole composite.
        bool unknown = false, anchored = false;
        for (const CWoxCompositeLayer& layer : layers) {
            unknown = unknown || GetCompositeSlot(layer.type.c_str()) == kCompositeSlotUnknown;
            anchored = anchored || !layer.anchorname1.empty() || !layer.anchorname2.empty();
        }
        if (unknown)
            AddMessage(message, settings.GetResStdString(187));
        if (!anchored)
            AddMessage(message, settings.GetResStdString(179));
    }
    return message.empty();
}

// Rewrites the layer types as slot names, numbered where a slot occurs more than once. For
// extstud, extstud, core, intstud the result is extstud3, extstud2, core, intstud. Text after a
// known slot name is dropped, so running it again gives the same names.
void CWoxElemTemplates::CParsedInstance::AssignLayerTypes()
{
    // 1.
    std::vector<int32_t> slots;
    int32_t count[kCompositeSlotCount] = {};
    // With several cores the last one counts; without one the numbering starts from the first
    // layer.
    size_t core = 0;
    for (size_t i = 0; i < layers.size(); ++i) {
        slots.push_back(GetCompositeSlot(layers[i].type.c_str()));
        ++count[slots.back()];
        if (slots.back() == kCompositeSlotCore)
            core = i;
    }
    // 2. From the core outwards on both sides, so the layer nearer the core gets 2.
    int32_t running[kCompositeSlotCount];
    for (int32_t& r : running)
        r = 2;
    auto rename = [&](size_t i) {
        const int32_t s = slots[i];
        layers[i].type = GetCompositeSlotName(s);
        if (count[s] >= 2)
            layers[i].type += std::to_string(running[s]++);
    };
    // The loop below starts at index core, which is 0 here even without layers, so an empty list
    // must leave first.
    if (layers.empty())
        return;
    // Counts from core down to 0; the test comes before the decrement takes effect, so the
    // unsigned index is never used after wrapping.
    for (size_t i = core + 1; i-- > 0;)
        rename(i);
    for (size_t i = core + 1; i < layers.size(); ++i)
        rename(i);
}

// Answers the template's position counted from 1, so that 0 can mean not found. Values the
// instance already has are kept, and missing is written only on failure.
int32_t CWoxElemTemplates::CParsedInstance::RebaseOnNamedTemplate(const std::vector<CParsedTemplatePtr>& templates,
                                                                   std::string& missing)
{
    const std::string based = XmlFindAttr(node, "based");
    for (size_t i = 0; i < templates.size(); ++i)
        if (templates[i]->Id() == based) {
            RebaseOnTemplate(*templates[i], false);
            return int32_t(i) + 1;
        }
    missing = "Cannot find element template " + based + " from current data-folder.";
    return 0;
}

void CWoxElemTemplates::CParsedInstance::RebaseOnTemplate(const CParsedTemplate& tpl, bool resetToDefaults)
{
    // 1.
    const std::vector<CWoxTemplateTag> old = values;
    // 2.
    SetNodeAttr(node, "based", tpl.Id());
    SetNodeAttr(node, "type", XmlFindAttr(tpl.node, "class"));
    // 3., 4.
    values.clear();
    for (const CWoxTemplateTag& tag : tpl.tags) {
        std::string name, type, def, prompt;
        ParseElemTemplateTag(tag.source, name, type, def, prompt, nullptr);
        CWoxTemplateTag entry;
        entry.source = tag.name;
        std::string unusedType, unusedDefault, unusedPrompt;
        ParseElemTemplateTag(tag.name, entry.name, unusedType, unusedDefault, unusedPrompt, nullptr);
        const CWoxTemplateTag* kept = CParsedTemplate::FindTag(old, tag.name);
        // The old value stays unless the tag is new to the instance, or a reset is asked for and
        // the tag has a default. A tag without a default therefore keeps its value even on a
        // reset.
        entry.value = kept == nullptr || (resetToDefaults && !def.empty()) ? TagDefaultText(def) : kept->value;
        values.push_back(entry);
    }
}

// Keeps the node's attribute and the value list in step. The attribute is added when missing, but
// a value is changed only where the instance already has that tag.
void CWoxElemTemplates::CParsedInstance::SetAttrAndValue(const char* attribute, const std::string& text)
{
    SetNodeAttr(node, attribute, text);
    if (CWoxTemplateTag* value = CParsedTemplate::FindTag(values, attribute))
        value->value = text;
}

void CWoxElemTemplates::CParsedInstance::SetId(const std::string& id) { SetAttrAndValue("id", id); }

void CWoxElemTemplates::CParsedInstance::SetIdStamp(const std::string& stamp) { SetAttrAndValue("idstamp", stamp); }

// Written to the node alone; the value list is left as it is.
void CWoxElemTemplates::CParsedInstance::SetLocal(bool local) { SetNodeAttr(node, "local", local ? "1" : "0"); }
