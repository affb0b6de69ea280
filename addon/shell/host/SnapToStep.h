#pragma once
// Snapping a value to a multiple of a step.

// Within the tolerance of a multiple: that multiple; otherwise the direction decides:
// d > 0 rounds up, d < 0 rounds down, d = 0 truncates toward zero. A step below 1e-4 leaves
// the value as it is.
double SnapToStep(double value, double step, double direction, double tolerance);
