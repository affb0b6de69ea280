/*
 * Moves the plank pages' settings between fixed-size structs and tagged blocks of the main
 * configuration, and keeps a plank's id as a link in a data block store. Reading lays the stored
 * bytes over defaults already in the struct, after the block's version and size have been checked,
 * and then mends what damaged bytes could break: reals that are not finite go back to their
 * defaults and texts get their terminator. Writing stores the raw bytes of the struct as version
 * 0, so the order and size of the fields are part of the stored format.
 */
#include "ui/plank/PageRecords.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "ApiStories.h"
#include "machining/JointSettings.h"
#include "shell/ApiForward.h"
#include "shell/DataBlockStore.h"
#include "shell/Messages.h"
#include "shell/WoxSettings.h"
#include "ui/plank/ConvertPage.h"
#include "ui/plank/GroTool.h"
#include "ui/plank/JoinBalkTool.h"
#include "ui/plank/JoinSideTool.h"
#include "ui/plank/PlankDef.h"

namespace {

constexpr char kPlankDefRecordTag[4] = {'T', 'B', 'A', 'E'};
constexpr char kJoinEndRecordTag[4] = {'T', 'B', 'J', 'E'};
constexpr int32_t kJoinEndRecordSize = 8;  // the gap, a float64

// The text cut to the field, the rest of the field zeroed: there is always a terminator.
void SetField(char* field, size_t size, const std::string& text)
{
    std::memset(field, 0, size);
    // At most size - 1 bytes are copied, so the last zero stays: a text of 70 bytes put into the
    // 64-byte marking text keeps its first 63.
    std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

}  // namespace

// Both pointers must refer to records of the same layout, and each offset to a float64 in it.
// Values travel through memcpy, so the records can be handled as plain bytes. A stored NaN or
// infinity is replaced by the default at the same offset; finite values pass, however large.
void KeepFiniteReals(void* record, const void* defaults, std::initializer_list<size_t> reals)
{
    for (size_t offset : reals) {
        double value = 0.0;
        std::memcpy(&value, static_cast<const char*>(record) + offset, sizeof value);
        if (!std::isfinite(value))
            std::memcpy(static_cast<char*>(record) + offset, static_cast<const char*>(defaults) + offset, sizeof value);
    }
}

// The caller's record must hold its defaults on entry, because they fill whatever the block does
// not cover. On false the record is untouched.
bool ReadPageRecord(const char tag[4], void* record, int32_t size, int32_t minSize, std::initializer_list<size_t> reals)
{
    const DataBlockHeader* header = nullptr;
    // An empty block is refused even with a minSize of 0, since the size must be at least 1.
    const char* data = WoxSettings().ReadPref(tag, &header, 1);
    // The pages write version 0; a block of another version is not theirs to read.
    if (data == nullptr || header == nullptr || header->version != 0 || header->size < std::max(minSize, 1))
        return false;
    // The defaults are about to be overwritten, so a copy is kept for the reals that turn out not
    // to be finite.
    const std::vector<char> before(static_cast<const char*>(record), static_cast<const char*>(record) + size);
    // The smaller size wins: a shorter block leaves the tail at its defaults, and the surplus of a
    // longer one is ignored.
    std::memcpy(record, data, size_t(std::min(header->size, size)));
    KeepFiniteReals(record, before.data(), reals);
    return true;
}

// Sets gap only on success, so the caller's own default survives a missing, short or damaged
// record.
bool ReadJoinEndGap(double& gap)
{
    const DataBlockHeader* header = nullptr;
    const char* data = WoxSettings().ReadPref(kJoinEndRecordTag, &header, 1);
    // A record of another version or too short for the gap is not this page's.
    if (data == nullptr || header == nullptr || header->version != 0 || header->size < kJoinEndRecordSize)
        return false;
    double stored = 0.0;
    std::memcpy(&stored, data, sizeof stored);
    if (!std::isfinite(stored))
        return false;
    gap = stored;
    return true;
}

void WriteJoinEndGap(double gap) { WoxSettings().WritePref(kJoinEndRecordTag, kJoinEndRecordSize, 0, &gap, 1); }

bool ReadConvertLink(const DataBlockStore& store, API_Guid& plank)
{
    // Cleared first, so the caller gets the null id whenever the result is false.
    plank = APINULLGuid;
    const DataBlockHeader* header = nullptr;
    const char* link = store.Find(kConvertLinkTag, &header);
    if (link == nullptr || header == nullptr || header->version != 0 || header->size < int32_t(sizeof(API_Guid)))
        return false;
    std::memcpy(&plank, link, sizeof plank);
    return true;
}

void WriteConvertLink(DataBlockStore& store, const API_Guid& plank)
{
    // The block starts zeroed and the id goes to its front; bytes after the id are therefore
    // stored as zeros, and ReadConvertLink does not look at them.
    uint8_t block[kConvertLinkSize] = {};
    std::memcpy(block, &plank, sizeof(API_Guid));
    store.SetBlock(kConvertLinkTag, kConvertLinkSize, 0, block);
}

// Stores the current user origin as the joint's reference point. The caller's name serves only the
// error text when the origin cannot be read.
void SetJointReferencePointX(CWoxJointSettings& joint, const char* caller)
{
    API_Coord3D origin{};
    if (GSErrCode err = ACAPI_Database(APIDb_GetLocOrigoID, &origin, nullptr, nullptr); err != NoError)
        ThrowAcadError(err, "%s: the user origin", caller);
    joint.keeppoint[0] = origin.x;
    joint.keeppoint[1] = origin.y;
    joint.keeppoint[2] = origin.z;
}

// --- "Adjust planks" ("TBAD")

AdjustSettings::AdjustSettings()
{
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    adjust = 1;
    posX = 1;
    posY = 1;
}

// Does not reset the object, so it should be freshly constructed. A stored block of 96 bytes, for
// example, ends just before posX: both positions stay at 1, the centre, and fontSize at 0.
bool AdjustSettings::Read()
{
    // An older, shorter record keeps the defaults for the fields it lacks.
    if (!ReadPageRecord(kTag, this, kSize, 1, {offsetof(AdjustSettings, gap), offsetof(AdjustSettings, fontSize)}))
        return false;
    // The stored bytes may fill the whole field, and later readers of the text rely on a
    // terminator.
    text[sizeof text - 1] = '\0';
    return true;
}

void AdjustSettings::Write() const { WoxSettings().WritePref(kTag, kSize, 0, this, 1); }

void AdjustSettings::SetText(const std::string& value) { SetField(text, sizeof text, value); }

// --- balk joints ("TBBA")

BalkSettings::BalkSettings()
{
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    kind = kNarrowBalk;
    extendmaxlen = 50.0;
}

// Passing kSize as the minimum makes this record all or nothing: unlike "TBAD", a shorter block is
// refused and the object stays as it was.
bool BalkSettings::Read()
{
    return ReadPageRecord(kTag, this, kSize, kSize,
                          {offsetof(BalkSettings, extendmaxlen), offsetof(BalkSettings, bordertop),
                           offsetof(BalkSettings, borderbot), offsetof(BalkSettings, borderside),
                           offsetof(BalkSettings, overtop), offsetof(BalkSettings, overbot),
                           offsetof(BalkSettings, overleft), offsetof(BalkSettings, overlen),
                           offsetof(BalkSettings, overright)});
}

void BalkSettings::Write() const { WoxSettings().WritePref(kTag, kSize, 0, this, 1); }

// --- grooves ("TBGR")

GrooveSettings::GrooveSettings() { std::memset(static_cast<void*>(this), 0, sizeof *this); }

// Resets the object first, so a failed read leaves zeros and not the earlier values.
bool GrooveSettings::Read()
{
    *this = GrooveSettings();
    if (!ReadPageRecord(kTag, this, kSize))
        return false;
    // Every real of the record defaults to 0.
    const GrooveSettings zeros;
    // The offsets are those of WoxGroToolValues, applied from the start of this record; they hold
    // only while those values lie at its front.
    KeepFiniteReals(this, &zeros,
                    {offsetof(WoxGroToolValues, overtop), offsetof(WoxGroToolValues, overbot),
                     offsetof(WoxGroToolValues, overleft), offsetof(WoxGroToolValues, width),
                     offsetof(WoxGroToolValues, height), offsetof(WoxGroToolValues, heightShift),
                     offsetof(WoxGroToolValues, widthShift), offsetof(WoxGroToolValues, forcedepth),
                     offsetof(WoxGroToolValues, overlen), offsetof(WoxGroToolValues, overright)});
    // Each of the three oversizes holds four reals. The offset of a part is the start of ibeam
    // plus the part's number times the size of one oversize, so part 2 begins two oversizes in.
    for (size_t part = 0; part < 3; ++part) {
        const size_t at = offsetof(GrooveSettings, ibeam) + part * sizeof(IBeamOversizes::Oversize);
        KeepFiniteReals(this, &zeros,
                        {at + offsetof(IBeamOversizes::Oversize, top), at + offsetof(IBeamOversizes::Oversize, bottom),
                         at + offsetof(IBeamOversizes::Oversize, left), at + offsetof(IBeamOversizes::Oversize, right)});
    }
    return true;
}

void GrooveSettings::Write() const { WoxSettings().WritePref(kTag, kSize, 0, this, 1); }

// --- converting elements ("TBCO")

ConvertSettings::ConvertSettings()
{
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    heightAdjust = 1;
    ontoChosenLayer = 1;
    greaterToWidth = 1;
}

// No offsets of reals are passed, so only the two texts are mended after the copy.
bool ConvertSettings::Read()
{
    // Shorter blocks are not this record; a block of another version is not ours to read.
    if (!ReadPageRecord(kTag, this, kSize, kSize))
        return false;
    plankType[sizeof plankType - 1] = '\0';
    layerName[sizeof layerName - 1] = '\0';
    return true;
}

void ConvertSettings::Write() const { WoxSettings().WritePref(kTag, kSize, 0, this, 1); }

void ConvertSettings::SetPlankType(const std::string& id) { SetField(plankType, sizeof plankType, id); }

void ConvertSettings::SetLayerName(const std::string& name) { SetField(layerName, sizeof layerName, name); }

// --- adding and editing planks ("TBAE"); its defaults come with the plank definitions

void AddEditSettings::TerminateTexts()
{
    plankType[sizeof plankType - 1] = '\0';
    layerName[sizeof layerName - 1] = '\0';
    typeText[sizeof typeText - 1] = '\0';
    forcedTypeId[sizeof forcedTypeId - 1] = '\0';
    for (AddEditPreset& p : presets) {
        p.name[sizeof p.name - 1] = '\0';
        p.plankType[sizeof p.plankType - 1] = '\0';
        p.typeText[sizeof p.typeText - 1] = '\0';
    }
}

// Always begins from the defaults, so a refused block leaves exactly those. A shorter block is
// accepted and covers only the front of the struct.
void AddEditSettings::ReadFrom(const void* data, int32_t size, int32_t version)
{
    SetDefaults();
    // A longer block, or one of a later version, is not this record.
    if (data == nullptr || size < 0 || size > int32_t(sizeof *this) || version > 0)
        return;
    // Taken before the copy, because the check for finite reals needs the values that the stored
    // bytes replace.
    const AddEditSettings defaults = *this;
    std::memcpy(static_cast<void*>(this), data, size_t(size));
    TerminateTexts();
    KeepFiniteReals(this, &defaults,
                    {offsetof(AddEditSettings, width), offsetof(AddEditSettings, height),
                     offsetof(AddEditSettings, level), offsetof(AddEditSettings, length),
                     offsetof(AddEditSettings, tilt), offsetof(AddEditSettings, rotation),
                     offsetof(AddEditSettings, maxLen)});
    // The same check for each preset, whose offsets are shifted by its place in the array.
    for (size_t i = 0; i < size_t(kAddEditPresetCount); ++i) {
        const size_t at = offsetof(AddEditSettings, presets) + i * sizeof(AddEditPreset);
        KeepFiniteReals(this, &defaults,
                        {at + offsetof(AddEditPreset, width), at + offsetof(AddEditPreset, height),
                         at + offsetof(AddEditPreset, maxLen)});
    }
}

// With nothing stored the object still ends up with its defaults; unlike the other pages' Read,
// there is no result to check.
void AddEditSettings::Read()
{
    const DataBlockHeader* header = nullptr;
    const char* data = WoxSettings().ReadPref(kPlankDefRecordTag, &header, 1);
    if (data == nullptr || header == nullptr) {
        SetDefaults();
        return;
    }
    ReadFrom(data, header->size, header->version);
}

void AddEditSettings::Write() const { WoxSettings().WritePref(kPlankDefRecordTag, int32_t(sizeof *this), 0, this, 1); }

// Counts up to the first empty name, so presets have to stand without gaps from the front; any
// behind an empty one would not be counted.
int32_t AddEditSettings::PresetCount() const
{
    int32_t n = 0;
    while (n < kAddEditPresetCount && presets[n].name[0] != '\0')
        ++n;
    return n;
}

// Puts the preset first and keeps the others in order, without duplicate names. With A, B, C
// stored, pushing C gives C, A, B. A new name shifts the whole list, and the entry in the last
// slot drops out. A preset without a name is ignored, since an empty name marks the end of the
// list.
void AddEditSettings::PushPreset(const AddEditPreset& preset)
{
    if (preset.name[0] == '\0')
        return;
    // The argument may be an element of presets itself, which the shifting below would overwrite.
    const AddEditPreset copy = preset;
    int32_t gap = kAddEditPresetCount - 1;
    for (int32_t i = 0; i < kAddEditPresetCount; ++i)
        if (std::strncmp(presets[i].name, copy.name, sizeof copy.name) == 0) {
            gap = i;
            break;
        }
    // Runs from the back to the front so that each entry is moved before its slot is overwritten;
    // entries behind gap stay where they are.
    for (int32_t i = gap; i > 0; --i)
        presets[i] = presets[i - 1];
    presets[0] = copy;
}
