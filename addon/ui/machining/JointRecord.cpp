/*
 * Moves the joint settings between memory and the preference store as one raw block, so the
 * struct's layout is the stored format. Reading copies the block over the caller's settings and
 * then repairs the shoe id's end and the reals, which raw bytes can spoil. Writing stores the
 * struct as it stands.
 */
#include "ui/machining/JointRecord.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "shell/DataBlockStore.h"
#include "shell/WoxSettings.h"
#include "ui/plank/PageRecords.h"

bool ReadJointRecord(const char tag[4], CWoxJointSettings& settings)
{
    const DataBlockHeader* header = nullptr;
    const char* data = WoxSettings().ReadPref(tag, &header, 1);
    // A record of another version is not this one's.
    if (data == nullptr || header == nullptr || header->version != 0 || header->size <= 0)
        return false;
    // Taken before the copy, as KeepFiniteReals needs the earlier values to fall back on.
    const CWoxJointSettings before = settings;
    std::memcpy(static_cast<void*>(&settings), data, size_t(std::min(header->size, kJointRecordSize)));
    settings.shoeId[sizeof settings.shoeId - 1] = '\0';
    using S = CWoxJointSettings;
    // Goes by byte offset, keeppoint as three reals of 8 bytes; a real added to the struct is
    // checked only once its offset is listed.
    KeepFiniteReals(&settings, &before,
                    {offsetof(S, extendmaxlen), offsetof(S, jointgap), offsetof(S, keeppoint),
                     offsetof(S, keeppoint) + 8, offsetof(S, keeppoint) + 16, offsetof(S, len), offsetof(S, bordertop),
                     offsetof(S, borderbot), offsetof(S, borderside), offsetof(S, roundingr), offsetof(S, endgap),
                     offsetof(S, sidegap), offsetof(S, topgap), offsetof(S, angle), offsetof(S, shoevalue),
                     offsetof(S, expandopfind), offsetof(S, bottomwidth), offsetof(S, height), offsetof(S, shift),
                     offsetof(S, rotation), offsetof(S, dbllen), offsetof(S, m1), offsetof(S, m2), offsetof(S, m3),
                     offsetof(S, m4)});
    return true;
}

void WriteJointRecord(const char tag[4], const CWoxJointSettings& settings)
{
    WoxSettings().WritePref(tag, kJointRecordSize, 0, &settings, 1);
}

void SetJointShoeId(CWoxJointSettings& settings, const std::string& id)
{
    // The whole field is stored, so a shorter id must not leave the tail of a longer one behind
    // it.
    std::memset(settings.shoeId, 0, sizeof settings.shoeId);
    std::memcpy(settings.shoeId, id.data(), std::min(id.size(), sizeof settings.shoeId - 1));
}
