// The frame of the rendering interface: starting a render, the world and attribute blocks, the
// attribute setters, error reporting and the status word.
#pragma once

#include "fotrel/export.h"
#include "fotrel/graphics_state.h"
#include "fotrel/types.h"

/// An error handler: receives (code, severity, message) and returns the message box result.
using RtErrorHandler = int (*)(int code, int severity, const char *message);

/// Resets the whole render context, releases every block of the previous render and stores the
/// render mode name ("anti", "clear", "pri", "wire"; null or anything else renders normally).
FOTREL_API void RiBegin(const char *name);
/// Opens the world block and names the space "world".
FOTREL_API void RiWorldBegin();

/// Pushes a copy of the current attributes and the current transformation; returns the new
/// record, or null when it could not be allocated (then nothing is pushed).
FOTREL_API GraphicsState *RiAttributeBegin();
/// Pops the attributes and the transformation pushed by the matching RiAttributeBegin.
FOTREL_API void RiAttributeEnd();

FOTREL_API void RiColor(const color &c);
FOTREL_API void RiOpacity(const color &c);
FOTREL_API void RiBackColor(const color &c);
FOTREL_API void RiRefract(float n);
FOTREL_API void RiIsotropic(float a, float b);
FOTREL_API void RiShading(RtShadingFunction f);
/// Outside any group block: sets the global maximum ray depth.
FOTREL_API void RiRayNest(int n);

/// Installs the error handler through which every error of the renderer is reported.
FOTREL_API void RiErrorHandler(RtErrorHandler handler);
/// Shows the message in a box titled "Vantelo DLL" and sets the status word to -1.
FOTREL_API int RiErrorPrint(int code, int severity, const char *message);
/// As RiErrorPrint; inside a render step it also ends that step at once.
FOTREL_API int RiErrorAbort(int code, int severity, const char *message);
/// Returns the status word (0 no error, -1 an error was reported since the last call) and
/// resets it to 0.
FOTREL_API short RiStatus();
