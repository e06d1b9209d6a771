// The painter shaders.
#include <gtest/gtest.h>
