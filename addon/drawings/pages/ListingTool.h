#pragma once
// Page 10 of the plank palette: the quantity listings and the CNC output of the listing
// scripts, the check for double pieces and the printing and layouts of drawings, for the
// current storey or the whole model.

#include <string>
#include <vector>

#include "DGItems.h"
#include "UC.h"
#include "drawings/pages/ListingRecord.h"
#include "scripting/Listings.h"
#include "ui/base/SelectionFollower.h"
#include "ui/base/ToolChild.h"

class CWoxListingTool : public CWoxToolChild,
                        public DG::ButtonItemObserver,
                        public DG::UserControlObserver,
                        public DG::RadioItemObserver,
                        public CWoxSelectionFollower {
public:
    static constexpr int32_t kPageNumber = 18;
    enum Item : short {
        kStatus = 1,
        kQuantities = 2,
        kCnc = 3,
        kListings = 5,
        kActiveStorey = 6,
        kWholeModel = 7,
        kCncScripts = 8,
        kPrinting = 9,
        kCncWriters = 11,
        kCheckDoubles = 12,
    };

    CWoxListingTool(DG::Palette& palette, const DG::TabControl& tabs);
    ~CWoxListingTool() override;

    void OnCommand(int32_t id) override;
    void ShowHelp() override;
    void LoadSettings() override;

    void ButtonClicked(const DG::ButtonClickEvent& ev) override;
    void UserControlChanged(const DG::UserControlChangeEvent& ev) override;
    void RadioItemChanged(const DG::RadioItemChangeEvent& ev) override;
    void OnSelectionChanged(const API_Element*, const API_Neig*) override {}
    // The change-window event: the scope follows the window.
    void OnProjectEvent(int32_t code, int32_t param) override;

    // Writes TBLI from the items; the record written.
    ListingToolSettings SaveSettings();
    // Popup 8 from the CNC script files of the data folder, popup 11 from the writers of
    // the chosen one.
    void FillCncLists();
    void RunListing();
    void RunCnc();
    void CheckDoubles();

private:
    // "Whole model" in the 3D window, else "Active storey".
    void FollowWindow();
    void ShowCount(int32_t count);

    DG::LeftText status_;
    DG::Button quantities_;
    DG::Button cnc_;
    UC::UC257 listings_;
    DG::RadioButton activeStorey_;
    DG::RadioButton wholeModel_;
    UC::UC257 cncScripts_;
    DG::Button printing_;
    UC::UC257 cncWriters_;
    DG::Button checkDoubles_;

    CWoxListings listingRunner_;
    CWoxListings cncRunner_;
    // The file names popup 8 shows, in its order.
    std::vector<std::string> cncFiles_;
};
