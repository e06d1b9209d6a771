// The displacement, hit and meta-weight shaders.
#include <gtest/gtest.h>
