#pragma once
// What defines a new plank on the add and edit page: the stored record "TBAE" with its list
// of presets, the rules that turn two clicked points and the record into a plank, reading
// and writing the level, tilt and rotation of an existing plank, the interactive input with
// its rubber band, and picking or clearing the drawing plane.

#include <cstddef>
#include <cstdint>

#include "ApiInput.h"
#include "geometry/Vector3D.h"
#include "shell/Material.h"

class CWoxOpEnv;
class CWoxPlankHandlerPlank;
class IWoxPlankHandler;
struct SectionViewPlane;
namespace DG {
class Item;
}

// One entry of the preset list (120 bytes); an entry with an empty name ends the list.
struct AddEditPreset {
    char name[32];       // the forced type ID current when it was saved
    char plankType[32];  // material id
    double width;
    double height;
    double maxLen;
    char typeText[32];   // usage id
};
static_assert(sizeof(AddEditPreset) == 120, "a preset is 120 bytes");

constexpr int32_t kAddEditPresetCount = 20;

// The record "TBAE" (2744 bytes, little-endian, version 0). Reserved bytes stay zero.
struct AddEditSettings {
    char plankType[32];  // material id of the main settings document
    double width;
    double height;
    uint8_t reserved48[4];
    int32_t levelRef;    // 1 project zero, 2 and 3 the reference levels, 4 the current story
    double level;
    double length;       // of a column: its height
    double tilt;
    double rotation;
    char layerName[128];  // UTF-8
    double maxLen;
    char typeText[32];    // usage id written to iUsageId
    uint8_t planeChoice;  // 0-based entry of the page's drawing plane popup
    uint8_t reserved257[3];
    uint8_t anchor;       // 1 to 9
    uint8_t levelPoint;   // 1 begin, 2 middle, 3 end
    uint8_t forceTypeId;  // 0 or 1
    uint8_t reserved263;
    char forcedTypeId[32];
    uint8_t reserved296[48];
    AddEditPreset presets[kAddEditPresetCount];

    // The defaults; the layer name from the main settings document (settings/misc,
    // "defaultlayer"), empty when it gives none.
    void SetDefaults();
    // The defaults, then the stored block over them: only a block of at most the record's
    // size and of version 0 or below counts. Every text ends inside its field; a real
    // stored not finite keeps its default.
    void Read();
    // The same from a block's bytes (for a block read elsewhere).
    void ReadFrom(const void* data, int32_t size, int32_t version);
    // The whole record as block "TBAE", version 0, in the configuration store.
    void Write() const;
    // Ends every text inside its field: a damaged block may hold texts without an end.
    void TerminateTexts();

    // Number of presets before the first without a name.
    int32_t PresetCount() const;
    // Puts the preset at the front: an entry of the same name (compared case-sensitively)
    // leaves its place, otherwise the last falls off. Nothing for an empty name.
    void PushPreset(const AddEditPreset& preset);
};
static_assert(sizeof(AddEditSettings) == 2744, "the record TBAE is 2744 bytes");
static_assert(offsetof(AddEditSettings, levelRef) == 52 && offsetof(AddEditSettings, layerName) == 88 &&
                  offsetof(AddEditSettings, maxLen) == 216 && offsetof(AddEditSettings, planeChoice) == 256 &&
                  offsetof(AddEditSettings, anchor) == 260 && offsetof(AddEditSettings, forcedTypeId) == 264 &&
                  offsetof(AddEditSettings, presets) == 344,
              "the fields of TBAE lie where stored records have them");

// Copies the text into a field, cut to fit with its end inside the field.
void SetTextField(char* field, size_t size, const char* text);
// The same for UTF-8 text: a cut never splits a character.
void SetUtf8Field(char* field, size_t size, const char* text);

// What the plank tools ask of the add and edit page.
class IWoxAddEditPage {
public:
    virtual ~IWoxAddEditPage() = default;
    // The page's items into the record, and the record stored.
    virtual void SaveSettings() = 0;
    // The usable drawing plane, else the horizontal plane at the chosen level reference.
    virtual PlaneEq GetLevelPlane() = 0;
    virtual void SetLevelValue(double level) = 0;
    // The page's status line (may be null).
    virtual DG::Item* StatusItem() = 0;
    virtual void UpdateItems(bool copySizes) = 0;
};

// The drawing plane when one is usable: set and not vertical.
bool GetUsableDrawingPlane(PlaneEq& plane);

// The anchor point's signed height: target minus the distance from the plane of the anchor
// of the section, taken at the plank's begin (1), middle (2) or end (3). With target 0 the
// point's distance negated; with a wanted level the move along the plane normal.
double AnchorLevelValue(IWoxPlankHandler& plank, const PlaneEq& plane, int32_t anchor, int32_t levelPoint,
                        double target);

// Reads (set false) or writes the tilt and rotation of a plank relative to the level plane
// (the usable drawing plane, else horizontal). Writing with one of them null keeps its
// current value. False when the plank gives no direction in the plane.
bool PlankAngles(CWoxPlankHandlerPlank& plank, double* tilt, double* rotation, bool set);

// The height, and for a plank within 0.9 degrees of vertical the length as "zzyzx".
void SetHeightAndColumnLength(CWoxPlankHandlerPlank& plank, double height, double tilt, double length);

// The working record of one plank being made.
struct PlankCreateContext {
    AddEditSettings record{};
    bool hasPlane = false;
    PlaneEq plane{0, 0, 1, 0};  // the usable drawing plane, when hasPlane
    IWoxAddEditPage* page = nullptr;
    CWoxOpEnv* env = nullptr;
    CWoxMaterialPtr material;
    int16_t layer = 0;
    API_GetPointType pointInput{};
    API_GetLineType lineInput{};
    bool firstPointGiven = false;

    PlankCreateContext(IWoxAddEditPage* page, CWoxOpEnv* env);

    // The page saved and the record read; the record's layer found, or with allowCreateLayer
    // made usable (the user asked, texts at language base + 2: shown, unlocked or created).
    // Without it the layer is only looked up and nothing is asked or changed. False when
    // the layer cannot be had. The material of the plank type, or none.
    bool Prepare(bool allowCreateLayer);
    // No usable drawing plane and a tilt within 0.9 degrees of vertical.
    bool IsColumn() const;
    // Makes the new plank between the two model points; false when they lie closer than
    // 1e-4. A drawing plane that the vertical cannot meet raises vx::CAcadException
    // 0x81060387 "Bad drawing plane".
    bool BuildPlank(CWoxPlankHandlerPlank& plank, Vector3D p1, Vector3D p2, const SectionViewPlane& section);
    // Asks for the plank's points and makes it in the root environment's cache; null when
    // the user cancelled or no plank could be made.
    CWoxPlankHandlerPlank* InputPlank();
};

// The rubber band of the plank input: the host calls it at each cursor position.
void PlankRubberBand(const API_RubberLineInfo* info);

// Sets the drawing plane from the page's popup entry (0-based): a face of the last selected
// piece (0 to 5), three clicked points (6) or a surface clicked in the 3D window (7). False
// when nothing was done.
bool PickPlane(IWoxAddEditPage& page, int32_t choice);
// Clears the drawing plane.
void ResetPlane(IWoxAddEditPage& page);
