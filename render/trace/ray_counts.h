// How many rays a render traced: camera rays and all rays (camera, reflected, refracted, shadow
// and diffuse rays). Each thread counts in a record of its own, so that workers never write one
// shared counter; the totals are summed when they are asked for.
#pragma once

#include <atomic>
#include <cstdint>

namespace fotrel {

struct ThreadRayCounts {
    // Written only by their thread; read by the totals.
    std::atomic<std::uint64_t> camera{0}, all{0};
};

/// The calling thread's record once it has one; a plain pointer, so that counting a ray is a
/// load and a store.
extern thread_local constinit ThreadRayCounts *this_thread_counts;
/// Makes and registers the calling thread's record.
ThreadRayCounts &register_thread_counts();

/// The calling thread's counts.
inline ThreadRayCounts &thread_ray_counts()
{
    return this_thread_counts ? *this_thread_counts : register_thread_counts();
}

inline void bump(std::atomic<std::uint64_t> &count)
{
    count.store(count.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}
inline void count_camera_ray() { bump(thread_ray_counts().camera); }
inline void count_ray() { bump(thread_ray_counts().all); }

struct RayTotals {
    std::uint64_t camera, all;
};

/// The counts of every thread, summed.
RayTotals ray_totals();
/// Starts every thread's counts again at 0 (a new render is prepared).
void reset_ray_counts();

} // namespace fotrel
