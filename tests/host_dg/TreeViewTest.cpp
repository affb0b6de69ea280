// Tree views: what the program sets on items (text, font style, expansion, selection) is what
// the panel's text shows, and only the user's selections reach the observers.

#include <gtest/gtest.h>

#include <string>

#include "DG.h"
#include "DGHost.h"
#include "GSResources.h"
#include "HostFixture.h"

namespace {

// Used both to register the dialog in SetUp and to open it in TreePalette, so the registration has
// to come first.
constexpr short kRes = 9150;

// Observes its own tree and counts the selection events. The tree is bound to item 1, the id that
// SetUp gives the resource item.
class TreePalette : public DG::Palette, public DG::TreeViewObserver {
public:
    TreePalette() : DG::Palette(0, kRes, 0, APINULLGuid), tree(*this, 1)
    {
        tree.Attach(*this);
        BeginEventProcessing();
    }
    ~TreePalette() override
    {
        tree.Detach(*this);
        EndEventProcessing();
    }
    void TreeViewSelectionChanged(const DG::TreeViewSelectionEvent&) override { ++changes; }

    DG::MultiSelTreeView tree;
    int changes = 0;
};

class TreeViewTest : public woxtest::HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        GS::DialogResource d;
        d.id = kRes;
        d.kind = "palette";
        d.title = "Tree";
        d.width = 200;
        d.height = 200;
        GS::DialogItemResource item;
        item.id = 1;
        item.kind = "multitreeview";
        item.x = item.y = 5;
        item.width = item.height = 150;
        d.items = {item};
        GS::RegisterDialog(d);
    }
};

TEST_F(TreeViewTest, FontStyleExpansionAndSelectionAreShown)
{
    TreePalette p;
    // Nodes are numbered in the order they are appended, so op, child and plain show as node 1, 2
    // and 3 in the panel text.
    const int32_t op = p.tree.AppendItem(DG::TreeView::RootItem);
    const int32_t child = p.tree.AppendItem(op);
    const int32_t plain = p.tree.AppendItem(DG::TreeView::RootItem);
    p.tree.SetItemText(op, u"Joint begin");
    p.tree.SetItemText(child, u"Groove 0.500");
    p.tree.SetItemText(plain, u"Drilling ");
    p.tree.SetItemFontStyle(op, DG::TreeView::BoldStyle);
    p.tree.SetItemFontStyle(child, DG::TreeView::ItalicStyle);
    // The value is 49, but only the bold and italic bits are kept, so 48 is read back below.
    p.tree.SetItemFontStyle(plain, 16 | 32 | 1);
    p.tree.ExpandItem(op);

    struct Case {
        const char* name;
        int32_t item;
        int32_t style;
    };
    const Case cases[] = {
        {"bold", op, 16},
        {"italic", child, 32},
        {"both; other bits are not styles", plain, 48},
        {"no such item", 99, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(p.tree.GetItemFontStyle(c.item), c.style) << c.name;

    // With the style cleared, node 3's expected line ends right after its text. The trailing space
    // of "Drilling " must survive inside the quotes.
    p.tree.SetItemFontStyle(plain, 0);
    p.tree.SelectItem(child);
    EXPECT_EQ(p.changes, 0) << "the program's selection sends no event";
    // Top-level nodes are indented by four spaces and the child by six, and a star marks the
    // selected node. Each expected line includes its newline, so an extra word at its end would
    // fail the match.
    const std::string text = hostdg::PanelText(p);
    for (const char* line : {"    node 1 \"Joint begin\" bold expanded\n", "      *node 2 \"Groove 0.500\" italic\n",
                             "    node 3 \"Drilling \"\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;

    // Choosing two nodes at once sends a single event and replaces the earlier selection, so child
    // is no longer in the list.
    EXPECT_EQ(hostdg::SelectTreeItems(p, 1, {op, plain}), "");
    EXPECT_EQ(p.changes, 1) << "the user's selection does";
    EXPECT_EQ(p.tree.GetSelectedItems(), (std::vector<int32_t>{op, plain}));
}

}  // namespace
