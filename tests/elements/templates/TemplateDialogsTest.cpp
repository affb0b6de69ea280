// The template dialogs played as the user plays them through the host's dialog library: the
// store's popup fillers, the composite element types dialog run by its runner, and the
// element layer dialog opened from it by "Edit/New type...".
//
// The store: layer types B1 (boarding), L1 (with option o2 on, text "keep") and L2, the
// composites W1 (L1 core, B1 boarding_ext following core), W2 (W1 as its layer) and W3
// (L1 extstud, L2 extstud, L1 core) in the user file, and the local composite P1 in the
// project. Sorted: B1, L1, L2, P1, W1, W2, W3; composites P1, W1, W2, W3.

#include <functional>
#include <string>
#include <vector>

#include "DGHost.h"
#include "Prompts.h"
#include "TemplateFixture.h"
#include "UC.h"
#include "elements/templates/ElemCompositeDlg.h"
#include "elements/templates/ElemLayerDlg.h"

namespace woxtest {

namespace {

const char* kDlgBlocks =
    "<woxbuilder><materials>"
    "<material id='LOG' name='Log' shape='plane' thickness='0.2' height='0.2'/>"
    "</materials></woxbuilder>";

const char* kDlgOptions =
    "<options>"
    "<option id='o1' name='One'><script>function GetName(p, n) return n .. ' (' .. p .. ')' end "
    "function Settings(t) return t .. '+' end</script></option>"
    "<option id='btn' type='button' name='Press'><script>x = 1</script></option>"
    "<option id='o2' name='Two'><script>y = 1</script></option>"
    "</options>\n";

const char* kDlgOtherTemplate =
    "  <elemtemplate templateid='TL2' class='layer' templatename='Other layer' id='[id]' name='[name]'>"
    "<layers><layer type='core' matid='LOG' thickness='[thickness;type=length;default=0.09]'/></layers>"
    "</elemtemplate>\n";

std::string CompositeXml(const std::string& id, const std::string& layers, const char* extra = "")
{
    return "<composite based=\"TC\" id=\"" + id + "\" idstamp=\"\" type=\"composite\"" + extra + "><layers>" + layers +
           "</layers></composite>\n";
}

std::string LayerEntry(const std::string& ref, const std::string& type, const std::string& studs = "")
{
    return "<layer ref=\"" + ref + "\" anchorname1=\"a\" anchorname2=\"\" type=\"" + type + "\" studs=\"" + studs +
           "\" spacepre=\"0\"></layer>";
}

using Panel = DG::Panel;
using Body = std::function<bool(Panel&)>;

void Press(Panel& p, short id, int popupItem = 0) { EXPECT_EQ(hostdg::PressItem(p, id, popupItem), "") << id; }
void Type(Panel& p, short id, const std::string& text) { EXPECT_EQ(hostdg::SetItemText(p, id, text), "") << id; }
void Set(Panel& p, short id, double value) { EXPECT_EQ(hostdg::SetItemValue(p, id, value), "") << id; }

hostdg::ItemInfo Info(Panel& p, short id)
{
    hostdg::ItemInfo info;
    EXPECT_TRUE(hostdg::GetItemInfo(p, id, info)) << id;
    return info;
}

std::vector<std::string> Entries(Panel& p, short id)
{
    UC::UC257 popup(p, id);
    std::vector<std::string> out;
    for (int32_t i = 1; i <= popup.GetItemCount(); ++i)
        out.push_back(popup.GetItemText(i).ToCP1252());
    return out;
}

// The popup's chosen entry.
std::string Shown(Panel& p, short id)
{
    UC::UC257 popup(p, id);
    return popup.GetItemText(popup.GetValue()).ToCP1252();
}

std::vector<std::string> Rows(Panel& p, short id, short field)
{
    DG::ListBox list(p, id);
    std::vector<std::string> out;
    for (short r = 1; r <= list.GetItemCount(); ++r)
        out.push_back(list.GetTabItemText(r, field).ToCP1252());
    return out;
}

std::string Status(Panel& p, short id) { return Info(p, id).text; }

std::string TitleOf(int32_t resId)
{
    for (const hostdg::PanelInfo& info : hostdg::OpenPanels())
        if (info.resId == resId)
            return info.title;
    return "<not open>";
}

short SelectedRow(Panel& p, short id) { return DG::ListBox(p, id).GetSelectedItem(); }

CWoxElemTemplates::CParsedInstancePtr Find(const char* id) { return GetElemTemplates().FindInstance(id, false); }

std::vector<std::string> LayerRefs(const char* composite)
{
    std::vector<std::string> out;
    if (auto c = Find(composite))
        for (const CWoxCompositeLayer& l : c->layers)
            out.push_back(l.ref);
    return out;
}

std::vector<std::string> LayerTypes(const char* composite)
{
    std::vector<std::string> out;
    if (auto c = Find(composite))
        for (const CWoxCompositeLayer& l : c->layers)
            out.push_back(l.type);
    return out;
}

// The layer type's option element: "state|text", or "none".
std::string OptionOf(const char* layerType, const char* option)
{
    auto p = Find(layerType);
    if (!p || p->options.IsEmpty())
        return "none";
    for (pugi::xml_node n : p->options.Raw().children("option"))
        if (std::string(n.attribute("id").value()) == option)
            return std::string(n.attribute("state").value()) + "|" + n.text().get();
    return "none";
}

class TemplateDialogs : public TemplateFixture {
protected:
    void SetUp() override
    {
        TemplateFixture::SetUp();
        WriteRealFile(dataDir_ + "/WoxbuilderBlocks.xml", kDlgBlocks);
        WoxSettings().BlocksXml().Load(false, nullptr);
        std::string doc = kTemplateTypes;
        doc.replace(doc.find("templateid='TB' class='boarding'"), 32,
                    "templateid='TB' class='boarding' templatename='Laudat' templatename_eng='Boards'");
        doc.insert(doc.find("  <other templateid"), kDlgOtherTemplate);
        doc.insert(doc.find("<panelings>"), kDlgOptions);
        WriteRealFile(dataDir_ + "/" + CWoxElemDoc::kFileName, doc);
        GetElemDoc().Reset();
        WriteOwn("<layer based=\"TL\" id=\"L1\" type=\"layer\"><strings><replace source=\"thickness\">0.1</replace>"
                 "</strings><elemoptions><option id=\"o2\" state=\"1\">keep</option></elemoptions></layer>\n" +
                 LayerXml("L2", "0.2") +
                 "<layer based=\"TB\" id=\"B1\" type=\"boarding\"><strings><replace source=\"thickness\">0.022"
                 "</replace></strings></layer>\n" +
                 CompositeXml("W1", LayerEntry("L1", "core") + LayerEntry("B1", "boarding_ext", "core")) +
                 CompositeXml("W2", LayerEntry("W1", "core")) +
                 CompositeXml("W3", LayerEntry("L1", "extstud") + LayerEntry("L2", "extstud") + LayerEntry("L1", "core")));
        WriteProject(CompositeXml("P1", LayerEntry("L2", "core"), " local=\"1\""));
        GetElemTemplates().Load();
        before_ = Ids();
    }
    void TearDown() override
    {
        EXPECT_EQ(hostdg::PendingDialogAnswers(), 0u);
        const std::vector<std::string> failures = hostdg::TakeFailures();
        EXPECT_TRUE(failures.empty()) << failures.front();
        EXPECT_TRUE(hostapp::FinishPrompts().empty());
        TemplateFixture::TearDown();
    }

    // Runs the composite dialog from the id; the body plays the user and answers OK (true)
    // or Cancel.
    static bool RunComposite(std::string& id, const Body& body)
    {
        hostdg::QueueDialogAnswer([&body](DG::ModalDialog& d) { return body(d); }, "composite", "31252");
        return GetElemTemplates().RunCompositeDlg(id);
    }
    // The next layer dialog is played by the body.
    static void AnswerLayerDialog(const Body& body)
    {
        hostdg::QueueDialogAnswer([body](DG::ModalDialog& d) { return body(d); }, "layer", "31253");
    }

    std::vector<std::string> before_;
};

// --- the popup fillers

class PopupDialog : public DG::ModalDialog {
public:
    PopupDialog() : DG::ModalDialog(0, 31253, 0), popup(*this, CWoxElemLayerDlg::kLayerTypes) {}
    UC::UC257 popup;
};

TEST_F(TemplateDialogs, PopupFillers)
{
    WriteOwn(LayerXml("L1", "0.1") + LayerXml("A&amp;B", "0.1") +
             "<layer based=\"TB\" id=\"B1\" type=\"boarding\"/>\n" + CompositeXml("W1", ""));
    WriteProjectPayload(nullptr);
    GetElemTemplates().Load();
    CWoxElemTemplates& store = GetElemTemplates();
    const struct {
        const char* name;
        bool templates;
        int32_t mask;
        const char* select;
        std::vector<std::string> entries;
        int32_t value;
    } rows[] = {
        {"layers by element name, one selected", false, 1, "L1", {"A&B", "B1", "L1"}, 3},
        {"boarding by element name: none", false, 2, "B1", {"Empty"}, 1},
        {"layers and boardings, selected by the decoded id", false, 3, "A&B", {"A&B", "B1", "L1"}, 1},
        {"the stored form is not the shown one", false, 3, "A&amp;B", {"A&B", "B1", "L1"}, 1},
        {"an id of none: item 1", false, 3, "B1", {"A&B", "B1", "L1"}, 2},
        {"composites", false, 4096, "nothing", {"W1"}, 1},
        {"layer templates by name, else id", true, 1, "TX", {"Log layer", "TX", "Other layer"}, 2},
        {"boarding templates in the interface language", true, 2, nullptr, {"Boards"}, 1},
        {"both", true, 3, "TL2", {"Log layer", "Boards", "TX", "Other layer"}, 4},
        {"composite templates", true, 4096, "TC", {"TC"}, 1},
        {"no class of the mask: no item, not Empty", true, 8, nullptr, {}, 0},
    };
    for (const auto& row : rows) {
        PopupDialog dialog;
        std::vector<CWoxElemTemplates::CParsedInstancePtr> instances;
        std::vector<CWoxElemTemplates::CParsedTemplatePtr> templates;
        hostdg::QueueDialogAnswer(
            [&](DG::ModalDialog&) {
                if (row.templates)
                    store.FillTemplatePopup(row.select, templates, row.mask, dialog.popup);
                else
                    store.FillInstancePopup(row.select, instances, row.mask, dialog.popup);
                EXPECT_EQ(Entries(dialog, 3), row.entries) << row.name;
                EXPECT_EQ(dialog.popup.GetValue(), row.value) << row.name;
                const size_t listed = row.templates ? templates.size() : instances.size();
                EXPECT_EQ(listed, row.entries == std::vector<std::string>{"Empty"} ? 0 : row.entries.size())
                    << row.name;
                return false;
            },
            row.name);
        dialog.Invoke();
    }
    // A store without instances, and one without templates.
    WriteOwn("");
    WriteRealFile(dataDir_ + "/" + CWoxElemDoc::kFileName, "<woxbuilder><elem/></woxbuilder>");
    GetElemDoc().Reset();
    store.Load();
    PopupDialog dialog;
    std::vector<CWoxElemTemplates::CParsedInstancePtr> instances;
    std::vector<CWoxElemTemplates::CParsedTemplatePtr> templates;
    hostdg::QueueDialogAnswer(
        [&](DG::ModalDialog&) {
            store.FillInstancePopup("x", instances, 3, dialog.popup);
            EXPECT_EQ(Entries(dialog, 3), std::vector<std::string>{"Empty"});
            store.FillTemplatePopup(nullptr, templates, 8, dialog.popup);
            EXPECT_EQ(Entries(dialog, 3), std::vector<std::string>{"Empty"});
            return false;
        },
        "empty store");
    dialog.Invoke();
}

// --- the composite dialog

// An id that names no composite shows the first one, with editing locked; OK gives its id
// back and saves the user file and the project's block.
TEST_F(TemplateDialogs, UnknownIdShowsTheFirstCompositeAndOkSaves)
{
    std::string id = "nothing";
    const bool ok = RunComposite(id, [](Panel& p) {
        EXPECT_EQ(TitleOf(31252), "Custom Elements, Alt+Shift+F1 Help");
        EXPECT_EQ(Entries(p, 3), (std::vector<std::string>{"P1", "W1", "W2", "W3"}));
        EXPECT_EQ(Shown(p, 3), "P1");
        EXPECT_EQ(Info(p, 15).text, "P1");
        EXPECT_EQ(Info(p, 44).value, 1) << "P1 is the project's own";
        EXPECT_EQ(Info(p, 45).value, 0) << "editing is locked when the dialog opens";
        EXPECT_FALSE(Info(p, 15).enabled);
        EXPECT_FALSE(Info(p, 26).enabled);
        EXPECT_TRUE(Info(p, 1).enabled);
        EXPECT_EQ(Entries(p, 38).front(), "Finishing exterior");
        EXPECT_EQ(Info(p, 31).text, "");
        Set(p, 45, 1);
        Type(p, 17, "Stamp & co");
        return true;
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(id, "P1");
    const std::string own = ReadRealFile(OwnPath());
    for (const char* shared : {"\"W1\"", "\"W2\"", "\"W3\"", "\"L1\"", "\"L2\"", "\"B1\""})
        EXPECT_NE(own.find(shared), std::string::npos) << shared;
    EXPECT_EQ(own.find("\"P1\""), std::string::npos) << "the local composite stays in the project";
    std::vector<std::string> project;
    ASSERT_TRUE(ReadProject(project));
    ASSERT_FALSE(project.empty());
    EXPECT_NE(project[0].find("id=\"P1\""), std::string::npos);
    EXPECT_NE(project[0].find("Stamp &amp; co"), std::string::npos) << project[0];
}

// New and Duplicate name their instances after the first free name and unlock editing;
// Cancel puts every instance back.
TEST_F(TemplateDialogs, NewAndDuplicateNames)
{
    std::string id = "W1";
    const bool ok = RunComposite(id, [](Panel& p) {
        EXPECT_EQ(Shown(p, 3), "W1");
        Press(p, 4);
        EXPECT_EQ(Shown(p, 3), "Untitled");
        EXPECT_EQ(Info(p, 45).value, 1) << "New unlocks editing";
        Press(p, 4);
        EXPECT_EQ(Shown(p, 3), "Untitled 2");
        Set(p, 3, 2);  // P1, W1, W2, W3, Untitled, Untitled 2: the new ones last until saved
        EXPECT_EQ(Shown(p, 3), "W1");
        EXPECT_EQ(Info(p, 45).value, 1) << "choosing another composite keeps editing unlocked";
        Press(p, 5);
        EXPECT_EQ(Shown(p, 3), "W1 - Copy");
        EXPECT_EQ(Rows(p, 26, 2), (std::vector<std::string>{"L1", "B1"})) << "the copy has W1's layers";
        Set(p, 3, 2);
        Press(p, 5);
        EXPECT_EQ(Shown(p, 3), "W1 - Copy2");
        return false;
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(id, "W1");
    EXPECT_EQ(Ids(), before_);
}

// Every keystroke in the id edit renames the composite and moves the popup; an id in use
// disables OK until it is unique again.
TEST_F(TemplateDialogs, IdEditFollowsAndTakenIdDisablesOk)
{
    std::string id = "W1";
    RunComposite(id, [](Panel& p) {
        Set(p, 45, 1);
        Type(p, 15, " W9 ");
        EXPECT_EQ(Shown(p, 3), "W9");
        EXPECT_TRUE(Info(p, 1).enabled);
        Type(p, 15, "W2");
        EXPECT_EQ(Status(p, 43), "ID W2 is already used. Please edit the ID.");
        EXPECT_FALSE(Info(p, 1).enabled);
        EXPECT_EQ(Shown(p, 3), "W2");
        Type(p, 15, "W8");
        EXPECT_TRUE(Info(p, 1).enabled);
        EXPECT_EQ(Status(p, 43), "");
        return true;
    });
    EXPECT_EQ(id, "W8");
    EXPECT_TRUE(Find("W8"));
    EXPECT_FALSE(Find("W1"));
}

// Add before and after: beside the selected row with its layer type; without a selected row
// at the front with the first layer type; the new row selected.
TEST_F(TemplateDialogs, AddLayersBeforeAndAfter)
{
    std::string id = "W1";
    RunComposite(id, [](Panel& p) {
        Set(p, 45, 1);
        EXPECT_EQ(Rows(p, 26, 2), (std::vector<std::string>{"L1", "B1"}));
        Set(p, 26, 0);
        Press(p, 28);
        EXPECT_EQ(Rows(p, 26, 2), (std::vector<std::string>{"B1", "L1", "B1"})) << "after, no row: at the front";
        EXPECT_EQ(SelectedRow(p, 26), 1);
        Set(p, 26, 3);
        Press(p, 28);
        EXPECT_EQ(Rows(p, 26, 2), (std::vector<std::string>{"B1", "L1", "B1", "B1"})) << "after the last row";
        EXPECT_EQ(SelectedRow(p, 26), 4);
        Set(p, 26, 2);
        Press(p, 27);
        EXPECT_EQ(Rows(p, 26, 2), (std::vector<std::string>{"B1", "L1", "L1", "B1", "B1"})) << "before row 2";
        EXPECT_EQ(SelectedRow(p, 26), 2);
        Set(p, 26, 0);
        Press(p, 27);
        EXPECT_EQ(Rows(p, 26, 2).front(), "B1") << "before, no row: at the front";
        EXPECT_EQ(SelectedRow(p, 26), 1);
        // Deleting the last row selects the new last one.
        Set(p, 26, 6);
        Press(p, 30);
        EXPECT_EQ(Rows(p, 26, 2).size(), 5u);
        EXPECT_EQ(SelectedRow(p, 26), 5);
        return false;
    });
    EXPECT_EQ(LayerRefs("W1"), (std::vector<std::string>{"L1", "B1"})) << "Cancel puts the layers back";
}

// A row dragged by its icon column moves its layer and the slot types are numbered again;
// dragged by its text nothing moves. The slot and follow popups show the selected layer.
TEST_F(TemplateDialogs, DragByTheIconMovesTheLayer)
{
    std::string id = "W3";
    RunComposite(id, [](Panel& p) {
        EXPECT_EQ(LayerTypes("W3"), (std::vector<std::string>{"extstud3", "extstud2", "core"}))
            << "shown, the composite is numbered from the core outwards";
        Set(p, 45, 1);
        Set(p, 26, 2);
        EXPECT_EQ(Shown(p, 38), "Studding exterior") << "a numbered slot type";
        EXPECT_EQ(Shown(p, 24), "L2") << "the layer type chooser stands in the row";
        DG::ListBox list(p, 26);
        const short textColumn = short(list.GetTabFieldBeginPosition(2) + 5);
        EXPECT_EQ(hostdg::DragListRow(p, 26, 3, 1, textColumn), "");
        EXPECT_EQ(LayerRefs("W3"), (std::vector<std::string>{"L1", "L2", "L1"})) << "by the text: nothing";
        EXPECT_EQ(hostdg::DragListRow(p, 26, 3, 1), "");
        EXPECT_EQ(LayerTypes("W3"), (std::vector<std::string>{"core", "extstud2", "extstud3"}));
        EXPECT_EQ(Rows(p, 26, 2), (std::vector<std::string>{"L1", "L1", "L2"}));
        EXPECT_EQ(SelectedRow(p, 26), 1) << "the moved row stays selected";
        // "None" in Follow layer empties studs; an unknown type shows "Unknown".
        Set(p, 3, 2);  // W1
        Set(p, 26, 2);
        EXPECT_EQ(Shown(p, 40), "L1 (core)");
        Set(p, 40, 1);
        EXPECT_EQ(Find("W1")->layers[1].studs, "");
        Set(p, 38, 8);
        EXPECT_EQ(Shown(p, 38), "Unknown");
        EXPECT_EQ(Status(p, 43), "Please check layer types, at least one is unknown.");
        EXPECT_FALSE(Info(p, 1).enabled);
        return false;
    });
    EXPECT_EQ(LayerRefs("W3"), (std::vector<std::string>{"L1", "L2", "L1"}));
}

// A composite another composite uses is not deleted: the refusal stays in the status line
// and OK stays enabled. Delete all empties the store; Cancel brings everything back.
TEST_F(TemplateDialogs, DeleteRefusedAndDeleteAllCancelled)
{
    std::string id = "W1";
    RunComposite(id, [this](Panel& p) {
        Press(p, 6);
        EXPECT_EQ(Status(p, 43), "Cannot delete layer because it is used in composite structures: \"W2\"");
        EXPECT_TRUE(Info(p, 1).enabled);
        EXPECT_TRUE(Find("W1"));
        EXPECT_EQ(Shown(p, 3), "P1") << "the first composite becomes current";
        Set(p, 3, 3);  // W2, used by nobody
        Press(p, 6);
        EXPECT_FALSE(Find("W2"));
        Press(p, 6, 1);
        EXPECT_TRUE(Ids().empty());
        EXPECT_EQ(Entries(p, 3), std::vector<std::string>{"Empty"});
        EXPECT_EQ(Entries(p, 24), std::vector<std::string>{"Empty"});
        EXPECT_EQ(Info(p, 15).text, "");
        EXPECT_EQ(Info(p, 23).count, 0);
        EXPECT_TRUE(Info(p, 1).enabled);
        EXPECT_FALSE(Info(p, 5).enabled);
        (void)this;
        return false;
    });
    EXPECT_EQ(Ids(), before_);
}

// Load types: a file that cannot be read keeps the store; one without instances empties it.
// Add types counts a replaced instance. Save As writes every instance.
TEST_F(TemplateDialogs, LoadAddAndSaveTypes)
{
    WriteRealFile(OwnPath("none.xml"), "<templateinstances>\n</templateinstances>\n");
    WriteRealFile(OwnPath("locked.xml"), "<templateinstances>\n</templateinstances>\n");
    WriteRealFile(OwnPath("more.xml"), "<templateinstances>\n" + CompositeXml("W1", LayerEntry("L2", "core")) +
                                           CompositeXml("X1", LayerEntry("L2", "core")) + "</templateinstances>\n");
    IO::InjectLockedFile("c:\\woxout\\own\\locked.xml");
    using hostapp::FilePrompt;
    std::string id = "W1";
    RunComposite(id, [this](Panel& p) {
        hostapp::QueueFileAnswer(FilePrompt::Open, true, "c:\\woxout\\own\\locked.xml", "locked");
        Press(p, 7);
        EXPECT_EQ(Status(p, 43), "Error opening file c:\\woxout\\own\\locked.xml for reading.");
        EXPECT_EQ(Ids(), before_);
        hostapp::QueueFileAnswer(FilePrompt::Open, true, "c:\\woxout\\own\\more.xml", "more");
        Press(p, 8);
        EXPECT_EQ(Status(p, 43),
                  "Added 1, replaced 1, skipped 0. You can cancel import by canceling this dialog.");
        EXPECT_EQ(LayerRefs("W1"), std::vector<std::string>{"L2"});
        EXPECT_EQ(Shown(p, 3), "W1") << "the composite shown before stays shown";
        hostapp::QueueFileAnswer(FilePrompt::Save, true, "c:\\woxout\\own\\saved.xml", "save");
        Press(p, 9);
        EXPECT_EQ(Status(p, 43), "");
        hostapp::QueueFileAnswer(FilePrompt::Open, true, "c:\\woxout\\own\\none.xml", "none");
        Press(p, 7);
        EXPECT_TRUE(Ids().empty());
        EXPECT_EQ(Entries(p, 3), std::vector<std::string>{"Empty"});
        return false;
    });
    EXPECT_EQ(Ids(), before_);
    const std::string saved = ReadRealFile(OwnPath("saved.xml"));
    EXPECT_EQ(saved.rfind("<templateinstances>\n", 0), 0u) << saved;
    for (const char* each : {"\"B1\"", "\"L1\"", "\"L2\"", "\"P1\"", "\"W1\"", "\"W2\"", "\"W3\"", "\"X1\""})
        EXPECT_NE(saved.find(each), std::string::npos) << each;
}

// Save As whose write fails part way leaves the old file whole and says so.
TEST_F(TemplateDialogs, SaveAsWriteFailureKeepsTheOldFile)
{
    WriteRealFile(OwnPath("saved.xml"), "old content");
    std::string id;
    RunComposite(id, [](Panel& p) {
        hostapp::QueueFileAnswer(hostapp::FilePrompt::Save, true, "c:\\woxout\\own\\saved.xml", "save");
        IO::InjectWriteFailure(10);
        Press(p, 9);
        IO::InjectWriteFailure(-1);
        EXPECT_EQ(Status(p, 43), "Writing file c:\\woxout\\own\\saved.xml failed.");
        return false;
    });
    EXPECT_EQ(ReadRealFile(OwnPath("saved.xml")), "old content");
    EXPECT_FALSE(std::filesystem::exists(OwnPath("saved.xml.tmp")));
}

// The last path ("WECC") starts the file dialogs: none, a short record and 260 bytes without
// a terminator, which ends in the buffer. The chosen path is stored as 260 bytes, version 0.
TEST_F(TemplateDialogs, LastPathRecord)
{
    const std::string shortPath = "c:\\woxout\\own\\types.xml";
    std::string hundred = shortPath;
    hundred.resize(100, '\0');
    const struct {
        const char* name;
        bool stored;
        std::string bytes;
        std::string shownFile;
    } rows[] = {
        {"no record", false, "", ""},
        {"100 bytes", true, hundred, shortPath},
        {"260 bytes without a terminator", true, std::string(260, 'A'), std::string(259, 'A')},
    };
    for (const auto& row : rows) {
        if (row.stored)
            WoxSettings().WritePref("WECC", int32_t(row.bytes.size()), 0, row.bytes.data(), 1);
        std::string id;
        RunComposite(id, [](Panel& p) {
            hostapp::QueueFileAnswer(hostapp::FilePrompt::Open, false, "", "cancelled");
            Press(p, 7);
            return false;
        });
        ASSERT_FALSE(hostapp::ShownFileDialogs().empty());
        EXPECT_EQ(hostapp::ShownFileDialogs().back().initialFile, row.shownFile) << row.name;
        EXPECT_EQ(hostapp::ShownFileDialogs().back().title, "Open File") << row.name;
    }
    std::string id;
    RunComposite(id, [](Panel& p) {
        hostapp::QueueFileAnswer(hostapp::FilePrompt::Save, true, "c:\\woxout\\own\\saved.xml", "save");
        Press(p, 9);
        return false;
    });
    const DataBlockHeader* header = nullptr;
    const char* stored = WoxSettings().ReadPref("WECC", &header, 1);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(header->size, 260);
    EXPECT_EQ(header->version, 0);
    EXPECT_EQ(std::string(stored), "c:\\woxout\\own\\saved.xml");
}

// --- the layer dialog

// Opened on a row's layer type: the options of the elements file (no button type) with
// their state and the scripts' names; switching on and off, Settings... and Reset. OK puts
// the layer type shown into the row.
TEST_F(TemplateDialogs, LayerDialogOptions)
{
    std::string id = "W1";
    RunComposite(id, [](Panel& p) {
        Set(p, 45, 1);
        Set(p, 26, 1);
        AnswerLayerDialog([](Panel& d) {
            EXPECT_EQ(TitleOf(31253), "Custom Element Layer Settings, Alt+Shift+F1 Help");
            EXPECT_EQ(Shown(d, 3), "L1");
            EXPECT_EQ(Entries(d, 3), (std::vector<std::string>{"B1", "L1", "L2"}));
            EXPECT_EQ(Info(d, 27).value, 0);
            EXPECT_EQ(Rows(d, 24, 1), (std::vector<std::string>{"[  ] One ()", "[X] Two"}));
            EXPECT_FALSE(Info(d, 24).enabled);
            Set(d, 27, 1);
            Set(d, 24, 1);
            EXPECT_EQ(Info(d, 22).text, "One ()");
            EXPECT_FALSE(Info(d, 20).enabled) << "the row's option has no element";
            // The next update enables it with the other editing controls: Settings... on an
            // option without element makes the element first.
            Set(d, 27, 0);
            Set(d, 27, 1);
            Press(d, 20);
            EXPECT_EQ(OptionOf("L1", "o1"), "|+");
            Set(d, 22, 1);
            EXPECT_EQ(OptionOf("L1", "o1"), "1|+");
            EXPECT_EQ(Rows(d, 24, 1)[0], "[X] One (+)");
            Set(d, 22, 0);
            EXPECT_EQ(OptionOf("L1", "o1"), "0|+") << "switched off, the element and its text stay";
            Set(d, 22, 1);
            Press(d, 21);
            EXPECT_EQ(OptionOf("L1", "o1"), "1|") << "Reset keeps the state";
            EXPECT_EQ(OptionOf("L1", "o2"), "1|keep");
            Set(d, 3, 3);  // L2
            return true;
        });
        Press(p, 29);
        EXPECT_EQ(Rows(p, 26, 2), (std::vector<std::string>{"L2", "B1"}));
        return true;
    });
    EXPECT_EQ(LayerRefs("W1"), (std::vector<std::string>{"L2", "B1"}));
    EXPECT_EQ(Find("W1")->layers[0].layerClass, kTemplateClassLayer);
    EXPECT_EQ(OptionOf("L1", "o1"), "1|") << "the option is saved with its layer type";
}

// Opened without a selected row: the first layer type is shown, and OK changes no row.
TEST_F(TemplateDialogs, LayerDialogWithoutRowShowsTheFirstLayerType)
{
    std::string id = "W1";
    RunComposite(id, [](Panel& p) {
        Set(p, 45, 1);
        Set(p, 26, 0);
        AnswerLayerDialog([](Panel& d) {
            EXPECT_EQ(Shown(d, 3), "B1");
            EXPECT_EQ(Info(d, 12).text, "B1");
            EXPECT_EQ(Shown(d, 10), "Boards");
            EXPECT_TRUE(Info(d, 1).enabled);
            return true;
        });
        Press(p, 29);
        EXPECT_EQ(Rows(p, 26, 2), (std::vector<std::string>{"L1", "B1"}));
        return false;
    });
}

// New from "Based on", another template replacing values by its non-empty defaults, a
// used layer type kept with its composites named; Cancel of the layer dialog puts the store
// back as it was before it.
TEST_F(TemplateDialogs, LayerDialogNewRebaseDeleteAndCancel)
{
    std::string id = "W1";
    RunComposite(id, [](Panel& p) {
        Set(p, 45, 1);
        Set(p, 26, 1);
        AnswerLayerDialog([](Panel& d) {
            EXPECT_EQ(Entries(d, 10), (std::vector<std::string>{"Log layer", "Boards", "TX", "Other layer"}));
            EXPECT_EQ(Shown(d, 10), "Log layer");
            Press(d, 4);
            EXPECT_EQ(Shown(d, 3), "Untitled");
            EXPECT_EQ(Info(d, 27).value, 1);
            EXPECT_EQ(Value(Find("Untitled"), "thickness"), "0.045");
            Set(d, 10, 4);  // Other layer
            EXPECT_EQ(Value(Find("Untitled"), "thickness"), "0.09") << "the new template's default";
            EXPECT_EQ(Value(Find("Untitled"), "name"), "Log > beam") << "kept: no default";
            EXPECT_EQ(Value(Find("Untitled"), "matid"), "<no value>") << "a tag the template lacks goes";
            Set(d, 3, 2);  // L1
            Press(d, 6);
            EXPECT_EQ(Status(d, 25),
                      "Cannot delete layer because it is used in composite structures: \"W1\" \"W3\" \"W3\"");
            EXPECT_TRUE(Info(d, 1).enabled);
            EXPECT_TRUE(Find("L1"));
            Set(d, 3, 4);  // Untitled
            return true;
        });
        Press(p, 29);
        EXPECT_EQ(Rows(p, 26, 2), (std::vector<std::string>{"Untitled", "B1"}));
        AnswerLayerDialog([](Panel& d) {
            Press(d, 4);
            EXPECT_TRUE(Find("Untitled 2"));
            return false;
        });
        Press(p, 29);
        EXPECT_FALSE(Find("Untitled 2")) << "the layer dialog's Cancel puts the store back";
        EXPECT_TRUE(Find("Untitled"));
        EXPECT_EQ(Rows(p, 26, 2), (std::vector<std::string>{"Untitled", "B1"}));
        return false;
    });
    EXPECT_EQ(Ids(), before_) << "the composite dialog's Cancel undoes the layer dialog's work too";
}

}  // namespace

}  // namespace woxtest
