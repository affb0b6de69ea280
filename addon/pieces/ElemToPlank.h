#pragma once
// Two ways of making a new plank shared by several tools: from a host element (a wall,
// column, beam or library-part object), taking over its position, size, angles, material,
// pens and ID; and from a material of the main settings laid along a 2D line in a plane,
// with the material's size and offset formulas. Both give an unsaved plank handler that the
// caller saves inside its operation environment. The reading of a host element's axis is
// also what the read-only host-element pieces are made of.

#include <cstdint>

#include "ApiTypes.h"
#include "geometry/PolyShape.h"
#include "shell/Material.h"
#include "shell/script/Eval.h"

class CWoxPlankHandlerPlank;
class PlanePolygon;

// The plank geometry read from one host element; lengths in metres, angles in radians.
struct ElemPlankAxis {
    // The section of a beam with a complex profile, scaled to the beam's width and height
    // with its bottom centre at (0, 0); empty otherwise.
    PolyShape profile;
    // The plan ends of the bottom line (the middle of the bottom face).
    double begX = 0.0, begY = 0.0, endX = 0.0, endY = 0.0;
    double length = 0.0;
    double width = 0.0;
    double z = 0.0;  // of the bottom line, above the element's story
    double height = 0.0;
    // Measured vertically: height / cosine of the slant for a slanted beam, else height.
    double vertHeight = 0.0;
    double tilt = 0.0;  // pi/2 for an upright piece
    double rotation = 0.0;  // of the section about the bottom line
    double cosSlant = 1.0;
    // For upright pieces, whose bottom line has no plan extent: the angle and the length
    // the new object is given.
    double planAngle = 0.0;
    double uprightLength = 0.0;

    // Cleared, with the cosine 1.
    void Clear();
    // Moves the bottom line by -across along its width direction and -down along its height
    // direction; nothing for a bottom line without plan extent.
    void ShiftLocal(double across, double down);
};

// The level of the story: from the current command's story list, else read from the host.
double ElemStoryLevel(int16_t story);

// True when the element's kind is read and its axis could be read. depth: the section depth
// an upright column is placed by (0: its own).
bool WXMISC_GetElemAxis(const API_Element& elem, double depth, ElemPlankAxis& axis);

// A new plank (owned by the caller, unsaved) taking over the element, or null when the
// element cannot be converted. layer 0: the element's own. verticalAlign: 0 bottom, 1 top,
// 2 centre of the element's height. layFlat: the section lies with its larger side across.
CWoxPlankHandlerPlank* WXMISC_ElemToPlank(const API_Element& elem, int16_t layer, const CWoxMaterial* material,
                                          int32_t verticalAlign, bool layFlat);

// A 2D line in a plane's local coordinates.
struct WoxPlaneLine {
    double uA = 0.0, vA = 0.0, uB = 0.0, vB = 0.0;
};

// Sets the new plank up from the material node (or none) along the line in the plane,
// moved by offset along the plane's normal, aligned to the line by its side (-1, 0, 1; 100
// does not align). material receives the node's material; reversed whether the line was
// turned round. A material id the settings lack raises XMLException "Material id=%s not
// found in %s". prepared, when given, is a plank that went through InitNewElem with the
// story, the layer and the node's material and nothing else since: the plank starts as its
// copy (CWoxPlankHandlerPlank::InitNewElemLike) instead of asking the host again. prepared
// may be the plank itself: it is such a copy already (CWoxRenewedPlank).
void WXMISC_PlankFromMaterial(CWoxPlankHandlerPlank& plank, int16_t story, int16_t layer, const XmlNode* node,
                              const PlanePolygon& plane, const WoxPlaneLine& line, double offset, int32_t sideAlign,
                              CWoxMaterialPtr& material, bool& reversed, vx::CEval* eval, bool keepDirection,
                              CWoxPlankHandlerPlank* prepared = nullptr);

// The material and the formulas of the node applied to the plank; a bad formula raises
// the evaluator's exception.
void WXMISC_ApplyMaterialRecipe(const XmlNode& node, const PlanePolygon& plane, CWoxPlankHandlerPlank& plank,
                                const CWoxMaterialPtr& material, double sign, const WoxPlaneLine& line, bool reversed,
                                vx::CEval* eval);

// The symbols a material's formulas may use: "mat_thickness" and "mat_height", the node's
// own attribute first, else the material's value.
class CWoxMatEvalSymHandler : public vx::IEvalSymHook {
public:
    explicit CWoxMatEvalSymHandler(const XmlNode& node);
    ~CWoxMatEvalSymHandler() override;
    // 0 with the value for a known symbol, 1 otherwise.
    int LookupSym(const char* name, double& value) override;

private:
    CWoxMaterialPtr material_;
    XmlNode node_;
};
