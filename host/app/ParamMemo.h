#pragma once
// Parameter lists between the host's model (LibParam) and the records of memos.

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "ApiElemGeometry.h"
#include "ApiMemo.h"
#include "HostApp.h"
#include "LibraryParts.h"

namespace hostapp {

// A new handle of records (arrays in handles of their own); APIERR_MEMFULL.
GSErrCode ParamsToHandle(const std::vector<LibParam>& params, API_AddParType*** out);
// A part's prepared defaults (Library::Prepared): the records ParamsToHandle makes of its
// parameters, and which names stand alone without regard to case; may throw std::bad_alloc.
void PreparePart(const LibraryPart& part, PreparedPart& prepared);
// A new handle of the prepared records, equal to the one ParamsToHandle makes of the part's
// defaults; APIERR_MEMFULL.
GSErrCode PreparedToHandle(const PreparedPart& prepared, API_AddParType*** out);
// Frees the records' array handles and the handle; null-safe, sets *params to null.
void DisposeParamsHandle(API_AddParType*** params);
// The list of a handle of records; APIERR_BADPARS (with the reason) for a record the
// model cannot hold.
GSErrCode ParamsFromHandle(API_AddParType** h, std::vector<LibParam>& out, std::string& error);
// A handle of records taken into the parameter list an element holds: Prepare reads and
// checks the handle against the list (APIERR_BADPARS with the reason, as ParamsFromHandle)
// and may throw std::bad_alloc; Apply then gives the list exactly what ParamsFromHandle
// would read, and cannot fail. Numbers of an entry with the same name, kind and shape are
// written where they are, and only entries that differ otherwise are replaced, so that an
// edit of a few values allocates nothing. The handle must not change between the two.
class ParamListUpdate {
public:
    GSErrCode Prepare(API_AddParType** h, const std::vector<LibParam>& now, std::string& error);
    void Apply(std::vector<LibParam>& list) noexcept;

private:
    API_AddParType** h_ = nullptr;
    bool whole_ = false;  // another count: the list is replaced whole
    std::vector<LibParam> wholeList_;
    std::vector<size_t> inPlace_;                      // entries whose numbers are written
    std::vector<std::pair<size_t, LibParam>> rebuilt_;  // entries that are replaced
};

// The parameter and ID-text parts of an element's memo, and their release.
GSErrCode FillParamMemoParts(const ElementRec& e, API_ElementMemo& memo, uint64_t mask);
void DisposeParamMemoParts(API_ElementMemo& memo);
// The parts of a memo an element takes (ApplyMemo below), read and checked by Prepare
// before the element changes (an error refuses the change, named in the report window with
// the operation `op`); Apply then gives them to the element and cannot fail.
class MemoEdit {
public:
    GSErrCode Prepare(const ElementRec& e, const API_ElementMemo& memo, uint64_t mask, const char* op);
    void Apply(ElementRec& e);

private:
    enum class PolygonTo { None, Memo, Outline };
    bool takeParams_ = false;
    ParamListUpdate params_;
    bool takeId_ = false;
    std::string idText_;
    PolygonTo polygonTo_ = PolygonTo::None;
    std::vector<API_Coord> coords_;
    std::vector<int32_t> ends_;
    std::vector<API_PolyArc> arcs_;
    std::vector<std::array<double, 2>> points_;
    std::vector<std::vector<std::array<double, 2>>> holes_;
    bool takeMainLine_ = false;
    std::vector<std::array<double, 2>> mainLine_;
};

// The memo's parts named by the mask go to the element: parameters, ID text, the polygon
// of slabs (an outline with holes, no arcs), roofs (one outline without arcs), polylines and
// fills, the main line of sections. A part the memo does not carry stays; a part the element cannot take is
// refused with an error, named in the report window with the operation `op`, and the
// element is left as it was.
GSErrCode ApplyMemo(ElementRec& e, const API_ElementMemo& memo, uint64_t mask, const char* op);
// The polygon of a memo (coordinates 1-based, contour ends, arcs); APIERR_BADPOLY when it
// has no coordinates, its ends do not start at 0 and rise within the coordinates, or an
// arc names a coordinate it lacks. A missing ends handle is one contour.
GSErrCode MemoPolygon(const API_ElementMemo& memo, std::vector<API_Coord>& coords, std::vector<int32_t>& ends,
                      std::vector<API_PolyArc>& arcs);

}  // namespace hostapp
