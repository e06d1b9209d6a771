#include "render/output/worker_pool.h"

namespace fotrel {

WorkerPool::~WorkerPool() { resize(0); }

void WorkerPool::run(int count, const std::function<void(int)> &job)
{
    if (static_cast<int>(threads_.size()) != count)
        resize(count);
    std::unique_lock guard(lock_);
    job_ = &job;
    pending_ = count;
    ++round_;
    wake_.notify_all();
    done_.wait(guard, [this] { return pending_ == 0; });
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
