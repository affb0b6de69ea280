/*
 * Loads settings documents, answers look-ups in them and traces a node back to the file it came
 * from. Load settles the tree, then registers it and stores the file's time; the path look-ups
 * start from that tree. Documents share one registry of weak references, which FindDocOfNode
 * searches so that a failed look-up can be logged with its file. The language look-ups read the
 * language code from the configuration record at each call and keep no copy of it.
 */
#include "shell/XmlBase.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "IOFiles.h"
#include "shell/ApiForward.h"
#include "shell/FileUtils.h"
#include "shell/Messages.h"
#include "shell/WoxEnv.h"
#include "shell/WoxSettings.h"

namespace {

constexpr const char* kEmptyDocument = "<woxbuilder><dummy_empty></dummy_empty></woxbuilder>";
constexpr uint32_t kChangeTestInterval = 1000;

// Trees are told apart by their document; a tree a document no longer holds stays
// registered while handles to it live, so that errors on its nodes still name the file.
struct RegistryEntry {
    // Weak, so that the registry by itself does not keep a tree alive.
    std::weak_ptr<pugi::xml_document> tree;
    // Only compared, never followed. A later tree may get the same address once this one is gone,
    // so FindDocOfNode also tests that the entry has not expired.
    const pugi::xml_document* raw;
    CWoxXmlBase* doc;
};

// Never destroyed: documents that are globals unregister themselves at exit, in whatever
// order the globals go.
std::vector<RegistryEntry>& Registry()
{
    static auto* registry = new std::vector<RegistryEntry>;
    return *registry;
}

// Parsed anew at each call: if failed documents shared one tree, the registry could not tell which
// of them a node belongs to.
XmlNode EmptyDocument()
{
    return XmlParseText(kEmptyDocument, std::strlen(kEmptyDocument), "woxbuilder", nullptr);
}

// Goes by the last dot: "doors.xml" gives "doors_custom.xml" and "a.b.xml" gives "a.b_custom.xml".
// Without a dot the suffix goes at the end.
std::string CustomTwinName(const std::string& name)
{
    size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return name + "_custom";
    return name.substr(0, dot) + "_custom" + name.substr(dot);
}

}  // namespace

uint32_t HostTickCount()
{
    uint32_t ticks = 0;
    if (GetTickCount(&ticks) != NoError)
        return 0;
    return ticks;
}

CWoxXmlBase::CWoxXmlBase() = default;

// One document can have several entries, since a reload adds the new tree while handles may still
// hold the old one. All of them must go, or FindDocOfNode could return a dangling pointer.
CWoxXmlBase::~CWoxXmlBase()
{
    auto& r = Registry();
    r.erase(std::remove_if(r.begin(), r.end(), [this](const RegistryEntry& e) { return e.doc == this; }), r.end());
}

// Call it after tree_ has its final value. Entries of trees that are gone are swept out here, so
// reloads do not pile them up, and a tree already entered for this document is not entered twice.
void CWoxXmlBase::Register()
{
    auto& r = Registry();
    r.erase(std::remove_if(r.begin(), r.end(), [](const RegistryEntry& e) { return e.tree.expired(); }), r.end());
    const pugi::xml_document* raw = tree_.Document().get();
    if (raw == nullptr)
        return;
    for (const RegistryEntry& e : r)
        if (e.raw == raw && e.doc == this)
            return;
    r.push_back({tree_.Document(), raw, this});
}

void CWoxXmlBase::StoreTimes()
{
    fileTime_ = path_.empty() ? 0 : IO::GetModificationTimeNs(path_);
    lastCheck_ = HostTickCount();
    changed_ = 0;
}

// Lets go of this document's handle only: nodes held elsewhere keep the tree alive and its
// registry entry valid.
void CWoxXmlBase::Free() { tree_ = XmlNode(); }

int CWoxXmlBase::Load(const char* path, std::string& errorText)
{
    path_ = path != nullptr ? path : "";
    dataFileName_.clear();
    // Set before the file is read, so that both failure exits leave the empty document in place.
    // Each exit then registers it and stores the time, so IsFileChanged compares with this
    // attempt.
    tree_ = EmptyDocument();
    char* text = ReadTextFileAnsi(path_.c_str(), true);
    if (text == nullptr) {
        Register();
        StoreTimes();
        errorText = WoxSettings().FormatResStdString(65, path_.c_str());
        return 1;
    }
    XmlParseError error;
    XmlNode root = XmlParseText(text, std::strlen(text), "woxbuilder", &error);
    // The buffer belongs to this function; freeing it before the result is judged covers both
    // exits.
    std::free(text);
    if (root.IsEmpty()) {
        Register();
        StoreTimes();
        errorText = WoxSettings().FormatResStdString(12, path_.c_str(), error.line, error.column) + " " + error.problem;
        return 2;
    }
    tree_ = root;
    Register();
    StoreTimes();
    return 0;
}

// Only result 1 falls back to the plain file. A custom file that exists but does not parse gives 2
// and hides the plain one. The name is stored last because Load clears it.
int CWoxXmlBase::LoadDataFile(const char* name, std::string& errorText)
{
    std::string path;
    WoxSettings().FindDataFile(CustomTwinName(name).c_str(), path);
    int result = Load(path.c_str(), errorText);
    if (result == 1) {
        WoxSettings().FindDataFile(name, path);
        result = Load(path.c_str(), errorText);
    }
    dataFileName_ = name;
    return result;
}

// A difference of exactly 1000 ms still repeats the last answer; 1001 tests the file. Across the
// wrap, lastCheck_ 4294967000 and now 200 give 496, so no test yet.
bool CWoxXmlBase::IsFileChanged()
{
    uint32_t now = HostTickCount();
    // Unsigned difference: right across a wrap-around of the clock too.
    if (uint32_t(now - lastCheck_) <= kChangeTestInterval)
        return changed_ != 0;
    lastCheck_ = now;
    if (changed_ == 0 && IO::GetModificationTimeNs(path_) != fileTime_)
        changed_ = 1;
    return changed_ != 0;
}

XmlNode CWoxXmlBase::GetTagSafe(const char* path) { return GetTagSafe(tree_, path); }

XmlNode CWoxXmlBase::GetTagSafe(const XmlNode& start, const char* path)
{
    try {
        return XmlGetPath(start, path);
    } catch (const std::exception& e) {
        // The document holding the start node decides whether to report. With no such document, as
        // for an empty start node, the failure is logged without a file.
        CWoxXmlBase* doc = FindDocOfNode(start);
        if (doc == nullptr) {
            WoxSettings().LogException(e, "CWoxXmlBase::GetTagSafe");
        } else if (!doc->ReportsOff()) {
            const char* file = "(unknown)";
            if (const auto* xe = dynamic_cast<const XMLException*>(&e)) {
                CWoxXmlBase* owner = FindDocOfNode(xe->Node());
                if (owner != nullptr)
                    file = owner->Path().c_str();
            }
            WoxSettings().LogException(e, "Related file: %s", file);
        }
        return XmlNode();
    }
}

std::string CWoxXmlBase::GetMiscSetting(const char* name, const char* attribute, const char* defaultValue)
{
    std::string path = std::string("settings/misc/") + (name != nullptr ? name : "");
    XmlNode node = XmlFindPath(tree_, path.c_str());
    std::string value = XmlFindAttr(node, attribute);
    if (value.empty())
        return defaultValue != nullptr ? defaultValue : "";
    return value;
}

// An attribute that is present but does not start with a number gives 0, not the default: "12mm"
// reads as 12, "abc" as 0.
double CWoxXmlBase::GetMiscSettingNum(const char* name, const char* attribute, double defaultValue)
{
    std::string value = GetMiscSetting(name, attribute, nullptr);
    return value.empty() ? defaultValue : std::atof(value.c_str());
}

XmlNode CWoxXmlBase::GetLangText(const char* path, std::string& text, bool required)
{
    XmlNode node = XmlFindPath(tree_, path);
    if (node.IsEmpty()) {
        if (required)
            ThrowXmlException(XmlNode(), "XML-path %s is missing", path);
        return XmlNode();
    }
    const char* lang = WoxEnvOwn().ConfigRecord().langCode;
    XmlNode chosen;
    XmlChildIter it(node);
    for (XmlNode child; it.Get(child); it.Next()) {
        if (std::strcmp(child.Name(), "text") != 0)
            continue;
        // The first "text" child is taken provisionally and replaced by any later one whose
        // language matches; with several matches the last one wins.
        if (chosen.IsEmpty() || StrCmpNoCase(XmlFindAttr(child, "lang").c_str(), lang) == 0)
            chosen = child;
    }
    const char* value = chosen.IsEmpty() ? nullptr : XmlGetText(chosen, nullptr, false);
    if (value == nullptr) {
        if (required)
            ThrowXmlException(node, "Cannot find text from %s", path);
        return XmlNode();
    }
    text = value;
    StrReplaceAll(text, "\\n", "\n");
    StrReplaceAll(text, "\\t", "\t");
    return node;
}

CWoxXmlBase* FindDocOfNode(const XmlNode& node)
{
    const pugi::xml_document* raw = node.Document().get();
    if (raw == nullptr || node.IsEmpty())
        return nullptr;
    for (const RegistryEntry& e : Registry())
        if (e.raw == raw && !e.tree.expired())
            return e.doc;
    return nullptr;
}

// The language attribute is sought through the whole node before the plain one, so for "title" and
// "fin" a "title_fin" wins wherever it stands, even when its value is empty. The value is left as
// it was on false.
bool GetLangAttr(const XmlNode& node, const char* name, std::string& value)
{
    if (node.IsEmpty() || name == nullptr)
        return false;
    std::string langName = std::string(name) + "_" + WoxEnvOwn().ConfigRecord().langCode;
    for (const std::string& n : {langName, std::string(name)}) {
        for (pugi::xml_attribute a = node.Raw().first_attribute(); a; a = a.next_attribute()) {
            if (StrCmpNoCase(a.name(), n.c_str()) == 0) {
                value = a.value();
                return true;
            }
        }
    }
    return false;
}

std::string GetLangAttrText(const XmlNode& node, const char* name)
{
    std::string value;
    return GetLangAttr(node, name, value) ? value : std::string();
}

XmlNode GetPrintSettings(CWoxXmlBase& document)
{
    XmlNode node = document.GetTagSafe("settings/misc/print");
    if (!node.IsEmpty())
        return node;
    static const char kDefaults[] =
        "<print layoutname=\"Elem drawing &lt;elemid&gt;\" frame=\"1\" masterland=\"A4 Wall drawing\" "
        "masterlandxsize=\"297\" masterlandysize=\"210\" masterport=\"A4 Wall drawing portrait\" "
        "masterportxsize=\"210\" masterportysize=\"297\"></print>";
    // The defaults get a tree of their own that is not registered, so FindDocOfNode answers null
    // for this node. The length leaves out the terminating zero.
    return XmlParseText(kDefaults, sizeof kDefaults - 1, "print", nullptr);
}

bool CheckPathValue(const char* value, const char* what, const char* fileName)
{
    if (XmlIsSafePathValue(value))
        return true;
    WoxSettings().LogElemPrintf(nullptr,
                                "%s: %s \"%s\" cannot be used: it must not be empty or longer than %d characters, "
                                "nor hold quotes, \"[\", \"]\", \"/\" or \"->\".",
                                fileName != nullptr && *fileName != 0 ? fileName : "(unknown)", what,
                                value != nullptr ? value : "", int(kXmlMaxPathValue));
    return false;
}
