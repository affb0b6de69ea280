#pragma once
// The element template store: the templates of the elements document and the user's own
// element types made from them (instances), shared ones in the own-files folder and local
// ones in the project. The store belongs to the elements document (CWoxElemDoc).
//
// Texts are 8-bit (host code page) in memory; the user file and the project block "WEET"
// hold UTF-8. Instance ids are the `id` attribute as parsed, compared exactly; the list is
// sorted by id without regard to case (stable). Nothing here cuts a text short: ids, values
// and attribute texts are escaped whole when written.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "shell/XmlAccess.h"

struct CWoxPrefsRecord;
namespace UC {
class UC257;
}

// One tag of a template (source: the tag text between the brackets) or one value of an
// instance (source: the `source` attribute of its `replace` element).
struct CWoxTemplateTag {
    std::string source;
    std::string name;
    std::string value;
};

// One layer entry of a composite.
struct CWoxCompositeLayer {
    int32_t layerClass = 0;
    std::string ref;
    std::string anchorname1;
    std::string anchorname2;
    std::string type;
    std::string studs;
    std::string spacepre;
};

struct CWoxTemplateLoadCounts {
    int32_t added = 0;
    int32_t replaced = 0;
    int32_t skipped = 0;
};

// Classes of templates, instances and layer entries.
constexpr int32_t kTemplateClassLayer = 1;
constexpr int32_t kTemplateClassBoarding = 2;
constexpr int32_t kTemplateClassComposite = 4096;
// "layer" 1, "boarding" 2, "composite" 4096 (exact), anything else or null 0.
int32_t GetTemplateClass(const char* text);

// The composite slots, in order; a type belongs to the first slot whose name is a prefix of
// it, else to the last ("UNKNOWN").
constexpr int32_t kCompositeSlotCount = 8;
constexpr int32_t kCompositeSlotUnknown = 7;
constexpr int32_t kCompositeSlotCore = 3;
const char* GetCompositeSlotName(int32_t slot);
int32_t GetCompositeSlot(const char* type);
// The slot's display name: the slot's piece of the comma-separated string 168, or the
// slot's name when that piece is empty or missing.
std::string GetCompositeSlotDisplayName(int32_t slot);

// Parses a tag text (what stands between "[" and "]"): the name (up to the first ";",
// verbatim) and the keys type, default and prompt. Errors (an empty name, unknown keys) are
// collected in *error under the line "Bad element template tag %.400s". True when the name
// is not empty.
bool ParseElemTemplateTag(const std::string& tag, std::string& name, std::string& type, std::string& defaultValue,
                          std::string& prompt, std::string* error);
// The text a tag's default stands for. The default is a piece of the template's XML text
// (references such as "&amp;" kept whole by the parser above), so its references are
// decoded; a default that does not read as XML text is taken as it is.
std::string TagDefaultText(const std::string& defaultValue);
// The built-in prompt of a well-known tag name (exact match), or "".
const char* GetDefaultTagPrompt(const char* name, char* buffer, size_t size);
std::string GetDefaultTagPrompt(const std::string& name);

// The attribute's value (empty allowed); XMLException "XML-Attribute %s missing." when the
// node has no such attribute (names compared without regard to case).
std::string XmlRequiredAttr(const XmlNode& node, const char* name);

// The five XML characters as entities, line ends and tabs (and a text of blanks only) as
// character references: the whole text, so that it reads back the same.
std::string XmlEscapeText(const std::string& text);

// target becomes a copy of source in a tree of its own; false (target emptied) for an
// empty source.
bool XmlCopyNode(XmlNode& target, const XmlNode& source);

// The instance node's `id` as parsed ("" when it has none), into the buffer when one is
// given (cut to its size), and as a string.
char* GetInstanceId(const XmlNode& node, char* buffer, size_t size);
std::string GetInstanceId(const XmlNode& node);

class CWoxElemTemplates {
public:
    static constexpr const char* kUserTemplateFileName = "WoxbuilderOwnElems.xml";
    static constexpr const char* kOlderUserTemplateFileName = "WoxbuilderTemplates.xml";
    static constexpr size_t kMaxRecent = 20;

    class CParsedTemplate;
    class CParsedInstance;
    using CParsedTemplatePtr = boost::shared_ptr<CParsedTemplate>;
    using CParsedInstancePtr = boost::shared_ptr<CParsedInstance>;

    class CParsedTemplate {
    public:
        // Keeps the node and lists its tags, one per name in order of first appearance.
        // False when the template's text has an unterminated CDATA section.
        bool ScanTags(const XmlNode& templateNode);
        // The entry of that name in a tag or value list, or null.
        static const CWoxTemplateTag* FindTag(const std::vector<CWoxTemplateTag>& tags, const std::string& name);
        static CWoxTemplateTag* FindTag(std::vector<CWoxTemplateTag>& tags, const std::string& name);
        // The template's text with the values (or the tags' defaults) put in for its tags,
        // parsed: its top element. Throws XMLException on failure.
        static XmlNode ParseTags(const XmlNode& templateNode, const std::vector<CWoxTemplateTag>& values);
        // The same on the template's text: the substituted text (not parsed). Throws
        // XMLException, naming errorNode, for an unterminated CDATA section.
        static std::string SubstituteTags(const std::string& text, const std::vector<CWoxTemplateTag>& values,
                                          const XmlNode& errorNode);
        // The tag list of a template text; false for an unterminated CDATA section.
        bool ScanTagsInText(const std::string& text);

        // `templateid`; XMLException "XML-Attribute %s missing." without one.
        std::string Id() const { return XmlRequiredAttr(node, "templateid"); }

        XmlNode node;
        std::vector<CWoxTemplateTag> tags;
    };

    class CParsedInstance {
    public:
        // Reads the instance from its node (layer, boarding or composite); throws
        // XMLException on an unknown element name or a missing required attribute.
        void Parse(const XmlNode& instanceNode);
        // The instance as a node of a tree of its own: the node with regenerated strings,
        // layers and elemoptions children at its end.
        XmlNode BuildXml() const;
        // Appends one layer entry as a line of XML.
        static void WriteLayerXml(const CWoxCompositeLayer& layer, std::string& text);

        // A new instance of the template under the first free id "Untitled", "Untitled 2",
        // ...; throws XMLException when the built text does not parse.
        void InitNew(CWoxElemTemplates& store, const CParsedTemplate& tpl);
        // A copy of the source under the first free id "<id> - Copy", "<id> - Copy2", ...
        void CopyFrom(CWoxElemTemplates& store, const CParsedInstance& source);
        // Takes over another instance's node, values, layer entries and option node.
        void TakeContentOf(const CParsedInstance& other);

        // Tests the instance as the dialogs do; the messages, one per line, in message.
        bool Validate(CWoxElemTemplates& store, std::string& message) const;
        // Numbers the slot types of the layer entries from the core outwards.
        void AssignLayerTypes();
        // Bases the instance on the template: `based`, `type` and one value per tag of the
        // template (old values kept unless resetToDefaults and the tag has a default).
        void RebaseOnTemplate(const CParsedTemplate& tpl, bool resetToDefaults);
        // Rebases the instance (values kept) on the template of the list its `based` names.
        // Answers that template's place in the list counted from 1, or 0 with the message
        // naming the template in missing when the list has none of that id.
        int32_t RebaseOnNamedTemplate(const std::vector<CParsedTemplatePtr>& templates, std::string& missing);
        void SetId(const std::string& id);
        void SetIdStamp(const std::string& stamp);
        void SetLocal(bool local);

        std::string Id() const { return GetInstanceId(node); }
        bool IsLocal() const;
        bool IsComposite() const;

        XmlNode node;
        std::vector<CWoxTemplateTag> values;
        std::vector<CWoxCompositeLayer> layers;
        XmlNode options;

    private:
        void SetAttrAndValue(const char* attribute, const std::string& text);
    };

    CWoxElemTemplates();
    ~CWoxElemTemplates();
    CWoxElemTemplates(const CWoxElemTemplates&) = delete;
    CWoxElemTemplates& operator=(const CWoxElemTemplates&) = delete;

    // Reads the templates of the elements document, the shared instances of the user file,
    // the local ones of the project and (the first time) the recent list. Errors are logged.
    void Load();
    // Shared instances to the user file (written whole or not at all), local ones to the
    // project block "WEET" (always written).
    void Save();
    void SaveRecent();

    // The instances whose class shares a bit with the mask (layer 1, boarding 2, composite
    // 4096, from the element's name), in store order, into the list and the popup (value n
    // is entry n-1), each shown by its id as parsed (its XML references decoded once, not
    // again); the one whose id is selectId (exactly) is selected, else item 1. Nothing to
    // show: the single item "Empty" and an empty list.
    void FillInstancePopup(const char* selectId, std::vector<CParsedInstancePtr>& list, int32_t mask,
                           UC::UC257& popup) const;
    // The same over the templates (class from their `class` attribute), each shown by its
    // `templatename` in the interface language or else its `templateid`, selected by
    // `templateid`. "Empty" only when the store holds no template at all.
    void FillTemplatePopup(const char* selectId, std::vector<CParsedTemplatePtr>& list, int32_t mask,
                           UC::UC257& popup) const;
    // The composite element types dialog on the instance of that id (any id, or none). OK:
    // the store is saved, id becomes the composite current at that moment (empty when the
    // store holds no instance of it) and the answer is true. Cancel: the instances are put
    // back as they were before the dialog, id stays, false.
    bool RunCompositeDlg(std::string& id);

    CParsedTemplatePtr FindTemplate(const char* id, bool mustExist) const;
    // The instance of that id, or none (reported only with mustExist).
    CParsedInstancePtr FindInstance(const char* id, bool mustExist) const;

    bool MoveRecentToFront(const char* id);
    int32_t CleanRecentList();

    // Appends an instance list text (UTF-8) of the shared and/or local instances.
    void WriteInstances(std::string& text, bool writeShared, bool writeLocal) const;
    void ReplaceInstancesFromText(const char* utf8Text, bool clearFirst, CWoxTemplateLoadCounts* counts);
    void AddInstancesFromXml(const XmlNode& top, CWoxTemplateLoadCounts* counts);
    bool ImportFromFile(const char* path, std::string& message);
    bool DeleteInstance(const CParsedInstancePtr& instance, std::string& message);
    // A new shared instance of the template, or a copy of the source; appended unsorted.
    CParsedInstancePtr NewInstance(const CParsedInstancePtr& source, const CParsedTemplatePtr& tpl);

    // Expands the instance into a new document woxbuilder/elem/elemtypes holding its element
    // type last (with recurse, the element types of its layer instances before it): the
    // document's top node and the instance's elemtype node. Throws on failure.
    static void ExpandInstance(const CParsedInstancePtr& instance, CWoxElemTemplates& store, XmlNode& documentNode,
                               XmlNode& elemTypeNode, bool recurse);

    // The user template file "WoxbuilderOwnElems.xml" in the user-files folder of the record
    // (CWoxPrefsRecord::GetUserFilePath). When that file does not exist, a file of the older
    // name "WoxbuilderTemplates.xml" in the same folder is moved to it first (a failed move
    // is ignored; nothing is moved when either path does not fit the buffer). The buffer
    // (260 bytes) is answered.
    static char* GetUserTemplateFilePath(const CWoxPrefsRecord& prefs, char* buffer, size_t bufferLength = 260);

    const std::vector<CParsedTemplatePtr>& Templates() const { return templates_; }
    const std::vector<CParsedInstancePtr>& Instances() const { return instances_; }
    // Shared instances of the user file whose id a local instance of this project holds:
    // kept as read, written back to the user file.
    const std::vector<CParsedInstancePtr>& SharedBehindLocal() const { return sharedBehindLocal_; }
    const std::vector<std::string>& Recent() const { return recent_; }

    // The first id no instance has: base, then base, separator and 2, 3, ...
    std::string FreeId(const std::string& base, const char* separator) const;

    // The readers of the stored forms: the user file's text (UTF-8), the payload of the
    // project block "WEET" (its first string) and of the preference block "WEMR".
    void ReadUserFileText(const std::string& utf8);
    void ReadProjectBlock(const char* payload, int32_t size);
    void ReadRecentBlock(const char* payload, int32_t size);

private:
    enum class Source { Other, Project };
    void AddInstances(const XmlNode& top, CWoxTemplateLoadCounts* counts, Source source);
    void SortInstances();
    void KeepSharedBehindLocal(const CParsedInstancePtr& shared);

    std::vector<CParsedTemplatePtr> templates_;
    std::vector<CParsedInstancePtr> instances_;
    std::vector<CParsedInstancePtr> sharedBehindLocal_;
    std::vector<std::string> recent_;
    bool recentLoaded_ = false;
};

constexpr const char* kUserOffsetsEdgeFileName = "WoxbuilderOffsetsEdge.xml";
constexpr const char* kUserOffsetsOpeningFileName = "WoxbuilderOffsetsOpening.xml";

// Whether the path ends in a backslash and the file name: false for a path cut short by its
// buffer.
bool PathNamesFile(const char* path, const char* fileName);

// The layer offsets file of the record's user-files folder: "WoxbuilderOffsetsOpening.xml"
// for opening offsets, else "WoxbuilderOffsetsEdge.xml". The buffer is answered.
char* GetUserOffsetsFilePath(const CWoxPrefsRecord& prefs, char* buffer, bool opening, size_t bufferLength = 260);

// Writes the bytes to a new file beside the target and puts it in the target's place: the
// old file stays whole when anything fails (false), and the new one is removed then.
bool WriteTemplateFileWhole(const std::string& target, const std::string& bytes);

// The store of the elements document.
CWoxElemTemplates& GetElemTemplates();
