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
/// As RiRayExec, but each call traces as many image lines as fit in `seconds` (0 or less: the
/// rest of the image) on `threads` worker threads (0: one per core), and hands the finished lines
/// to the display in order on the calling thread. Each line draws from its own pseudo-random
/// stream, so the image does not depend on the number of threads or on the time slices. Messages
/// raised on a worker are shown on the calling thread; an error that ends a step ends the call.
FOTREL_API short RiRayExecBatch(int step, int threads, double seconds);
/// Where the prepared render stands: 0 nothing to trace (none prepared, or finished, or ended by
/// an error), 1 work remains, 2 stopped by RiRayExec(0) and able to resume with step 2.
FOTREL_API int RiRayExecState();
/// The rays traced since RiWorldEnd last prepared a render: `camera` the rays from the camera
/// (one per sample), `all` every ray (camera, reflected, refracted, shadow and diffuse rays).
struct RtRayCounts {
    unsigned long long camera, all;
};
FOTREL_API RtRayCounts RiRayCounts();
/// Strokes per pass of the painter, relative to the number of image positions.
FOTREL_API void RiPainterLoop(float factor);
