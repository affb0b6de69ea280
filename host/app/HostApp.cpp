/*
 * Keeps the open project in one shared Application object: elements, groups, module data, stories
 * and settings. Elements are found through two indexes, by GUID and by number, which store
 * positions in the element list; deletion only sets a flag, so those positions hold until
 * NewProject empties everything. Reading goes through the const view, while the accessors that
 * hand out writable data first let the open step record note the state before the change. Code
 * that only reads should therefore use the view, or the step records things that never changed.
 */
#include "HostApp.h"

#include <algorithm>

#include "Attributes.h"
#include "GSGuid.h"
#include "HostEdits.h"
#include "HostOpsImpl.h"
#include "Preferences.h"
#include "HostDrawings.h"
#include "Model3D.h"
#include "StepRecord.h"

namespace hostapp {

Application& Application::Get()
{
    static Application app;
    return app;
}

void Application::GuidIndex::Clear()
{
    slots_.clear();
    used_ = 0;
}

size_t Application::GuidIndex::SlotOf(const API_Guid& guid) const
{
    // The mask works only for a power-of-two size, and the search ends only if some slot is empty;
    // Set keeps both true. With 64 slots the mask is 63, and a collision in slot 63 goes on at
    // slot 0. The table must not be empty, which Find tests and Set ensures by growing.
    const size_t mask = slots_.size() - 1;
    size_t i = HashGuid(guid) & mask;
    while (slots_[i].at != kEmpty && !(slots_[i].guid == guid))
        i = (i + 1) & mask;
    return i;
}

void Application::GuidIndex::Grow()
{
    // The sizes run 64, 128, 256 and so on. After the swap `old` holds the former slots, and each
    // used one is placed anew because its position depends on the mask. The number of used slots
    // stays the same.
    std::vector<Slot> old(std::max<size_t>(64, slots_.size() * 2), Slot{APINULLGuid, kEmpty});
    old.swap(slots_);
    for (const Slot& s : old)
        if (s.at != kEmpty)
            slots_[SlotOf(s.guid)] = s;
}

void Application::GuidIndex::Set(const API_Guid& guid, size_t at)
{
    // At most half the slots are in use: the 32nd entry still fits in 64 slots, the 33rd makes the
    // table 128. An empty table grows here on its first entry.
    if (2 * (used_ + 1) > slots_.size())
        Grow();
    Slot& s = slots_[SlotOf(guid)];
    if (s.at == kEmpty)
        ++used_;
    s = {guid, at};
}

const size_t* Application::GuidIndex::Find(const API_Guid& guid) const
{
    if (slots_.empty())
        return nullptr;
    // The returned pointer leads into the slot itself, so it holds only until the next Set or
    // Clear.
    const Slot& s = slots_[SlotOf(guid)];
    return s.at == kEmpty ? nullptr : &s.at;
}

// This runs while Get() is still building its static object, so nothing NewProject calls may call
// Get() in turn.
Application::Application() { NewProject(); }

void Application::NewProject()
{
    elements_.clear();
    byGuid_.Clear();
    byIndex_.clear();
    moduleData_.clear();
    autoTexts_.clear();
    stories_ = {Story{0, 0.0, "Ground floor"}};
    currentStory_ = 0;
    groups_.clear();
    groupsSuspended_ = false;
    groupSuspendSwitches_ = 0;
    grid_ = GridSettings();
    userOrigin_ = API_Coord3D{};
    // Numbering starts at 1, which leaves 0 free as the database lookup's answer for an unknown
    // GUID.
    nextIndex_ = 1;
    nextStamp_ = 1;
    ResetEditState();
    ResetProjectAttributes();
    ResetUnitPrefs();
    Model3DStore::Get().Reset();
    ResetDrawingData();
}

API_Guid Application::AddElement(API_ElemTypeID type, int16_t floor, int16_t layer)
{
    ElementRec e;
    e.rec.header.typeID = type;
    e.rec.header.guid = FreshGuid();
    e.rec.header.floorInd = floor;
    e.rec.header.layer = layer;
    e.index = nextIndex_++;
    TouchElement(e);
    if (StepRecord* step = OpenStepRecord())
        step->NoteNewElement(e.rec.header.guid);
    // Both indexes take the size before the push, which is the position the new element is about
    // to get.
    byGuid_.Set(e.rec.header.guid, elements_.size());
    byIndex_.emplace(e.index, elements_.size());
    elements_.push_back(std::move(e));
    return elements_.back().rec.header.guid;
}

ElementRec& Application::InsertElement(const ElementRec& rec)
{
    if (StepRecord* step = OpenStepRecord())
        step->NoteNewElement(rec.rec.header.guid);
    byGuid_.Set(rec.rec.header.guid, elements_.size());
    byIndex_.emplace(rec.index, elements_.size());
    elements_.push_back(rec);
    // An inserted element keeps its own number and stamp, so the counters move past them: number
    // 40 with the next at 12 sets the next to 41.
    if (rec.index >= nextIndex_)
        nextIndex_ = rec.index + 1;
    if (rec.rec.header.modiStamp >= nextStamp_)
        nextStamp_ = rec.rec.header.modiStamp + 1;
    return elements_.back();
}

const ElementRec* Application::FindAnyElement(const API_Guid& guid) const
{
    const size_t* at = byGuid_.Find(guid);
    return at == nullptr ? nullptr : &elements_[*at];
}

const ElementRec* Application::FindElement(const API_Guid& guid) const
{
    const ElementRec* e = FindAnyElement(guid);
    return e != nullptr && !e->deleted ? e : nullptr;
}

// Deleted elements are found too, so the caller has to test the flag.
const ElementRec* Application::FindByIndex(int32_t index) const
{
    auto it = byIndex_.find(index);
    return it == byIndex_.end() ? nullptr : &elements_[it->second];
}

namespace {

// An element handed out for writing: the open step keeps it as it is now.
ElementRec* ForWriting(const ElementRec* e)
{
    if (e == nullptr)
        return nullptr;
    // The cast is allowed because the elements belong to the non-const Application object. The
    // note must come before the pointer is returned, while the old values are still there.
    auto* writable = const_cast<ElementRec*>(e);
    if (StepRecord* step = OpenStepRecord())
        step->NoteElement(*writable);
    return writable;
}

}  // namespace

// Going through View() picks the const overload; a direct call here would call itself without end.
ElementRec* Application::FindAnyElement(const API_Guid& guid) { return ForWriting(View().FindAnyElement(guid)); }
ElementRec* Application::FindElement(const API_Guid& guid) { return ForWriting(View().FindElement(guid)); }
ElementRec* Application::FindByIndex(int32_t index) { return ForWriting(View().FindByIndex(index)); }

std::map<std::string, StoredData>& Application::ModuleData()
{
    // The caller may change any entry through the reference, so the step has to note the whole
    // map. StoreModuleData and EraseModuleData note just one name.
    if (StepRecord* step = OpenStepRecord())
        step->NoteAllModuleData();
    return moduleData_;
}

void Application::StoreModuleData(const std::string& name, const StoredData& data)
{
    if (StepRecord* step = OpenStepRecord())
        step->NoteModuleData(name);
    moduleData_[name] = data;
}

void Application::EraseModuleData(const std::string& name)
{
    if (StepRecord* step = OpenStepRecord())
        step->NoteModuleData(name);
    moduleData_.erase(name);
}

std::map<API_Guid, Group>& Application::Groups()
{
    if (StepRecord* step = OpenStepRecord())
        step->NoteAllGroups();
    return groups_;
}

void Application::SetGroup(const API_Guid& guid, const Group& group)
{
    // Noted before the write, since the former parent is lost afterwards.
    if (StepRecord* step = OpenStepRecord())
        step->NoteGroup(guid);
    groups_[guid] = group;
}

void Application::EraseGroup(const API_Guid& guid)
{
    if (StepRecord* step = OpenStepRecord())
        step->NoteGroup(guid);
    groups_.erase(guid);
}

bool Application::DeleteElement(const API_Guid& guid)
{
    ElementRec* e = FindElement(guid);
    if (e == nullptr)
        return false;
    // FindElement has already given the step the undeleted state. The record stays in the list, so
    // FindAnyElement still finds it.
    e->deleted = true;
    return true;
}

API_Guid Application::CopyElement(const API_Guid& guid)
{
    const ElementRec* src = View().FindElement(guid);
    if (src == nullptr)
        return APINULLGuid;
    // The copy keeps the source's group, user data and geometry; what changes is the links, GUID,
    // number and stamp.
    ElementRec copy = *src;
    copy.links.clear();  // a copy links to nothing until the add-on links it
    copy.rec.header.guid = FreshGuid();
    copy.index = nextIndex_++;
    TouchElement(copy);
    if (StepRecord* step = OpenStepRecord())
        step->NoteNewElement(copy.rec.header.guid);
    byGuid_.Set(copy.rec.header.guid, elements_.size());
    byIndex_.emplace(copy.index, elements_.size());
    // Read before the move, which hands the record over to the list.
    const API_Guid made = copy.rec.header.guid;
    elements_.push_back(std::move(copy));
    return made;
}

API_Guid Application::FreshGuid() const
{
    // The generator is seeded for repeatable runs, so a project opened from a file may
    // already hold the GUIDs it makes next.
    API_Guid g = GS::NewGuid();
    // The index also holds deleted elements, so their GUIDs are not given out again.
    while (byGuid_.Find(g) != nullptr)
        g = GS::NewGuid();
    return g;
}

const Story* Application::FindStory(int16_t index) const
{
    for (const auto& s : stories_)
        if (s.index == index)
            return &s;
    return nullptr;
}

void Application::SetGroupsSuspended(bool on)
{
    // Only real changes count: off, on, on, off makes two switches.
    if (on != groupsSuspended_)
        ++groupSuspendSwitches_;
    groupsSuspended_ = on;
}

// Each touch takes the next stamp, so of two touched elements the higher stamp marks the later
// touch.
void Application::TouchElement(ElementRec& elem) { elem.rec.header.modiStamp = nextStamp_++; }

std::vector<API_Guid> Application::ElementGuids() const
{
    std::vector<API_Guid> r;
    for (const auto& e : elements_)
        if (!e.deleted)
            r.push_back(e.rec.header.guid);
    return r;
}

const API_FuncTable& Application::FuncTable()
{
    if (!tableBuilt_) {
        RegisterHostOps(table_);
        tableBuilt_ = true;
    }
    return table_;
}

bool Application::ClearSlot(const std::string& opName)
{
    // The table has to be built first; otherwise the first later request would build it and fill
    // the cleared slot again.
    FuncTable();
    for (const auto& op : kApiHostOps) {
        if (opName == op.name) {
            table_.slots[op.slot] = nullptr;
            return true;
        }
    }
    return false;
}

}  // namespace hostapp
