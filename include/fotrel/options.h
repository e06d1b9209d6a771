// Camera and image options: set between RiBegin and RiWorldEnd.
#pragma once

#include "fotrel/export.h"
#include "fotrel/params.h"
#include "fotrel/types.h"

/// A pixel filter: the weight of a sample at (x, y) pixels from the pixel centre.
using RtFilterFunc = float (*)(float x, float y, float xwidth, float ywidth);

FOTREL_API void RiFormat(int xres, int yres, float pixelaspect);
FOTREL_API void RiFrameAspectRatio(float ratio);
FOTREL_API void RiScreenWindow(float left, float right, float bottom, float top);
FOTREL_API void RiCropWindow(float xmin, float xmax, float ymin, float ymax);
/// "perspective", "orthographic", or any other name for the cylindrical projection; the only
/// parameter is "fov" (degrees).
FOTREL_API void RiProjection(const char *name, ...);
FOTREL_API void RiProjectionV(const char *name, const RiParam *params);
FOTREL_API void RiClipping(float near, float far);
/// Places the camera at `position` looking along `direction`, rolled by `roll` degrees.
FOTREL_API void PlaceCamera(const point &position, const point &direction, float roll);
/// A perspective (focallength != 0) or orthographic (0) frame of width by height.
FOTREL_API void FrameCamera(float focallength, float width, float height);
FOTREL_API void RiDepthOfField(float fstop, float focallength, float focaldistance);
FOTREL_API void RiPixelSamples(float min, float max);
FOTREL_API void RiPixelVariance(float variance);
FOTREL_API void RiPixelVariance(const color &variance);
FOTREL_API void RiPixelStep(float x, float y);
FOTREL_API void RiExposure(float gain, float gamma);
FOTREL_API void RiPixelFilter(RtFilterFunc filter, float xwidth, float ywidth);
/// For each channel letter of `type` (r, g, b, a, z, d): the value of 1.0, the range and the
/// dither amplitude.
FOTREL_API void RiQuantize(const char *type, int one, int min, int max, float dither);

FOTREL_API float RiBoxFilter(float x, float y, float xwidth, float ywidth);
FOTREL_API float RiTriangleFilter(float x, float y, float xwidth, float ywidth);
FOTREL_API float RiGaussianFilter(float x, float y, float xwidth, float ywidth);
FOTREL_API float RiSincFilter(float x, float y, float xwidth, float ywidth);
FOTREL_API float RiCatmullRomFilter(float x, float y, float xwidth, float ywidth);
