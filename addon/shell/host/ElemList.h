#pragma once
// Sets of host elements a command works on (the selection, every element of a type, the
// elements inside the marquee, the objects of one library part), the host's marquee, and
// small element functions.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

#include "ApiSelection.h"
#include "ApiTypes.h"
#include "geometry/PolyShape.h"
#include "shell/host/GuidHash.h"
#include "shell/host/ParamHandler.h"

namespace vx {

class CElemListHolder {
public:
    // One held element.
    class CElem {
    public:
        virtual ~CElem() = default;
        // -1, 0 or 1 by the host's GUID order.
        virtual int CompareByGuid(const CElem& other) const;

        API_ElemTypeID type = API_ZombieElemID;
        API_Guid guid = APINULLGuid;
        API_Guid parentGuid = APINULLGuid;  // a section element held as itself: what it shows
        int32_t libInd = 0;                 // windows, doors: the opening's part; objects: theirs
        bool fromSection = false;           // a section element was replaced by what it shows
        API_Guid sectionGuid = APINULLGuid; // ... and this was its GUID
        std::unique_ptr<API_Element> record;  // when the holder keeps copies
    };

    explicit CElemListHolder(bool noDuplicates);
    virtual ~CElemListHolder();
    CElemListHolder(const CElemListHolder&) = delete;
    CElemListHolder& operator=(const CElemListHolder&) = delete;

    virtual GSErrCode AddElem(const API_Element& elem, CElem** entry);
    // May refuse with an error code in *result, which AddElem then returns (0: skip).
    virtual bool AcceptElem(const API_Element& elem, GSErrCode* result);
    virtual GSErrCode StoreRecord(CElem& entry, const API_Element& elem);
    virtual CElem* NewEntry();

    GSErrCode AddByGuid(API_ElemTypeID type, const API_Guid& guid, CElem** entry);
    void AddFromGuidSet(const std::set<API_Guid>& guids);
    void AddFromGuidVector(const std::vector<API_Guid>& guids);

    GSErrCode CollectSelection(API_ElemTypeID type, bool onlyEditable, bool switchToPlan, bool elemSelectionOnly,
                               bool clearFirst);
    GSErrCode CollectByType(API_ElemTypeID type, int32_t filterBits, bool clearFirst);
    GSErrCode CollectByTypeInPlan(API_ElemTypeID type, int32_t filterBits, bool clearFirst);
    GSErrCode CollectFromHolder(const CElemListHolder& other, API_ElemTypeID type, int32_t filterBits,
                                bool clearFirst);

    void Clear();
    size_t GetCount() const { return entries_.size(); }
    CElem* GetElemPtr(size_t index) const;
    CElem* GetElemPtrX(size_t index) const;
    GSErrCode GetElem(size_t index, API_Element& elem) const;
    void GetElemX(size_t index, API_Element& elem) const;
    CElem* FindEntry(const API_Guid& guid, bool entriesSorted) const;
    // Sorts the entries by GUID (for FindEntry with the sorted hint).
    void SortByGuid();
    void CollectGuids(std::set<API_Guid>& guids) const;
    GSErrCode DeleteElems();
    bool KeepInMarquee();

    API_ElemTypeID CollectedType() const { return collectedType_; }
    bool FilledByType() const { return filledByType_ != 0; }
    bool MarqueeFiltered() const { return marqueeFiltered_; }
    void SetKeepRecordCopies(bool keep) { keepRecords_ = keep; }
    void SetDeleteOnDestroy(bool del) { deleteOnDestroy_ = del; }
    // Parameter handlers its users keep by element until Clear: a discard handler is then
    // dropped, any other closed with write-back.
    std::map<API_Guid, std::unique_ptr<CParamHandler>>& ParamHandlers() { return paramHandlers_; }

protected:
    bool sectionAsParent_ = false;

private:
    GSErrCode AddOneByType(API_ElemTypeID type, int32_t filterBits);

    std::vector<CElem*> entries_;
    std::map<API_Guid, std::unique_ptr<CParamHandler>> paramHandlers_;
    API_ElemTypeID collectedType_ = API_ZombieElemID;
    int32_t filledByType_ = 0;
    bool marqueeFiltered_ = false;
    bool deleteOnDestroy_ = false;
    std::unique_ptr<std::unordered_map<API_Guid, CElem*, ApiGuidHash>> guard_;
    bool keepRecords_ = false;
};

class CElemListHolderNoDup : public CElemListHolder {
public:
    CElemListHolderNoDup() : CElemListHolder(true) { sectionAsParent_ = true; }
};

// Windows, doors and objects of one library part (any of its revisions).
class CAcadObjListHolder : public CElemListHolderNoDup {
public:
    explicit CAcadObjListHolder(const API_Guid& mainGuid);
    bool AcceptElem(const API_Element& elem, GSErrCode* result) override;

private:
    int32_t firstIndex_ = 0;
    std::set<int32_t> indices_;
};

// The GUIDs of the elements of one type.
class CAcadFilterElemList {
public:
    explicit CAcadFilterElemList(bool acceptCallback) : acceptCallback_(acceptCallback) {}
    virtual ~CAcadFilterElemList() = default;
    virtual bool AcceptElem(const API_Element&) { return true; }

    size_t Fill(API_ElemTypeID type, int32_t filterBits, int32_t variation);
    size_t GetCount() const { return guids_.size(); }
    const API_Guid& GetGuid(size_t index) const { return guids_[index]; }
    GSErrCode GetElem(size_t index, API_Element& elem) const;
    size_t Capacity() const { return guids_.capacity(); }

private:
    std::vector<API_Guid> guids_;
    API_ElemTypeID type_ = API_ZombieElemID;
    bool acceptCallback_;
};

// The library-part index of a window, door or object; 0 for other elements.
int32_t ElemLibPartIndex(const API_Element& elem);

// Fetches by GUID; with a type other than 0 the element must be of that type
// (APIERR_BADINDEX otherwise).
GSErrCode GetElemOfType(API_ElemTypeID type, const API_Guid& guid, API_Element& elem);
void GetElemOfTypeX(API_ElemTypeID type, const API_Guid& guid, API_Element& elem);
// The host selection item of a whole element; false for types without one.
bool ElemToNeig(API_Neig& neig, const API_Element& elem);
void NeigToElemHead(const API_Neig& neig, API_Elem_Head& head);
// Links the target to every element the source links to, with the same flags and data;
// with alsoSecond, also to the source's extended links. The first error is answered.
GSErrCode CopyElemLinks(const API_Guid& target, const API_Guid& source, bool alsoSecond);

}  // namespace vx

// The host's marquee, read as a polygon and put back.
class MarqueeArea {
public:
    MarqueeArea() { Init(); }
    ~MarqueeArea() { Free(); }
    MarqueeArea(const MarqueeArea&) = delete;
    MarqueeArea& operator=(const MarqueeArea&) = delete;

    void Init();
    void Clear();
    void Free();
    bool ReadCurrent(bool singleElemFallback);
    // The area becomes the polygon alone; there is no host marquee to restore then.
    void SetPolygon(const PolyShape& polygon);
    bool Restore();
    // An element whose bounds cannot be read counts as inside.
    bool Contains(const API_Element& elem);
    bool ContainsPoint(double x, double y, bool boundaryCounts) const;

    const PolyShape& Polygon() const { return poly_; }
    const API_SelectionInfo& Info() const { return info_; }

private:
    PolyShape poly_;
    API_SelectionInfo info_;
};
