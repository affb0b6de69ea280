// The tag list on a headless dialog made from the layer dialog's resource (English 31253:
// list 18, text editor 13, length editor 14, real editor 15, popup 16), driven as the user
// drives it through the host's dialog library.

#include <functional>

#include "Attributes.h"
#include "DGHost.h"
#include "shell/ApiForward.h"
#include "GSRoot.h"
#include "Preferences.h"
#include "TemplateFixture.h"
#include "elements/templates/ElemTemplateSettings.h"

namespace woxtest {

namespace {

constexpr int32_t kLayerDialog = 31253;

// Passes host events on to the tag list: opening the panel fills it, and a changed list selection
// reaches it as OnRowSelected. It is also the list's observer, so a test can count how often an
// edit is reported.
class TagListDialog : public DG::ModalDialog,
                      public DG::PanelObserver,
                      public DG::ListBoxObserver,
                      public IWoxElemTemplateSettingsObserver {
public:
    explicit TagListDialog(const CWoxElemTemplates::CParsedInstancePtr& instance)
        : DG::ModalDialog(0, kLayerDialog, 0),
          list(*this, 18),
          text(*this, 13),
          length(*this, 14),
          real(*this, 15),
          popup(*this, 16),
          tags(this),
          instance_(instance)
    {
        // The class has several observer bases, so the cast names the one the panel is to receive.
        // The list gets its own Attach, since its selection events come from the item and not from
        // the panel.
        Attach(static_cast<DG::PanelObserver&>(*this));
        list.Attach(*this);
    }
    // The destructor's body runs before any member is destroyed, so the items being detached here
    // still exist.
    ~TagListDialog() override { tags.DetachItems(); }
    void PanelOpened(const DG::PanelOpenEvent&) override
    {
        // The items are handed over before Bind, which needs them to show the instance. This
        // happens as the dialog opens, so rows can be read only inside the body given to
        // RunDialog.
        tags.AttachItems(list, text, length, real, popup);
        tags.Bind(instance_, GetElemTemplates());
    }
    void ListBoxSelectionChanged(const DG::ListBoxSelectionEvent&) override { tags.OnRowSelected(); }
    // The count is never reset within a dialog, so the tests compare it with the running total of
    // edits.
    void OnTagValueChanged() override { ++told; }

    DG::SingleSelListBox list;
    DG::TextEdit text;
    DG::LengthEdit length;
    DG::RealEdit real;
    UC::UC257 popup;
    CWoxElemTemplateSettings tags;
    int told = 0;

private:
    CWoxElemTemplates::CParsedInstancePtr instance_;
};

// Runs the dialog with the instance; the body plays the user, then the dialog is cancelled.
void RunDialog(const CWoxElemTemplates::CParsedInstancePtr& instance, const std::function<void(TagListDialog&)>& body)
{
    // The answer is queued before Invoke, because Invoke is what plays it. It holds dialog and
    // body by reference, which works because both outlive that call. Returning false cancels the
    // dialog.
    TagListDialog dialog(instance);
    hostdg::QueueDialogAnswer(
        [&dialog, &body](DG::ModalDialog&) {
            body(dialog);
            return false;
        },
        "tag list");
    dialog.Invoke();
    const std::vector<std::string> failures = hostdg::TakeFailures();
    // The streamed part of the macro is evaluated only when the expectation fails, so front() is
    // not called on an empty vector.
    EXPECT_TRUE(failures.empty()) << failures.front();
}

// Rows and fields both count from 1: field 1 holds the prompt, field 2 the value.
std::string Cell(const TagListDialog& d, short row, short field) { return d.list.GetTabItemText(row, field).ToCP1252(); }

std::string Text(const TagListDialog& d) { return hostdg::PanelText(d); }

}  // namespace

class TagListTest : public TemplateFixture {
protected:
    void SetUp() override
    {
        TemplateFixture::SetUp();
        // SHEET has a height of 0, which keeps it out of the material popup; LOG and BEAM have
        // both sizes and are offered there.
        WriteRealFile(dataDir_ + "/WoxbuilderBlocks.xml",
                      "<woxbuilder><materials>"
                      "<material id='LOG' name='Log' shape='plane' thickness='0.2' height='0.2'/>"
                      "<material id='SHEET' name='Sheet' shape='rect' thickness='0.02' height='0'/>"
                      "<material id='BEAM' name='Beam' shape='rect' thickness='0.1' height='0.2'/>"
                      "</materials></woxbuilder>");
        WoxSettings().BlocksXml().Load(false, nullptr);
        // Mixed case and an umlaut (byte C4 in code page 1252) make the sort order visible: apple
        // has to fall between Alpha and beta, and the umlaut name after zeta.
        for (const char* name : {"zeta", "Alpha", "beta", "\xc4ra", "apple"}) {
            API_Attribute layer{};
            layer.header.typeID = API_LayerID;
            std::snprintf(layer.header.name, sizeof layer.header.name, "%s", name);
            // A fatal failure in SetUp also keeps the test body from running, so no test works on
            // an incomplete set of layers.
            ASSERT_EQ(hostapp::Attributes().Create(layer, nullptr), NoError);
        }
        // Whole millimetres fix how lengths are shown: the stored 0.045 m becomes "45 mm".
        API_UnitPrefs* units = hostapp::UnitPrefs(APIPrefs_WorkingUnitsID);
        units->lengthUnit = APIUnit_Millimeter;
        units->lengthDecimals = 0;
        // The values are picked for their edge cases: beam differs from the material BEAM in case,
        // P9 matches no paneling, @board refers to another tag, and the prompt after the semicolon
        // replaces the name loose in the list.
        WriteOwn("<layer based='TL' id='L'><strings><replace source='id'>L</replace>"
                 "<replace source='thickness'>0.045</replace><replace source='angle'>0.5</replace>"
                 "<replace source='ratio'>2</replace><replace source='matid'>beam</replace>"
                 "<replace source='board'>P9</replace><replace source='hostlayer'>beta</replace>"
                 "<replace source='idstamp'>W</replace><replace source='name'>@board</replace>"
                 "<replace source='loose;prompt=Own prompt'>free</replace><replace source='density'>0.4</replace>"
                 "</strings></layer>\n");
        // Load has to follow WriteOwn, or the store would not know the instance L that is looked
        // up next.
        GetElemTemplates().Load();
        instance_ = GetElemTemplates().FindInstance("L", true);
    }
    CWoxElemTemplates::CParsedInstancePtr instance_;
};

TEST_F(TagListTest, RowsByType)
{
    RunDialog(instance_, [this](TagListDialog& d) {
        struct Row {
            const char* prompt;
            const char* value;
        };
        // The rows keep the order of the entries in the file. The angle is stored in radians and
        // shown in degrees: 0.5 * 180 / pi = 28.65.
        const Row rows[] = {
            {"Thickness", "45 mm"},          {"angle", "28.65"},          {"ratio", "2.0000"},
            {"Material ID", "beam"},         {"board", "P9"},             {"hostlayer", "beta"},
            {"name", "@board"},              {"Own prompt", "free"},           {"Density kg/l", "0.4"},
        };
        // Asserted and not just expected, because the loop below indexes rows by the list's own
        // count.
        ASSERT_EQ(d.list.GetItemCount(), short(std::size(rows))) << "no rows for id and idstamp";
        for (short r = 1; r <= d.list.GetItemCount(); ++r) {
            EXPECT_EQ(Cell(d, r, 1), rows[r - 1].prompt) << r;
            EXPECT_EQ(Cell(d, r, 2), rows[r - 1].value) << r;
        }
        EXPECT_EQ(d.tags.RowMap().front(), 1) << "row 1 shows value entry 1 (entry 0 is the id)";
        EXPECT_EQ(d.tags.SelectedRow(), 0);
        EXPECT_FALSE(d.text.IsVisible());
        (void)this;
    });
}

TEST_F(TagListTest, EachTypeHasItsEditorInTheSelectedRow)
{
    RunDialog(instance_, [](TagListDialog& d) {
        struct Case {
            short row;
            short editor;
        };
        // Angle (row 2) has no editor of its own and uses the text editor. Row 7 does too,
        // although the board tag it refers to has a popup in row 5.
        const Case cases[] = {{1, 14}, {2, 13}, {3, 15}, {4, 16}, {5, 16}, {6, 16}, {7, 13}, {8, 13}};
        for (const Case& c : cases) {
            ASSERT_EQ(hostdg::SetItemValue(d, 18, c.row), "");
            EXPECT_EQ(d.list.GetOnTabItem(2), c.editor) << c.row;
            EXPECT_EQ(d.list.GetOnTabItem(1), 0);
            // Exactly one editor may be visible, so the one used for the previous row must have
            // been hidden again.
            for (short editor : {13, 14, 15, 16}) {
                hostdg::ItemInfo info;
                hostdg::GetItemInfo(d, editor, info);
                EXPECT_EQ(info.visible, editor == c.editor) << c.row << " editor " << editor;
            }
        }
        // The length in metres, the reference's target in the text editor.
        ASSERT_EQ(hostdg::SetItemValue(d, 18, 1), "");
        EXPECT_DOUBLE_EQ(d.length.GetValue(), 0.045);
        const std::string panel = Text(d);
        EXPECT_NE(panel.find("*row 1 | \"Thickness\" | \"45 mm\"\n      in field 2:\n        14 "), std::string::npos)
            << panel;
        ASSERT_EQ(hostdg::SetItemValue(d, 18, 7), "");
        EXPECT_EQ(d.text.GetText().ToCP1252(), "P9") << "@board edits the value of board";
        // No row: no editor, and an editor out of the list cannot be reached.
        ASSERT_EQ(hostdg::SetItemValue(d, 18, 0), "");
        EXPECT_EQ(d.list.GetOnTabItem(2), 0);
        EXPECT_NE(hostdg::SetItemText(d, 13, "x"), "");
        // Selecting a row loads its value into an editor, and that must not count as an edit.
        EXPECT_EQ(d.told, 0);
    });
}

TEST_F(TagListTest, EditsAreStoredAndToldOnce)
{
    RunDialog(instance_, [this](TagListDialog& d) {
        // An angle typed in degrees is stored in radians and shown in degrees.
        ASSERT_EQ(hostdg::SetItemValue(d, 18, 2), "");
        EXPECT_EQ(d.text.GetText().ToCP1252(), "28.65");
        // 90 degrees is pi / 2, stored with eight decimals as 1.57079633, while the cell shows two
        // decimals.
        ASSERT_EQ(hostdg::SetItemText(d, 13, "90"), "");
        EXPECT_EQ(Value(instance_, "angle"), "1.57079633");
        EXPECT_EQ(Cell(d, 2, 2), "90.00");
        EXPECT_EQ(d.told, 1);
        // A length from the length editor, written "%f".
        ASSERT_EQ(hostdg::SetItemValue(d, 18, 1), "");
        ASSERT_EQ(hostdg::SetItemValue(d, 14, 0.07), "");
        EXPECT_EQ(Value(instance_, "thickness"), "0.070000");
        EXPECT_EQ(Cell(d, 1, 2), "70 mm");
        EXPECT_EQ(d.told, 2);
        ASSERT_EQ(hostdg::SetItemValue(d, 18, 3), "");
        ASSERT_EQ(hostdg::SetItemText(d, 15, "2.5"), "");
        EXPECT_EQ(Value(instance_, "ratio"), "2.500000");
        EXPECT_EQ(d.told, 3);
        // A text as typed.
        ASSERT_EQ(hostdg::SetItemValue(d, 18, 8), "");
        // The characters that XML reserves must come back from the store unescaped. The value is
        // found under loose, not under its prompt.
        ASSERT_EQ(hostdg::SetItemText(d, 13, "a&b<c"), "");
        EXPECT_EQ(Value(instance_, "loose"), "a&b<c");
        EXPECT_EQ(d.told, 4);
    });
}

TEST_F(TagListTest, PopupsOfMaterialsPanelingsAndHostLayers)
{
    RunDialog(instance_, [this](TagListDialog& d) {
        struct Case {
            const char* name;
            short row;
            std::vector<std::string> items;
            int32_t selected;
        };
        // The selected numbers count from 1. Stored beam picks BEAM, item 2, while P9 has no match
        // among P1 and P2 and so picks item 3, the custom entry.
        const Case cases[] = {
            {"materials with both sizes; the value matched without regard to case", 4,
             {"LOG", "BEAM", "Custom: beam", "Edit custom value"}, 2},
            {"panelings with an id; no match selects the custom value", 5,
             {"P1", "P2", "Custom: P9", "Edit custom value"}, 3},
            {"host layers from index 2 (the project's own and ours), sorted", 6,
             {"Alpha", "Annotation", "apple", "beta", "Roofs", "Slabs", "Structure", "Timber", "Walls", "zeta", "\xc4ra",
              "Custom: beta", "Edit custom value"},
             4},
        };
        for (const Case& c : cases) {
            ASSERT_EQ(hostdg::SetItemValue(d, 18, c.row), "") << c.name;
            EXPECT_EQ(d.tags.PopupItems(), c.items) << c.name;
            ASSERT_EQ(d.popup.GetItemCount(), int32_t(c.items.size())) << c.name;
            // PopupItems counts from 0 and the popup from 1, hence the i + 1.
            for (size_t i = 0; i < c.items.size(); ++i)
                EXPECT_EQ(d.popup.GetItemText(int32_t(i) + 1).ToCP1252(), c.items[i]) << c.name;
            EXPECT_EQ(d.popup.GetValue(), c.selected) << c.name;
        }
        // A preset stores exactly its text; the custom item changes nothing.
        ASSERT_EQ(hostdg::SetItemValue(d, 18, 4), "");
        ASSERT_EQ(hostdg::SetItemValue(d, 16, 1), "");
        EXPECT_EQ(Value(instance_, "matid"), "LOG");
        EXPECT_EQ(Cell(d, 4, 2), "LOG");
        // One report in all: stepping through the three popup rows above added none.
        EXPECT_EQ(d.told, 1);
        ASSERT_EQ(hostdg::SetItemValue(d, 16, 3), "");
        EXPECT_EQ(Value(instance_, "matid"), "LOG");
        EXPECT_EQ(d.told, 1);
        // "Edit custom value" opens the text editor on the stored value.
        ASSERT_EQ(hostdg::SetItemValue(d, 16, 4), "");
        EXPECT_EQ(d.list.GetOnTabItem(2), 13);
        EXPECT_EQ(d.text.GetText().ToCP1252(), "LOG");
        EXPECT_TRUE(d.text.IsFocused());
        ASSERT_EQ(hostdg::SetItemText(d, 13, "Custom-1"), "");
        EXPECT_EQ(Value(instance_, "matid"), "Custom-1");
        // Only the typed text is reported; switching from the popup to the text editor is not.
        EXPECT_EQ(d.told, 2);
    });
}

TEST(HostTexts, CompareTexts)
{
    struct Case {
        const char *a, *b;
        int sign;
    };
    // Texts that differ only in case are not equal: the capital comes first, which gives such
    // names a fixed order.
    const Case cases[] = {
        {"alpha", "Beta", -1}, {"Alpha", "alpha", -1}, {"alpha", "alpha", 0}, {"\xc4pple", "\xe4pple", -1},
        {"\xe4", "z", 1},      {"ab", "a", 1},         {"", "a", -1},
    };
    for (const Case& c : cases) {
        // Only the sign of the result is compared, so it is reduced to -1, 0 or 1. The swapped
        // call must give the opposite sign, as sorting relies on that.
        const int r = CHCompareTexts(c.a, c.b, 0, CC_Default);
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " " << c.b;
        const int back = CHCompareTexts(c.b, c.a, 0, CC_Default);
        EXPECT_EQ((back > 0) - (back < 0), -c.sign) << c.a << " " << c.b;
    }
    // By bytes, B (0x42) comes before a (0x61), whereas the default mode puts alpha before Beta.
    EXPECT_LT(CHCompareTexts("Beta", "alpha", 1, CC_Default), 0) << "other modes compare bytes";
}

}  // namespace woxtest
