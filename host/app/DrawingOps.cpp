// Drawing primitives of elements, creating elements (drawing kinds here, library-part objects
// in ObjectRecord.cpp) and the drawing data of drawings.
#include <cmath>
#include <cstring>
#include <map>

#include "ApiDrawing.h"
#include "EditRules.h"
#include "ElemRecords.h"
#include "GSRoot.h"
#include "HostApp.h"
#include "HostDrawings.h"
#include "HostOpsImpl.h"
#include "Model3D.h"
#include "ModelElements.h"
#include "ParamMemo.h"
#include "Selectors.h"
#include "UniString.h"
#include "VectorImage.h"

using hostapp::Application;
using hostapp::ElementRec;

namespace {

// The scale of the floor plan (100: 1:100).
constexpr double kDrawingScale = 100.0;

// Drawing data being collected and collected data not yet taken by a drawing.
struct DrawingData {
    // While true, Host_ACAPI_Element_Create puts new elements into current instead of the project.
    bool collecting = false;
    std::vector<ElementRec> current;
    // Keyed by the id that the caller's handle carries; an entry leaves the map when a drawing is
    // created from it.
    std::map<int32_t, std::vector<ElementRec>> finished;
    int32_t nextId = 1;
};

// The one state shared by the start and stop selectors, element creation and the reset. It is
// built at the first call, so it does not depend on the order of static initialisation.
DrawingData& Data()
{
    static DrawingData d;
    return d;
}

vi::MemoPolygon MemoOf(const ElementRec& e) { return {e.polyCoords, e.polyEnds, e.polyArcs}; }

// The plan outline of an object: the outline around its bodies seen from above.
std::vector<API_Coord> ObjectOutline(const ElementRec& e)
{
    // Heights are dropped, so vertices of all bodies at all levels go into one set of plan points.
    // An object that yields no bodies gives an empty set.
    std::vector<API_Coord> pts;
    for (const hostapp::Body3D& b : hostapp::BuildElementBodies(Application::Get(), e))
        for (const hostapp::Vec3& v : hostapp::ModelVertices(b))
            pts.push_back({v.x, v.y});
    return vi::ConvexOutline(pts);
}

// Turns one element into its drawing primitives. Layer and drawing index come from the header for
// each kind, pen and line type from the kind's own record where it has them. A kind without a case
// gives an empty list, which is not treated as an error.
vi::PrimitiveList PrimitivesOf(const ElementRec& e)
{
    vi::PrimitiveList out;
    vi::PrimAttrs a;
    a.layer = e.rec.header.layer;
    a.drwIndex = e.rec.header.drwIndex;
    switch (e.rec.header.typeID) {
    case API_LineID: {
        const auto l = ElemRecordAs<API_LineType>(e.rec);
        a.pen = l.pen;
        a.ltypeInd = l.ltypeInd;
        vi::AddLine(out, a, l.begC, l.endC);
        break;
    }
    case API_ArcID:
    case API_CircleID: {
        const auto c = ElemRecordAs<API_ArcType>(e.rec);
        a.pen = c.pen;
        a.ltypeInd = c.ltypeInd;
        // The circle kind counts as whole whatever its record's flag says, and its stored angles
        // are then replaced by 0 and 2 pi.
        const bool whole = c.whole || e.rec.header.typeID == API_CircleID;
        // A ratio of 0, as in a zero-filled record, is read as 1, so the curve is drawn round
        // instead of flattened to nothing.
        vi::AddArc(out, a, c.origC, c.r, c.mainAxisDir, c.ratio == 0.0 ? 1.0 : c.ratio, whole ? 0.0 : c.begAng,
                   whole ? 2 * 3.14159265358979323846 : c.endAng, whole, c.reflected);
        break;
    }
    case API_TextID: {
        const auto t = ElemRecordAs<API_TextType>(e.rec);
        a.pen = t.pen;
        vi::AddText(out, a, t);
        break;
    }
    case API_PolyLineID: {
        const auto p = ElemRecordAs<API_PolyLineType>(e.rec);
        a.pen = p.pen;
        a.ltypeInd = p.ltypeInd;
        vi::AddPolyLine(out, a, MemoOf(e));
        break;
    }
    case API_HatchID: {
        const auto h = ElemRecordAs<API_HatchType>(e.rec);
        a.pen = h.contPen;
        a.ltypeInd = h.ltypeInd;
        vi::AddFill(out, a, MemoOf(e), h.fillInd, h.fillPen, h.bkgPen);
        break;
    }
    case API_ObjectID: {
        // Solid fill (1) in the outline's pen on an empty background; outline only: its edges.
        const std::vector<API_Coord> outline = ObjectOutline(e);
        // The index wraps to close the outline: with four points the last edge joins point 3 to
        // point 0. An empty outline draws nothing.
        if (e.rec.header.planDisplay == APIPlanDisplay_OutlineOnly)
            for (size_t i = 0; i < outline.size(); ++i)
                vi::AddLine(out, a, outline[i], outline[(i + 1) % outline.size()]);
        else
            vi::AddPlanOutline(out, a, outline, 1, a.pen, 0);
        break;
    }
    default:
        break;
    }
    return out;
}

void Widen(API_DrawingBox& b, double x, double y)
{
    b.xMin = std::min(b.xMin, x);
    b.yMin = std::min(b.yMin, y);
    b.xMax = std::max(b.xMax, x);
    b.yMax = std::max(b.yMax, y);
}

API_DrawingBox BoundsOf(const std::vector<ElementRec>& elems)
{
    // The box starts inside out, so the first point sets all four sides. If no element adds a
    // point, it is returned that way, with xMin 1e100 and xMax -1e100.
    API_DrawingBox b{1e100, 1e100, -1e100, -1e100};
    for (const ElementRec& e : elems) {
        switch (e.rec.header.typeID) {
        case API_LineID: {
            const auto l = ElemRecordAs<API_LineType>(e.rec);
            Widen(b, l.begC.x, l.begC.y);
            Widen(b, l.endC.x, l.endC.y);
            break;
        }
        case API_ArcID:
        case API_CircleID: {
            // Angles are not looked at, so a quarter arc gets the box of its full circle: centre
            // (1, 2) and radius 0.5 give x from 0.5 to 1.5 and y from 1.5 to 2.5.
            const auto c = ElemRecordAs<API_ArcType>(e.rec);
            Widen(b, c.origC.x - c.r, c.origC.y - c.r);
            Widen(b, c.origC.x + c.r, c.origC.y + c.r);
            break;
        }
        case API_TextID: {
            // A text counts with its location point alone; the extent of its letters is not
            // measured.
            const auto t = ElemRecordAs<API_TextType>(e.rec);
            Widen(b, t.loc.x, t.loc.y);
            break;
        }
        default:
            // Polygon coordinates in the API count from 1, so entry 0 is no real point and would
            // wrongly pull the box towards it. Kinds without polygon coordinates add nothing.
            for (size_t i = 1; i < e.polyCoords.size(); ++i)
                Widen(b, e.polyCoords[i].x, e.polyCoords[i].y);
            break;
        }
    }
    return b;
}

// Opens the collection that DbStopDrawingData closes. There is a single current list, so a second
// start before the stop is refused and leaves the running collection as it was.
GSErrCode DbStartDrawingData(void* par1, void*, void*)
{
    DrawingData& d = Data();
    if (d.collecting)
        return APIERR_NESTING;
    (void)par1;
    d.collecting = true;
    // The list can still hold elements here, when the last stop failed to allocate its handle.
    d.current.clear();
    return NoError;
}

// Ends the collection. The first parameter receives a handle naming the collected data, the second
// its bounding box, and either may be null. Without a handle the elements are discarded, so a
// caller can collect just to measure.
GSErrCode DbStopDrawingData(void* par1, void* par2, void*)
{
    DrawingData& d = Data();
    if (!d.collecting)
        return APIERR_NOTINIT;
    // Switched off before anything can fail, so an allocation failure does not leave later
    // elements going into the drawing data.
    d.collecting = false;
    // Measured before the elements are moved into finished or cleared.
    if (par2 != nullptr)
        *static_cast<API_DrawingBox*>(par2) = BoundsOf(d.current);
    if (par1 == nullptr) {
        d.current.clear();
        return NoError;
    }
    const int32_t id = d.nextId++;
    // The handle holds just the four-byte id; the elements themselves stay in finished under that
    // id until a drawing takes them.
    GSHandle h = BMAllocateHandle(sizeof(int32_t), 0, 0);
    if (h == nullptr)
        return APIERR_MEMFULL;
    std::memcpy(*h, &id, sizeof id);
    d.finished[id] = std::move(d.current);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly.
    d.current.clear();
    *static_cast<GSHandle*>(par1) = h;
    return NoError;
}

GSErrCode DbGetDrawingScale(void* par1, void*, void*)
{
    if (par1 == nullptr)
        return APIERR_BADPARS;
    *static_cast<double*>(par1) = kDrawingScale;
    return NoError;
}

// The selectors are registered during static initialisation. The && chain stops at the first
// registration that returns false, and those after it are then not made.
const bool kDrawingOpsRegistered =
    hostapp::RegisterSelector(hostapp::SelectorOp::Database, APIDb_StartDrawingDataID, &DbStartDrawingData) &&
    hostapp::RegisterSelector(hostapp::SelectorOp::Database, APIDb_StopDrawingDataID, &DbStopDrawingData) &&
    hostapp::RegisterSelector(hostapp::SelectorOp::Database, APIDb_GetDrawingScaleID, &DbGetDrawingScale);

// The kinds whose defaults and creation are handled in this file. Library-part objects and model
// kinds are tested separately by the callers.
bool IsCreatable(API_ElemTypeID t)
{
    switch (t) {
    case API_LineID:
    case API_ArcID:
    case API_CircleID:
    case API_TextID:
    case API_PolyLineID:
    case API_HatchID:
    case API_DrawingID:
    case API_DimensionID:
    case API_AngleDimensionID:
    case API_HotspotID:
        return true;
    default:
        return false;
    }
}

}  // namespace

namespace hostapp {

// Returns a pointer into the drawing's own record, not a copy, so it must not outlive that record.
// An unknown GUID or an element of another kind gives null.
const std::vector<ElementRec>* DrawingContent(const API_Guid& drawing)
{
    const ElementRec* e = Application::View().FindElement(drawing);
    return e != nullptr && e->rec.header.typeID == API_DrawingID ? &e->drawingContent : nullptr;
}

// Also ends a running collection, drops data no drawing has taken and starts the ids at 1 again.
void ResetDrawingData() { Data() = DrawingData(); }

}  // namespace hostapp

GSErrCode Host_ACAPI_DrawingPrimitive_ShapePrims(const API_Elem_Head* head, ShapePrimsProc handler)
{
    if (head == nullptr || handler == nullptr)
        return APIERR_BADPARS;
    // The lookup includes deleted elements, so that these can be told apart from unknown GUIDs and
    // get their own error.
    const ElementRec* e = Application::View().FindAnyElement(head->guid);
    if (e == nullptr)
        return APIERR_BADID;
    if (e->deleted)
        return APIERR_DELETED;
    vi::Enumerate(PrimitivesOf(*e), handler);
    return NoError;
}

// The caller sets header.typeID; the rest of the record is output. A memo, if given, is zeroed
// without freeing what it pointed to, so it must not own anything on entry.
GSErrCode Host_ACAPI_Element_GetDefaults(API_Element* element, API_ElementMemo* memo)
{
    if (element == nullptr)
        return APIERR_BADPARS;
    // Read before the memset below wipes the record, then put back into the header.
    const API_ElemTypeID type = element->header.typeID;
    if (type == API_ObjectID) {
        hostapp::ObjectDefaults(*element);
        if (memo != nullptr)
            std::memset(static_cast<void*>(memo), 0, sizeof *memo);
        return NoError;
    }
    if (!IsCreatable(type))
        return APIERR_BADID;
    std::memset(static_cast<void*>(element), 0, sizeof *element);
    element->header.typeID = type;
    element->header.layer = 1;
    if (memo != nullptr)
        std::memset(static_cast<void*>(memo), 0, sizeof *memo);
    switch (type) {
    case API_TextID: {
        // ElemRecordAs gives a separate value here, so the changes reach the element only through
        // SetElemRecord. The dimension cases work on a reference into the element and need no such
        // step.
        auto t = ElemRecordAs<API_TextType>(*element);
        t.pen = 1;
        t.font = 1;
        t.anchor = APIAnc_LB;
        t.size = 2.5;
        SetElemRecord(*element, t);
        break;
    }
    case API_DimensionID: {
        API_DimensionType& d = element->dimension;
        d.linPen = d.textPen = d.marker.markerPen = 1;
        d.textFont = 1;
        d.textSize = 2.5;
        d.marker.markerType = 1;
        d.marker.markerSize = 2.5;
        d.direction = {1.0, 0.0};
        break;
    }
    case API_AngleDimensionID: {
        API_AngleDimensionType& d = element->angleDimension;
        d.linPen = d.textPen = d.marker.markerPen = 1;
        d.textFont = 1;
        d.textSize = 2.5;
        d.marker.markerType = 1;
        d.marker.markerSize = 2.5;
        d.radius = 1.0;
        break;
    }
    case API_DrawingID: {
        auto d = ElemRecordAs<API_DrawingType>(*element);
        // The same 100 that DbGetDrawingScale reports, so a default drawing matches the floor
        // plan's scale.
        d.drawingScale = kDrawingScale;
        d.magnification = 1.0;
        SetElemRecord(*element, d);
        break;
    }
    default: {
        // Lines, arcs, polylines and fills: pen and line type 1 follow the head.
        auto l = ElemRecordAs<API_LineType>(*element);
        // This line record is written back for lines alone; each other kind fills its own record
        // below.
        l.pen = 1;
        l.ltypeInd = 1;
        if (type == API_LineID)
            SetElemRecord(*element, l);
        else if (type == API_ArcID || type == API_CircleID) {
            auto c = ElemRecordAs<API_ArcType>(*element);
            c.pen = c.ltypeInd = 1;
            c.ratio = 1.0;
            SetElemRecord(*element, c);
        } else if (type == API_PolyLineID) {
            auto p = ElemRecordAs<API_PolyLineType>(*element);
            p.pen = p.ltypeInd = 1;
            SetElemRecord(*element, p);
        } else if (type == API_HatchID) {
            auto h = ElemRecordAs<API_HatchType>(*element);
            h.contPen = h.ltypeInd = h.fillInd = h.fillPen = 1;
            SetElemRecord(*element, h);
        } else if (type == API_HotspotID) {
            auto h = ElemRecordAs<API_HotspotType>(*element);
            h.pen = 1;
            SetElemRecord(*element, h);
        }
        break;
    }
    }
    return NoError;
}

// Checks the request, then takes one of four routes: a library-part object, a model element, an
// element of the drawing data being collected, or a drawing element of the project. On the last
// route the caller's record is overwritten with the stored one, which carries the new GUID.
GSErrCode Host_ACAPI_Element_Create(API_Element* element, API_ElementMemo* memo)
{
    if (element == nullptr)
        return APIERR_BADPARS;
    const API_ElemTypeID type = element->header.typeID;
    // During a collection an object does not take the object route, and IsCreatable does not list
    // it either.
    const bool object = type == API_ObjectID && !Data().collecting;
    const bool model = hostapp::IsCreatableModelKind(type);
    if (!object && !model && !IsCreatable(type))
        return APIERR_BADID;
    if (GSErrCode err = hostapp::CheckEditStep())
        return err;
    if (GSErrCode err = hostapp::CheckRecordFields(*element, nullptr))
        return err;
    if (object) {
        if (GSErrCode err = hostapp::CheckEditLayer(element->header.layer))
            return err;
        return hostapp::CreateObject(*element, memo);
    }
    Application& app = Application::Get();
    DrawingData& d = Data();
    // Drawing data holds 2D elements only.
    if (model)
        return d.collecting ? APIERR_BADID : hostapp::CreateModelElement(*element, memo);
    // A drawing takes its content from finished data and cannot itself be part of data being
    // collected.
    if (d.collecting && type == API_DrawingID)
        return APIERR_NESTING;
    // Elements of drawing data are not in the model: no layer of the model shows or locks them.
    if (!d.collecting)
        if (GSErrCode err = hostapp::CheckEditLayer(element->header.layer))
            return err;

    // The element is assembled apart from the project, so a bad polygon or drawing handle returns
    // an error before anything is added.
    ElementRec made;
    made.rec = *element;
    if (type == API_PolyLineID || type == API_HatchID) {
        if (memo == nullptr)
            return APIERR_BADPOLY;
        if (GSErrCode err = hostapp::MemoPolygon(*memo, made.polyCoords, made.polyEnds, made.polyArcs))
            return err;
    }
    if (type == API_DrawingID) {
        auto rec = ElemRecordAs<API_DrawingType>(*element);
        int32_t id = 0;
        // The size is checked first because the id is copied straight out of the handle's memory.
        if (rec.drawingData == nullptr || BMGetHandleSize(rec.drawingData) < GSSize(sizeof id))
            return APIERR_BADPARS;
        std::memcpy(&id, *rec.drawingData, sizeof id);
        auto it = d.finished.find(id);
        if (it == d.finished.end())
            return APIERR_BADPARS;
        // The content is moved out and its entry erased, so one handle makes one drawing: if id 3
        // has been used, a second drawing with the same handle finds no entry and gets
        // APIERR_BADPARS.
        made.drawingContent = std::move(it->second);
        d.finished.erase(it);
        // The handle stays the caller's; the drawing keeps what it named.
        rec.drawingData = nullptr;
        SetElemRecord(made.rec, rec);
    }
    if (d.collecting) {
        // Elements of drawing data are not in the model: they get no GUID of the project.
        made.rec.header.guid = APINULLGuid;
        // The caller's record is not written back on this route, so its header stays as it was
        // passed in.
        d.current.push_back(std::move(made));
        return NoError;
    }
    const API_Guid guid = app.AddElement(type, element->header.floorInd, element->header.layer);
    ElementRec* e = app.FindElement(guid);
    // The whole record is replaced below by one built from the caller's, whose GUID and stamp mean
    // nothing here. The values given by AddElement are saved and carried over, as is the index;
    // otherwise the element would lose its identity in the project.
    const API_Elem_Head keep = e->rec.header;
    made.rec.header.guid = keep.guid;
    made.rec.header.modiStamp = keep.modiStamp;
    made.index = e->index;
    // The element's ID text comes with the memo, as for model elements.
    if (memo != nullptr && memo->elemInfoString != nullptr)
        made.idText = memo->elemInfoString->ToUTF8();
    *e = std::move(made);
    // A hotspot's place is kept as its one point, as for a hotspot the user placed.
    if (type == API_HotspotID)
        hostapp::GeometryFromRecord(*e);
    *element = e->rec;
    return NoError;
}
