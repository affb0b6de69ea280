// Utility selectors (ACAPI_Goodies) answered from the project.

#include <cstring>

#include "ApiGoodies.h"
#include "GSRoot.h"
#include "HostApp.h"
#include "Selectors.h"

namespace {

GSErrCode GetAutoTexts(void* par1, void*, void*)
{
    auto* list = static_cast<API_AutoTextList*>(par1);
    if (list == nullptr)
        return APIERR_BADPARS;
    list->count = 0;
    list->texts = nullptr;
    const auto& autoTexts = hostapp::Application::Get().AutoTexts();
    std::u16string all;
    // Each auto text adds three zero-terminated strings in the order description, key, value, so
    // two entries give six strings and a count of 2.
    for (const auto& a : autoTexts)
        for (const std::u16string* t : {&a.description, &a.key, &a.value}) {
            all += *t;
            all += u'\0';
        }
    GSSize bytes = GSSize(all.size() * sizeof(char16_t));
    // With no auto texts the handle still gets one cleared byte, so the request is never for zero
    // bytes and success leaves a handle in the list.
    GSHandle h = BMAllocateHandle(bytes > 0 ? bytes : 1, ALLOCATE_CLEAR, 0);
    if (h == nullptr)
        return APIERR_MEMFULL;
    if (bytes > 0)
        std::memcpy(*h, all.data(), size_t(bytes));
    list->count = int32_t(autoTexts.size());
    list->texts = h;
    return NoError;
}

const bool kGoodiesOpsRegistered =
    hostapp::RegisterSelector(hostapp::SelectorOp::Goodies, APIAny_GetAutoTextsID, &GetAutoTexts);

}  // namespace
