/*
 * Reads the main settings document into a list of materials and a Lua observer, and answers
 * look-ups from them and the tree. Load replaces the materials, the listed subset and the observer
 * only after the file itself could be read. Setting look-ups try a material's own node before the
 * document's root. A saved piece reaches the script through CallOnPostClean, which decides whether
 * to call, and RunObserver, which makes the call and turns its result into an integer. The busy
 * mark that RunObserver sets and CallOnPostClean tests keeps the script from setting itself off
 * again.
 */
#include "shell/BlocksXml.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <set>

#include <lua.hpp>

#include "elements/ElemParentLua.h"
#include "pieces/ElemBase.h"
#include "pieces/OpEnv.h"
#include "pieces/PieceUtils.h"
#include "shell/TextUtils.h"
#include "shell/host/ParamHandler.h"
#include "shell/host/UC257ItemList.h"
#include "shell/WoxSettings.h"

namespace {

constexpr const char* kFileName = "WoxbuilderBlocks.xml";
constexpr const char* kObserverChunk = "WoxbuilderBlocks.xml/observer";
constexpr const char* kObserverFunction = "OnPostClean";

std::string Lower(const std::string& text)
{
    std::string r = text;
    // The cast keeps characters above 127 from becoming negative where char is signed.
    for (char& c : r)
        c = char(AnsiToLower(static_cast<unsigned char>(c)));
    return r;
}

// Clears the busy mark on every exit.
class BusyGuard {
public:
    explicit BusyGuard(int32_t& busy) : busy_(busy), saved_(busy) { busy_ = 1; }
    // Puts back the former value, not 0, so a nested RunObserver leaves the outer call's mark
    // standing.
    ~BusyGuard() { busy_ = saved_; }
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

private:
    int32_t& busy_;
    int32_t saved_;
};

}  // namespace

CWoxBlocksXml::CWoxBlocksXml() = default;
CWoxBlocksXml::~CWoxBlocksXml() = default;

void CWoxBlocksXml::LogError(const char* text) { WoxSettings().LogElemMessage(nullptr, text); }

int CWoxBlocksXml::Load(bool reportErrors, const char* path)
{
    // A file that cannot be used leaves the document as it was, so that the add-on keeps
    // working with the settings it had.
    XmlNode previous = Tree();
    std::string errorText;
    int result = path != nullptr ? CWoxXmlBase::Load(path, errorText) : LoadDataFile(kFileName, errorText);
    if (result != 0) {
        // Only the tree needs putting back; the materials and the observer are not touched until
        // the load has succeeded.
        if (!previous.IsEmpty())
            KeepTree(previous);
        if (!reportErrors)
            return result;
        LogError(errorText.c_str());
        return 0;
    }

    materials_.clear();
    listedMaterials_.clear();
    LoadMaterials(reportErrors);
    LoadObserver();

    std::set<std::string> seen;
    // Ids are compared in lower case, as FindMaterial ignores case: "Oak" and "OAK" count as the
    // same. A duplicate is only reported and stays in the list, where look-ups find the first one.
    for (const CWoxMaterialPtr& m : materials_)
        if (!seen.insert(Lower(m->Id())).second)
            WoxSettings().LogElemPrintf(nullptr, "%s: Material id=\"%s\" defined more than once.", Path().c_str(),
                                        m->Id().c_str());
    // The listed materials are the same objects as in materials_, in the same order.
    for (const CWoxMaterialPtr& m : materials_)
        if (m->Listed())
            listedMaterials_.push_back(m);
    return 0;
}

void CWoxBlocksXml::LoadMaterials(bool reportErrors)
{
    // An exception ends the loop, but the materials added before it are kept, and Load goes on to
    // the observer.
    try {
        XmlNode list = XmlFindPath(Tree(), "materials");
        XmlChildIter it(list);
        for (XmlNode node; it.Get(node); it.Next()) {
            if (std::strcmp(node.Name(), "material") != 0)
                continue;
            CWoxMaterialPtr material(new CWoxMaterial(node));
            // Later look-ups put material ids into paths, which have no escape.
            if (!CheckPathValue(material->Id().c_str(), "Material id", Path().c_str()))
                continue;
            materials_.push_back(material);
        }
    } catch (const XMLException& e) {
        if (reportErrors)
            LogError(WoxSettings().FormatResStdString(13, Path().c_str(), e.what()).c_str());
    }
}

void CWoxBlocksXml::LoadObserver()
{
    // Dropped first, so a document with no script, or with one that does not compile, leaves no
    // observer from the earlier document.
    observer_.reset();
    const char* script = XmlGetText(Tree(), "observer", true);
    if (script == nullptr || *script == 0)
        return;
    auto observer = std::make_unique<CWoxElemParentLua>();
    char err[2048];
    if (!observer->LoadString(kObserverChunk, script, err, sizeof err, true)) {
        LogError(WoxSettings().FormatResStdString(13, Path().c_str(), err).c_str());
        return;
    }
    // Taken over only once the script has loaded, so observer_ is either null or ready to be
    // called.
    observer_ = std::move(observer);
}

bool CWoxBlocksXml::ReloadIfChanged()
{
    if (Tree().IsEmpty() || !IsFileChanged())
        return false;
    // A file found in the data folder is looked up again: its custom twin may have come or
    // gone since.
    if (LoadedFromDataFolder()) {
        Load(true, nullptr);
    } else {
        // A copy, so the argument does not depend on the document's own path while it is being
        // loaded again.
        std::string path = Path();
        Load(true, path.c_str());
    }
    return true;
}

CWoxMaterialPtr CWoxBlocksXml::FindMaterial(const char* id) const
{
    if (id == nullptr)
        return {};
    for (const CWoxMaterialPtr& m : materials_)
        if (StrCmpNoCase(m->Id().c_str(), id) == 0)
            return m;
    return {};
}

CWoxMaterial* CWoxBlocksXml::FindMaterialOfPiece(vx::CParamHandler& params) const
{
    char id[256] = {};
    if (!params.GetStr("iMatId", id, sizeof id))
        return nullptr;
    // The raw pointer is good only as long as the list holds the material; a successful Load
    // clears the list, so do not keep it across one.
    return FindMaterial(id).get();
}

XmlNode CWoxBlocksXml::GetElemSettings(const char* name, bool required, vx::CParamHandler* params)
{
    const CWoxMaterial* material = params != nullptr ? FindMaterialOfPiece(*params) : nullptr;
    return GetMaterialSettings(name, required, material);
}

XmlNode CWoxBlocksXml::GetMaterialSettings(const char* name, bool required, const CWoxMaterial* material)
{
    // Checked before the name is joined to the path; the message below allows for a null name.
    if (!CheckPathValue(name, "Setting name", Path().c_str())) {
        if (required)
            ThrowXmlException(XmlNode(), "XML-setting %s is missing", name != nullptr ? name : "");
        return XmlNode();
    }
    std::string path = std::string("settings/") + name;
    if (material != nullptr) {
        // For the name "drill" the path is "settings/drill", looked up under the material here and
        // under the root further down.
        XmlNode node = XmlFindPath(material->Node(), path.c_str());
        if (!node.IsEmpty())
            return node;
    }
    XmlNode node = XmlFindPath(Tree(), path.c_str());
    if (node.IsEmpty() && required)
        ThrowXmlException(XmlNode(), "XML-setting %s is missing", name);
    return node;
}

int32_t CWoxBlocksXml::GetMaterialPopupItems(const char* selectedId, std::vector<std::string>& items) const
{
    items.clear();
    int32_t selected = 0;
    for (const CWoxMaterialPtr& m : listedMaterials_) {
        // Name "Oak" with id "W1" gives "Oak (W1)"; name "w1" with id "W1" gives just "W1".
        if (StrCmpNoCase(m->Name().c_str(), m->Id().c_str()) != 0)
            items.push_back(m->Name() + " (" + m->Id() + ")");
        else
            items.push_back(m->Id());
        if (selected == 0 && selectedId != nullptr && StrCmpNoCase(m->Id().c_str(), selectedId) == 0)
            selected = int32_t(items.size() - 1);
    }
    // The popup is never left empty: the placeholder text becomes item 0, which is also the index
    // answered.
    if (items.empty())
        items.push_back(WoxSettings().GetResStdString(19));
    return selected;
}

void CWoxBlocksXml::FillMaterialPopup(UC::UC257& popup, const char* selectedId) const
{
    std::vector<std::string> items;
    int32_t selected = GetMaterialPopupItems(selectedId, items);
    UC257ItemList list;
    list.Resize(int32_t(items.size()));
    for (size_t i = 0; i < items.size(); ++i)
        list.SetItem(int32_t(i), items[i].c_str(), 0, 0);
    list.Apply(popup);
    // The index from GetMaterialPopupItems counts from 0 and the popup from 1, so the first
    // material is selected as 1.
    UC257SelectOrFirst(popup, selected + 1, int32_t(items.size()));
}

void CWoxBlocksXml::PushMaterialsToLua(lua_State* L, bool setGlobal) const
{
    lua_newtable(L);
    int index = 0;
    for (const CWoxMaterialPtr& m : materials_) {
        lua_pushstring(L, m->Id().c_str());
        PushMaterialToLua(L, *m);
        LuaSetFieldNum(L, "index", ++index, -3);
        // Takes the id and the material's table off the stack, leaving the outer table on top for
        // the next round.
        lua_settable(L, -3);
    }
    if (setGlobal) {
        // lua_setglobal pops what it stores, so a second reference is pushed and the table itself
        // stays on the stack for the caller.
        lua_pushvalue(L, -1);
        lua_setglobal(L, "gtblWoxMat");
    }
}

int32_t CWoxBlocksXml::CallOnPostClean(CWoxElemBase* piece, int32_t value)
{
    if (observer_ == nullptr || piece == nullptr || piece->GetProjInfo(nullptr) != 0)
        return 0;
    CWoxOpEnv* env = WoxSettings().GetCurOpEnv();
    // If the script saves a piece itself, this is reached again with the mark set and answers 0,
    // which prevents endless recursion.
    if (env == nullptr || observerBusy_ != 0)
        return 0;
    char ref[32];
    // The environment's flag is passed by reference, so repeated failures within one operation are
    // logged once.
    return RunObserver(WXMISC_ElemToRefString(piece, ref), value, env->observerErrorLogged);
}

void CWoxBlocksXml::ReleaseObserver() { observer_.reset(); }

lua_State* CWoxBlocksXml::ObserverState() const { return observer_ != nullptr ? observer_->State() : nullptr; }

int32_t CWoxBlocksXml::RunObserver(const char* refText, int32_t value, bool& failureLogged)
{
    if (observer_ == nullptr)
        return 0;
    BusyGuard busy(observerBusy_);
    lua_State* L = observer_->State();
    char err[2048];
    // All results are taken, so that a function that gives none answers 0.
    if (!observer_->CallFunction(false, err, sizeof err, kObserverFunction, "si>*", refText, int(value))) {
        if (!failureLogged) {
            failureLogged = true;
            WoxSettings().LogElemPrintf(nullptr, "%s: the observer script's function %s failed:\n%s", Path().c_str(),
                                        kObserverFunction, err);
        }
        return 0;
    }
    // The stack height from before the call: results, if there are any, start at base + 1.
    int base = observer_->SavedHeight();
    int32_t result = 0;
    bool bad = false;
    if (lua_gettop(L) > base && !lua_isnil(L, base + 1)) {
        // Lua also accepts a string that reads as a number here, so "12" counts as 12.
        if (lua_isnumber(L, base + 1)) {
            double v = lua_tonumber(L, base + 1);
            // Converting NaN or a value out of range to an integer is undefined in C++, hence the
            // test and the clamping: 3e9 becomes 2147483647. Fractions are cut, so -2.7 gives -2.
            result = std::isnan(v) ? 0 : int32_t(std::max(double(INT32_MIN), std::min(double(INT32_MAX), v)));
        } else {
            bad = true;
        }
    }
    // Removes all results, however many the function gave, so the observer's stack does not grow
    // from call to call.
    lua_settop(L, base);
    // A result of the wrong type shares the flag with failed calls, so only the first of either
    // kind is logged.
    if (bad && !failureLogged) {
        failureLogged = true;
        WoxSettings().LogElemPrintf(nullptr, "%s: the observer script's function %s failed:\n%s", Path().c_str(),
                                    kObserverFunction, "Result 1: expected number");
    }
    return result;
}

std::string GetManufacturer(CWoxXmlBase& document) { return document.GetMiscSetting("manufacturer", "name", ""); }

bool IsManufacturerTolvaro(CWoxXmlBase& document)
{
    return StrCmpNoCase(GetManufacturer(document).c_str(), "tolvaro") == 0;
}
