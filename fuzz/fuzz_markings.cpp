// Markings nodes of element types as the markings of a layer read them: a stud wall element
// made from a host wall (6 m, 2.7 high) with a window and a door, its core layer's plates and
// studs generated once, and a second element meeting its end. The input becomes a markings
// node: "ref" (a preset the settings have, one they lack, texts the path grammar cannot
// carry), "bottomwood" and "topwood" with setcnc, and their "stud", "opening" and
// "neighbour" children with every attribute they read, given values that matter (line and id
// codes in and out of range, sizes of zero, negative, tiny, huge and not finite, text
// templates with and without their fields, long texts) or any text. The node runs through
// DoLayerMarkings on the layer in an operation environment that is dropped unwritten. No
// crash, no sanitizer report, no hang; a node the markings refuse raises its exception, and
// every input starts from the same model (checked).

#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "DGHost.h"
#include "HostApp.h"
#include "HostEdits.h"
#include "FuzzHost.h"
#include "HostPaths.h"
#include "LibraryParts.h"
#include "elements/Elem.h"
#include "elements/ElemDoc.h"
#include "elements/ElemMarkings.h"
#include "elements/ElemParent.h"
#include "elements/ElemPlanks.h"
#include "pieces/OpEnv.h"
#include "shell/AddOnExports.h"
#include "shell/ApiForward.h"
#include "shell/BlocksXml.h"
#include "shell/WoxEnv.h"
#include "shell/WoxSettings.h"
#include "shell/XmlAccess.h"

#ifndef WOX_SOURCE_DIR
#error "WOX_SOURCE_DIR names the repository"
#endif

namespace {

// A macro rather than a plain call, so that __LINE__ is the line of the property itself and the
// message leads straight to it. It does not depend on NDEBUG as assert does, so the properties
// hold in optimised fuzzing builds too.
#define Check(cond) CheckAt((cond), __LINE__)
void CheckAt(bool cond, int line)
{
    if (!cond) {
        std::fprintf(stderr, "fuzz_markings: the property at line %d does not hold\n", line);
        std::abort();
    }
}

// The state each input starts from: BuildModel fills it once, and after each input the undo depth
// and the element list are compared with it. A run that leaves something behind stops at that
// input and not at some later one.
struct Model {
    API_Guid layer = APINULLGuid;
    std::vector<API_Guid> elements;
    size_t undoDepth = 0;
};

// The command interface takes a plain function and a void pointer, so the body travels as a
// pointer to its std::function. NoError is returned whatever the body did; a body reports a broken
// step through its own Check.
GSErrCode RunBody(void* data)
{
    (*static_cast<const std::function<void()>*>(data))();
    return NoError;
}

// Only the address of the body is handed over, and callers pass a temporary made from a lambda, so
// the body has to run before the call returns. The const_cast merely fits the void pointer;
// RunBody casts back to const.
void InCommand(const std::function<void()>& body)
{
    ACAPI_CallUndoableCommand("fuzz", &RunBody, const_cast<std::function<void()>*>(&body));
    (void)hostapp::HostEdits::Get().TakeCommandFailure();
    (void)hostdg::TakeFailures();
}

// Any type other than API_DoorID is filled in as a window, so callers pass one of these two only.
// The sizes are in metres, as for the wall.
API_Guid AddOpening(API_ElemTypeID type, const API_Guid& wall, double at, double lower, double width, double height,
                    const char* id)
{
    hostapp::Application& app = hostapp::Application::Get();
    hostapp::ElementRec* o = app.FindElement(app.AddElement(type));
    // Doors and windows keep their opening base in different members; binding the reference once
    // lets width and height be written the same way for both.
    API_OpeningBaseType& base = type == API_DoorID ? o->rec.door.openingBase : o->rec.window.openingBase;
    if (type == API_DoorID) {
        o->rec.door.owner = wall;
        o->rec.door.objLoc = at;
        o->rec.door.lower = lower;
    } else {
        o->rec.window.owner = wall;
        o->rec.window.objLoc = at;
        o->rec.window.lower = lower;
    }
    base.width = width;
    base.height = height;
    o->idText = id;
    return o->rec.header.guid;
}

// The order matters: the settings come first because they define type T, then the wall and its
// openings, then three commands that each build on what the one before stored. Each command has
// its own environment, and its Close must succeed for the model to count as built.
Model BuildModel()
{
    fuzzhost::Start("fuzz_markings",
                    "<woxbuilder><materials>"
                    "<material id='STUD' name='stud' type='plank' shape='rect' thickness='0.045' height='0.145'/>"
                    "</materials></woxbuilder>",
                    "<woxbuilder><elem><settings><plank><misc minlen='0.1' idstr='%s-001' sort='xy'/></plank>"
                    "<presettings><markings id='M1'><bottomwood><stud id='2' idline='3'/><opening/></bottomwood>"
                    "<topwood setcnc='0'><neighbour/></topwood></markings></presettings></settings><elemtypes>\n"
                    "<elemtype id='T'><layers><layer type='core' thickness='0.145'>"
                    "<planks axis='x' group='P' extend='0'><material id='STUD'/></planks>"
                    "<planks axis='y' group='S' spacing='0.6' opening_parallel='1' opening_normal='1'>"
                    "<material id='STUD'/><opening_bot><material id='STUD'/></opening_bot>"
                    "<opening_top><material id='STUD'/></opening_top></planks>"
                    "</layer></layers></elemtype>\n</elemtypes></elem></woxbuilder>\n");
    GetElemDoc().Reset();

    hostapp::Application& app = hostapp::Application::Get();
    hostapp::ElementRec* w = app.FindElement(app.AddElement(API_WallID));
    w->rec.wall.begC = {0, 0};
    w->rec.wall.endC = {6, 0};
    w->rec.wall.thickness = 0.145;
    w->rec.wall.height = 2.7;
    // The GUID is copied out before the openings are added, and w is not used after that.
    const API_Guid wall = w->rec.header.guid;
    // Both openings end at 2.1 (0.9 + 1.2 for the window, 0.0 + 2.1 for the door), which leaves
    // 0.6 of wall above them.
    AddOpening(API_WindowID, wall, 2.0, 0.9, 1.2, 1.2, "F1");
    AddOpening(API_DoorID, wall, 4.5, 0.0, 0.9, 2.1, "D1");

    Model m;
    InCommand([&] {
        CWoxOpEnv env;
        env.Begin(false);
        CWoxElemParent parent;
        CWoxElemSettings record;
        record.wallAnchor = 1;
        parent.CreateFromType("T", record);
        parent.SetFromSources({wall});
        parent.GetMasterElemX().Params().SetElemIdText("W1");
        parent.SaveAll();
        m.layer = parent.GetMasterElemX().Guid();
        Check(env.Close());
    });
    // Opens the stored layer again by its GUID instead of going on with the first command's
    // objects. The planks are recreated, written and saved here, so that an input only has to load
    // them.
    InCommand([&] {
        CWoxOpEnv env;
        env.Begin(false);
        CWoxElemParent parent;
        Check(parent.Open(m.layer, true, nullptr, 0));
        parent.LoadPlanks(false, false);
        CWoxElem& layer = parent.GetMasterElemX();
        layer.Planks()->RecreatePlanks(nullptr);
        layer.Planks()->WritePlanks();
        layer.Save();
        Check(env.Close());
    });
    // The second element, its face at the first one's end.
    InCommand([&] {
        // This element has no source wall to take its levels from, so they are set by hand to the
        // wall's 0 to 2.7.
        CWoxElemSettings record;
        record.bottomSet = true;
        record.topSet = true;
        record.bottomLevel = 0.0;
        record.topLevel = 2.7;
        CWoxOpEnv env;
        env.Begin(false);
        CWoxElemParent parent;
        parent.CreateFromType("T", record);
        PolyShape p;
        p.AddVertex(0, 0);
        p.AddVertex(3, 0);
        p.AddVertex(3, 2.7);
        p.AddVertex(0, 2.7);
        p.CloseContour();
        Check(p.Finish());
        for (auto& l : parent.Layers()) {
            // The line stands at x = 6 + 0.145, the wall's end plus one thickness, and runs in y
            // from -0.145 to 2.855. That is a length of 3, the width of the polygon above, and the
            // angle is a quarter turn, the direction of the line.
            l->Outline().SetFromLine(record, {6.145, -0.145}, {6.145, 2.855}, 1.5707963267948966);
            l->Outline().SetSinglePoly(p);
        }
        parent.GetMasterElemX().Params().SetElemIdText("W2");
        parent.SaveAll();
        Check(env.Close());
    });
    // Taken after the last command, so that the snapshot holds both elements and their planks.
    m.elements = app.ElementGuids();
    m.undoDepth = hostapp::HostEdits::Get().UndoDepth();
    return m;
}

// The range includes its upper bound, hence N - 1. When the input has run out, the provider
// returns the lowest value, so the first entry of a list is what short inputs get.
template <typename T, size_t N>
const T& Pick(FuzzedDataProvider& in, const T (&list)[N])
{
    return list[in.ConsumeIntegralInRange<size_t>(0, N - 1)];
}

// 2147483648 and -2147483649 lie one step outside the 32-bit integers on either side, while 1e300
// is still a finite double. The texts "1x" and "x1" have a digit at one end only.
const char* const kValues[] = {"0", "1", "2", "3", "4", "-1", "7", "2147483648", "-2147483649", "1e300", "-1e300",
                               "nan", "inf", "-inf", "1e-9", "0.5", "100", "1000000", "", " ", "1x", "x1",
                               "[width]x[height] [id]", "[id]", "[id][id][id][id]", "[width", "%s%s%n", "\xC3\xA9t\xC3\xA9"};

// BuildModel defines just M1; "M1 " and "m1" differ from it by a space and by case.
const char* const kRefs[] = {"M1", "M2", "", "a'b", "x']/y", "M1 ", "m1"};

// Attribute names each node reads, and a few it does not.
const char* const kStudAttrs[] = {"line", "id", "idline", "markxpos", "markypos", "marksize", "marktextdir", "other"};
const char* const kOpeningAttrs[] = {"line", "windowtext", "doortext", "markxpos", "markypos", "marksize",
                                     "marktextdir"};
const char* const kNeighbourAttrs[] = {"begtext", "endtext", "markxpos", "markypos", "marksize", "marktextdir"};

// The entities let a quote or an angle bracket arrive in the attribute as itself: a'b is written
// a&apos;b. A NUL is dropped, since XML has no way to write one.
std::string Escaped(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '&': out += "&amp;"; break;
            case '\'': out += "&apos;"; break;
            case '"': out += "&quot;"; break;
            case '\0': break;
            default: out += c;
        }
    }
    return out;
}

std::string AttrValue(FuzzedDataProvider& in)
{
    switch (in.ConsumeIntegralInRange(0, 3)) {
        case 0: return in.ConsumeRandomLengthString(24);
        case 1: {
            char text[40];
            // Seventeen digits bring back the same double. The longest result, such as
            // -1.7976931348623157e+308, has 24 characters and fits the buffer. The provider yields
            // finite numbers here; nan and inf come from kValues.
            std::snprintf(text, sizeof text, "%.17g", in.ConsumeFloatingPoint<double>());
            return text;
        }
        case 2: return std::string(size_t(in.ConsumeIntegralInRange(0, 300)), 'W');
        default: return Pick(in, kValues);
    }
}

template <size_t N>
std::string Node(FuzzedDataProvider& in, const char* tag, const char* const (&attrs)[N])
{
    std::string node = std::string("<") + tag;
    const int n = in.ConsumeIntegralInRange(0, 6);
    // The same name can be drawn twice, which XML does not allow in one tag; a text that fails to
    // parse ends the run before the model is opened.
    for (int i = 0; i < n && in.remaining_bytes() > 0; ++i)
        node += std::string(" ") + Pick(in, attrs) + "='" + Escaped(AttrValue(in)) + "'";
    return node + "/>";
}

std::string Side(FuzzedDataProvider& in, const char* tag)
{
    std::string node = std::string("<") + tag;
    if (in.ConsumeBool())
        node += " setcnc='" + Escaped(AttrValue(in)) + "'";
    node += ">";
    const int children = in.ConsumeIntegralInRange(0, 4);
    // Without the check on the remaining bytes, an exhausted input would fill up the count with
    // empty stud nodes, as each further choice falls to its lowest value.
    for (int i = 0; i < children && in.remaining_bytes() > 0; ++i) {
        switch (in.ConsumeIntegralInRange(0, 2)) {
            case 0: node += Node(in, "stud", kStudAttrs); break;
            case 1: node += Node(in, "opening", kOpeningAttrs); break;
            default: node += Node(in, "neighbour", kNeighbourAttrs); break;
        }
    }
    return node + "</" + tag + ">";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Built in the first call, ahead of the size check, and shared by all later inputs.
    static const Model model = BuildModel();
    if (size > 2048)
        return 0;
    FuzzedDataProvider in(data, size);
    std::string xml = "<markings";
    // An empty input draws 0 here, then the first preset, then false for both sides, and so
    // becomes a markings node with ref='M1' and no children.
    if (in.ConsumeIntegralInRange(0, 5) == 0)
        xml += std::string(" ref='") + Escaped(Pick(in, kRefs)) + "'";
    xml += ">";
    if (in.ConsumeBool())
        xml += Side(in, "bottomwood");
    if (in.ConsumeBool())
        xml += Side(in, "topwood");
    xml += "</markings>";
    // WOX_FUZZ_PRINT=1 shows the node of each input (for reading a crash's input).
    static const bool print = std::getenv("WOX_FUZZ_PRINT") != nullptr;
    if (print)
        std::fprintf(stderr, "--- node\n%s\n", xml.c_str());
    const XmlNode node = XmlParseText(xml, nullptr, nullptr);
    if (node.IsEmpty())
        return 0;
    {
        CWoxOpEnv env;
        env.Begin(false);
        CWoxElemParent parent;
        // The flag loads the planks stored by BuildModel along with the layer.
        Check(parent.Open(model.layer, true, nullptr, kElemLoadPlanks));
        try {
            // A refused node is a valid outcome. Catching its exception here lets the environment
            // end and the checks below run for such inputs as well.
            DoLayerMarkings(parent.GetMasterElemX(), node);
        } catch (const std::exception&) {
        }
        // End without the Close that BuildModel uses: the changes are dropped, which keeps the
        // model fit for the next input.
        env.End();
    }
    Check(hostapp::HostEdits::Get().UndoDepth() == model.undoDepth);
    // The vectors are compared in order, so an element added, removed or replaced by one with
    // another GUID shows up.
    Check(hostapp::Application::Get().ElementGuids() == model.elements);
    return 0;
}
