#pragma once
// Brings a set of elements to the user's eye: selects them in the floor plan or the 3D
// window, goes to their story, shows their hidden layers or leaves them out after asking,
// and zooms to them.

#include <cstdint>
#include <set>
#include <vector>

#include "ApiElemGeometry.h"
#include "ApiTypes.h"

namespace vx {

// Option flags.
constexpr int32_t kSelClearFirst = 0x001;
constexpr int32_t kSelShowHiddenLayers = 0x002;
constexpr int32_t kSelAskHiddenLayers = 0x004;
constexpr int32_t kSelZoom = 0x008;
constexpr int32_t kSelShowOnly = 0x010;
constexpr int32_t kSelRebuild3D = 0x020;
constexpr int32_t kSelGoToStory = 0x040;
constexpr int32_t kSelNoQuestions = 0x100;

class CAcadElemSelect {
public:
    // textList: the string list of the texts (the language's menu block + 40).
    CAcadElemSelect(int32_t textList, int32_t flags) : textList_(textList), flags_(flags) {}
    virtual ~CAcadElemSelect() = default;

    virtual void OnAddElem(const API_Element&, std::vector<API_Element>&) {}
    virtual GSErrCode GetElemBounds(const API_Elem_Head& head, API_Box3D& box);

    // An element already listed is not added again (its entry is answered).
    const API_Element* AddElem(const API_Element& elem);
    bool Run();
    // mode: 0 floor plan, 1 3D window, 2 current window.
    bool Select(int32_t mode);
    bool CheckLayers(int32_t flags);
    bool CheckStories();
    bool GetBounds(API_Box3D& box);
    bool ShowIn3D();

    const std::vector<API_Element>& Elems() const { return elems_; }
    void Clear();

private:
    int32_t Ask(int32_t index, uint32_t type, const char* arg) const;
    int32_t AskNumber(int32_t index, uint32_t type, int number) const;
    void Zoom(const API_Box3D& box);
    void DropIf(bool (*drop)(const API_Element&, const void*), const void* data);

    std::set<int16_t> stories_;
    std::set<int16_t> layers_;
    std::vector<API_Element> elems_;
    int32_t textList_;
    int32_t flags_;
};

}  // namespace vx
