// Symbol visibility of the renderer library: only what is marked FOTREL_API is exported from
// libfotrel.so; everything else stays private to the library.
#pragma once

#if defined(FOTREL_BUILDING)
#define FOTREL_API __attribute__((visibility("default")))
#else
#define FOTREL_API
#endif
