// Rendering: RiWorldEnd prepares the render and opens the display; RiRayExec then produces the
// image one step at a time.
#pragma once

#include "fotrel/export.h"

/// Prepares the render of the scene described so far (or draws its wire frame in "wire" mode).
FOTREL_API void RiWorldEnd();
/// step 1: traces one image position (a pixel block, a corner in "anti" mode); step 0: stops
/// the render; step 2: reopens the display and resumes a stopped render. Returns 0 while work
/// remains, 1 when the image is finished, stopped or a step was aborted by an error.
FOTREL_API short RiRayExec(int step);
/// Strokes per pass of the painter, relative to the number of image positions.
FOTREL_API void RiPainterLoop(float factor);
