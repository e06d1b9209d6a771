// The worker threads of batch rendering. They live as long as the render context and wait
// between calls, so each keeps its per-thread tracing state from call to call.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace fotrel {

class WorkerPool {
public:
    WorkerPool() = default;
    ~WorkerPool();
    WorkerPool(const WorkerPool &) = delete;
    WorkerPool &operator=(const WorkerPool &) = delete;

    /// What the calling thread does while the workers of a run work.
    struct Watch {
        std::chrono::steady_clock::time_point deadline; // when `stop` is set at the latest
        std::atomic<bool> &stop;                        // the job watches it to end early
        std::function<bool()> meanwhile;                // false: set `stop` now
        std::chrono::steady_clock::duration interval;   // between calls of `meanwhile`
    };
    /// Runs job(k) for k = 0 .. count - 1, one on each of `count` workers, and waits for all,
    /// calling `meanwhile` on the calling thread every `interval` until they are done and
    /// setting `stop` when the deadline has passed or `meanwhile` returns false.
    void run(int count, const std::function<void(int)> &job, const Watch &watch);

private:
    void resize(int count);
    void serve(int index);

    std::mutex lock_;
    std::condition_variable wake_, done_;
    std::vector<std::thread> threads_;
    const std::function<void(int)> *job_ = nullptr;
    unsigned round_ = 0;
    int pending_ = 0;
    bool stopping_ = false;
};

} // namespace fotrel
