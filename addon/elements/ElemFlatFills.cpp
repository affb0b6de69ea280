/*
 * Places the polygons of a collection as fills in the plan and later applies fills back to the
 * elements. PlaceFlatFills asks for a point, creates one fill per record and stores its guid and
 * the offset in the collection. ApplyFillsCmd needs those records: it collects the fills to use
 * and runs ApplyFillsToElements as one undoable command. During the point input a file-wide
 * pointer gives the drawing callback its collection.
 */
#include "elements/ElemFlatFills.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "ApiAttributes.h"
#include "ApiDrawing.h"
#include "ApiInput.h"
#include "ApiSelection.h"
#include "GSRoot.h"
#include "UniString.h"
#include "elements/ElemParentList.h"
#include "pieces/OpEnv.h"
#include "shell/ApiForward.h"
#include "shell/Messages.h"
#include "shell/TextUtils.h"
#include "ui/base/ToolCommand.h"

namespace {

// The collection whose polygons the point input draws at the cursor.
const CWoxFlatFillCollection* gFeedbackFills = nullptr;

// The host passes only the rubber line info, so the collection has to come from the global
// pointer.
void DrawFillFeedbackAtCursor(const API_RubberLineInfo* info)
{
    if (gFeedbackFills == nullptr || info == nullptr)
        return;
    DrawFillFeedback(*gFeedbackFills, info->actCoord.x, info->actCoord.y);
}

struct FeedbackScope {
    explicit FeedbackScope(const CWoxFlatFillCollection& fills) { gFeedbackFills = &fills; }
    // Reset on every exit, so the callback can't reach a collection that no longer exists.
    ~FeedbackScope() { gFeedbackFills = nullptr; }
};

bool LayerUsable(int16_t index)
{
    API_Attribute layer;
    std::memset(&layer, 0, sizeof layer);
    layer.header.typeID = API_LayerID;
    layer.header.index = index;
    // A layer that can't be read counts as unusable, just like a hidden or locked one.
    if (ACAPI_Attribute_Get(&layer) != NoError)
        return false;
    return (layer.header.flags & (APILay_Hidden | APILay_Locked)) == 0;
}

struct MemoGuard {
    API_ElementMemo memo{};
    ~MemoGuard() { ACAPI_DisposeElemMemoHdls(&memo); }
};

}  // namespace

bool PlaceFlatFills(CWoxFlatFillCollection& fills, std::vector<API_Guid>& selection)
{
    // 1., 2. The point, the polygons following the cursor.
    API_GetPointType input;
    std::memset(&input, 0, sizeof input);
    GSErrCode err = NoError;
    {
        FeedbackScope scope(fills);
        err = ACAPI_Interface(APIIo_GetPointID, &input, reinterpret_cast<void*>(&DrawFillFeedbackAtCursor), nullptr);
    }
    if (err != NoError) {
        // A cancelled or failed input empties the collection, so a later ApplyFillsCmd answers
        // that the target is not known.
        fills.records.clear();
        fills.plane = PlanePolygon();
        return false;
    }
    fills.offsetX = input.pos.x;
    fills.offsetY = input.pos.y;

    // 3. One fill per record.
    for (CWoxFlatFillRecord& r : fills.records) {
        API_Element fill;
        std::memset(&fill, 0, sizeof fill);
        fill.header.typeID = API_HatchID;
        MemoGuard memo;
        if (GSErrCode e = ACAPI_Element_GetDefaults(&fill, &memo.memo))
            ThrowAcadErrorElem(e, r.sourceGuid, "PlaceFlatFills");
        if (!LayerUsable(fill.header.layer))
            fill.header.layer = 1;
        // Works on a copy: the record's polygon keeps its own coordinates and only the fill is
        // moved. A corner at (1, 0) with a click at (10, 5) lands at (11, 5).
        PolyShape polygon(r.polygon);
        polygon.Move(fills.offsetX, fills.offsetY);
        // A polygon status of 0 is replaced by APIERR_GENERAL, so the exception never carries the
        // code for no error.
        if (!polygon.Finish() || !polygon.ToMemo(&memo.memo, &reinterpret_cast<API_HatchType*>(&fill)->poly, false))
            ThrowAcadErrorElem(polygon.status != 0 ? int32_t(polygon.status) : APIERR_GENERAL, r.sourceGuid,
                               "PlaceFlatFills");
        // The defaults may have brought a string of their own, which would leak if merely
        // overwritten. The new one belongs to the memo and is freed by the guard.
        delete memo.memo.elemInfoString;
        memo.memo.elemInfoString = new GS::UniString(GS::UniString::FromCP1252(r.id));
        if (GSErrCode e = ACAPI_Element_Create(&fill, &memo.memo))
            ThrowAcadErrorElem(e, r.sourceGuid, "PlaceFlatFills");
        // This guid ties the record to its fill, and CollectFillTargets falls back on it when no
        // fill is selected.
        r.fillGuid = fill.header.guid;
        selection.push_back(fill.header.guid);
    }
    // 4.
    return !selection.empty();
}

std::vector<API_Guid> CollectFillTargets(const CWoxFlatFillCollection& fills)
{
    // The selected fills once each; else the records' fills.
    std::vector<API_Guid> selected;
    API_SelectionInfo info{};
    GSHandle neigs = nullptr;
    if (ACAPI_Selection_Get(&info, &neigs, false) == NoError && neigs != nullptr) {
        const size_t count = size_t(BMGetHandleSize(neigs)) / sizeof(API_Neig);
        for (size_t i = 0; i < count; ++i) {
            const API_Guid guid = reinterpret_cast<const API_Neig*>(*neigs)[i].guid;
            API_Element elem;
            std::memset(&elem, 0, sizeof elem);
            elem.header.guid = guid;
            // Only fills stand for records: with one record and one selected element any element would match, and a
            // wall's plan polygon would become a layer's outline.
            if (ACAPI_Element_Get(&elem) != NoError || elem.header.typeID != API_HatchID)
                continue;
            if (std::find(selected.begin(), selected.end(), guid) == selected.end())
                selected.push_back(guid);
        }
    }
    // Both handles are released here whether or not the selection could be read.
    BMKillHandle(reinterpret_cast<GSHandle*>(&info.coords));
    BMKillHandle(&neigs);
    if (selected.empty())
        for (const CWoxFlatFillRecord& r : fills.records)
            selected.push_back(r.fillGuid);
    return selected;
}

void ApplyFillsCmd(CWoxFlatFillCollection& fills, char* text, size_t size)
{
    // 1.
    if (fills.records.empty()) {
        std::snprintf(text, size, "%s", "Target not known - please create fill first");
        return;
    }
    // 2.
    CWoxOpEnv env;
    // Read before the undoable command starts, so the targets are fixed before anything is
    // changed.
    const std::vector<API_Guid> selected = CollectFillTargets(fills);
    // 3.
    std::string result;
    RunUndoableCommand([&] {
        env.Begin(false);
        ApplyFillsToElements(fills, selected, result);
    });
    // A result longer than the caller's buffer is cut to fit and still terminated.
    std::snprintf(text, size, "%s", result.c_str());
}
