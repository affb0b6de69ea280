/*
 * Registers three small dialog resources (a palette, a tab page and a modal dialog) and defines a
 * dialog and a palette class built on two of them. RegisterResources has to run before either
 * class is constructed, because the constructors build the panel from its resource id and then
 * bind members to items by number. Both classes observe themselves, so an event on an item comes
 * back to the object that owns the item. The palette writes what it hears into a log, and its
 * public flags let a test choose what a click or a close request does.
 */
#pragma once
// Small panels built from resources the tests register, and the palette and dialog classes
// the tests drive, derived as the add-on derives its own.

#include <stdexcept>
#include <string>
#include <vector>

#include "DG.h"
#include "DGHost.h"
#include "GSDisposable.h"
#include "GSResources.h"
#include "shell/ApiForward.h"

namespace dgtest {

constexpr short kPaletteRes = 9100;
constexpr short kPageRes = 9101;
constexpr short kDialogRes = 9102;

// The place follows from the id alone: item 1 stands at y 5, item 3 at 55. The meaning of mn and
// mx depends on the kind: limits of the value for number edits, in degrees for an angle, and for a
// text edit mx is the maximum length. Radio buttons with the same group exclude one another.
inline GS::DialogItemResource Res(int id, const char* kind, const char* text = "", double mn = 0, double mx = 0,
                                  int group = 0)
{
    GS::DialogItemResource r;
    r.id = id;
    r.kind = kind;
    r.text = text;
    r.x = 5;
    r.y = 5 + 25 * (id - 1);
    r.width = 80;
    r.height = 20;
    r.minValue = mn;
    r.maxValue = mx;
    r.group = group;
    return r;
}

inline void RegisterResources()
{
    GS::DialogResource pal;
    pal.id = kPaletteRes;
    pal.kind = "palette";
    pal.title = "Wox planks";
    pal.width = 300;
    pal.height = 87;
    // The ids and limits are repeated as plain numbers in the tests, so a change here must be made
    // there too.
    pal.items = {Res(1, "button", "Join"),         Res(2, "checkbox", "Keep"),
                 Res(3, "lengthedit", "", 0, 10),  Res(4, "angleedit", "", -90, 90),
                 Res(5, "popup"),                  Res(6, "listbox"),
                 Res(7, "tabcontrol", "Tools"),    Res(8, "usercontrol"),
                 Res(9, "radio", "Left", 0, 0, 1), Res(10, "radio", "Right", 0, 0, 1),
                 Res(11, "splitbutton", "Delete|Delete all"), Res(13, "richedit"),
                 Res(12, "boldstatic", "Pi\xe4lyst\xe4"),   Res(14, "textedit", "", 0, 5)};
    GS::RegisterDialog(pal);

    GS::DialogResource page;
    page.id = kPageRes;
    page.kind = "tabpage";
    page.title = "Join ends";
    page.width = 300;
    page.height = 120;
    page.items = {Res(1, "button", "Run"), Res(2, "lefttext", "Ready")};
    GS::RegisterDialog(page);

    GS::DialogResource dlg;
    dlg.id = kDialogRes;
    dlg.kind = "modal";
    dlg.title = "Settings";
    dlg.width = 200;
    dlg.height = 100;
    dlg.items = {Res(1, "button", "OK"), Res(2, "button", "Cancel"), Res(3, "realedit", "", -5, 5),
                 Res(4, "textedit", "")};
    GS::RegisterDialog(dlg);
}

// A modal dialog as the add-on writes one: OK and Cancel close it, a value is read on OK.
class SettingsDialog : public DG::ModalDialog, public DG::PanelObserver, public DG::ButtonItemObserver {
public:
    SettingsDialog()
        : DG::ModalDialog(0, kDialogRes, 0), ok(*this, 1), cancel(*this, 2), value(*this, 3), name(*this, 4)
    {
        // The cast picks the panel observer among the class's several observer bases.
        Attach(static_cast<DG::PanelObserver&>(*this));
        ok.Attach(*this);
        cancel.Attach(*this);
    }
    void PanelOpened(const DG::PanelOpenEvent&) override
    {
        value.SetValue(1.5);
        SetTitle(GetTitle() + u", Alt+Shift+F1 Help");
    }
    // Both buttons end up here through PostCloseRequest. The value is read on OK even when
    // refuseOk keeps the dialog open; on Cancel, result stays as it was, -1 at first.
    void PanelCloseRequested(const DG::PanelCloseRequestEvent& ev, bool* accepted) override
    {
        if (ev.IsAccepted() && refuseOk)
            *accepted = false;
        if (ev.IsAccepted())
            result = value.GetValue();
    }
    void ButtonClicked(const DG::ButtonClickEvent& ev) override
    {
        // Two buttons are attached, so a source other than ok is cancel.
        PostCloseRequest(ev.GetSource() == &ok ? Accept : Cancel);
    }

    DG::Button ok, cancel;
    DG::RealEdit value;
    DG::TextEdit name;
    bool refuseOk = false;
    double result = -1;
};

// A palette as the add-on's tool palettes are: it observes itself and its items, refuses
// the host's close (closing itself instead) and disposes of itself when closed. The static
// flags describe the palette made last; a fixture resets them for every test.
class TestPalette : public DG::Palette,
                    public DG::PanelObserver,
                    public DG::ButtonItemObserver,
                    public DG::CheckItemObserver,
                    public DG::RealEditObserver,
                    public DG::UserControlObserver,
                    public GS::DisposableObject {
public:
    // Static because they are read after the palette has been deleted, when no member can be.
    static inline bool destroyed = false;
    static inline bool aliveAfterDispose = false;

    TestPalette()
        : DG::Palette(0, kPaletteRes, 0, APINULLGuid),
          join(*this, 1),
          keep(*this, 2),
          length(*this, 3),
          angle(*this, 4),
          popup(*this, 5),
          list(*this, 6),
          tabs(*this, 7),
          chooser(*this, 8)
    {
        Attach(static_cast<DG::PanelObserver&>(*this));
        join.Attach(*this);
        keep.Attach(*this);
        length.Attach(*this);
        angle.Attach(*this);
        chooser.Attach(*this);
        // Dispose in PanelClosed hands the palette to this collector, so it must be set before the
        // palette can close.
        SetGarbageCollector(&GS::GetDefaultGarbageCollector());
        EnableIdleEvent();
    }
    ~TestPalette() override { destroyed = true; }

    void PanelOpened(const DG::PanelOpenEvent&) override { log.push_back("opened"); }
    // The host's request is refused in either case. With closeItself set, the palette closes
    // through EndEventProcessing, which leads to PanelClosed.
    void PanelCloseRequested(const DG::PanelCloseRequestEvent&, bool* accepted) override
    {
        log.push_back("close requested");
        if (closeItself)
            EndEventProcessing();
        *accepted = false;
    }
    void PanelClosed(const DG::PanelCloseEvent&) override
    {
        log.push_back("closed");
        Dispose();
        // Tells whether Dispose put off the delete: the destructor would have set destroyed
        // already if it had run inside the call.
        aliveAfterDispose = !destroyed;
    }
    void PanelIdle(const DG::PanelIdleEvent&) override { log.push_back("idle"); }
    void PanelHotkeyPressed(const DG::PanelHotKeyEvent& ev, bool& processed) override
    {
        log.push_back("hot key " + std::to_string(ev.GetKeyId()));
        processed = ev.GetKeyId() == alt3;
    }
    // The click is logged before anything else, so the entry is there even when a flag makes the
    // method throw. The message box and the dialog both finish before the method goes on, and
    // their answers are kept in members for the test to read after the click.
    void ButtonClicked(const DG::ButtonClickEvent& ev) override
    {
        if (ev.GetSource() != &join)
            return;
        log.push_back("join clicked");
        if (throwOnClick)
            throw std::runtime_error("CWoxJoinTool::OnCommand: no planks");
        if (throwIntOnClick)
            throw 42;
        if (!messageText.empty()) {
            int32_t pressed = 0;
            MessageBoxA(messageText.c_str(), "Woxbuilder", MB_YESNO | MB_ICONQUESTION, &pressed);
            messageAnswer = pressed;
        }
        if (openDialog) {
            SettingsDialog dlg;
            dialogAccepted = dlg.Invoke();
            dialogResult = dlg.result;
        }
    }
    void CheckItemChanged(const DG::CheckItemChangeEvent& ev) override
    {
        log.push_back(std::string("keep ") + (static_cast<DG::CheckBox*>(ev.GetSource())->IsChecked() ? "on" : "off"));
    }
    void RealEditChanged(const DG::RealEditChangeEvent& ev) override
    {
        // The length and the angle edit share this method, and the id tells them apart: "edit 3"
        // or "edit 4".
        log.push_back("edit " + std::to_string(ev.GetSource()->GetId()));
    }
    void UserControlChanged(const DG::UserControlChangeEvent&) override { log.push_back("user control"); }

    DG::Button join;
    DG::CheckBox keep;
    DG::LengthEdit length;
    DG::AngleEdit angle;
    UC::UC257 popup;
    DG::SingleSelListBox list;
    DG::SimpleTab tabs;
    DG::UserControl chooser;
    std::vector<std::string> log;
    short alt3 = 0;
    bool closeItself = true;
    bool throwOnClick = false;
    bool throwIntOnClick = false;
    bool openDialog = false;
    bool dialogAccepted = false;
    double dialogResult = -1;
    std::string messageText;
    int32_t messageAnswer = 0;
};

}  // namespace dgtest
