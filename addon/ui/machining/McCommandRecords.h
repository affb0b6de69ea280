#pragma once
// The settings records of the machining palette's two modal commands, as the main
// configuration file keeps them: "WORF" of the ending shapes and "WOMT" of the hip and valley
// rafter.

#include <cstddef>
#include <cstdint>

// The dialog's settings in the main configuration file ("WORF", version 0), byte for byte;
// lengths in metres, angles in radians.
struct EndingShapeSettings {
    uint8_t removeExisting = 0;  // "Remove all existing machinings at the end"
    uint8_t addBegin = 1;        // "Add to plank's begin"
    uint8_t addEnd = 0;          // "Add to plank's end"
    uint8_t dripGroove = 0;      // "Drip groove"
    uint8_t dripBegin = 0;
    uint8_t dripEnd = 0;
    uint8_t zero6[2] = {};
    int32_t type = 0;            // 0 angled cut, 1 level and plumb cut, 2 angled and plumb cut
    uint8_t zero12[4] = {};
    double a = 0.05;
    double b = 0.05;
    double c = 3.14159265358979323846 / 6.0;
    double plankSize = 0.0;      // the vertical size of the plank the values were set for
    double d = 0.0;              // drip groove distance (0: shown as 0.1)
    double e = 0.0;              // drip groove angle (0: shown as 45 degrees)
    double f = 0.0;              // drip groove size (0: shown as 0.015)

    static constexpr char kTag[4] = {'W', 'O', 'R', 'F'};
    static constexpr int32_t kSize = 72;

    EndingShapeSettings() = default;
    // The defaults with the stored block over them (as much of it as there is); a block of
    // another version is ignored, a stored real that is not finite keeps its default, a type
    // other than 0 to 2 is 0.
    void Read();
    void Write() const;
};
static_assert(sizeof(EndingShapeSettings) == EndingShapeSettings::kSize, "the record is 72 bytes");

// The dialog's settings in the main configuration file ("WOMT", version 0), byte for byte;
// every byte 0 by default.
struct HipValleySettings {
    uint8_t sawnTop = 0;        // 0 flat top, else sawn to the slopes
    uint8_t greaterToWidth = 0; // "Greater measure to width"
    uint8_t zero2[6] = {};
    char matId[32] = {};
    double thickness = 0.0;
    double height = 0.0;
    uint8_t twoBeams = 0;       // "Joint with two beams"
    uint8_t zero57[7] = {};
    double gapTop = 0.0;
    double gapBottom = 0.0;

    static constexpr char kTag[4] = {'W', 'O', 'M', 'T'};
    static constexpr int32_t kSize = 80;

    // Zeros with the stored block over them (as much of it as there is); a block of another
    // version is ignored, a stored real that is not finite stays 0, the id always ends.
    void Read();
    void Write() const;
};
static_assert(sizeof(HipValleySettings) == HipValleySettings::kSize, "the record is 80 bytes");
