#include "render/trace/ray_counts.h"

#include <memory>
#include <mutex>
#include <vector>

namespace fotrel {
namespace {

// Every thread's record, kept beyond the thread's end so that its rays still count (the
// registry owns them; a thread keeps only a pointer).
struct Registry {
    std::mutex lock;
    std::vector<std::shared_ptr<ThreadRayCounts>> threads;
};

Registry &registry()
{
    static Registry everyone;
    return everyone;
}

} // namespace

thread_local constinit ThreadRayCounts *this_thread_counts = nullptr;

ThreadRayCounts &register_thread_counts()
{
    auto counts = std::make_shared<ThreadRayCounts>();
    Registry &r = registry();
    const std::lock_guard guard(r.lock);
    r.threads.push_back(counts);
    this_thread_counts = counts.get();
    return *counts;
}

RayTotals ray_totals()
{
    Registry &r = registry();
    const std::lock_guard guard(r.lock);
    RayTotals totals{0, 0};
    for (const auto &counts : r.threads) {
        totals.camera += counts->camera.load(std::memory_order_relaxed);
        totals.all += counts->all.load(std::memory_order_relaxed);
    }
    return totals;
}

void reset_ray_counts()
{
    Registry &r = registry();
    const std::lock_guard guard(r.lock);
    for (const auto &counts : r.threads) {
        counts->camera.store(0, std::memory_order_relaxed);
        counts->all.store(0, std::memory_order_relaxed);
    }
}

} // namespace fotrel
