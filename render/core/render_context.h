// The one render context: everything the rendering interface builds up while a scene is
// described. RiBegin resets it. Once a render has been prepared the context is only read; what a
// ray writes lives in the per-thread trace context instead.
#pragma once

#include "fotrel/frame.h"
#include "fotrel/graphics_state.h"
#include "fotrel/render.h"
#include "fotrel/types.h"
#include "platform/block_list.h"
#include "render/api/options.h"
#include "render/output/render_state.h"
#include "render/output/worker_pool.h"
#include "render/scene/scene.h"
#include "render/shading/shader_state.h"
#include "render/trace/group_accel.h"

#include <deque>

#include <atomic>
#include <string>

namespace fotrel {

inline constexpr int TransformPoolSize = 64;
inline constexpr int NamedSpaceLimit = 32;

struct TransformStackEntry {
    TransformStackEntry *link = nullptr;
    Matrix saved;
};

struct NamedSpace {
    const char *name = nullptr; // a copy owned by the block list
    Matrix camera_to_space;     // inverse of CurrentTransform when the name was given
};

struct TransformState {
    Matrix current = IdentityMatrix; // CurrentTransform: object space -> camera space
    TransformStackEntry bottom{nullptr, IdentityMatrix};
    TransformStackEntry pool[TransformPoolSize];
    int used = 0;    // pool entries in use, strictly in stack order
    int refused = 0; // pushes refused because the pool was full, not yet popped
    TransformStackEntry *head = &bottom;
    NamedSpace spaces[NamedSpaceLimit];
    int space_count = 0;
};

struct RenderContext {
    platform::BlockList blocks; // every block of scene data, released by RiBegin
    TransformState transforms;
    GraphicsState default_attributes{};
    GraphicsState *attributes = &default_attributes; // the AttributeStack's current record
    std::string mode_name;                           // the name given to RiBegin (null stored as "")
    bool inside_world = false;
    std::atomic<short> status = 0; // 0, or -1 once an error was reported (from any thread)
    RtErrorHandler error_handler = RiErrorAbort;
    short global_ray_depth = 0;
    SceneState scene;
    ShaderState shaders;
    Options options;
    DisplayState display;
    ScreenSetup screen;
    RenderProgress progress;
    // The hierarchies of the groups' instances, by the first instance of the group's list.
    std::unordered_map<const SceneInstance *, GroupAccel> accelerations;
    std::unordered_map<const SceneNode *, ChainAccel> chains; // long unions, by their solid
    // The polygon models' hierarchies, made with the models; released with the scene's blocks.
    std::deque<GroupAccel> model_hierarchies;
    std::vector<SceneGroup *> numbered_groups; // groups linked by the preparation, by cursor_index - 1
    // Changes with every RiBegin and RiWorldEnd: per-thread tracing state of an older scene is
    // dropped.
    unsigned generation = 0;
    WorkerPool workers; // the threads of batch rendering
    // The host's choice of the part of each image to trace (RiTraceRegionHook): a setting of
    // the host, kept across RiBegin.
    RtTraceRegionFunc trace_region = nullptr;
    void *trace_region_user = nullptr;
};

/// The render context of the library. Inline: the tracer asks for it many times per ray.
[[gnu::always_inline]] inline RenderContext &render_context()
{
    static RenderContext context;
    return context;
}

} // namespace fotrel
