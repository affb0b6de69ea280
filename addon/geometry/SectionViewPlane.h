#pragma once
// The plane of the current section or elevation window, mapping the window's 2D
// coordinates into the model and back.

#include "ApiSectionView.h"
#include "geometry/Vector3D.h"

struct SectionViewPlane {
    PlaneEq plane{0, 0, 0, 0};
    Vector3D xDir;  // the window's horizontal
    Vector3D yDir;  // always (0, 0, 1)
    bool valid = false;

    // Initialised from the current window; valid when that succeeded.
    SectionViewPlane();

    // 0, or the host's error (0x81060001 when the window shows no section or elevation).
    GSErrCode InitFromWindow(Vector3D& x, Vector3D& y);
    // From the section element and its main line: 0x81060001 unless the element is a section,
    // elevation or interior elevation with a memo and a main line of exactly two points.
    GSErrCode InitFromSection(const API_Element& element, const API_Coord* mainCoords, int32_t count, Vector3D& x,
                              Vector3D& y);

    // Window (x, y) to the point on the plane; false, with the point unchanged, when not valid.
    bool ToModel(Vector3D& point) const;
    // A model point to window (x, y) with z = 0; false, unchanged, when not valid.
    bool FromModel(Vector3D& point) const;

private:
    void Frame(PlanePolygon& pp) const;
};
