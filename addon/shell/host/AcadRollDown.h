#pragma once
// Collapsible sections of a palette: a manager that lays the sections out one below the
// other, and the sections, each an optional roll-down header with the dialog items below it.

#include <cstdint>
#include <memory>
#include <vector>

#include "DG.h"

namespace vx {

class CAcadRollDownChild;

// A palette class derives from it beside its palette base.
class CAcadRollDownHandler {
public:
    explicit CAcadRollDownHandler(bool useClientOrigin);
    virtual ~CAcadRollDownHandler();
    CAcadRollDownHandler(const CAcadRollDownHandler&) = delete;
    CAcadRollDownHandler& operator=(const CAcadRollDownHandler&) = delete;

    virtual void GetClientRect(DG::Rect& rect) = 0;
    // The palette takes the rectangle's height as its client height.
    virtual void SetClientRect(const DG::Rect& rect) = 0;
    virtual DG::Panel* GetPanel() = 0;
    virtual void OnUserToggled(CAcadRollDownChild*) {}
    virtual void OnToggled(CAcadRollDownChild*) {}

    void AddSection(CAcadRollDownChild* section);
    // Places headers and items from the top; unless keepHeight, the client height follows.
    // Entering it again while it runs does nothing.
    void Relayout(CAcadRollDownChild* section, bool keepHeight);
    int32_t GetTotalHeight() const;
    void FitHeight();

    const std::vector<CAcadRollDownChild*>& OpenOrder() const { return openOrder_; }

    int32_t topMargin = 0;
    int32_t bottomMargin = 0;
    int32_t headerHeight = 14;
    int32_t spacing = 5;
    int32_t sideMargin = 0;

private:
    friend class CAcadRollDownChild;
    std::vector<CAcadRollDownChild*> sections_;
    std::vector<CAcadRollDownChild*> openOrder_;
    int32_t busy_ = 0;
    bool useClientOrigin_;
};

class CAcadRollDownChild : public DG::UserControlObserver {
public:
    explicit CAcadRollDownChild(CAcadRollDownHandler& manager);
    ~CAcadRollDownChild() override;
    CAcadRollDownChild(const CAcadRollDownChild&) = delete;
    CAcadRollDownChild& operator=(const CAcadRollDownChild&) = delete;

    void AddItem(DG::Item& item);
    // With a title the section gets a roll-down header; item positions become relative to
    // the content box.
    void Init(const char* title);
    void PlaceItems(bool expanded, int32_t top);
    // Change the header only (and tell the manager); the caller lays out.
    void Expand();
    void Collapse();
    bool IsExpanded() const;

    void UserControlChanged(const DG::UserControlChangeEvent& ev) override;

    UC::RollDown* Header() const { return header_.get(); }
    int32_t Top() const { return top_; }
    int32_t Bottom() const { return bottom_; }
    int32_t ContentHeight() const { return contentHeight_; }

private:
    friend class CAcadRollDownHandler;
    struct PlacedItem {
        DG::Item* item;
        int32_t x, y, height;
    };

    CAcadRollDownHandler& manager_;
    std::unique_ptr<UC::RollDown> header_;
    int32_t left_ = 0, right_ = 0, top_ = 0, bottom_ = 0;
    int32_t contentHeight_ = 0;
    std::vector<PlacedItem> items_;
};

}  // namespace vx
