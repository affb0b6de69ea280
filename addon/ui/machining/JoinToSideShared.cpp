/*
 * Helpers that move joint settings between the XML settings, the selected element and the dialogs'
 * records. They are independent of each other and keep no state; callers own the popup, the id
 * list and the records passed in.
 */
#include "ui/machining/JoinToSideShared.h"

#include <cstring>
#include <exception>

#include "shell/BlocksXml.h"
#include "shell/WoxSettings.h"
#include "shell/XmlAccess.h"
#include "shell/host/ElemList.h"
#include "shell/host/ParamHandler.h"
#include "shell/host/UC257ItemList.h"

namespace {

constexpr int32_t kShoeCatalogueMissingText = 19;  // "WoxbuilderBlocks.xml missing"

}  // namespace

void FillShoePopup(UC::UC257& popup, std::vector<std::string>& ids, const char* storedId)
{
    ids.clear();
    std::vector<std::string> names;
    try {
        const XmlNode shoes = WoxSettings().BlocksXml().GetElemSettings("balkhiddenjoints", false, nullptr);
        XmlChildIter it(shoes);
        for (XmlNode child; it.Get(child); it.Next()) {
            const std::string id = XmlFindAttr(child, "id"), name = XmlFindAttr(child, "name");
            // Ids and names are added in pairs, so one index serves both lists.
            if (!id.empty() && !name.empty()) {
                ids.push_back(id);
                names.push_back(name);
            }
        }
    } catch (const std::exception&) {
        // What was found before the failure is offered; the popup says when that is nothing.
    }
    UC257ItemList list;
    int32_t selected = 1;
    if (names.empty()) {
        list.Resize(1);
        list.SetItem(0, WoxSettings().GetResStdString(kShoeCatalogueMissingText).c_str(), 0, 0);
    } else {
        list.Resize(int32_t(names.size()));
        for (size_t i = 0; i < names.size(); ++i) {
            list.SetItem(int32_t(i), names[i].c_str(), 0, 0);
            // Popup positions count from 1: a stored id found at index 2 selects entry 3.
            if (selected == 1 && storedId != nullptr && ids[i] == storedId)
                selected = int32_t(i) + 1;
        }
    }
    list.Apply(popup);
    UC257SelectOrFirst(popup, selected, -1);
}

// Changes the caller's record in place, so a caller that wants to keep the entered values must
// pass a copy. A border of 0 becomes -0.04, while -0.03 or 0.001 stays.
void AdjustBalkWedgeRun(CWoxJointSettings& joint)
{
    if (joint.kind != CWoxJointSettings::kKindBalkWedge)
        return;
    // A wedge needs a border above it; none given means the usual one.
    if (joint.bordertop > -0.0001 && joint.bordertop < 0.001)
        joint.bordertop = -0.04;
    joint.endgap = 0.0;
    joint.sidegap = 0.0;
    joint.angle = 0.0;
}

// The element's parameters are opened first because the settings lookup takes them to find the
// node that applies to it.
bool ReadMaterialJointDefaults(int32_t type, CWoxJointSettings& record)
{
    vx::CElemListHolderNoDup selected;
    selected.CollectSelection(API_ObjectID, false, false, false, true);
    API_Element elem{};
    // The count is tested before it is used, as an empty selection would give index -1.
    if (selected.GetCount() == 0 || selected.GetElem(selected.GetCount() - 1, elem) != NoError)
        return false;
    vx::CParamHandlerDiscard params;
    if (!params.OpenElem(elem, false))
        return false;
    const char* name = type == CWoxJointSettings::kKindDovetail   ? "dovetail"
                       : type == CWoxJointSettings::kKindBalkWedge ? "balkwedge"
                                                                   : "mortisetenon";
    const XmlNode node = WoxSettings().BlocksXml().GetElemSettings(name, false, &params);
    if (node.IsEmpty())
        return false;
    CWoxJointSettings read;
    // Wipes the constructor's defaults, so that they cannot pass for values from the settings. The
    // flag has to be set after this, or it would be cleared too.
    std::memset(static_cast<void*>(&read), 0, sizeof read);
    read.recordFlag = 1;
    read.ReadXml(node, &elem.header.guid);
    // The caller's record is replaced only once reading has finished; the earlier returns leave it
    // as it was.
    record = read;
    return true;
}
