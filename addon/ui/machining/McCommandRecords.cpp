/*
 * Loads and stores two settings structs as raw blocks in the preference store. Each Read first
 * resets the struct to its defaults, lays the stored block over it and then corrects single
 * fields; each Write stores the struct unchanged. The asserts tie the fields to their stored
 * places.
 */
#include "ui/machining/McCommandRecords.h"

#include "shell/WoxSettings.h"
#include "ui/plank/PageRecords.h"

// The zero fields fill what would be padding: type ends at byte 12 and zero12 brings a to 16.
// Moving a field would misread records already stored.
static_assert(offsetof(EndingShapeSettings, type) == 8 && offsetof(EndingShapeSettings, a) == 16 &&
                  offsetof(EndingShapeSettings, b) == 24 && offsetof(EndingShapeSettings, c) == 32 &&
                  offsetof(EndingShapeSettings, plankSize) == 40 && offsetof(EndingShapeSettings, d) == 48 &&
                  offsetof(EndingShapeSettings, e) == 56 && offsetof(EndingShapeSettings, f) == 64,
              "WORF layout");
static_assert(offsetof(HipValleySettings, matId) == 8 && offsetof(HipValleySettings, thickness) == 40 &&
                  offsetof(HipValleySettings, height) == 48 && offsetof(HipValleySettings, twoBeams) == 56 &&
                  offsetof(HipValleySettings, gapTop) == 64 && offsetof(HipValleySettings, gapBottom) == 72,
              "WOMT layout");

void EndingShapeSettings::Read()
{
    *this = EndingShapeSettings();
    // Needs the defaults set just before, since a short or missing block leaves fields as they
    // are.
    ReadPageRecord(kTag, this, kSize, 1,
                   {offsetof(EndingShapeSettings, a), offsetof(EndingShapeSettings, b),
                    offsetof(EndingShapeSettings, c), offsetof(EndingShapeSettings, plankSize),
                    offsetof(EndingShapeSettings, d), offsetof(EndingShapeSettings, e),
                    offsetof(EndingShapeSettings, f)});
    // A shape type the dialog does not offer would tick none of its choices.
    if (type < 0 || type > 2)
        type = 0;
}

void EndingShapeSettings::Write() const { WoxSettings().WritePref(kTag, kSize, 0, this, 1); }

void HipValleySettings::Read()
{
    *this = HipValleySettings();
    ReadPageRecord(kTag, this, kSize, 1,
                   {offsetof(HipValleySettings, thickness), offsetof(HipValleySettings, height),
                    offsetof(HipValleySettings, gapTop), offsetof(HipValleySettings, gapBottom)});
    // A stored id may fill all 32 bytes; the last is given up for the terminator.
    matId[sizeof matId - 1] = '\0';
}

void HipValleySettings::Write() const { WoxSettings().WritePref(kTag, kSize, 0, this, 1); }
