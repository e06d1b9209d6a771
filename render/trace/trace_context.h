// What tracing a ray writes besides the shading variables: the merge table of the CSG
// evaluation, the candidate hits of the nearest-hit search and the group the ray travels in.
// Each tracing thread has its own.
#pragma once

#include "blobra/blobra.h"
#include "fotrel/shading.h"
#include "render/geometry/metaball_kinds.h"
#include "render/scene/scene.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace fotrel {

// The hit interval and the merge event are the metaball library's as well: it moves and reads
// events along a ray.
using ::HitInterval;
using ::t_csg;

inline constexpr int MergeTableSize = 256;

struct MergeTable {
    t_csg events[MergeTableSize];
    int used = 0;
};

/// The blob surfaces found by one nearest-hit search: each takes two events of the merge table.
struct MetaballSurfaces {
    MetaballSurface surfaces[MergeTableSize / 2];
    int used = 0;
};

/// A boundary event of the nearest-hit search, with the instance it belongs to.
struct Candidate {
    const t_csg *event;
    SceneInstance *instance;
};

/// Distributed sampling of one secondary-ray level.
struct SampleRecord {
    short per_side = 1; // samples per side n
    short counter = 0;  // next sample; 0 when a new frame is due
    point u, v;         // the square around the central direction
    float weight = 1;   // 1 / n^2
};

inline constexpr int SampleLevels = 16;

struct TraceContext {
    MergeTable merge;
    MetaballSurfaces metaballs;
    Candidate candidates[MergeTableSize];
    int candidate_count = 0;
    SceneGroup *current_group = nullptr;       // the group the ray travels in
    GraphicsState *group_attributes = nullptr; // and its attribute record
    GraphicsState *outer_medium = nullptr;     // the object the ray started inside, if any
    SceneInstance *hit_instance = nullptr;
    std::vector<SceneNode *> spine;      // reused by the CSG walk
    std::vector<HitInterval> leaf_spans; // reused by intersections of plain primitives
    MergeTable leaf_merge;               // where those merge their operands' events
    std::vector<int> along_ray;          // instances a ray's path meets, by list order
    // Operands of a long solid a ray's path meets, one list per nesting of long solids, each
    // list held by pointer so that a nested solid's new list leaves the outer lists where they are.
    std::vector<std::unique_ptr<std::vector<int>>> chain_orders;
    std::size_t chain_depth = 0;
    std::vector<const t_csg *> merge_orders[3]; // a long solid's recent lists, while merging nothing
    // What each ray level found beyond its hit, composited front to back when the hit was made:
    // the rays its shading traces later (shadows, reflections) reuse the candidate list.
    color beyond[shading::ShadingStackDepth + 1];
    // The lighting iterator's position in each object's group chain, kept per thread, and the
    // scene they belong to: the numbered groups' by their cursor_index - 1, the others' by group.
    std::vector<SceneGroup *> numbered_cursors;
    std::unordered_map<const SceneGroup *, SceneGroup *> cursors;
    SampleRecord samples[SampleLevels + 1];
    unsigned generation = 0;
};

/// The calling thread's trace context.
inline TraceContext &trace_context()
{
    static thread_local TraceContext context;
    return context;
}

/// Ray kinds: 0 starts at the camera origin, 1 anywhere else.
enum : short { RAY_EYE = 0, RAY_GENERAL = 1 };

/// The event list of one object's CSG tree for the current ray (E, I), or null.
t_csg *intersect_object(SceneNode *node, short kind);
/// A new event of the merge table, or null after reporting its overflow.
t_csg *new_event(MergeTable &table, short kind, short delta, float distance, const HitInterval &interval);
/// Inserts the event before the first event of the list at its distance or beyond.
void insert_sorted(t_csg *&head, t_csg *event);
/// Replaces the bound intervals of the metaball elements in a solid's merged list by the
/// interval of the blob's surface, when the ray meets it; returns the changed list.
t_csg *evaluate_metaballs(SceneNode *solid, t_csg *list);
/// Merges two event lists by the solid type; null when nothing remains.
t_csg *merge(short type, t_csg *a, t_csg *b);
/// The same merge, done by inserting a's events and then b's one by one in order of distance:
/// the definition `merge` keeps, and what it falls back to for lists out of order.
t_csg *merge_by_insertion(short type, t_csg *a, t_csg *b);

/// Traces the ray (E, I) through the instances of `group`: on return Ci, Oi, P and N hold what
/// it saw. 1 for a hit, 0 for the background.
short trace(SceneGroup *group, short kind);
/// The nearest boundary the ray meets in `group`; sets HitEntry, HitExit, HitPart and the
/// current solid. Null when nothing is hit.
SceneInstance *nearest_hit(SceneGroup *group, short kind);
/// The background and atmosphere shaders of the group's record, then the volume lights.
void shade_background(GraphicsState *attributes);

} // namespace fotrel
