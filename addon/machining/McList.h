#pragma once
// The machining list of one piece: its machinings in order, owned, and the piece they belong
// to. Joint operations add their machinings through it, replacing or merging with what is
// there; cuts and joints remove the endings they make obsolete; moving and mirroring a piece
// keep its machinings in step. Removing a machining that an operation made is reported to
// the piece's operation container, which drops the operation when nothing of it is left.
//
// Order: after loading and before saving the list is sorted by position (SortByPos); in
// between, machinings are appended at the end and removals keep the order of the rest.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "Geom3D.h"
#include "machining/McBase.h"

class IWoxPlankHandler;
class CWoxPlankBody;
struct KeptEndOutline;
// Frees a kept end outline (where its type is complete).
struct KeptEndOutlineDelete {
    void operator()(KeptEndOutline* kept) const;
};
class PlanePolygon;
class PolyShape;
class XmlNode;
namespace vx {
class CParamHandler;
class CParamNumArray;
class CParamStrArray;
}  // namespace vx

using McOwned = std::unique_ptr<CWoxMcBase>;

class CWoxMcList {
public:
    explicit CWoxMcList(IWoxPlankHandler* owner) : owner_(owner) {}
    ~CWoxMcList();
    CWoxMcList(const CWoxMcList&) = delete;
    CWoxMcList& operator=(const CWoxMcList&) = delete;

    IWoxPlankHandler* Owner() const { return owner_; }
    size_t Size() const { return items_.size(); }
    bool Empty() const { return items_.empty(); }
    CWoxMcBase& At(size_t index) const { return *items_.at(index); }

    // Appends the machining in the state. A machining made by hand (par15 0) added in a
    // state other than 0 (loaded) or 2 (unmerged) is then merged into the first other one
    // that takes it.
    void Add(McOwned mc, int32_t state);
    // Adds a machining an operation made, level 1..3 saying how much another machining of
    // the same operation must be covered to be overwritten by it; the machining that now
    // stands for it in the list.
    CWoxMcBase* AddMerged(McOwned mc, int32_t level);
    // The first other machining (with loadedOnly, one loaded and made by hand) whose Merge
    // takes the entry absorbs it: the entry is removed (reported) and the absorbing one
    // returned. Null when none does.
    CWoxMcBase* MergeEntry(size_t index, bool loadedOnly);

    // Removes and deletes; with report the operation container hears of it after the
    // machining has left the list and before it is deleted. An index past the end does
    // nothing.
    void RemoveAt(size_t index, bool report);
    // Takes the entry out of the list without destroying it; with report the container hears
    // of it. The caller owns the machining.
    McOwned Take(size_t index, bool report);
    // Every machining of the operation, or every one for -1; nothing is reported.
    int32_t RemoveByOp(int32_t opId);
    int32_t MarkByOp(int32_t opId);
    CWoxMcBase* FindByOp(int32_t opId) const;
    int32_t RemoveMarked(bool report);
    // The piece makes that end straight, every machining on that end face goes without
    // reports, and the container hears that the end's operations go.
    void RemoveEndMachinings(bool atBegin);
    // Every machining whose code lies in low..high, reported.
    void RemoveTypeRange(int32_t lowCode, int32_t highCode);
    // The joint endings of one end (111, 110, 112, 113, 114 or their 2xx), reported; the
    // angled endings stay.
    void RemoveJointEndings(bool atBegin);
    // The endings of one end that the planes make obsolete: one the near plane lies behind
    // on no long edge, or one the far plane reaches beyond on no long edge. Either plane
    // may be null.
    void RemoveEndingsInZone(const CWoxPlankBody& body, bool atBegin, const PlaneEq* nearPlane,
                             const PlaneEq* farPlane);
    // Mortises and side tenons on the face whose outline, cut to the face polygon, lies
    // inside the cover polygon.
    void RemoveCoveredMortises(const CWoxPlankBody& body, int32_t faceIndex, const PlanePolygon& facePolygon,
                               const PolyShape& coverPolygon);
    // The end-face machinings that a new end plane cuts away.
    void RemoveCutOffEndMachinings(bool atBegin, const PlaneEq& plane);
    // Deletes everything; nothing is reported.
    void Clear();

    void MoveAll(double dx, double dy);
    // Mirrors the machinings and then the piece's stored operations.
    void MirrorLength(const CWoxPlankBody& body);
    void MirrorAcross(const CWoxPlankBody& body);
    // A stable sort by CompareMcOrder, unless already in order.
    void SortByPos();

    // Moves one nominal end of the piece inward to the outline its endings leave, keeps the
    // machinings in step and removes the endings that became redundant. Never lengthens;
    // a list without endings at that end leaves the piece untouched.
    void FitPlankEnd(bool atBegin);
    // The largest signed distance from the plane of the outline that the endings and the
    // end face leave at that end; -1e100 when nothing of it is left.
    double EndOutlineDistance(bool atBegin, const PlaneEq& plane);

    // Fills the list from the owner's iMc and iMcStr; machinings on the long faces are moved
    // by shift along the length. Missing arrays give an empty list.
    void LoadFromParams(IWoxPlankHandler* owner, double shift);
    // Merges, clips and writes the list into iMc and iMcStr (long-face machinings moved back
    // by shift), the rows in order and then a zero row. False only for a piece shorter than
    // the minimum plank length, which is then marked for deletion with nothing written.
    bool SaveToParams(IWoxPlankHandler* owner, double shift);

private:
    void Report(const CWoxMcBase& mc);
    // The first entry other than skip whose Merge takes the machining, with the rule of
    // loadedOnly; -1 when none does.
    long FindAbsorber(const CWoxMcBase& mc, size_t skip, bool loadedOnly) const;

    IWoxPlankHandler* owner_;
    std::vector<McOwned> items_;
    // The outline FitPlankEnd last worked out from the piece's plain body.
    std::unique_ptr<KeptEndOutline, KeptEndOutlineDelete> keptOutline_;
};

// A list's rows as a write took them, to tell the same list again without working it through:
// each row's class, state, legacy fields, values to the bit and text.
struct CWoxMcRowsWritten {
    struct Row {
        const std::type_info* type = nullptr;
        int32_t state = 0;
        int32_t legacy = 0;
        int32_t legacyRow = 0;
        double par[16] = {};
        GS::UniString text;
    };
    std::vector<Row> rows;

    void TakeRows(const CWoxMcList& list);
    bool SameRows(const CWoxMcList& list) const;
};

// The order of SortByPos: position (within 1e-4), then side, code and operation id. <0, 0
// or >0.
int32_t CompareMcOrder(const CWoxMcBase& a, const CWoxMcBase& b);

// Realize of every machining of the source piece's list, in order, on the target; how many
// answered 1.
int32_t RealizeAll(const CWoxPlankBody& source, const CWoxPlankBody& target);

// The length under which a piece is deleted when its list is written (SaveToParams).
double MinPlankLength(vx::CParamHandler& params);

// One row of iMc (columns par0.. as far as the array has them, at most sixteen) and its
// text in iMcStr; null for a row whose code is 0.
McOwned McFromParamRow(vx::CParamNumArray& iMc, vx::CParamStrArray& iMcStr, int32_t row);
// The reverse. The parameters must be in edit mode.
void McToParamRow(const CWoxMcBase& mc, vx::CParamNumArray& iMc, vx::CParamStrArray& iMcStr, int32_t row);

// The rows into the piece's iMc and iMcStr (opened from its parameters, in edit mode), then
// the zero row: what SaveToParams writes. Tables that hold fewer cells than they count are
// made whole and written cell by cell, a change. Of whole tables nothing is written, and
// the parameters stay unchanged, when every row is as stored (texts equal, numbers equal
// but for rounding). std::runtime_error when iMc holds no numbers or iMcStr no texts, or
// the tables cannot be sized or written.
void McWriteRows(const std::vector<const CWoxMcBase*>& rows, vx::CParamHandler& params, vx::CParamNumArray& iMc,
                 vx::CParamStrArray& iMcStr);

// The machining's text form: <mc par0="..." ... par15="...">text</mc> and a newline, the
// values printed "%.17g", the text in the host code page (at most 1023 characters) with the
// five XML entities, and a carriage return as "&#13;" (which a reader of XML would otherwise
// turn into a line feed).
void McToXmlText(const CWoxMcBase& mc, std::string& out);
// The machining of an "mc" element; null for a code of 0. All sixteen attributes are
// required (XMLException "XML-Attribute %s missing.").
McOwned McFromXml(const XmlNode& node);
