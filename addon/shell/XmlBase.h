#pragma once
// One loaded settings document of the data folder: its parsed tree (root "woxbuilder"),
// the file it came from, whether that file changed since, and the look-ups every settings
// reader uses. A missing or broken file leaves a built-in empty document that answers
// every look-up with empty nodes, so the add-on keeps working.

#include <cstdint>
#include <string>

#include "shell/XmlAccess.h"

class CWoxXmlBase {
public:
    CWoxXmlBase();
    ~CWoxXmlBase();
    CWoxXmlBase(const CWoxXmlBase&) = delete;
    CWoxXmlBase& operator=(const CWoxXmlBase&) = delete;

    // Reads and parses the file (Windows-form path): 0 loaded, 1 file missing or
    // unreadable, 2 parse error (errorText names the file, the line and column and the
    // problem). On 1 and 2 the tree is the built-in empty document.
    int Load(const char* path, std::string& errorText);
    // Loads NAME_custom.xml from the data folder when it exists, else NAME.xml.
    int LoadDataFile(const char* name, std::string& errorText);
    // Whether the file's modification time differs from the one at load. Tested at most
    // once per 1000 ms of the host clock; in between the last answer is repeated. Stays
    // true until the next load.
    bool IsFileChanged();

    // The node at the path below the root (or below a start node). A missing node is
    // logged with "Related file: %s" unless the document's reports are off, and answers an
    // empty node.
    XmlNode GetTagSafe(const char* path);
    static XmlNode GetTagSafe(const XmlNode& start, const char* path);

    // The attribute of "settings/misc/<name>" (name may be a path of several steps), or
    // the default ("" when none) when the node or the attribute is missing.
    std::string GetMiscSetting(const char* name, const char* attribute, const char* defaultValue = nullptr);
    double GetMiscSettingNum(const char* name, const char* attribute, double defaultValue);

    // The node at the path and the text of its "text" child in the interface language
    // (else its first "text" child), with \n and \t turned into a line feed and a tab.
    // Missing: with required an XMLException, else an empty node (and the text unchanged).
    XmlNode GetLangText(const char* path, std::string& text, bool required);

    const XmlNode& Tree() const { return tree_; }
    // The file last loaded or tried; empty before the first load.
    const std::string& Path() const { return path_; }
    void ClearPath()
    {
        path_.clear();
        dataFileName_.clear();
    }
    // Drops the tree (the document answers nothing until loaded again).
    void Free();

    bool ReportsOff() const { return reportsOff_ != 0; }
    void SetReportsOff(bool off) { reportsOff_ = off ? 1 : 0; }

protected:
    // Puts the document (its current tree) into the registry of documents.
    void Register();
    // Takes a tree back after a failed load, so the document answers as it did.
    void KeepTree(const XmlNode& tree)
    {
        tree_ = tree;
        Register();
    }
    // Whether the last load looked the file up in the data folder (LoadDataFile).
    bool LoadedFromDataFolder() const { return !dataFileName_.empty(); }

private:
    void StoreTimes();

    XmlNode tree_;
    std::string path_;
    std::string dataFileName_;  // NAME of LoadDataFile; empty when loaded by path
    uint8_t reportsOff_ = 0;
    uint32_t lastCheck_ = 0;
    int64_t fileTime_ = 0;
    uint8_t changed_ = 0;
};

// The registered document whose tree holds the node, or null (also for deep copies).
CWoxXmlBase* FindDocOfNode(const XmlNode& node);

// The attribute "<name>_<language code>" (the interface language's "fin", "eng", "swe",
// "nor" or "ger"), else the plain attribute; false when neither exists.
bool GetLangAttr(const XmlNode& node, const char* name, std::string& value);
std::string GetLangAttrText(const XmlNode& node, const char* name);

// "settings/misc/print" of the document, or the built-in print and layout defaults.
XmlNode GetPrintSettings(CWoxXmlBase& document);

// The refusal of a name or id that the path grammar cannot carry (see XmlIsSafePathValue):
// false after logging a message naming the value, what it is, and the file.
bool CheckPathValue(const char* value, const char* what, const char* fileName);

// The host clock in milliseconds (0 when the host does not tell).
uint32_t HostTickCount();
