#pragma once
// The drawing records of an element's pieces as the layer offsets read them: where a
// projection drawing of the element lies on a story's plan and how it looks at the element.

#include <cstdint>

struct CWoxElemProjItem {
    double offsetX = 0.0, offsetY = 0.0;  // placement of the drawing on the plan
    double xAxis[3] = {1, 0, 0};           // the drawing's axes and normal in the model
    double yAxis[3] = {0, 1, 0};
    double normal[3] = {0, 0, 1};
    double xmin = 0.0, ymin = 0.0, xmax = 0.0, ymax = 0.0;  // its box on the plan
    int16_t story = 0;
};
