// The plank palette's page records as the configuration file brings them ("TBAD", "TBBA",
// "TBGR", "TBCO", "TBAE", "TBJE", the joint records "TBSI" and "WOJS"), and the convert
// page's back-link "WXCO" on an element. The input is a selector byte (which record), a
// version byte (0 the records' own version, any other its value as a signed byte) and the
// block's bytes. Whatever the block, the reader leaves every real finite and every text
// ending inside its field; what it read writes out and reads back to the same record.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "machining/JointSettings.h"
#include "shell/DataBlockStore.h"
#include "ui/machining/JointRecord.h"
#include "ui/plank/ConvertPage.h"
#include "ui/plank/GroTool.h"
#include "ui/plank/JoinBalkTool.h"
#include "ui/plank/JoinSideTool.h"
#include "ui/plank/PageRecords.h"
#include "ui/plank/PlankDef.h"

// Each input becomes one data block, and the first byte picks the reader that gets it. For the
// palette records the block is put into the store that FuzzPrefStore returns. The page's reader is
// then called without a store argument, its result is checked, written, and read a second time for
// comparison. The element back-link takes its store as a parameter, so that path uses local stores
// and leaves the shared one alone. A broken property aborts the process, which is how the fuzzer
// learns of it.
DataBlockStore& FuzzPrefStore();

namespace {

// A broken property names its line and stops the run.
#define Check(cond) CheckAt((cond), __LINE__)
void CheckAt(bool cond, int line)
{
    if (!cond) {
        std::fprintf(stderr, "fuzz_pagerecords: the property at line %d does not hold\n", line);
        std::abort();
    }
}

// Compares the raw bytes, padding included, so 0.0 and -0.0 differ while two NaNs with the same
// bits match. T must be a plain record without pointers to data of its own.
template <class T>
bool Same(const T& a, const T& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The offsets are in bytes from the start of the record, and each must be that of a double lying
// wholly inside it.
void Finite(const void* record, std::initializer_list<size_t> reals)
{
    for (size_t at : reals) {
        double v = 0.0;
        std::memcpy(&v, static_cast<const char*>(record) + at, sizeof v);
        Check(std::isfinite(v));
    }
}

// The terminator must lie within the field itself: a 32-byte field passes with at most 31
// characters before its zero.
void Ends(const char* field, size_t size) { Check(std::memchr(field, '\0', size) != nullptr); }

// Reads the record of the page, checks it, writes it out and reads it again.
template <class T>
void PageRecord(void (*check)(const T&))
{
    T read;
    const bool taken = read.Read();
    // The check comes before the test of taken, so a refused block must also leave a record with
    // finite reals and ended texts.
    check(read);
    if (!taken)
        return;
    read.Write();
    T again;
    Check(again.Read());
    Check(Same(read, again));
}

void CheckAdjust(const AdjustSettings& r)
{
    Finite(&r, {offsetof(AdjustSettings, gap), offsetof(AdjustSettings, fontSize)});
    Ends(r.text, sizeof r.text);
}

void CheckBalk(const BalkSettings& r)
{
    Finite(&r, {offsetof(BalkSettings, extendmaxlen), offsetof(BalkSettings, bordertop),
                offsetof(BalkSettings, borderbot), offsetof(BalkSettings, borderside), offsetof(BalkSettings, overtop),
                offsetof(BalkSettings, overbot), offsetof(BalkSettings, overleft), offsetof(BalkSettings, overlen),
                offsetof(BalkSettings, overright)});
}

void CheckGroove(const GrooveSettings& r)
{
    // Steps by the size of a double from overtop through overright, so everything between the two
    // must be doubles without gaps. The offsets are taken in WoxGroToolValues but applied to r,
    // which holds only while those values lie at the start of GrooveSettings.
    for (size_t at = offsetof(WoxGroToolValues, overtop); at <= offsetof(WoxGroToolValues, overright); at += 8)
        Finite(&r, {at});
    for (const IBeamOversizes::Oversize& o : r.ibeam.parts)
        for (double v : {o.top, o.bottom, o.left, o.right})
            Check(std::isfinite(v));
}

void CheckConvert(const ConvertSettings& r)
{
    Ends(r.plankType, sizeof r.plankType);
    Ends(r.layerName, sizeof r.layerName);
}

void PlankDef()
{
    AddEditSettings read;
    // The result of Read is not looked at, so the write and second read below run for every block,
    // even a refused one.
    read.Read();
    for (double v : {read.width, read.height, read.level, read.length, read.tilt, read.rotation, read.maxLen})
        Check(std::isfinite(v));
    // The loop variable is a pointer, so sizeof would give the pointer's size; the 32 has to
    // follow the size of these three fields.
    for (const char* f : {read.plankType, read.typeText, read.forcedTypeId})
        Ends(f, 32);
    Ends(read.layerName, sizeof read.layerName);
    for (const AddEditPreset& p : read.presets) {
        for (double v : {p.width, p.height, p.maxLen})
            Check(std::isfinite(v));
        Ends(p.name, sizeof p.name);
        Ends(p.plankType, sizeof p.plankType);
        Ends(p.typeText, sizeof p.typeText);
    }
    Check(read.PresetCount() >= 0 && read.PresetCount() <= kAddEditPresetCount);
    read.Write();
    AddEditSettings again;
    again.Read();
    Check(Same(read, again));
}

void JoinEndGap()
{
    // A marker value: a refused read must leave the caller's number as it was.
    double gap = 0.25;
    if (!ReadJoinEndGap(gap)) {
        Check(gap == 0.25);
        return;
    }
    Check(std::isfinite(gap));
    WriteJoinEndGap(gap);
    double again = 0.0;
    Check(ReadJoinEndGap(again) && std::memcmp(&again, &gap, sizeof gap) == 0);
}

void Joint(const char tag[4])
{
    CWoxJointSettings read;
    const bool taken = ReadJointRecord(tag, read);
    using S = CWoxJointSettings;
    for (size_t at : {offsetof(S, extendmaxlen), offsetof(S, jointgap), offsetof(S, keeppoint), offsetof(S, len),
                      offsetof(S, bordertop), offsetof(S, borderbot), offsetof(S, borderside), offsetof(S, roundingr),
                      offsetof(S, endgap), offsetof(S, sidegap), offsetof(S, topgap), offsetof(S, angle),
                      offsetof(S, shoevalue), offsetof(S, expandopfind), offsetof(S, bottomwidth), offsetof(S, height),
                      offsetof(S, shift), offsetof(S, rotation), offsetof(S, dbllen), offsetof(S, m1), offsetof(S, m2),
                      offsetof(S, m3), offsetof(S, m4)})
        Finite(&read, {at});
    // The list above covers only the first real of keeppoint; these are the second and third, 8
    // and 16 bytes on.
    Finite(&read, {offsetof(S, keeppoint) + 8, offsetof(S, keeppoint) + 16});
    Ends(read.shoeId, sizeof read.shoeId);
    if (!taken)
        return;
    WriteJointRecord(tag, read);
    CWoxJointSettings again;
    Check(ReadJointRecord(tag, again) && Same(read, again));
}

void ConvertLink(const std::string& block, int32_t version)
{
    DataBlockStore store;
    store.SetBlock(kConvertLinkTag, int32_t(block.size()), version, block.data());
    API_Guid plank{};
    if (!ReadConvertLink(store, plank)) {
        Check(plank == APINULLGuid);
        return;
    }
    // An accepted link is the leading bytes of the block, so longer blocks may pass. The size is
    // tested first to keep memcmp inside the block.
    Check(block.size() >= sizeof plank && std::memcmp(&plank, block.data(), sizeof plank) == 0);
    DataBlockStore written;
    WriteConvertLink(written, plank);
    API_Guid again{};
    Check(ReadConvertLink(written, again) && again == plank);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > 8192)
        return 0;
    static const char* const kTags[] = {"TBAD", "TBBA", "TBGR", "TBCO", "TBAE", "TBJE", "TBSI", "WOJS", "WXCO"};
    // With nine tags, a first byte of 17 gives 8, the back-link.
    const size_t which = data[0] % (sizeof kTags / sizeof kTags[0]);
    // Sign-extended, so a byte of 255 becomes version -1.
    const int32_t version = int8_t(data[1]);
    const std::string block(reinterpret_cast<const char*>(data + 2), size - 2);
    if (which == 8) {
        ConvertLink(block, version);
        return 0;
    }
    DataBlockStore& prefs = FuzzPrefStore();
    // The store outlives one call, so a block written for an earlier input would otherwise still
    // be there.
    prefs.Clear();
    prefs.SetBlock(kTags[which], int32_t(block.size()), version, block.data());
    switch (which) {
        case 0: PageRecord<AdjustSettings>(CheckAdjust); break;
        case 1: PageRecord<BalkSettings>(CheckBalk); break;
        case 2: PageRecord<GrooveSettings>(CheckGroove); break;
        case 3: PageRecord<ConvertSettings>(CheckConvert); break;
        case 4: PlankDef(); break;
        case 5: JoinEndGap(); break;
        case 6: Joint("TBSI"); break;
        // Only 7 gets here, since 8 has returned above.
        default: Joint("WOJS"); break;
    }
    return 0;
}
