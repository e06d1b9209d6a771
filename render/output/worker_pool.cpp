/*
 * Runs one job per worker on threads that are kept between runs. run publishes the job under the
 * lock and raises round_, which each serve loop compares with the round it last saw; the last
 * worker to finish brings pending_ to zero and wakes the caller. The job is held by pointer, so
 * run does not return or throw until the workers are done with it. One thread at a time may call
 * run.
 */
#include "render/output/worker_pool.h"

#include <exception>

namespace fotrel {

WorkerPool::~WorkerPool() { resize(0); }

void WorkerPool::run(int count, const std::function<void(int)> &job, const Watch &watch)
{
    if (static_cast<int>(threads_.size()) != count)
        resize(count);
    std::unique_lock guard(lock_);
    job_ = &job;
    pending_ = count;
    ++round_;
    wake_.notify_all();
    const auto done = [this] { return pending_ == 0; };
    std::exception_ptr error;
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= watch.deadline)
            break;
        if (done_.wait_until(guard, std::min(watch.deadline, now + watch.interval), done))
            break;
        // Released so that workers can count themselves done while meanwhile runs.
        guard.unlock();
        bool go_on = false;
        try {
            go_on = watch.meanwhile();
        } catch (...) {
            error = std::current_exception();
        }
        guard.lock();
        if (!go_on)
            break;
    }
    watch.stop.store(true, std::memory_order_relaxed);
    done_.wait(guard, done);
    job_ = nullptr;
    // The job's data lives with the caller: the error leaves only once the workers are done.
    if (error)
        std::rethrow_exception(error);
}

void WorkerPool::resize(int count)
{
    {
        std::lock_guard guard(lock_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread &thread : threads_)
        thread.join();
    threads_.clear();
    stopping_ = false;
    // New workers start with seen = 0; a round left over from before would wake them with no job.
    round_ = 0;
    for (int index = 0; index < count; ++index)
        threads_.emplace_back(&WorkerPool::serve, this, index);
}

void WorkerPool::serve(int index)
{
    unsigned seen = 0;
    for (;;) {
        const std::function<void(int)> *job;
        {
            std::unique_lock guard(lock_);
            wake_.wait(guard, [&] { return stopping_ || round_ != seen; });
            if (stopping_)
                return;
            seen = round_;
            job = job_;
        }
        (*job)(index);
        std::lock_guard guard(lock_);
        if (--pending_ == 0)
            done_.notify_one();
    }
}

} // namespace fotrel
