#pragma once
// Collects the 2D appearance of host elements (lines, arcs, texts, polylines, fills),
// optionally clipped to a box, and places it as one host drawing or as separate elements.
// Plain 2D elements are copied whole; any other element is exploded into its drawing
// primitives.

#include <vector>

#include "ApiDrawing.h"
#include "geometry/PolyShape.h"

struct ShapePrimItem {
    API_Guid source = APINULLGuid;
    API_Element record{};
    API_ElementMemo memo{};  // owned by the item
};

class ShapePrimCollector {
public:
    static constexpr uint32_t kNoTexts = 0x1;
    static constexpr uint32_t kOutlinesOnly = 0x10000;  // polylines and fills as their edges
    enum State : uint32_t { Idle = 0, Collecting = 1 };

    std::vector<ShapePrimItem> items;
    API_Element drawingRecord{};
    API_ElementMemo drawingMemo{};
    bool anythingMade = false;
    double drawingScale = 0.0;
    Box2DData extent{1e100, 1e100, -1e100, -1e100};
    Box2DData clipBox{-1e100, -1e100, 1e100, 1e100};
    PolyShape clipPolygon;
    bool clipping = false;
    uint32_t state = Idle;
    uint32_t options = 0;
    GSErrCode error = NoError;
    int16_t story = 0;
    bool added = false;
    API_Guid sourceGuid = APINULLGuid;

    explicit ShapePrimCollector(uint32_t opts);
    ~ShapePrimCollector();
    ShapePrimCollector(const ShapePrimCollector&) = delete;
    ShapePrimCollector& operator=(const ShapePrimCollector&) = delete;

    void Reset(const Box2DData* clip);
    void BeginCollect(const Box2DData* clip);
    GSErrCode AddElement(const API_Elem_Head& head);
    // Fills the drawing record (and its drawing data) from the collected items; the caller
    // names, places and creates the drawing. The record's data handle stays the collector's. 0, APIERR_CANCEL when no item passed the filter,
    // or a host error (sourceGuid then names the element whose copy failed).
    GSErrCode PlaceDrawing(int16_t toStory, int16_t layer, double margin, const PolyShape* filter,
                           Box2DData* bounds);
    GSErrCode CreateCollected(double dx, double dy, int16_t toStory, int16_t layer, const double* textFactor,
                              bool makeGroup);
    void FreeItems();

    static GSErrCode OnPrimitive(const API_PrimElement* prim, const void* par1, const void* par2,
                                 const void* par3);

private:
    void Append(API_Element& rec, API_ElementMemo& memo, const API_Prim_Head& head);
    bool ClipLine(API_Coord& beg, API_Coord& end) const;
    void Widen(double x, double y);
};

bool ElemInFilter(API_Element& record, const PolyShape* filter, Box2DData* bounds);
bool ArcInFilter(const API_ArcType& arc, const PolyShape* filter, Box2DData* bounds);
bool ExtendBoxByInnerPoints(const Box2DData& box, int32_t count, const API_Coord* coords, Box2DData& out);
