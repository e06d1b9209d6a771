// What the shaders that fade Ci towards a background (depthcue, depthfield, fog) read alike: the
// background colour, which defaults to the one captured when the shader is bound.
#pragma once

#include "render/core/render_context.h"
#include "render/params/param_table.h"

#include <cstddef>
#include <new>

namespace fotrel {

/// "background"; its default is the captured colour, set by read_fade_params, not this black.
template <class Block>
constexpr ParamRow<Block> BackgroundRow = param<&Block::background>("background", {0, 0, 0});

/// A fading shader's parser: the table's defaults, the captured background, then the list.
template <class Block, std::size_t N>
void read_fade_params(void *block, ParamList &params, const char *message, const ParamRow<Block> (&rows)[N])
{
    auto &p = *new (block) Block{};
    set_defaults(rows, p);
    p.background = render_context().shaders.captured_background;
    read_params(params, message, rows, p);
}

} // namespace fotrel
