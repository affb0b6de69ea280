/*
 * Keeps what one editing step changed in the model, so that the step can be undone and redone. The
 * Note methods take the state of elements, groups, project data and attributes before they change,
 * and only the first note of an item counts. Settle runs once the changes are done and drops
 * whatever ended up as it began. Exchange then swaps the kept state with the model's, so the same
 * record serves the next call in the other direction. Element parameter lists are held apart from
 * their images, packed into one block each.
 */
#include "StepRecord.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "HostEdits.h"

namespace hostapp {

namespace {

// Not owned: nothing here deletes the record, so whoever sets it has to clear it before the record
// goes away.
StepRecord* g_openRecord = nullptr;

// What the standard containers hold beside their elements, roughly: a map's node.
constexpr size_t kMapNode = 48;

// Texts with a capacity up to 15 are taken to sit inside the string object, which sizeof already
// counts; longer ones add their buffer and its terminator.
size_t StringBytes(const std::string& s) { return s.capacity() > 15 ? s.capacity() + 1 : 0; }

template <typename T>
size_t PlainBytes(const std::vector<T>& v)
{
    // Capacity rather than size, since reserved but unused room takes memory too.
    return v.capacity() * sizeof(T);
}

size_t AttrBytes(const AttrEntry& a) { return sizeof a + PlainBytes(a.skins) + StringBytes(a.drawing); }

size_t DataBytes(const StoredData& d) { return sizeof d + StringBytes(d.bytes); }

// Compares raw bytes, padding included. A difference in padding alone makes a record look changed,
// which keeps an entry longer than needed but loses nothing.
bool SameBytes(const void* a, const void* b, size_t n) { return std::memcmp(a, b, n) == 0; }

template <typename T>
bool SamePlain(const std::vector<T>& a, const std::vector<T>& b)
{
    // The empty test keeps a possibly null data() away from memcmp.
    return a.size() == b.size() && (a.empty() || SameBytes(a.data(), b.data(), a.size() * sizeof(T)));
}

bool SameData(const StoredData& a, const StoredData& b)
{
    return a.version == b.version && a.platformSign == b.platformSign && a.bytes == b.bytes;
}

bool SameAttribute(const AttrEntry& a, const AttrEntry& b)
{
    return SameBytes(&a.rec, &b.rec, sizeof a.rec) && SamePlain(a.skins, b.skins) && a.drawing == b.drawing;
}

template <typename K, typename V>
std::optional<V> ValueOf(const std::map<K, V>& m, const K& key)
{
    // Gives a copy, or nullopt for an absent key; in the step's maps nullopt means the model had
    // no such entry.
    auto it = m.find(key);
    return it == m.end() ? std::nullopt : std::optional<V>(it->second);
}

// Exchanges what a map of the model holds under each key with what the step keeps.
template <typename K, typename V, typename Put, typename Erase>
void ExchangeEntries(std::map<K, std::optional<V>>& kept, const std::map<K, V>& model, Put put, Erase erase)
{
    for (auto& [key, value] : kept) {
        // Copied before put or erase touches the model, because it is what the opposite direction
        // needs. If the step added "A", the kept value is empty: undo erases "A" and keeps its
        // data, and redo puts it back and keeps empty again.
        std::optional<V> now = ValueOf(model, key);
        if (value)
            put(key, *value);
        else if (now)
            erase(key);
        value = std::move(now);
    }
}

// A parameter list in one block: for each parameter its name, kind, the two dimensions,
// the numbers and the texts, each count and length before what it counts.
class ParamWriter {
public:
    // With a null pointer nothing is written and only the size is added up, which is how Pack
    // measures.
    explicit ParamWriter(char* at) : at_(at) {}
    template <typename T>
    void Put(const T& v)
    {
        // Positions in the block follow no alignment, so values are copied as bytes; T has to be
        // trivially copyable.
        if (at_ != nullptr)
            std::memcpy(at_ + size_, &v, sizeof v);
        size_ += sizeof v;
    }
    void Put(const void* data, size_t n)
    {
        // An empty vector may give a null pointer, which memcpy must not receive even for zero
        // bytes.
        if (at_ != nullptr && n != 0)
            std::memcpy(at_ + size_, data, n);
        size_ += n;
    }
    void Text(const std::string& s)
    {
        Put(uint32_t(s.size()));
        Put(s.data(), s.size());
    }
    size_t Size() const { return size_; }

private:
    char* at_;
    size_t size_ = 0;
};

void WriteParams(const std::vector<LibParam>& params, ParamWriter& w)
{
    // This order and these widths are the format that Unpack and Same read back, so all three must
    // change together. One parameter named "A" with an empty kind, one number and no texts takes 4
    // + 5 + 4 + 4 + 4 + 4 + 8 + 4 = 37 bytes.
    w.Put(uint32_t(params.size()));
    for (const LibParam& p : params) {
        w.Text(p.name);
        w.Text(p.kind);
        w.Put(p.dim1);
        w.Put(p.dim2);
        w.Put(uint32_t(p.numbers.size()));
        w.Put(p.numbers.data(), p.numbers.size() * sizeof(double));
        w.Put(uint32_t(p.strings.size()));
        for (const std::string& t : p.strings)
            w.Text(t);
    }
}

class ParamReader {
public:
    // The reader knows no end: the counts in the block steer it, so reads have to follow
    // WriteParams exactly.
    explicit ParamReader(const char* at) : at_(at) {}
    template <typename T>
    T Get()
    {
        T v;
        std::memcpy(&v, at_, sizeof v);
        at_ += sizeof v;
        return v;
    }
    const char* Take(size_t n)
    {
        // Points into the block itself, so the result is valid only as long as the packed list
        // lives.
        const char* p = at_;
        at_ += n;
        return p;
    }
    // The next text, as a length and its bytes.
    std::pair<const char*, size_t> Text()
    {
        const size_t n = Get<uint32_t>();
        return {Take(n), n};
    }

private:
    const char* at_;
};

bool SameText(const std::pair<const char*, size_t>& packed, const std::string& s)
{
    return packed.second == s.size() && (s.empty() || std::memcmp(packed.first, s.data(), s.size()) == 0);
}

// Every field of two element records but their parameter lists.
bool SameApartFromParams(const ElementRec& a, const ElementRec& b)
{
    // The sizes of drawingContent are compared before std::equal, which is given no end for the
    // second range. Nested elements go through SameElement, so their parameter lists do count.
    return SameBytes(&a.rec, &b.rec, sizeof a.rec) && a.index == b.index && a.deleted == b.deleted &&
           a.hasUserData == b.hasUserData && SameData(a.userData, b.userData) && a.geometry == b.geometry &&
           a.libPartGuid == b.libPartGuid && a.libInd == b.libInd && SamePlain(a.polyCoords, b.polyCoords) &&
           SamePlain(a.polyEnds, b.polyEnds) && SamePlain(a.polyArcs, b.polyArcs) && a.slabHoles == b.slabHoles &&
           a.idText == b.idText && a.links == b.links && a.drawingContent.size() == b.drawingContent.size() &&
           std::equal(a.drawingContent.begin(), a.drawingContent.end(), b.drawingContent.begin(), SameElement);
}

// Every field of an element record but its parameter list (SameApartFromParams compares
// the same fields).
void CopyApartFromParams(const ElementRec& from, ElementRec& to)
{
    // A field added to ElementRec belongs here and in SameApartFromParams. Missing here, undo
    // would lose it; missing there, Settle would drop an element whose only change was that field.
    // Elements inside drawingContent are copied whole, with their parameters.
    to.rec = from.rec;
    to.index = from.index;
    to.deleted = from.deleted;
    to.hasUserData = from.hasUserData;
    to.userData = from.userData;
    to.geometry = from.geometry;
    to.libPartGuid = from.libPartGuid;
    to.libInd = from.libInd;
    to.polyCoords = from.polyCoords;
    to.polyEnds = from.polyEnds;
    to.polyArcs = from.polyArcs;
    to.slabHoles = from.slabHoles;
    to.drawingContent = from.drawingContent;
    to.idText = from.idText;
    to.links = from.links;
}

}  // namespace

StepRecord::PackedParams StepRecord::PackedParams::Pack(const std::vector<LibParam>& params)
{
    PackedParams packed;
    // An empty list has no block and size 0, which Unpack and Same test for before reading
    // anything.
    if (params.empty())
        return packed;
    ParamWriter measure(nullptr);
    WriteParams(params, measure);
    // The measuring pass gives the exact length, so one allocation is enough; both passes run the
    // same WriteParams over the same list and agree on it.
    packed.bytes_.reset(new char[measure.Size()]);
    packed.size_ = measure.Size();
    ParamWriter write(packed.bytes_.get());
    WriteParams(params, write);
    return packed;
}

std::vector<LibParam> StepRecord::PackedParams::Unpack() const
{
    std::vector<LibParam> params;
    if (size_ == 0)
        return params;
    ParamReader r(bytes_.get());
    params.resize(r.Get<uint32_t>());
    for (LibParam& p : params) {
        auto name = r.Text();
        p.name.assign(name.first, name.second);
        auto kind = r.Text();
        p.kind.assign(kind.first, kind.second);
        p.dim1 = r.Get<int32_t>();
        p.dim2 = r.Get<int32_t>();
        const size_t numbers = r.Get<uint32_t>();
        p.numbers.resize(numbers);
        if (numbers != 0)
            std::memcpy(p.numbers.data(), r.Take(numbers * sizeof(double)), numbers * sizeof(double));
        p.strings.resize(r.Get<uint32_t>());
        for (std::string& t : p.strings) {
            auto text = r.Text();
            t.assign(text.first, text.second);
        }
    }
    return params;
}

bool StepRecord::PackedParams::Same(const std::vector<LibParam>& params) const
{
    if (size_ == 0)
        return params.empty();
    // Compares against the block in place, without building a second list.
    ParamReader r(bytes_.get());
    if (r.Get<uint32_t>() != params.size())
        return false;
    for (const LibParam& p : params) {
        // The || chain runs left to right, which keeps the reads in the order of the format.
        // Leaving early with the reader halfway is harmless, as it is local.
        if (!SameText(r.Text(), p.name) || !SameText(r.Text(), p.kind) || r.Get<int32_t>() != p.dim1 ||
            r.Get<int32_t>() != p.dim2)
            return false;
        const size_t numbers = r.Get<uint32_t>();
        if (numbers != p.numbers.size())
            return false;
        // Compared as numbers: 0.0 and -0.0 are the same value, as LibParam's own compare
        // has them.
        const char* at = r.Take(numbers * sizeof(double));
        for (size_t i = 0; i < numbers; ++i) {
            double v;
            std::memcpy(&v, at + i * sizeof v, sizeof v);
            // A NaN is unequal even to itself, so a list holding one reads as changed.
            if (!(v == p.numbers[i]))
                return false;
        }
        if (r.Get<uint32_t>() != p.strings.size())
            return false;
        for (const std::string& t : p.strings)
            if (!SameText(r.Text(), t))
                return false;
    }
    return true;
}

void StepRecord::KeepImage(ElementEntry& entry, ElementRec& e)
{
    // Packed first: if this throws, neither the element nor the entry has been touched.
    PackedParams params = PackedParams::Pack(e.params);
    // The element's list is set aside while the rest is copied, and put back whatever
    // happens.
    std::vector<LibParam> aside;
    aside.swap(e.params);
    struct Back {
        ElementRec& e;
        std::vector<LibParam>& list;
        ~Back() { e.params.swap(list); }
    } back{e, aside};
    // The element's list is empty at this moment, so the image is copied without parameters. The
    // entry is assigned only after the copy succeeds and so keeps its earlier image on failure.
    entry.image = std::make_unique<ElementRec>(e);
    entry.params = std::move(params);
}

size_t HashGuid(const API_Guid& g) noexcept
{
    // Reads the guid as two 8-byte halves. Multiplying one before combining them makes their order
    // matter, and the shifts bring high bits down into the low ones that pick a bucket.
    uint64_t a, b;
    std::memcpy(&a, &g, sizeof a);
    std::memcpy(&b, reinterpret_cast<const char*>(&g) + sizeof a, sizeof b);
    uint64_t x = a ^ (b * 0x9E3779B97F4A7C15ull);
    x ^= x >> 33;
    x *= 0xFF51AFD7ED558CCDull;
    x ^= x >> 33;
    return size_t(x);
}

size_t StepRecord::GuidHash::operator()(const API_Guid& g) const noexcept { return HashGuid(g); }

StepRecord* OpenStepRecord() { return g_openRecord; }
void SetOpenStepRecord(StepRecord* record) { g_openRecord = record; }

size_t ElementBytes(const ElementRec& e)
{
    // The vectors of objects count the objects themselves here; the loops below add only what
    // those objects hold on the heap.
    size_t n = sizeof e + StringBytes(e.userData.bytes) + StringBytes(e.idText) + PlainBytes(e.geometry.points) +
               PlainBytes(e.polyCoords) + PlainBytes(e.polyEnds) + PlainBytes(e.polyArcs) + PlainBytes(e.links) +
               PlainBytes(e.params) + PlainBytes(e.drawingContent) + PlainBytes(e.slabHoles);
    for (const auto& hole : e.slabHoles)
        n += PlainBytes(hole);
    for (const LibParam& p : e.params) {
        n += StringBytes(p.name) + StringBytes(p.kind) + PlainBytes(p.numbers) + PlainBytes(p.strings);
        for (const std::string& s : p.strings)
            n += StringBytes(s);
    }
    // sizeof d is already in PlainBytes(e.drawingContent). If a nested element comes to its own
    // size plus 20 bytes of text, only the 20 are added.
    for (const ElementRec& d : e.drawingContent)
        n += ElementBytes(d) - sizeof d;
    return n;
}

bool SameElement(const ElementRec& a, const ElementRec& b)
{
    return a.params == b.params && SameApartFromParams(a, b);
}

void StepRecord::NoteElement(ElementRec& e)
{
    // Has to be called before the element changes. A second note finds the entry and returns, so
    // the oldest state is kept, and an element made in the step stays marked as made.
    auto [it, first] = elements_.try_emplace(e.rec.header.guid);
    if (!first)
        return;
    try {
        KeepImage(it->second, e);
    } catch (...) {
        // An entry left without an image would make the next note believe that the state was
        // already kept.
        elements_.erase(it);
        throw;
    }
}

// For callers that hold a copy of the earlier state. The source is const, so its list cannot be
// set aside as KeepImage does; the other fields are copied one by one instead, which spares a copy
// of the parameters.
void StepRecord::NoteElementAsItWas(const ElementRec& before)
{
    auto [it, first] = elements_.try_emplace(before.rec.header.guid);
    if (!first)
        return;
    try {
        PackedParams params = PackedParams::Pack(before.params);
        auto image = std::make_unique<ElementRec>();
        CopyApartFromParams(before, *image);
        it->second.image = std::move(image);
        it->second.params = std::move(params);
    } catch (...) {
        elements_.erase(it);
        throw;
    }
}

void StepRecord::NoteNewElement(const API_Guid& guid)
{
    // An element already noted keeps its image and is not marked as made. A made entry has no
    // image until Exchange undoes it.
    auto [it, first] = elements_.try_emplace(guid);
    if (first)
        it->second.made = true;
}

void StepRecord::NoteGroup(const API_Guid& guid)
{
    // A group that does not exist yet is noted as nullopt, so undoing the step erases it.
    if (groups_.count(guid) == 0)
        groups_[guid] = ValueOf(Application::View().Groups(), guid);
}

void StepRecord::NoteAllGroups()
{
    if (allGroups_)
        return;
    // try_emplace leaves groups noted earlier alone, as their kept state is older than the model's
    // present one.
    for (const auto& [guid, group] : Application::View().Groups())
        groups_.try_emplace(guid, group);
    // Set last: if a copy throws, the next call goes through the map again.
    allGroups_ = true;
}

void StepRecord::NoteModuleData(const std::string& name)
{
    if (moduleData_.count(name) == 0)
        moduleData_[name] = ValueOf(Application::View().ModuleData(), name);
}

void StepRecord::NoteAllModuleData()
{
    if (allModuleData_)
        return;
    // As with groups, data noted earlier in the step keeps its older value.
    for (const auto& [name, data] : Application::View().ModuleData())
        moduleData_.try_emplace(name, data);
    allModuleData_ = true;
}

void StepRecord::NoteAttributeCount(API_AttrTypeID type)
{
    // Has to run before the step adds attributes, since this count is what undo cuts the list back
    // to.
    if (attributes_.count(type) == 0)
        attributes_[type].count = ReadAttributes().Count(type);
}

void StepRecord::NoteAttribute(API_AttrTypeID type, int32_t index)
{
    // The count comes first because it tells old attributes from new: with 5 noted, index 5 gets
    // an image and index 6 does not.
    NoteAttributeCount(type);
    AttrKind& kind = attributes_[type];
    // An attribute the step made has no state before it.
    if (index < 1 || index > kind.count || kind.images.count(index) != 0)
        return;
    if (const AttrEntry* e = ReadAttributes().Find(type, index))
        kind.images.emplace(index, *e);
}

void StepRecord::Settle()
{
    // Settle belongs between the step's last change and the first Exchange, while the images still
    // hold the state before the step.
    const Application& app = Application::View();
    for (auto it = elements_.begin(); it != elements_.end();) {
        const ElementRec* now = app.FindAnyElement(it->first);
        // A made element is dropped only if the model no longer knows it at all; one that is
        // merely flagged deleted stays. Any other entry needs its image, which the Note methods
        // guarantee by erasing the entry when a copy fails.
        const bool same = it->second.made ? now == nullptr
                                          : now != nullptr && it->second.params.Same(now->params) &&
                                                SameApartFromParams(*it->second.image, *now);
        it = same ? elements_.erase(it) : std::next(it);
    }
    // Groups and project data the step made under the whole map's note.
    if (allGroups_)
        for (const auto& [guid, group] : app.Groups())
            groups_.try_emplace(guid, std::nullopt);
    // Names present when the whole map was noted already have an entry, so try_emplace adds only
    // those that appeared afterwards, with nullopt so that undo erases them.
    if (allModuleData_)
        for (const auto& [name, data] : app.ModuleData())
            moduleData_.try_emplace(name, std::nullopt);
    // Cleared so that a later whole-map note takes stock again.
    allGroups_ = allModuleData_ = false;
    for (auto it = groups_.begin(); it != groups_.end();) {
        const auto now = ValueOf(app.Groups(), it->first);
        // Two states are the same if both are absent or both are present with the same parent.
        const bool same = now.has_value() == it->second.has_value() && (!now || now->parent == it->second->parent);
        it = same ? groups_.erase(it) : std::next(it);
    }
    for (auto it = moduleData_.begin(); it != moduleData_.end();) {
        const auto now = ValueOf(app.ModuleData(), it->first);
        const bool same = now.has_value() == it->second.has_value() && (!now || SameData(*now, *it->second));
        it = same ? moduleData_.erase(it) : std::next(it);
    }
    for (auto it = attributes_.begin(); it != attributes_.end();) {
        const auto type = static_cast<API_AttrTypeID>(it->first);
        AttrKind& kind = it->second;
        for (auto img = kind.images.begin(); img != kind.images.end();) {
            const AttrEntry* now = ReadAttributes().Find(type, img->first);
            img = now != nullptr && SameAttribute(*now, img->second) ? kind.images.erase(img) : std::next(img);
        }
        // Attributes the step took away (only a whole kind's replacement does) go back after
        // the ones that stay: the step keeps them as its tail.
        const int32_t count = ReadAttributes().Count(type);
        // Images above the present count have no place in the model to swap with. If 5 attributes
        // became 3, images 4 and 5 move to the tail in index order. This needs each removed
        // attribute to have been noted, or the tail would come out short.
        for (auto img = kind.images.upper_bound(count); img != kind.images.end();) {
            kind.tail.push_back(std::move(img->second));
            img = kind.images.erase(img);
        }
        const bool same = kind.images.empty() && kind.tail.empty() && kind.count == count;
        it = same ? attributes_.erase(it) : std::next(it);
    }
}

bool StepRecord::Empty() const
{
    return elements_.empty() && groups_.empty() && moduleData_.empty() && attributes_.empty();
}

size_t StepRecord::Bytes() const
{
    size_t n = sizeof *this;
    for (const auto& [guid, entry] : elements_)
        n += kMapNode + sizeof(API_Guid) + sizeof entry + (entry.image ? ElementBytes(*entry.image) : 0) +
             entry.params.Bytes();
    n += groups_.size() * (kMapNode + sizeof(API_Guid) + sizeof(std::optional<Group>));
    // sizeof data covers the whole optional, so the StoredData size that DataBytes includes is
    // taken off again.
    for (const auto& [name, data] : moduleData_)
        n += kMapNode + sizeof name + StringBytes(name) + sizeof data + (data ? DataBytes(*data) - sizeof *data : 0);
    for (const auto& [type, kind] : attributes_) {
        n += kMapNode + sizeof kind;
        for (const auto& [index, a] : kind.images)
            n += kMapNode + sizeof index + AttrBytes(a);
        for (const AttrEntry& a : kind.tail)
            n += AttrBytes(a);
    }
    return n;
}

// The three codes are what the caller wants reported for each kind of change. toBefore matters
// only for elements the step made; the rest is a plain swap and works the same in both directions.
std::vector<ElemEvent> StepRecord::Exchange(bool toBefore, int32_t created, int32_t modified, int32_t deleted)
{
    Application& app = Application::Get();
    std::vector<ElemEvent> events, madeEvents;
    std::vector<API_Guid> order;
    order.reserve(elements_.size());
    for (const auto& [guid, entry] : elements_)
        order.push_back(guid);
    // Sorting by guid makes the order of events independent of how elements_ stores its entries.
    std::sort(order.begin(), order.end());
    for (const API_Guid& guid : order) {
        ElementEntry& entry = elements_.find(guid)->second;
        ElementRec* now = app.FindAnyElement(guid);
        // Deleted elements stay in the model with a flag, so being found does not mean being
        // alive.
        const bool liveNow = now != nullptr && !now->deleted;
        // On redo, events of made elements are gathered apart and appended after the others.
        std::vector<ElemEvent>& out = entry.made && !toBefore ? madeEvents : events;
        if (entry.made && toBefore) {
            // Made within the step: it leaves the model as a deleted element (indices are
            // never reused); the step keeps it as it was for the redo.
            if (now != nullptr)
                KeepImage(entry, *now);
            // An element both made and deleted within the step gives no event, and its image stays
            // deleted, so redo does not revive it.
            if (liveNow) {
                out.push_back({deleted, guid, false, {}});
                now->deleted = true;
            }
            continue;
        }
        if (!entry.image)
            continue;  // a step that was never undone keeps nothing to redo
        const ElementRec& target = *entry.image;
        // The event follows from the two states before the swap. For an element the step deleted,
        // undo finds a live target and a dead model element and reports created; redo reports
        // deleted. A modification is reported only if the stamps differ, and carries a copy of the
        // state being left.
        if (!target.deleted && !liveNow)
            out.push_back({created, guid, false, {}});
        else if (!target.deleted && liveNow && now->rec.header.modiStamp != target.rec.header.modiStamp)
            out.push_back({modified, guid, true, *now});
        else if (target.deleted && liveNow)
            out.push_back({deleted, guid, false, {}});
        // The lists are unpacked and packed before anything changes; the exchange itself
        // cannot fail.
        std::vector<LibParam> back = entry.params.Unpack();
        if (now != nullptr) {
            PackedParams kept = PackedParams::Pack(now->params);
            // The image held no parameters, so after the swap the model element has none and the
            // image carries the model's list. The next lines give the element its unpacked list
            // and keep the other one packed.
            std::swap(*now, *entry.image);
            now->params.swap(back);
            entry.params = std::move(kept);
            // Swapping with a temporary frees the list's memory, which clear() would not have to
            // do; the packed copy replaces it.
            std::vector<LibParam>().swap(entry.image->params);
        } else {
            // The model has no record to swap with, so the image gets its list back and goes in
            // whole.
            entry.image->params.swap(back);
            app.InsertElement(*entry.image);
            entry.image.reset();
            entry.params = PackedParams();
        }
    }
    events.insert(events.end(), std::make_move_iterator(madeEvents.begin()), std::make_move_iterator(madeEvents.end()));

    // Groups, project data and attributes change without events; the returned list speaks of
    // elements only.
    ExchangeEntries(
        groups_, app.View().Groups(), [&](const API_Guid& g, const Group& v) { app.SetGroup(g, v); },
        [&](const API_Guid& g) { app.EraseGroup(g); });
    ExchangeEntries(
        moduleData_, app.View().ModuleData(),
        [&](const std::string& name, const StoredData& v) { app.StoreModuleData(name, v); },
        [&](const std::string& name) { app.EraseModuleData(name); });

    for (auto& [kindId, kind] : attributes_) {
        const auto type = static_cast<API_AttrTypeID>(kindId);
        // Attributes present on both sides swap in place and keep their index.
        for (auto& [index, image] : kind.images)
            if (AttrEntry* now = Attributes().Find(type, index))
                std::swap(*now, image);
        const int32_t count = Attributes().Count(type);
        // If the step took the count from 3 to 5, undo moves entries 4 and 5 to the tail, cuts the
        // list to 3 and keeps 5 as the count. Redo then finds 5 against 3, appends the tail and
        // keeps 3 again.
        if (kind.count != count) {
            std::vector<AttrEntry> entries = ReadAttributes().Entries(type);
            if (kind.count < count) {
                kind.tail.assign(entries.begin() + kind.count, entries.end());
                entries.resize(size_t(kind.count));
            } else {
                entries.insert(entries.end(), kind.tail.begin(), kind.tail.end());
                kind.tail.clear();
            }
            Attributes().SetEntries(type, entries);
            kind.count = count;
        }
    }
    return events;
}

}  // namespace hostapp
