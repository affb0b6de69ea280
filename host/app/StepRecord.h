#pragma once
// What one undo step changed, and nothing else of the model: the element records, groups,
// attributes and the add-on's project data the step touched, each kept as it was when the
// step first touched it. Undo and redo exchange what the step keeps with what the model
// holds, so a step in the undo list keeps the state before it, and in the redo list the
// state after it; an edit of one element costs the same in a model of any size.
//
// An element's image keeps its parameters packed in one block (names, kinds, shapes, numbers
// and texts one after another): a plank's list is some seventy parameters, which the model
// holds in as many blocks, and a step of a command over thousands of planks would otherwise
// make and later drop that many blocks for every plank. The block is unpacked when the image
// goes back into the model.
//
// The model notes every write while a step is open: its lookups for writing
// (Application::FindElement, AttributeStore::Find and the like) hand the thing to the open
// step before they hand it out. Lookups that only read (Application::View()) note nothing.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ApiTypes.h"
#include "Attributes.h"
#include "HostApp.h"

namespace hostapp {

// A hash of a GUID whose every bit of both halves reaches the low bits: the step's element
// table and the model's GUID index take their slots from those.
size_t HashGuid(const API_Guid& g) noexcept;

struct ElemEvent;

class StepRecord {
public:
    // --- first touches while the step is open (later touches of the same thing keep the
    // first image) ---
    // An element about to be written, as it is now. The element is the model's own: its
    // parameter list is set aside while the rest of it is copied, and is back when this
    // returns (also when it throws).
    void NoteElement(ElementRec& e);
    // An element as it was before the model took an edit already written (the scenario's
    // change, made before its step opened).
    void NoteElementAsItWas(const ElementRec& before);
    // An element the step makes: it did not exist before the step.
    void NoteNewElement(const API_Guid& guid);
    void NoteGroup(const API_Guid& guid);
    void NoteAllGroups();  // the caller may write any group: every one is kept
    void NoteModuleData(const std::string& name);
    void NoteAllModuleData();
    // An attribute about to be written, and the count of a kind about to grow.
    void NoteAttribute(API_AttrTypeID type, int32_t index);
    void NoteAttributeCount(API_AttrTypeID type);

    // When the step closes: drops what the step left as it found it.
    void Settle();
    bool Empty() const;
    // The memory the step holds, in bytes (records with everything they own, and the
    // containers' own entries as an estimate).
    size_t Bytes() const;

    // Undo (toBefore) or redo: the model takes what the step keeps and the step keeps what
    // the model held. The element events of the exchange in the order the host reports them
    // (by GUID; for redo the elements the step made after the others), with the codes given.
    std::vector<ElemEvent> Exchange(bool toBefore, int32_t created, int32_t modified, int32_t deleted);

private:
    // A parameter list in one block; empty for an empty list.
    class PackedParams {
    public:
        static PackedParams Pack(const std::vector<LibParam>& params);
        std::vector<LibParam> Unpack() const;
        bool Same(const std::vector<LibParam>& params) const;
        size_t Bytes() const { return size_; }

    private:
        std::unique_ptr<char[]> bytes_;
        size_t size_ = 0;
    };
    struct ElementEntry {
        bool made = false;  // the step made the element
        // The element as the step keeps it, its parameter list empty and kept in `params`;
        // null only for an element the step made, while the step is in the undo list and has
        // never been undone.
        std::unique_ptr<ElementRec> image;
        PackedParams params;
    };
    static void KeepImage(ElementEntry& entry, ElementRec& e);
    struct AttrKind {
        int32_t count = 0;                      // the count of the kind the step keeps
        std::map<int32_t, AttrEntry> images;    // by index, below both counts
        std::vector<AttrEntry> tail;            // the entries beyond the smaller count
    };

    // By a hash of the GUID: a step of a command over thousands of elements looks each one
    // up on every write. Exchange walks them in GUID order.
    struct GuidHash {
        size_t operator()(const API_Guid& g) const noexcept;
    };
    std::unordered_map<API_Guid, ElementEntry, GuidHash> elements_;
    std::map<API_Guid, std::optional<Group>> groups_;  // empty: no such group
    bool allGroups_ = false;                            // a group missing from groups_ is new
    std::map<std::string, std::optional<StoredData>> moduleData_;
    bool allModuleData_ = false;
    std::map<int32_t, AttrKind> attributes_;  // by kind
};

// The step the model notes its writes in: the open step of HostEdits, null when none is
// open (undo and redo write with none open, and so do the scenario's own edits before
// their steps open).
StepRecord* OpenStepRecord();
void SetOpenStepRecord(StepRecord* record);

// The memory an element record holds with everything it owns, in bytes.
size_t ElementBytes(const ElementRec& e);
// Whether two element records are equal in every field.
bool SameElement(const ElementRec& a, const ElementRec& b);

}  // namespace hostapp
