// The rendering interface of the renderer library, in one include.
#pragma once

#include "fotrel/frame.h"
#include "fotrel/graphics_state.h"
#include "fotrel/platform.h"
#include "fotrel/transform.h"
#include "fotrel/types.h"
