#pragma once
// The main settings document "WoxbuilderBlocks.xml" (or its custom twin): the materials,
// the observer script whose OnPostClean runs when a piece is saved, and the settings
// nodes, globally and per material.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "shell/Material.h"
#include "shell/XmlBase.h"

namespace UC {
class UC257;
}
class CWoxElemBase;
class CWoxElemParentLua;
namespace vx {
class CParamHandler;
}
struct lua_State;

class CWoxBlocksXml : public CWoxXmlBase {
public:
    CWoxBlocksXml();
    ~CWoxBlocksXml();

    // Loads the document: with a path that file, else the data folder's
    // WoxbuilderBlocks_custom.xml or WoxbuilderBlocks.xml. A file that is missing or broken
    // changes nothing (materials and observer stay as they were); with reportErrors its
    // message goes to the log and 0 is answered, else the load result (1 missing, 2 broken).
    int Load(bool reportErrors, const char* path);
    // Loads again when the tree exists and its file changed; true then.
    bool ReloadIfChanged();

    // The first material whose id equals the id without regard to case, or none.
    CWoxMaterialPtr FindMaterial(const char* id) const;
    const std::vector<CWoxMaterialPtr>& Materials() const { return materials_; }
    // The materials with their listed flag set, in file order (the material popups).
    const std::vector<CWoxMaterialPtr>& ListedMaterials() const { return listedMaterials_; }

    // The material named by the piece's "iMatId", or none; the list keeps owning it.
    CWoxMaterial* FindMaterialOfPiece(vx::CParamHandler& params) const;

    // The settings node of that name for the piece (see GetMaterialSettings): its
    // material's own when it has one there, else the document's. Without a piece the
    // document's.
    XmlNode GetElemSettings(const char* name, bool required, vx::CParamHandler* params);

    // The node "settings/<name>" under the material's element when it exists (the settings
    // a piece of that material uses), else under the root; missing and required: XMLException "XML-setting %s is missing". A name the
    // path grammar cannot carry finds nothing (it is logged).
    XmlNode GetMaterialSettings(const char* name, bool required, const CWoxMaterial* material);

    // The popup texts of the listed materials ("name (id)", or the id when they are the
    // same), or string 19 alone when there is none; the index of the item to select (the
    // material with the id, else 0).
    int32_t GetMaterialPopupItems(const char* selectedId, std::vector<std::string>& items) const;
    // Fills the popup with those items and selects the material with the id (else the first).
    void FillMaterialPopup(UC::UC257& popup, const char* selectedId) const;

    // Pushes a table keyed by material id of material tables with their 1-based index;
    // with setGlobal also the global "gtblWoxMat".
    void PushMaterialsToLua(lua_State* L, bool setGlobal) const;

    // Runs the observer's OnPostClean(reference text, value) for a piece being saved
    // inside an operation environment (not for projections, not while it runs already):
    // the function's integer result, 0 when there is none to call or it gives none.
    int32_t CallOnPostClean(CWoxElemBase* piece, int32_t value);
    // The call itself: a failure is logged when failureLogged is false, which it then
    // becomes; answers 0 then.
    int32_t RunObserver(const char* refText, int32_t value, bool& failureLogged);
    bool HasObserver() const { return observer_ != nullptr; }
    // Closes the observer's script state (and its options dialog) while the dialog library
    // is still there: when the add-on is unloaded.
    void ReleaseObserver();
    // The observer's Lua state, or null: what the script sees of a piece is looked at there.
    lua_State* ObserverState() const;

private:
    void LoadMaterials(bool reportErrors);
    void LoadObserver();
    void LogError(const char* text);

    std::vector<CWoxMaterialPtr> materials_;
    std::vector<CWoxMaterialPtr> listedMaterials_;
    std::unique_ptr<CWoxElemParentLua> observer_;
    int32_t observerBusy_ = 0;
};

// The "name" of "settings/misc/manufacturer", or "".
std::string GetManufacturer(CWoxXmlBase& document);
bool IsManufacturerTolvaro(CWoxXmlBase& document);
