// The rendering interface of the renderer library, in one include.
#pragma once

#include "fotrel/display.h"
#include "fotrel/frame.h"
#include "fotrel/graphics_state.h"
#include "fotrel/lighting.h"
#include "fotrel/options.h"
#include "fotrel/params.h"
#include "fotrel/platform.h"
#include "fotrel/primitive.h"
#include "fotrel/render.h"
#include "fotrel/scene.h"
#include "fotrel/shader.h"
#include "fotrel/shaders.h"
#include "fotrel/shading.h"
#include "fotrel/sl_math.h"
#include "fotrel/transform.h"
#include "fotrel/types.h"
