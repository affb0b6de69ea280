/*
 * Gathers what a drawing command needs: margins and texts from the settings document at
 * construction, and the tool record through LoadProjToolPrefs. ResolveLayer takes the layer name
 * from prefs, so the record must be loaded first, or the default name is looked up.
 * WriteProjToolPrefs stores a record without needing a context.
 */
#include "drawings/ProjContext.h"

#include "UniString.h"
#include "pieces/ElemRefs.h"
#include "shell/WoxSettings.h"
#include "shell/host/HostUtils.h"

CWoxProjContext::CWoxProjContext() : refSet(std::make_shared<CWoxElemRefSet>())
{
    CWoxBlocksXml& doc = WoxSettings().BlocksXml();
    margBoxes = doc.GetMiscSettingNum("projections", "margboxes", 4.0);
    margLeft = doc.GetMiscSettingNum("projections", "margleft", 1.0);
    margTop = doc.GetMiscSettingNum("projections", "margtop", 2.0);
    margRight = doc.GetMiscSettingNum("projections", "margright", 1.0);
    margBottom = doc.GetMiscSettingNum("projections", "margbottom", 1.0);
    margProj = doc.GetMiscSettingNum("projections", "margproj", 0.5);
    summaryNode = doc.GetLangText("settings/misc/projections/text_summary", summaryText, false);
    const XmlNode drill = XmlFindPath(doc.Tree(), "settings/misc/projections/dimsettings/drill");
    drillMidOut = XmlFindAttrNum(drill, "midout", 1.0) != 0.0 ? 1 : 0;
}

CWoxProjContext::~CWoxProjContext() = default;

int32_t CWoxProjContext::ResolveLayer()
{
    // The host keeps 255 bytes of a name.
    std::string name = GS::UniString::FromUTF8(prefs.LayerName()).ToCP1252();
    // Cut after the conversion, since the limit counts code page bytes; in CP1252 each character
    // is one byte, so none is split.
    if (name.size() > 255)
        name.resize(255);
    int16_t index = 0;
    GSErrCode err = NoError;
    const bool ok = EnsureLayer(index, name.c_str(), 0, false, &err,
                                kLayerMayShow | kLayerMayUnlock | kLayerMustNotCreate);
    // A failed lookup overwrites an earlier index with -1, so no old layer stays in use.
    layerIndex = ok ? index : -1;
    return layerIndex;
}

bool LoadProjToolPrefs(CWoxProjContext& context)
{
    const DataBlockHeader* header = nullptr;
    const char* data = WoxSettings().ReadPref(WoxProjToolPrefs::kTag, &header, 1);
    const bool stored = data != nullptr && header != nullptr;
    // Without a block, or with a size of zero or below, the length passed is 0, so a negative size
    // cannot turn into a huge size_t.
    context.prefs = WoxProjToolPrefs::FromBytes(
        stored ? data : nullptr, stored && header->size > 0 ? size_t(header->size) : 0);
    return stored;
}

bool WriteProjToolPrefs(const WoxProjToolPrefs& record)
{
    const WoxProjToolPrefs stored = record.ForStoring();
    return WoxSettings().WritePref(WoxProjToolPrefs::kTag, WoxProjToolPrefs::kSize, 0, &stored, 1);
}
