// The abort point of a render step. A step arms it on its own thread; an error reported through
// RiErrorAbort while it is armed disarms it and throws RenderStepAbort, which the step catches
// to return its "aborted" result. Unarmed, RiErrorAbort returns like RiErrorPrint.
#pragma once

namespace platform {

struct RenderStepAbort {};

/// Armed for the lifetime of one render step on the constructing thread.
class AbortPoint {
public:
    AbortPoint() { armed_ = true; }
    ~AbortPoint() { armed_ = false; }
    AbortPoint(const AbortPoint &) = delete;
    AbortPoint &operator=(const AbortPoint &) = delete;

    static bool armed() { return armed_; }
    /// Disarms and unwinds to the step when armed; returns otherwise.
    static void unwind_if_armed()
    {
        if (armed_) {
            armed_ = false;
            throw RenderStepAbort{};
        }
    }

private:
    static inline thread_local bool armed_ = false;
};

} // namespace platform
