/*
 * Shows and edits the parameters of single machinings, one palette page per machining type, driven
 * by tables. A DialogDef ties a page's items to parameter numbers, and CWoxMcRawDlg creates, fills
 * and reads the items from it. LoadFromMc shows a machining and keeps a copy in template_; user
 * changes are marked per parameter in mask_; Apply writes the items into a clone of the template
 * and passes it on with the mask. While loading_ is set, item events mark nothing. Pages with
 * special needs hook in through ShowExtra, WriteExtra, PresetChanged and OwnRule.
 */
#include "ui/machining/McRawDlg.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "ApiAttributes.h"
#include "ApiDialogs.h"
#include "shell/ApiForward.h"
#include "geometry/BottomLine3D.h"
#include "machining/McHelpers.h"
#include "pieces/OpEnv.h"
#include "pieces/PlankList.h"
#include "pieces/PlankHandler.h"
#include "pieces/body/PlankBody.h"
#include "shell/BlocksXml.h"
#include "shell/Messages.h"
#include "shell/TextUtils.h"
#include "shell/WoxEnv.h"
#include "shell/WoxSettings.h"
#include "shell/host/UC257ItemList.h"
#include "shell/script/AcadXmlToElem.h"
#include "ui/machining/McRawPresets.h"
#include "ui/machining/McRawTopDlg.h"
#include "ui/machining/McToolPalette.h"

using namespace mcraw;

namespace {

constexpr int32_t kAddEditText = 126;
constexpr int32_t kOldTenonLabelText = 9;
constexpr int32_t kCustomText = 131;
constexpr uint32_t kDefaultPieceFlags = 5;
constexpr short kOldTenonLabel = 15;
constexpr size_t kMaxTextLength = 255;

// Kinds of items that hold a number.
bool IsEdit(mcraw::Kind k) { return k == mcraw::Kind::Length || k == mcraw::Kind::Angle || k == mcraw::Kind::Number; }

// The result can be kMcNoIntValue. Code that goes on to change bits or fill a number item replaces
// that with 0 first.
int32_t AsInt(double v) { return McValueToInt(v); }

}  // namespace

// Splits a comma separated resource text and returns count tokens from position first on; count 0
// takes all the rest. With "a,b,c,d", first 1 and count 2 the result is "b" and "c". A text with
// fewer tokens gives a shorter list, so callers check the size before indexing.
std::vector<std::string> ResTokens(int32_t text, int32_t first, int32_t count)
{
    const std::string all = WoxSettings().GetResStdString(text);
    std::vector<std::string> tokens;
    size_t b = 0;
    // The test is <= so that a comma at the very end still yields its last, empty token. After the
    // final token b becomes size + 1, which ends the loop.
    for (int32_t i = 0; b <= all.size(); ++i) {
        size_t e = all.find(',', b);
        if (e == std::string::npos)
            e = all.size();
        if (i >= first && (count == 0 || int32_t(tokens.size()) < count))
            tokens.push_back(all.substr(b, e - b));
        b = e + 1;
    }
    return tokens;
}

namespace {

// Replaces the popup's entries and asks for entry 1. List positions count from 0, but popup values
// count from 1, as the conversions in ShowField and WriteField expect.
void FillPopup(UC::UC257& popup, const std::vector<std::string>& entries)
{
    UC257ItemList list;
    list.Resize(int32_t(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i)
        list.SetItem(int32_t(i), entries[i].c_str(), 0, 0);
    list.Apply(popup);
    UC257SelectOrFirst(popup, 1, int32_t(entries.size()));
}

}  // namespace

void FillSidePopup(UC::UC257& popup) { FillPopup(popup, ResTokens(kSide4.text, kSide4.first, kSide4.count)); }

namespace {

// --- the tables

void HalfLengthTwiceAndHeight(CWoxMcBase& m, const CWoxBottomLine3D& l)
{
    // For a piece 3 long both parameters become 1.5. This runs after the table's defaults are
    // copied and overwrites them.
    m.par[1] = m.par[3] = l.length / 2.0;
    m.par[4] = l.height;
}

// How to read the tables: page number, the two accepted codes, whether a new machining gets its
// code written to par[0], the item rows, the defaults and the function that takes values from a
// piece. A row starts with item, kind and parameter number. Defaults are indexed by parameter
// number, and the first one is not copied: here par[2] starts at 30, which item 8 shows as an
// angle in degrees.
const DialogDef kCutOld{60, {100, 200}, true,
                        {{4, mcraw::Kind::Angle, 1}, {6, mcraw::Kind::Length, 3}, {8, mcraw::Kind::Angle, 2}, {10, mcraw::Kind::Length, 4}},
                        {0, 0, 30},
                        nullptr};

// Items 4 and 6 start at 60 and 90 degrees from par[1] and par[2].
const DialogDef kCut{61, {101, 201}, true,
                     {{4, mcraw::Kind::Angle, 1},
                      {6, mcraw::Kind::Angle, 2},
                      {8, mcraw::Kind::Length, 3},
                      {10, mcraw::Kind::Length, 4},
                      {12, mcraw::Kind::Length, 5}},
                     {0, 60, 90},
                     nullptr};

// The popup in item 4 also decides the caption beside it, see OwnRule of this page. par[9] and
// par[10] have no item, so Apply passes on what the template holds for them.
const DialogDef kOldTenon{62, {110, 210}, true,
                          {{4, mcraw::Kind::Popup, 8, 0, false, Conv::Plain, {8, 0, 2}},
                           {6, mcraw::Kind::Length, 1},
                           {8, mcraw::Kind::Angle, 6},
                           {10, mcraw::Kind::Angle, 7},
                           {12, mcraw::Kind::Length, 2},
                           {14, mcraw::Kind::Length, 3},
                           {16, mcraw::Kind::Length, 4},
                           {18, mcraw::Kind::Length, 5},
                           {20, mcraw::Kind::Angle, 11}},
                          {0, 0.05, 0.01, 0.01, 0.01, 0.0225, 0, 0, 1, 0, 0, 6},
                          nullptr};

// Parameter number 16 in the row of item 24 is not an entry of par, which ends at 15: it stands
// for the machining's text.
const DialogDef kHiddenShoe{63, {111, 211}, true,
                            {{4, mcraw::Kind::Length, 1},
                             {6, mcraw::Kind::Length, 2},
                             {8, mcraw::Kind::Length, 3},
                             {10, mcraw::Kind::Length, 4},
                             {12, mcraw::Kind::Length, 5},
                             {14, mcraw::Kind::Length, 6},
                             {16, mcraw::Kind::Length, 7},
                             {18, mcraw::Kind::Length, 8},
                             {20, mcraw::Kind::Length, 9},
                             {22, mcraw::Kind::Integer, 10},
                             {24, mcraw::Kind::Text, 16},
                             {26, mcraw::Kind::Popup, 11, 0, false, Conv::Plain, kSide4},
                             {28, mcraw::Kind::Length, 12}},
                            {0, 0.05, 0.1, 0.005, 0.1, 0.008, 0.05, 0.08, 0.01, 0.04, 3, 1, 0},
                            nullptr};

// The {134, 0, 4} source offers the first four tokens of text 134; the page's constructor may
// refill the popup with six. The side popup starts at entry 3, from par[6].
const DialogDef kTenonMort{71, {112, 212}, true,
                           {{4, mcraw::Kind::Popup, 7, 0, false, Conv::Plain, {134, 0, 4}},
                            {6, mcraw::Kind::Popup, 6, 0, false, Conv::Plain, kSide4},
                            {8, mcraw::Kind::Angle, 1},
                            {10, mcraw::Kind::Angle, 2},
                            {12, mcraw::Kind::Length, 3},
                            {14, mcraw::Kind::Length, 4},
                            {16, mcraw::Kind::Length, 5},
                            {18, mcraw::Kind::Angle, 8},
                            {20, mcraw::Kind::Length, 9},
                            {22, mcraw::Kind::Length, 10},
                            {24, mcraw::Kind::Length, 11},
                            {26, mcraw::Kind::Length, 12},
                            {28, mcraw::Kind::Angle, 13}},
                           {0, 90, 90, 0.05, 0, 0.05, 3, 1, 0, 0.05, 0.1, 0.1, 0.0225, 0},
                           nullptr};

// par[5] and par[6] get defaults but have no item, so they travel unchanged through the template.
// The popup for par[7] covers just its low three bits, and {29, 2, 1} gives it a single entry, the
// third token of text 29.
const DialogDef kJoint{72, {113, 213}, true,
                       {{4, mcraw::Kind::Popup, 1, 0, false, Conv::Plain, kSide4},
                        {6, mcraw::Kind::Length, 3},
                        {8, mcraw::Kind::Length, 4},
                        {11, mcraw::Kind::Popup, 7, 0, false, Conv::LowBits3, {29, 2, 1}},
                        {13, mcraw::Kind::Length, 2}},
                       {0, 1, 0, 0.5, 0.05, 0.012, 2},
                       nullptr};

// The items do not follow the parameter order: items 8 and 10 show par[6] and par[7], while 12 and
// 14 show par[4] and par[5]. Check the row before changing a default.
const DialogDef kVCut{73, {114, 214}, true,
                      {{16, mcraw::Kind::Popup, 1, 0, false, Conv::Plain, kSide4},
                       {4, mcraw::Kind::Length, 2},
                       {6, mcraw::Kind::Length, 3},
                       {8, mcraw::Kind::Angle, 6},
                       {10, mcraw::Kind::Angle, 7},
                       {12, mcraw::Kind::Angle, 4},
                       {14, mcraw::Kind::Angle, 5}},
                      {0, 3, 0.1, 0, 90, 60, 90, 30},
                      nullptr};

// A type that does not depend on the piece's end has its one code in both places, so AcceptsMcType
// needs no special case. The defaults of par[1], par[3] and par[4] count only when no selected
// piece supplies its measures.
const DialogDef kGro{64, {301, 301}, false,
                     {{4, mcraw::Kind::Length, 1},
                      {6, mcraw::Kind::Length, 2},
                      {8, mcraw::Kind::Length, 3},
                      {10, mcraw::Kind::Length, 4},
                      {12, mcraw::Kind::Length, 5},
                      {14, mcraw::Kind::Length, 6},
                      {16, mcraw::Kind::Angle, 7},
                      {18, mcraw::Kind::Angle, 9},
                      {20, mcraw::Kind::Popup, 8, 0, false, Conv::Plain, kSide6},
                      {22, mcraw::Kind::Popup, 10, 0, false, Conv::Minus1, {153, 0, 4}},
                      {23, mcraw::Kind::Check, 11, 1}},
                     {0, 0.1, 0, 0.1, 1, 0.05, 0.1, 0, 2},
                     &HalfLengthTwiceAndHeight};

// Items 8 and 10 show par[4] and par[3], in that order.
const DialogDef kDrill{65, {302, 302}, false,
                       {{4, mcraw::Kind::Length, 1},
                        {6, mcraw::Kind::Length, 2},
                        {8, mcraw::Kind::Length, 4},
                        {10, mcraw::Kind::Length, 3},
                        {12, mcraw::Kind::Popup, 5, 0, false, Conv::Plain, kSide6}},
                       {0, 0.1, 0.05, 0.01, 0, 2},
                       [](CWoxMcBase& m, const CWoxBottomLine3D& l) {
                           // Puts a new drilling at half the length and half the height of the
                           // piece.
                           m.par[1] = l.length / 2.0;
                           m.par[2] = l.height / 2.0;
                       }};

// Four boxes share par[10], one bit each, and item 22 is inverted: it is checked while bit 4 is
// clear. A stored 5 (bits 4 and 1) therefore shows item 24 checked and items 21, 22 and 23
// unchecked.
const DialogDef kMarking{66, {303, 303}, false,
                         {{4, mcraw::Kind::Length, 1},
                          {6, mcraw::Kind::Length, 2},
                          {8, mcraw::Kind::Length, 3},
                          {10, mcraw::Kind::Length, 4},
                          {12, mcraw::Kind::Popup, 5, 0, false, Conv::Plain, {127, 0, 3}},
                          {14, mcraw::Kind::Popup, 6, 0, false, Conv::Plain, {128, 0, 3}},
                          {16, mcraw::Kind::Text, 16},
                          {18, mcraw::Kind::Number, 7},
                          {20, mcraw::Kind::Popup, 8, 0, false, Conv::Plain, kSide6},
                          {21, mcraw::Kind::Check, 10, 2},
                          {22, mcraw::Kind::Check, 10, 4, true},
                          {23, mcraw::Kind::Check, 10, 8},
                          {24, mcraw::Kind::Check, 10, 1}},
                         {0, 0.1, 0, 0.1, 0, 2, 2, 0, 2},
                         &HalfLengthTwiceAndHeight};

// Items 19 and 20 share par[9]: 0 means no material, anything else is the material's index.
// WriteField looks for the chooser at the check's item number plus 1, so the two must stay
// neighbours. The preset popup is tied to the text (16), not to a parameter.
const DialogDef kReinforce{69, {304, 304}, false,
                           {{4, mcraw::Kind::Popup, 16, 0, false, Conv::Preset},
                            {6, mcraw::Kind::Length, 1},
                            {8, mcraw::Kind::Length, 2},
                            {10, mcraw::Kind::Length, 3},
                            {12, mcraw::Kind::Length, 4},
                            {14, mcraw::Kind::Length, 5},
                            {15, mcraw::Kind::Check, 8},
                            {17, mcraw::Kind::Popup, 6, 0, false, Conv::Plain, kSide6},
                            {18, mcraw::Kind::Check, 7},
                            {19, mcraw::Kind::MaterialCheck, 9},
                            {20, mcraw::Kind::MaterialChooser, 9},
                            {21, mcraw::Kind::Check, 11, 1}},
                           {0, 0.1, 0.05, 0.5, 0.2, 0.01, 2, 1},
                           [](CWoxMcBase& m, const CWoxBottomLine3D& l) { m.par[4] = l.height; }};

// The last value of the first row, keepUnshown, protects a par[1] that matches no popup entry. A
// new saw cut starts with 0 there, and that 0 survives Apply until the user touches the popup.
const DialogDef kSaw{70, {305, 305}, false,
                     {{4, mcraw::Kind::Popup, 1, 0, false, Conv::Plain, kSide4, -1, 0, true},
                      {6, mcraw::Kind::Length, 2},
                      {8, mcraw::Kind::Length, 3},
                      {10, mcraw::Kind::Length, 4},
                      {12, mcraw::Kind::Length, 5},
                      {14, mcraw::Kind::Angle, 6},
                      {16, mcraw::Kind::Angle, 7},
                      {19, mcraw::Kind::Popup, 8, 0, false, Conv::Minus1, {145, 0, 2}}},
                     {0, 0, 0, 0, 0, 0, 30, 30, 0},
                     nullptr};

// The closing true makes ApplyFields clear the text before the machining is applied. par[9] starts
// at 1, so item 21 is checked and item 22 is not.
const DialogDef kNailGroup{74, {306, 306}, false,
                           {{4, mcraw::Kind::Length, 1},
                            {6, mcraw::Kind::Length, 2},
                            {8, mcraw::Kind::Integer, 3},
                            {10, mcraw::Kind::Integer, 4},
                            {12, mcraw::Kind::Angle, 5},
                            {14, mcraw::Kind::Angle, 6},
                            {16, mcraw::Kind::Popup, 10, 0, false, Conv::Plain, kSide6},
                            {18, mcraw::Kind::Length, 7},
                            {20, mcraw::Kind::Length, 8},
                            {21, mcraw::Kind::Check, 9, 1},
                            {22, mcraw::Kind::Check, 9, 2}},
                           {0, 0.1, 0.01, 1, 3, 0, 90, 0.05, 0.05, 1, 2},
                           nullptr,
                           true};

const DialogDef kNailLine{75, {307, 307}, false,
                          {{4, mcraw::Kind::Length, 1},
                           {6, mcraw::Kind::Length, 2},
                           {8, mcraw::Kind::Length, 3},
                           {10, mcraw::Kind::Length, 4},
                           {12, mcraw::Kind::Length, 5},
                           {14, mcraw::Kind::Popup, 7, 0, false, Conv::Plain, kSide6},
                           {15, mcraw::Kind::Check, 6, 1},
                           {16, mcraw::Kind::Check, 6, 2}},
                          {0, 0.1, 0.01, 0.5, 0.01, 0.05, 1, 2},
                          nullptr,
                          true};

// The rows ending in 12, 1 also mark bit 1 of par[12] when their item changes. That bit tells how
// par[3], par[4] and par[6] are to be read, so it has to be applied together with them.
const DialogDef kTenonSide{67, {400, 400}, false,
                           {{4, mcraw::Kind::Popup, 10, 0, false, Conv::Plain, {8, 0, 2}},
                            {6, mcraw::Kind::Popup, 9, 0, false, Conv::Plain, kSide6},
                            {8, mcraw::Kind::Length, 1},
                            {10, mcraw::Kind::Length, 2},
                            {12, mcraw::Kind::Length, 3, 0, false, Conv::Plain, {}, 12, 1},
                            {14, mcraw::Kind::Length, 8},
                            {16, mcraw::Kind::Length, 4, 0, false, Conv::Plain, {}, 12, 1},
                            {18, mcraw::Kind::Length, 5},
                            {20, mcraw::Kind::Angle, 6, 0, false, Conv::Plain, {}, 12, 1},
                            {22, mcraw::Kind::Angle, 11}},
                           {0, 0.1, 0.05, 0.05, 0.1, 0.1, 0, 0, 0.0225, 2, 1, 0, 1},
                           [](CWoxMcBase& m, const CWoxBottomLine3D& l) {
                               // Half the length and half the width: a piece 4 long and 0.2 wide
                               // gives 2 and 0.1.
                               m.par[1] = l.length / 2.0;
                               m.par[3] = l.width / 2.0;
                           }};

const DialogDef kNarrow{68, {401, 401}, false,
                        {{4, mcraw::Kind::Length, 1},
                         {6, mcraw::Kind::Length, 2},
                         {8, mcraw::Kind::Length, 3},
                         {10, mcraw::Kind::Length, 4},
                         {12, mcraw::Kind::Length, 5}},
                        {0, 0.1, 0.1, 0.01, 0.01, 0.01},
                        [](CWoxMcBase& m, const CWoxBottomLine3D& l) { m.par[1] = l.length / 2.0; }};

// The class made here has to fit the casts in Observe, SetReal and GetReal: the three real number
// kinds are used there as RealEdit, popups and the material chooser as UserControl. A new kind
// needs a case in each of these places.
std::unique_ptr<DG::Item> MakeItem(DG::Panel& page, const Field& f)
{
    switch (f.kind) {
    case mcraw::Kind::Length:
        return std::make_unique<DG::LengthEdit>(page, f.item);
    case mcraw::Kind::Angle:
        return std::make_unique<DG::AngleEdit>(page, f.item);
    case mcraw::Kind::Number:
        return std::make_unique<DG::RealEdit>(page, f.item);
    case mcraw::Kind::Integer:
        return std::make_unique<DG::PosIntEdit>(page, f.item);
    case mcraw::Kind::Text:
        return std::make_unique<DG::TextEdit>(page, f.item);
    case mcraw::Kind::Popup:
        return std::make_unique<UC::UC257>(page, f.item);
    case mcraw::Kind::Check:
    case mcraw::Kind::MaterialCheck:
        return std::make_unique<DG::CheckBox>(page, f.item);
    case mcraw::Kind::MaterialChooser:
        return std::make_unique<DG::UserControl>(page, f.item);
    }
    return nullptr;
}

}  // namespace

// --- the shared dialog

// Attaches this dialog to an item as the observer its kind takes, or detaches it.
void CWoxMcRawDlg::Observe(mcraw::Kind kind, DG::Item* item, bool attach)
{
    // The dialog is an observer of several item classes at once, so the caller casts both the item
    // and the dialog to the matching pair before linking them.
    auto link = [&](auto* typed, auto& observer) {
        if (attach)
            typed->Attach(observer);
        else
            typed->Detach(observer);
    };
    switch (kind) {
    case mcraw::Kind::Length:
    case mcraw::Kind::Angle:
    case mcraw::Kind::Number:
        link(static_cast<DG::RealEdit*>(item), static_cast<DG::RealEditObserver&>(*this));
        break;
    case mcraw::Kind::Integer:
        link(static_cast<DG::PosIntEdit*>(item), static_cast<DG::PosIntEditObserver&>(*this));
        break;
    case mcraw::Kind::Text:
        link(static_cast<DG::TextEdit*>(item), static_cast<DG::TextEditBaseObserver&>(*this));
        break;
    case mcraw::Kind::Check:
    case mcraw::Kind::MaterialCheck:
        link(static_cast<DG::CheckBox*>(item), static_cast<DG::CheckItemObserver&>(*this));
        break;
    case mcraw::Kind::Popup:
    case mcraw::Kind::MaterialChooser:
        link(static_cast<DG::UserControl*>(item), static_cast<DG::UserControlObserver&>(*this));
        break;
    }
}

// Creates one item per table row and fills the popups. The changing state starts empty: without a
// template Apply does nothing until a machining is loaded or a new one is begun.
CWoxMcRawDlg::CWoxMcRawDlg(CWoxMcToolPalette& palette, const DG::TabControl& tabs, const DialogDef& def)
    : CWoxMcChildDlg(palette, tabs, def.page), def_(def), apply_(*this, kApply), cancel_(*this, kCancel)
{
    // 1.
    apply_.Attach(*this);
    cancel_.Attach(*this);
    for (const Field& f : def_.fields) {
        // One entry per row, in row order: items_[i] belongs to def_.fields[i]. ItemOf and the
        // destructor rely on this.
        items_.push_back(MakeItem(*this, f));
        DG::Item* item = items_.back().get();
        Observe(f.kind, item, true);
        // 3.
        if (f.kind == mcraw::Kind::Popup && f.conv != Conv::Preset) {
            auto& popup = static_cast<UC::UC257&>(*item);
            // A source is recognised by its text, first token and count together, since two popups
            // may use different parts of one text.
            auto is = [&](const PopupSource& src) {
                return f.popup.text == src.text && f.popup.first == src.first && f.popup.count == src.count;
            };
            if (is(kSide4))
                FillSidePopup(popup);
            else if (is(kSide6))
                UC257FillFromCsv(WoxSettings().GetResStdString(kSide6.text).c_str(), popup, 0);
            else
                FillPopup(popup, ResTokens(f.popup.text, f.popup.first, f.popup.count));
        }
    }
    // 2. (members) 4.
    UpdateAddEditButtons();
}

// Detaches while the items still exist; they are destroyed with items_ after this body has run.
CWoxMcRawDlg::~CWoxMcRawDlg()
{
    apply_.Detach(*this);
    cancel_.Detach(*this);
    for (size_t i = 0; i < items_.size(); ++i) {
        DG::Item* item = items_[i].get();
        Observe(def_.fields[i].kind, item, false);
    }
}

// Returns null for an id that is not in the table, such as the Apply button's. The item stays
// owned by items_.
DG::Item* CWoxMcRawDlg::ItemOf(short id) const
{
    for (size_t i = 0; i < def_.fields.size(); ++i)
        if (def_.fields[i].item == id)
            return items_[i].get();
    return nullptr;
}

const Field* CWoxMcRawDlg::FieldOf(short id) const
{
    for (const Field& f : def_.fields)
        if (f.item == id)
            return &f;
    return nullptr;
}

// Shows a number in the item, whatever number class it has. Angles are stored in degrees but the
// edit holds radians, so the exact degrees are remembered in angles_ for GetReal. Ids of text,
// check and popup items are ignored.
void CWoxMcRawDlg::SetReal(short id, double value)
{
    const Field* f = FieldOf(id);
    DG::Item* item = ItemOf(id);
    if (f == nullptr || item == nullptr)
        return;
    if (f->kind == mcraw::Kind::Integer) {
        const int32_t v = AsInt(value);
        // A parameter that is no usable integer is shown as 0.
        static_cast<DG::PosIntEdit*>(item)->SetValue(v == kMcNoIntValue ? 0 : v);
        return;
    }
    if (f->kind == mcraw::Kind::MaterialChooser) {
        const int32_t v = AsInt(value);
        static_cast<DG::UserControl*>(item)->SetValue(v == kMcNoIntValue ? 0 : v);
        return;
    }
    if (!IsEdit(f->kind))
        return;
    auto* edit = static_cast<DG::RealEdit*>(item);
    if (f->kind != mcraw::Kind::Angle) {
        edit->SetValue(value);
        return;
    }
    edit->SetValue(mc::Rad(value));
    // Drops the item's older record first, so there is at most one per item and GetReal cannot
    // find a stale one.
    for (auto a = angles_.begin(); a != angles_.end(); ++a)
        if (a->item == id) {
            angles_.erase(a);
            break;
        }
    // The stored degrees are given back only while the edit shows them as they were; a value
    // the edit's limits changed is the edit's.
    if (edit->GetValue() == mc::Rad(value))
        angles_.push_back({id, value, edit->GetValue()});
}

// The counterpart of SetReal. It may be called for number items and the material chooser; other
// kinds would reach the RealEdit cast below. An unknown id gives 0.
double CWoxMcRawDlg::GetReal(short id) const
{
    const Field* f = FieldOf(id);
    DG::Item* item = ItemOf(id);
    if (f == nullptr || item == nullptr)
        return 0.0;
    if (f->kind == mcraw::Kind::Integer)
        return double(static_cast<DG::PosIntEdit*>(item)->GetValue());
    if (f->kind == mcraw::Kind::MaterialChooser)
        return double(static_cast<DG::UserControl*>(item)->GetValue());
    const double v = static_cast<DG::RealEdit*>(item)->GetValue();
    if (f->kind != mcraw::Kind::Angle)
        return v;
    // Going to radians and back can alter the last digits, so an untouched 30 might not return as
    // exactly 30. While the edit still holds the remembered radians, the remembered degrees are
    // returned instead.
    for (const ShownAngle& a : angles_)
        if (a.item == id && a.radians == v)
            return a.degrees;
    return mc::Deg(v);
}

void CWoxMcRawDlg::SetCheck(short id, bool checked)
{
    // The dynamic_cast also covers a missing item: null stays null and the call does nothing.
    if (auto* box = dynamic_cast<DG::CheckBox*>(ItemOf(id)))
        box->SetState(checked);
}

bool CWoxMcRawDlg::GetCheck(short id) const
{
    auto* box = dynamic_cast<DG::CheckBox*>(ItemOf(id));
    return box != nullptr && box->IsChecked();
}

void CWoxMcRawDlg::SetPopup(short id, int32_t value)
{
    if (auto* popup = dynamic_cast<UC::UC257*>(ItemOf(id)))
        UC257SelectOrFirst(*popup, value, popup->GetItemCount());
}

// Values count from 1; 0 means there is no such popup.
int32_t CWoxMcRawDlg::GetPopup(short id) const
{
    auto* popup = dynamic_cast<UC::UC257*>(ItemOf(id));
    return popup != nullptr ? popup->GetValue() : 0;
}

// Parameter to item, the reverse of WriteField. A change to a conversion in one must be mirrored
// in the other, or a load followed by Apply would alter values nobody edited.
void CWoxMcRawDlg::ShowField(const Field& f, const CWoxMcBase& m)
{
    // Number 16 stands for the text and lies past the end of par, so such rows get 0 here and take
    // their content elsewhere.
    const double value = f.par >= 0 && f.par < 16 ? m.par[f.par] : 0.0;
    switch (f.kind) {
    case mcraw::Kind::Length:
    case mcraw::Kind::Angle:
    case mcraw::Kind::Number:
    case mcraw::Kind::Integer:
        SetReal(f.item, value);
        break;
    case mcraw::Kind::Text:
        if (auto* edit = dynamic_cast<DG::TextEdit*>(ItemOf(f.item))) {
            // The edit holds at most its resource's number of characters.
            std::u16string text = m.text.Str();
            if (text.size() > kMaxTextLength)
                text.resize(kMaxTextLength);
            edit->SetText(GS::UniString(text));
        }
        break;
    case mcraw::Kind::Check: {
        // Without a bit any value other than 0 counts as on; with one, just that bit does.
        // Comparing with inverted then flips the result for inverted boxes.
        const bool on = f.bit == 0 ? value != 0.0 : (AsInt(value) & f.bit) != 0;
        SetCheck(f.item, on != f.inverted);
        break;
    }
    case mcraw::Kind::Popup:
        switch (f.conv) {
        case Conv::Plain:
            SetPopup(f.item, AsInt(value));
            break;
        case Conv::Minus1: {
            // The stored value counts from 0 and the popup from 1: 0 shows entry 1, 2 shows entry
            // 3.
            const int32_t v = AsInt(value);
            SetPopup(f.item, v == kMcNoIntValue ? 0 : v + 1);
            break;
        }
        case Conv::LowBits3:
            // Only the low three bits choose the entry: 13 is 8 + 5, so entry 6 is requested.
            SetPopup(f.item, (AsInt(value) & 7) + 1);
            break;
        // The preset popup is set from the text in ShowExtra, after all rows are shown.
        case Conv::Preset:
            break;
        }
        break;
    case mcraw::Kind::MaterialCheck:
        SetCheck(f.item, value != 0.0);
        break;
    case mcraw::Kind::MaterialChooser:
        // A stored 0 means no material, so the chooser keeps the index it had and the separate
        // check shows the absence.
        if (value != 0.0)
            SetReal(f.item, value);
        break;
    }
}

void CWoxMcRawDlg::WriteField(const Field& f, CWoxMcBase& m) const
{
    // Must come before the range test, which would drop number 16. A preset popup also leaves here
    // without writing; its text is set by WriteExtra.
    if (f.par == 16) {
        if (f.kind == mcraw::Kind::Text)
            if (DG::Item* item = ItemOf(f.item))
                m.text = item->GetText();
        return;
    }
    if (f.par < 0 || f.par >= 16)
        return;
    double& par = m.par[f.par];
    switch (f.kind) {
    case mcraw::Kind::Length:
    case mcraw::Kind::Angle:
    case mcraw::Kind::Number:
    case mcraw::Kind::Integer:
        par = GetReal(f.item);
        break;
    case mcraw::Kind::Text:
        break;
    case mcraw::Kind::Check: {
        const bool on = GetCheck(f.item) != f.inverted;
        if (f.bit == 0) {
            par = on ? 1.0 : 0.0;
        } else {
            // Changes the box's own bit and leaves the others, as several boxes can share a
            // parameter: with 5 stored, checking bit 8 gives 13 and clearing it again gives 5.
            const int32_t old = AsInt(par) == kMcNoIntValue ? 0 : AsInt(par);
            par = double(on ? (old | f.bit) : (old & ~f.bit));
        }
        break;
    }
    case mcraw::Kind::Popup: {
        const int32_t v = GetPopup(f.item);
        auto* popup = dynamic_cast<UC::UC257*>(ItemOf(f.item));
        const int32_t count = popup != nullptr ? popup->GetItemCount() : 0;
        switch (f.conv) {
        case Conv::Plain: {
            // Judged by the value still in the clone, before it is overwritten. With keepUnshown,
            // a stored value outside 1 to count stays as long as the mask shows no edit of this
            // parameter; otherwise the entry the popup happens to show would replace it.
            const int32_t stored = AsInt(par);
            const bool shown = stored >= 1 && stored <= count;
            if (!(f.keepUnshown && !shown && mask_[f.par] == 0.0))
                par = v;
            break;
        }
        case Conv::Minus1:
            // Entry 3 is stored as 2. A popup without a valid choice stores 0, the same as entry
            // 1.
            par = v >= 1 && v <= count ? v - 1 : 0;
            break;
        case Conv::LowBits3: {
            const int32_t old = AsInt(par) == kMcNoIntValue ? 0 : AsInt(par);
            // Replaces the low three bits and keeps the higher ones: 13 with entry 2 chosen
            // becomes 8 + 1 = 9.
            par = double((old & ~7) | ((v - 1) & 7));
            break;
        }
        case Conv::Preset:
            break;
        }
        break;
    }
    case mcraw::Kind::MaterialCheck:
        // Writes both material items at once: the index from the chooser in the next item number,
        // or 0 when unchecked. The chooser's own case below therefore writes nothing.
        par = GetCheck(f.item) ? GetReal(f.item + 1) : 0.0;
        break;
    case mcraw::Kind::MaterialChooser:
        break;
    }
}

void CWoxMcRawDlg::UpdateAddEditButtons()
{
    const std::vector<std::string> captions = ResTokens(kAddEditText, 0, 2);
    // Token 0 is the caption while a new machining is being entered, token 1 while an existing one
    // is edited. The size test leaves the button without a caption if the text has too few tokens.
    const std::string caption = captions.size() > size_t(new_ != 0 ? 0 : 1) ? captions[new_ != 0 ? 0 : 1] : "";
    SetItemTextA(apply_, caption.c_str());
    // Cancel is offered when there is something to drop: a new machining or at least one marked
    // parameter.
    bool touched = new_ != 0;
    for (double m : mask_)
        touched = touched || m != 0.0;
    // Items the palette disabled (no selection of one type) stay disabled.
    cancel_.SetStatus(touched && apply_.IsEnabled());
}

// Called after every change of state. Buttons come first and the page's own rule second, so a page
// can overrule item states last.
void CWoxMcRawDlg::Updated()
{
    UpdateAddEditButtons();
    OwnRule();
}

// Makes the machining the page's new starting point: items shown, mask cleared, copy kept. m may
// be *template_ itself, as with Cancel; the template is then left alone. If showing fails, mask
// and template keep their former content.
void CWoxMcRawDlg::LoadFromMc(const CWoxMcBase& m)
{
    // Setting the items raises their change events, and the flag keeps NoteChanged from taking
    // them for user edits. It is cleared on the error path too, since edits would otherwise go
    // unmarked from then on.
    loading_ = true;
    try {
        // 1.
        for (const Field& f : def_.fields)
            ShowField(f, m);
        ShowExtra(m);
    } catch (...) {
        loading_ = false;
        throw;
    }
    loading_ = false;
    // 2.
    for (double& e : mask_)
        e = 0.0;
    // 3.
    if (&m != template_.get())
        template_.reset(m.Clone());
    // 4.
    Updated();
}

bool CWoxMcRawDlg::AcceptsMcType(int32_t code) { return code == def_.codes[0] || code == def_.codes[1]; }

// Starts entering a new machining and answers false for a code that belongs to another page or
// that McCreate cannot make. The values come from the last machining shown, if there is one;
// otherwise from the table's defaults and the first selected piece.
bool CWoxMcRawDlg::NewMcOfType(int32_t code)
{
    // 1.
    if (!AcceptsMcType(code))
        return false;
    // 2.
    new_ = 1;
    // 3.
    if (template_ != nullptr) {
        // The page serves two codes, so the reused template may carry the other one. Going from
        // 100 to 200 changes par[0] and keeps the remaining values.
        if (def_.ending)
            template_->par[0] = code;
        LoadFromMc(*template_);
        return true;
    }
    // 4.
    std::unique_ptr<CWoxMcBase> m(McCreate(code));
    if (m == nullptr)
        return false;
    // Starts at 1 so that whatever McCreate put into par[0] stays.
    for (int i = 1; i < 16; ++i)
        m->par[i] = def_.defaults[i];
    m->text.Clear();
    if (def_.fromPiece != nullptr) {
        CWoxPlankList planks;
        planks.AddSelected(API_ObjectID, kDefaultPieceFlags);
        // Without a selected piece the table's defaults simply remain. With several, the first one
        // in the list supplies the measures.
        if (planks.Count() > 0 && planks.Entries()[0].piece != nullptr) {
            CWoxPlankBody body(planks.Entries()[0].piece);
            def_.fromPiece(*m, body.bottomLine);
        }
    }
    // The page keeps a clone as its template, so the local machining can go at the end of the
    // function.
    LoadFromMc(*m);
    // 5.
    return true;
}

// Called with the palette's current selection and ends the entering of a new machining. If the
// selection has no machining this page accepts, the items, mask and template stay as they are and
// just the buttons are refreshed.
void CWoxMcRawDlg::LoadFromSelection(const McSelectionInfo& info)
{
    // 1.
    new_ = 0;
    // 2.
    if (info.machining != nullptr && AcceptsMcType(info.machining->GetCode()))
        LoadFromMc(*info.machining);
    else
        Updated();
}

// Works on a clone, so parameters without an item keep the template's values and Cancel can still
// return to the template. The mask goes along to tell which parameters were edited, and new_
// whether a machining is to be added.
void CWoxMcRawDlg::ApplyFields(CWoxOpEnv& env)
{
    // 1.
    if (template_ == nullptr)
        return;
    // 2.
    std::unique_ptr<CWoxMcBase> m(template_->Clone());
    if (def_.noText)
        m->text.Clear();
    for (const Field& f : def_.fields)
        WriteField(f, *m);
    // After all rows, so a page can correct or complete what they wrote.
    WriteExtra(*m);
    // 3.
    ApplyRawMachining(McPalette(), *m, mask_, new_ != 0, env, *this);
}

void CWoxMcRawDlg::OnCommand(int32_t id)
{
    // 1.
    CWoxOpEnv env;
    // A failure in either command is reported here and does not leave the handler, so the buttons
    // below are refreshed in any case.
    try {
        if (id == kApply) {
            // 2.
            ApplyFields(env);
        } else if (id == kCancel) {
            // 3.
            if (template_ != nullptr)
                LoadFromMc(*template_);
            // Cleared after the reload, whose own refresh still saw the old value; the Updated
            // call at the end then shows the right caption.
            new_ = 0;
        }
    } catch (const std::exception& e) {
        // 5.
        WoxSettings().ReportException(e);
    }
    // 6.
    Updated();
}

// --- the items' observers

void CWoxMcRawDlg::MarkMask(int par, double value, bool orBits)
{
    // Negative numbers stand for no parameter and are dropped here, as are those past the mask.
    if (par < 0 || par >= kMcEditMaskSize)
        return;
    if (orBits) {
        // Collects the edited bits of a shared parameter: changing the boxes for bit 2 and then
        // bit 8 leaves 10 in the mask. Bits never touched stay out of it.
        const int32_t old = AsInt(mask_[par]) == kMcNoIntValue ? 0 : AsInt(mask_[par]);
        mask_[par] = double(old | AsInt(value));
    } else {
        mask_[par] = value;
    }
}

// Every item event ends here. It marks the row's parameter in the mask, lets a chosen preset fill
// further items and refreshes the page once at the end.
void CWoxMcRawDlg::NoteChanged(short id)
{
    if (loading_)
        return;
    const Field* f = FieldOf(id);
    if (f == nullptr)
        return;
    // The mask holds bits where the item covers just part of a parameter, and 1 where it covers
    // the whole.
    if (f->kind == mcraw::Kind::Check && f->bit != 0)
        MarkMask(f->par, f->bit, true);
    else if (f->kind == mcraw::Kind::Popup && f->conv == Conv::LowBits3)
        MarkMask(f->par, 7, true);
    else
        MarkMask(f->par, 1.0, false);
    if (f->alsoPar >= 0)
        MarkMask(f->alsoPar, f->alsoBits, true);
    if (f->kind == mcraw::Kind::Popup && f->conv == Conv::Preset) {
        // The preset sets other items, whose events would each come back here. With the flag set
        // they are ignored, and PresetChanged marks the affected parameters itself.
        loading_ = true;
        try {
            PresetChanged();
        } catch (...) {
            loading_ = false;
            throw;
        }
        loading_ = false;
    }
    Updated();
}

void CWoxMcRawDlg::ButtonClicked(const DG::ButtonClickEvent& ev) { PageButtonClicked(ev); }

// The item's id is all NoteChanged needs to find its table row, so the five handlers from here on
// differ only in the event type.
void CWoxMcRawDlg::RealEditChanged(const DG::RealEditChangeEvent& ev) { NoteChanged(ev.GetSource()->GetId()); }

void CWoxMcRawDlg::PosIntEditChanged(const DG::PosIntEditChangeEvent& ev) { NoteChanged(ev.GetSource()->GetId()); }

void CWoxMcRawDlg::TextEditChanged(const DG::TextEditChangeEvent& ev) { NoteChanged(ev.GetSource()->GetId()); }

void CWoxMcRawDlg::CheckItemChanged(const DG::CheckItemChangeEvent& ev) { NoteChanged(ev.GetSource()->GetId()); }

void CWoxMcRawDlg::UserControlChanged(const DG::UserControlChangeEvent& ev) { NoteChanged(ev.GetSource()->GetId()); }

// --- the members

#define WOX_RAW_DIALOG_CTOR(Name, Def) \
    Name::Name(CWoxMcToolPalette& palette, const DG::TabControl& tabs) : CWoxMcRawDlg(palette, tabs, Def) {}
// These pages need nothing beyond their table.
WOX_RAW_DIALOG_CTOR(CWoxMcRawCutOldDlg, kCutOld)
WOX_RAW_DIALOG_CTOR(CWoxMcRawCutDlg, kCut)
WOX_RAW_DIALOG_CTOR(CWoxMcRawHiddenShoeDlg, kHiddenShoe)
WOX_RAW_DIALOG_CTOR(CWoxMcRawJointDlg, kJoint)
WOX_RAW_DIALOG_CTOR(CWoxMcRawVCutDlg, kVCut)
WOX_RAW_DIALOG_CTOR(CWoxMcRawGroDlg, kGro)
WOX_RAW_DIALOG_CTOR(CWoxMcRawDrillDlg, kDrill)
WOX_RAW_DIALOG_CTOR(CWoxMcRawMarkingDlg, kMarking)
WOX_RAW_DIALOG_CTOR(CWoxMcRawSawDlg, kSaw)
WOX_RAW_DIALOG_CTOR(CWoxMcRawNailGroupDlg, kNailGroup)
WOX_RAW_DIALOG_CTOR(CWoxMcRawNailLineDlg, kNailLine)
WOX_RAW_DIALOG_CTOR(CWoxMcRawNarrowDlg, kNarrow)
#undef WOX_RAW_DIALOG_CTOR

CWoxMcRawTenonMortEndDlg::CWoxMcRawTenonMortEndDlg(CWoxMcToolPalette& palette, const DG::TabControl& tabs)
    : CWoxMcRawDlg(palette, tabs, kTenonMort)
{
    // The base constructor has already filled this popup with four entries; they are replaced with
    // the first six of the same text.
    if (WoxEnvOwn().ConfigRecord().tenonVariant == 1)
        if (auto* popup = dynamic_cast<UC::UC257*>(ItemOf(4)))
            FillPopup(*popup, ResTokens(134, 0, 6));
}

CWoxMcRawOldTenonEndDlg::CWoxMcRawOldTenonEndDlg(CWoxMcToolPalette& palette, const DG::TabControl& tabs)
    : CWoxMcRawDlg(palette, tabs, kOldTenon), label_(*this, kOldTenonLabel)
{
    // The base constructor refreshes the buttons but does not run OwnRule, so the caption is set
    // here, once label_ exists.
    OwnRule();
}

void CWoxMcRawOldTenonEndDlg::OwnRule()
{
    const std::vector<std::string> labels = ResTokens(kOldTenonLabelText, 0, 2);
    // Popup entry 1 takes the first caption, any other choice the second. It runs on each Updated,
    // so the caption follows the popup.
    const size_t which = GetPopup(4) == 1 ? 0 : 1;
    SetItemTextA(label_, which < labels.size() ? labels[which].c_str() : "");
}

CWoxMcRawTenonSideDlg::CWoxMcRawTenonSideDlg(CWoxMcToolPalette& palette, const DG::TabControl& tabs)
    : CWoxMcRawDlg(palette, tabs, kTenonSide)
{
}

void CWoxMcRawTenonSideDlg::ShowExtra(const CWoxMcBase& m)
{
    // With bit 1 set, the rows have already shown the parameters correctly. Without it, par[6] and
    // par[7] are additions and not an angle: par[3] = 0.05 and par[6] = 0.01 show as 0.06 in item
    // 12. The second test keeps kMcNoIntValue from passing as a set bit.
    if ((AsInt(m.par[12]) & 1) != 0 && AsInt(m.par[12]) != kMcNoIntValue)
        return;
    // The older form: the additions belong to the length and the width, no rotation.
    SetReal(12, m.par[3] + m.par[6]);
    SetReal(16, m.par[4] + m.par[7]);
    SetReal(20, 0.0);
}

void CWoxMcRawTenonSideDlg::WriteExtra(CWoxMcBase& m)
{
    // The items now hold the full length and width and a real angle, so the bit has to be set.
    // Without it the next load would add par[6] and par[7] once more.
    const int32_t flags = AsInt(m.par[12]) == kMcNoIntValue ? 0 : AsInt(m.par[12]);
    m.par[12] = double(flags | 1);
}

// --- the reinforcement

namespace {

// The items and parameters a preset's numbers set, in McReinforcePreset's order.
struct PresetAttr {
    short item;
    int par;
    bool check;
};
// The position in this table is the index into a preset's has and value arrays, so the order must
// not change. OwnRule also counts on entries 2 to 5 being items 12, 14, 15 and 18.
constexpr PresetAttr kPresetAttrs[McReinforcePreset::kNumbers] = {
    {8, 2, false}, {10, 3, false}, {12, 4, false}, {14, 5, false}, {15, 8, true}, {18, 7, true},
};
constexpr short kMaterialCheck = 19;
constexpr short kMaterialChooser = 20;
constexpr short kPresetPopup = 4;

// Without a reinforcements node the list is empty and the popup offers just its custom entry.
std::vector<McReinforcePreset> ReadPresets()
{
    const XmlNode node = WoxSettings().BlocksXml().GetMaterialSettings("reinforcements", false, nullptr);
    return node.IsEmpty() ? std::vector<McReinforcePreset>() : ReadReinforcePresets(node.Raw());
}

}  // namespace

CWoxMcRawReinforceDlg::CWoxMcRawReinforceDlg(CWoxMcToolPalette& palette, const DG::TabControl& tabs)
    : CWoxMcRawDlg(palette, tabs, kReinforce)
{
    // 1.
    presets_ = ReadPresets();
    // The custom entry comes first, so preset i has popup value i + 2. Chosen and ShowExtra use
    // the same offset.
    std::vector<std::string> entries{WoxSettings().GetResStdString(kCustomText)};
    for (const Preset& p : presets_)
        entries.push_back(p.name);
    if (auto* popup = dynamic_cast<UC::UC257*>(ItemOf(kPresetPopup)))
        FillPopup(*popup, entries);
    // Tells the host which item of which page is the material chooser; page id and item id
    // together identify it.
    API_UCCallbackType chooser{};
    chooser.type = 16;
    chooser.dialogID = DG::TabPage::GetId();
    chooser.itemID = kMaterialChooser;
    ACAPI_Interface(APIIo_SetUserControlCallbackID, &chooser, nullptr, nullptr);
    OwnRule();
}

// Null stands for the custom entry or a value without a preset. With two presets, value 3 gives
// presets_[1] and value 4 gives null. The pointer leads into presets_, which is filled once in the
// constructor.
const CWoxMcRawReinforceDlg::Preset* CWoxMcRawReinforceDlg::Chosen() const
{
    const int32_t v = GetPopup(kPresetPopup);
    return v >= 2 && size_t(v - 2) < presets_.size() ? &presets_[size_t(v - 2)] : nullptr;
}

void CWoxMcRawReinforceDlg::ShowExtra(const CWoxMcBase& m)
{
    // 2.
    const std::string text = m.text.ToCP1252();
    // Starts at the custom entry, which remains if no preset's id equals the machining's text.
    // Case is ignored and the first match wins.
    int32_t value = 1;
    for (size_t i = 0; i < presets_.size(); ++i)
        if (StrCmpNoCase(presets_[i].id.c_str(), text.c_str()) == 0) {
            value = int32_t(i) + 2;
            break;
        }
    SetPopup(kPresetPopup, value);
}

void CWoxMcRawReinforceDlg::WriteExtra(CWoxMcBase& m)
{
    // 5.
    const Preset* p = Chosen();
    // The preset is stored by its id in the machining's text, which is how ShowExtra finds it
    // again; the custom entry stores an empty text.
    m.text = GS::UniString::FromCP1252(p != nullptr ? p->id : std::string());
}

// Copies the chosen preset into the items. Values the preset does not define are left as they are,
// and the custom entry changes nothing.
void CWoxMcRawReinforceDlg::PresetChanged()
{
    // 3.
    const Preset* p = Chosen();
    if (p == nullptr)
        return;
    for (size_t i = 0; i < std::size(kPresetAttrs); ++i) {
        if (!p->has[i])
            continue;
        const PresetAttr& a = kPresetAttrs[i];
        if (a.check)
            SetCheck(a.item, p->value[i] != 0.0);
        else
            SetReal(a.item, p->value[i]);
        // NoteChanged ignores item events during this call, so without this mark the value would
        // be shown but not reported as edited.
        MarkMask(a.par, 1.0, false);
    }
    // The preset names its material, while the parameter needs the attribute's index in the
    // current project. Index 0 is not put into the chooser.
    if (p->hasMat) {
        SetCheck(kMaterialCheck, true);
        const int16_t index = vx::FindAttrIndex(API_MaterialID, p->mat.c_str(), nullptr);
        if (index != 0)
            SetReal(kMaterialChooser, index);
        MarkMask(9, 1.0, false);
    }
}

void CWoxMcRawReinforceDlg::OwnRule()
{
    // 4. (the buttons are updated before it)
    // Items the palette disabled (no selection of one type) stay disabled.
    if (!GetItem(kApply)->IsEnabled())
        return;
    const Preset* p = Chosen();
    // Same order as kPresetAttrs from its entry 2 on, hence has[i + 2] below. Items 8 and 10, its
    // first two, are not locked and can be changed with a preset chosen.
    const short ruled[] = {12, 14, 15, 18};
    for (size_t i = 0; i < std::size(ruled); ++i) {
        DG::Item* item = ItemOf(ruled[i]);
        const bool presetSets = p != nullptr && p->has[i + 2];
        item->SetStatus(!presetSets);
    }
    // The chooser's index is written only while the check is set, so it can be used only then.
    ItemOf(kMaterialChooser)->SetStatus(GetCheck(kMaterialCheck));
}

// --- making the dialogs

CWoxMcRawDlg* CreateRawDialog(CWoxMcToolPalette& palette, const DG::TabControl& tabs, int32_t code)
{
    // Both codes of a pair lead to the same page. The codes must agree with those in the page's
    // table, or the new dialog would refuse the machining it was made for. The caller receives a
    // newly allocated dialog.
    switch (code) {
    case 100:
    case 200:
        return new CWoxMcRawCutOldDlg(palette, tabs);
    case 101:
    case 201:
        return new CWoxMcRawCutDlg(palette, tabs);
    case 110:
    case 210:
        return new CWoxMcRawOldTenonEndDlg(palette, tabs);
    case 111:
    case 211:
        return new CWoxMcRawHiddenShoeDlg(palette, tabs);
    case 112:
    case 212:
        return new CWoxMcRawTenonMortEndDlg(palette, tabs);
    case 113:
    case 213:
        return new CWoxMcRawJointDlg(palette, tabs);
    case 114:
    case 214:
        return new CWoxMcRawVCutDlg(palette, tabs);
    case 301:
        return new CWoxMcRawGroDlg(palette, tabs);
    case 302:
        return new CWoxMcRawDrillDlg(palette, tabs);
    case 303:
        return new CWoxMcRawMarkingDlg(palette, tabs);
    case 304:
        return new CWoxMcRawReinforceDlg(palette, tabs);
    case 305:
        return new CWoxMcRawSawDlg(palette, tabs);
    case 306:
        return new CWoxMcRawNailGroupDlg(palette, tabs);
    case 307:
        return new CWoxMcRawNailLineDlg(palette, tabs);
    case 400:
        return new CWoxMcRawTenonSideDlg(palette, tabs);
    case 401:
        return new CWoxMcRawNarrowDlg(palette, tabs);
    default:
        // A code without a page gives null, which the caller has to handle.
        return nullptr;
    }
}
