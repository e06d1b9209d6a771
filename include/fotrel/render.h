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
/// As RiRayExec, but each call traces image lines for about `seconds` (0 or less: the rest of
/// the image) on `threads` worker threads (0: one per core), and hands the finished lines to the
/// display in order on the calling thread while the workers trace on. When the time is up each
/// worker stops at its next position, and the next call goes on from there. Each traced
/// position (and each corner in "anti" mode) draws from its own pseudo-random stream, seeded
/// from its place in the whole image, so the image does not depend on the number of threads, on
/// the time slices or on the part of the image traced (RiTraceRegionHook). Messages raised on a
/// worker are shown on the calling thread; an error that ends a step ends the call.
FOTREL_API short RiRayExecBatch(int step, int threads, double seconds);
/// The whole image a render is being prepared for, after its crop window: its size in pixels,
/// its pixel step, and the traced positions (blocks of step x by step y pixels) it is made of.
struct RtTracedImage {
    int columns, lines;
    int step_x, step_y;
    int traced_columns, traced_lines;
};
/// A part of that image: the traced columns [column0, column1) and lines [line0, line1). A
/// part is traced exactly as the same positions of the whole image are: the same sample
/// positions and, in batch rendering, the same pseudo-random streams, so parts put together
/// give the whole image. The display receives the part as it would receive a crop window of
/// that size at that place. `display_name`, when not null, is the name a file display opens
/// instead of the scene's own (so that parts rendered side by side do not write one file); the
/// host keeps it alive until the render has ended.
struct RtTraceRegion {
    int column0, column1;
    int line0, line1;
    const char *display_name;
};
/// Chooses the part of `whole` to trace; false: no render is prepared (the host says why).
using RtTraceRegionFunc = bool (*)(const RtTracedImage &whole, RtTraceRegion &part, void *user);
/// Installs the host's choice of the part of each image to trace, asked whenever RiWorldEnd
/// prepares a render (a wire frame is always drawn whole). Null, the default, traces the
/// whole image. Kept across RiBegin; returns the function installed before.
FOTREL_API RtTraceRegionFunc RiTraceRegionHook(RtTraceRegionFunc choose, void *user);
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
