#pragma once
// The elements settings document "WoxbuilderElements.xml" (its "_custom" twin when present):
// element types with their layer entries, the element-wide settings, and the element
// template store it owns. One global instance (GetElemDoc).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "elements/ElemPlankMisc.h"
#include "elements/ElemTypeInfo.h"
#include "shell/XmlBase.h"

struct CWoxPrefsRecord;
class CWoxElemTemplates;

// The library part of element layer objects: main GUID and revision GUID.
constexpr const char* kElemLibPartUnId = "{62E4BE5A-8A8D-4332-BCEF-576D35CFDF77}-{ACECD57A-ED9F-4EB5-A960-D63189D64016}";

class CWoxElemDoc : public CWoxXmlBase {
public:
    static constexpr const char* kFileName = "WoxbuilderElements.xml";
    static constexpr const char* kCustomFileName = "WoxbuilderElements_custom.xml";

    CWoxElemDoc();
    ~CWoxElemDoc();

    // Loads or reloads the file when it is due: after a parse error, when the data folder's
    // file to use is another than the loaded one, before the first load, or when the file
    // changed (tested at most once per 1000 ms of the host clock). The data folder's files
    // are looked up again when the settings that choose the folder changed, else at most once
    // per 1000 ms of the host clock too: a command opens element layers by the thousand. With quiet, missing nodes
    // met meanwhile are not reported. True when a load was tried. A parse error is logged
    // once until a load succeeds; a missing file leaves a document without element types.
    bool LoadElemTypes(bool quiet);
    // Forgets the path, the tree, the element types and the reload mark: the next
    // LoadElemTypes loads.
    void Reset();

    // Number of "elemtype" children of elem/elemtypes (names compared exactly).
    int32_t GetElemTypeCount();
    // The index-th type node (empty past the end); its id ("" when none), its name (the id
    // when none) and its type info (resolved in the elements file) when asked.
    XmlNode GetElemTypeAt(int32_t index, std::string* id = nullptr, std::string* name = nullptr,
                          CWoxElemTypeInfo* info = nullptr);
    // The first type whose id equals the text without regard to case, else the empty node;
    // the type info is filled when a type is found.
    XmlNode FindElemTypeById(const char* id, CWoxElemTypeInfo* info = nullptr);
    // The type of the id, a template instance of that id first: with expand, the instance is
    // expanded into a document of its own whose elemtype node is answered (fromTemplate set;
    // a failed expansion answers the empty node and leaves the info untouched). Without an
    // instance, or without expand, FindElemTypeById.
    XmlNode FindElemTypeNode(const char* id, CWoxElemTypeInfo* info, bool expand, bool* fromTemplate = nullptr);
    // FindElemTypeNode with expand into the info; a missing type, or one whose layer entries
    // cannot be resolved, is logged as "No definition for element type %s - please check
    // settings/data-folder" and answers false with the info cleared.
    bool FindElemTypeInfoLogged(const char* id, CWoxElemTypeInfo& info);

    // The own-files folder or the data folder changed (previous record given), or the
    // element types must be reloaded (none): the user files missing in the new own-files
    // folder are copied there from the previous one; then the element types and the element
    // templates are loaded again.
    void OnDataFolderChanged(const CWoxPrefsRecord* previous);

    CWoxElemTemplates& Templates() { return *templates_; }
    bool ReloadNeeded() const { return reloadNeeded_; }

private:
    // The last look-up of the data folder's files: the settings that chose the folder, the
    // paths of the custom and the plain file, and the host clock's time of the look-up.
    struct DataPaths {
        bool valid = false;
        std::string settings, custom, plain;
        uint32_t at = 0;
    };
    // The paths, looked up again when due.
    const DataPaths& LookUpDataPaths();

    DataPaths paths_;
    std::vector<XmlNode> elemTypes_;
    bool reloadNeeded_ = false;
    std::unique_ptr<CWoxElemTemplates> templates_;
};

CWoxElemDoc& GetElemDoc();

union API_Element;
namespace vx {
class CParamHandler;
}

// The presets of a new piece of a layer: kind 0 a plank, 1 a side projection piece, 2 a top
// projection piece (both first get the projection base presets of the main settings). The
// elements document's elem/settings/<name> ("newelemplank", "newelemprojside",
// "newelemprojtop"), then the same settings node of the element type that defines the layer
// entry (the referenced entry's type when it has a ref), so a type's presets override the
// global ones. Missing nodes are passed over (the global one is reported).
void ApplyNewPlankPresets(const CWoxElemLayerRef& layerEntry, API_Element* element, vx::CParamHandler* params,
                          int32_t kind);

// The library index of the element layer part; vx::CAcadException with the host's error
// and string 23 naming "WoxElement" when no loaded library has it.
int32_t FindElemLibPart();
