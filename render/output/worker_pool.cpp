#include "render/output/worker_pool.h"

namespace fotrel {

WorkerPool::~WorkerPool() { resize(0); }

void WorkerPool::start(int count, const std::function<void(int)> &job, std::unique_lock<std::mutex> &guard)
{
    if (static_cast<int>(threads_.size()) != count) {
        guard.unlock();
        resize(count);
        guard.lock();
    }
    job_ = &job;
    pending_ = count;
    ++round_;
    wake_.notify_all();
}

void WorkerPool::run(int count, const std::function<void(int)> &job)
{
    std::unique_lock guard(lock_);
    start(count, job, guard);
    done_.wait(guard, [this] { return pending_ == 0; });
    job_ = nullptr;
}

void WorkerPool::run(int count, const std::function<void(int)> &job, const Watch &watch)
{
    std::unique_lock guard(lock_);
    start(count, job, guard);
    const auto done = [this] { return pending_ == 0; };
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= watch.deadline)
            break;
        if (done_.wait_until(guard, std::min(watch.deadline, now + watch.interval), done))
            break;
        guard.unlock();
        bool go_on;
        try {
            go_on = watch.meanwhile();
        } catch (...) {
            // The job's data lives with the caller: the workers end before the error leaves.
            guard.lock();
            watch.stop.store(true, std::memory_order_relaxed);
            done_.wait(guard, done);
            job_ = nullptr;
            throw;
        }
        guard.lock();
        if (!go_on)
            break;
    }
    watch.stop.store(true, std::memory_order_relaxed);
    done_.wait(guard, done);
    job_ = nullptr;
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
