// Letting go of everything the renderer holds: the scene, its accelerations, the display and
// every block, so that nothing points into freed memory afterwards.
#pragma once

namespace fotrel {

/// Forgets the scene, the prepared render, the display choice and the graphics state, then
/// frees every block of the allocator. The next RiBegin starts from there.
void release_render_context();

} // namespace fotrel
