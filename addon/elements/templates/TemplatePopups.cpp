// The popups of the template dialogs: instances and templates of the store chosen by class,
// shown by name and selected by id.

#include <cstring>
#include <string>
#include <vector>

#include "UC.h"
#include "elements/templates/ElemTemplates.h"
#include "shell/TextUtils.h"
#include "shell/WoxSettings.h"
#include "shell/XmlBase.h"
#include "shell/host/UC257ItemList.h"

namespace {

constexpr int32_t kTemplatePopupEmptyText = 16;

std::string DecodedXmlText(const std::string& text)
{
    // The first call, without a buffer, gives only the length; the extra character leaves room for
    // the ending zero, which the second resize drops.
    std::string out(XmlUnescape(text.c_str(), nullptr, 0) + 1, '\0');
    out.resize(XmlUnescape(text.c_str(), &out[0], out.size()));
    return out;
}

// Hands the texts to the popup and selects the item (from 1), item 1 when 0; no text gives
// the single item "Empty".
void ApplyTemplatePopup(const std::vector<std::string>& texts, int32_t selected, bool empty, UC::UC257& popup)
{
    UC257ItemList items;
    if (empty) {
        items.Resize(1);
        items.SetItem(0, WoxSettings().GetResStdString(kTemplatePopupEmptyText).c_str(), 0, 0);
    } else {
        items.Resize(int32_t(texts.size()));
        for (size_t i = 0; i < texts.size(); ++i)
            items.SetItem(int32_t(i), texts[i].c_str(), 0, 0);
    }
    items.Apply(popup);
    UC257SelectOrFirst(popup, selected, items.Count());
}

}  // namespace

// Refills the list in step with the popup: item n stands for list[n - 1], so a chosen item can be
// turned back into its instance. When nothing matched, the popup's single item has no list entry
// behind it.
void CWoxElemTemplates::FillInstancePopup(const char* selectId, std::vector<CParsedInstancePtr>& list, int32_t mask,
                                          UC::UC257& popup) const
{
    // 1.
    list.clear();
    std::vector<std::string> texts;
    int32_t selected = 0;
    for (const CParsedInstancePtr& instance : instances_) {
        // An element name of no known class gives 0 and so passes no mask.
        if ((GetTemplateClass(instance->node.Name()) & mask) == 0)
            continue;
        // 2.
        list.push_back(instance);
        texts.push_back(DecodedXmlText(instance->Id()));
        // The id is compared in its decoded form, so selectId must be decoded too. The text is
        // already added, so the count is its item number from 1; the first of equal ids wins.
        if (selected == 0 && selectId != nullptr && texts.back() == selectId)
            selected = int32_t(texts.size());
    }
    // 3., 4.
    ApplyTemplatePopup(texts, selected, texts.empty(), popup);
}

void CWoxElemTemplates::FillTemplatePopup(const char* selectId, std::vector<CParsedTemplatePtr>& list, int32_t mask,
                                          UC::UC257& popup) const
{
    list.clear();
    std::vector<std::string> texts;
    int32_t selected = 0;
    for (const CParsedTemplatePtr& tpl : templates_) {
        // A template carries its class in an attribute, while an instance's class is its element
        // name.
        if ((GetTemplateClass(XmlFindAttr(tpl->node, "class").c_str()) & mask) == 0)
            continue;
        const std::string id = XmlFindAttr(tpl->node, "templateid");
        std::string name;
        // Without a language name the id is shown. The selection goes by id, so shown names may
        // repeat.
        if (!GetLangAttr(tpl->node, "templatename", name))
            name = id;
        list.push_back(tpl);
        texts.push_back(name);
        if (selected == 0 && selectId != nullptr && id == selectId)
            selected = int32_t(texts.size());
    }
    ApplyTemplatePopup(texts, selected, templates_.empty(), popup);
}
