#pragma once
// One material of the main settings document ("materials/material"): the section and
// shape of the pieces cut from it. Shared: commands keep their references across a reload.

#include <cstdint>
#include <string>

#include <boost/shared_ptr.hpp>

#include "shell/XmlAccess.h"

struct lua_State;
class CWoxPlankHandlerPlank;
namespace vx {
class CParamHandler;
}

class CWoxMaterial {
public:
    enum Type { kTypeOther = 0, kTypeLog = 1, kTypeColumn = 2 };
    enum Shape { kShapeRect = 1, kShapePlane = 2, kShapeRound = 3 };

    // Reads the material element; a missing "id", "shape", "thickness" or "height" raises
    // XMLException naming the attribute and showing the element.
    explicit CWoxMaterial(const XmlNode& node);

    const XmlNode& Node() const { return node_; }
    const std::string& Id() const { return id_; }
    const std::string& Name() const { return name_; }
    int32_t GetType() const { return type_; }
    int32_t GetShape() const { return shape_; }
    double Thickness() const { return thickness_; }
    double Height() const { return height_; }
    double Overlap() const { return overlap_; }
    double MaxLen() const { return maxLen_; }
    double M3Factor() const { return m3Factor_; }
    double FixLen() const { return fixLen_; }
    bool Listed() const { return listed_ != 0; }

    // Writes the material into the plank: iMatId, iMatIdBase (""), iMatShape, iMaxLen and
    // the profile tables from the element's "profile" and "profile_xz/beg|mid|end", then
    // width and height (when not 0) and the fixed length through the plank's own operations.
    void SetProfileParams(CWoxPlankHandlerPlank& plank) const;

private:
    XmlNode node_;
    std::string id_;    // at most 31 characters
    std::string name_;  // at most 63 characters
    int32_t type_ = kTypeLog;
    int32_t shape_ = kShapeRect;
    double thickness_ = 0;
    double height_ = 0;
    double overlap_ = 0;
    double maxLen_ = 0;
    double m3Factor_ = 0;
    double fixLen_ = 0;
    uint8_t listed_ = 1;
};

using CWoxMaterialPtr = boost::shared_ptr<CWoxMaterial>;

// Pushes the material as a table {id, name, shape, thickness, height, m3factor}.
void PushMaterialToLua(lua_State* L, const CWoxMaterial& material);

// Fills the piece's one-column array parameter with x, y and vertex status of each "point"
// child whose "xym" reads as three numbers (3 rows a point; 1 row when there is none).
// False when the piece has no such array parameter (nothing is written then).
bool PolygonParamFromXml(const XmlNode& node, vx::CParamHandler& params, const char* name);
