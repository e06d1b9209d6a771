// The texture and mapping-coordinate shaders.
#include <gtest/gtest.h>
