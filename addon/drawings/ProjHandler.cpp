#include "drawings/ProjHandler.h"

#include <stdexcept>

#include "ApiAttributes.h"
#include "pieces/ElemRefs.h"
#include "shell/ApiForward.h"
#include "shell/DataBlockStore.h"
#include "shell/host/ElemList.h"

namespace {

// References of an element drawing's objects: the border's and the drawing's.
constexpr int32_t kRefDrawingBorder = 4001;
constexpr int32_t kRefDrawingItem = 4002;

bool OnVisibleLayer(const API_Element& elem)
{
    API_Attribute layer{};
    layer.header.typeID = API_LayerID;
    layer.header.index = elem.header.layer;
    return ACAPI_Attribute_Get(&layer) == NoError && (layer.header.flags & APILay_Hidden) == 0;
}

}  // namespace

void CWoxProjHandler::CollectFloor(int16_t story, const vx::CElemListHolder& objects, bool visibleOnly)
{
    for (size_t i = 0; i < objects.GetCount(); ++i) {
        API_Element elem{};
        if (objects.GetElem(i, elem) != NoError || elem.header.typeID != API_ObjectID || elem.header.floorInd != story)
            continue;
        if (visibleOnly && !OnVisibleLayer(elem))
            continue;
        DataBlockStore store;
        store.LoadFromElem(&elem.header, true, nullptr);
        CWoxElemRefSet refs;
        refs.Load(store);
        if (refs.FindByKind(kRefDrawingBorder) != nullptr || refs.FindByKind(kRefDrawingItem) != nullptr)
            throw std::runtime_error("CWoxProjHandler::CollectFloor: element drawings are not built yet");
    }
}

void CWoxProjHandler::CollectStory(int16_t)
{
    throw std::runtime_error("CWoxProjHandler::CollectStory: element drawings are not built yet");
}

bool CWoxProjHandler::FindPlace(API_Box&)
{
    throw std::runtime_error("CWoxProjHandler::FindPlace: element drawings are not built yet");
}

void CWoxProjHandler::MarkUsed(const API_Box&)
{
    throw std::runtime_error("CWoxProjHandler::MarkUsed: element drawings are not built yet");
}
