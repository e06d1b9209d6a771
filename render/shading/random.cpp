// The per-thread instance of the renderer's pseudo-random generator.
#include "render/shading/random.h"

namespace fotrel {
namespace {

// Each thread draws from its own stream, so threads never race on the state; the thread that
// renders alone sees the one sequence that starts at state 1.
constinit thread_local Random generator{};

} // namespace

Random &random_generator() { return generator; }

} // namespace fotrel
