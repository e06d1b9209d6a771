// Captures the message boxes shown while a test runs instead of printing them.
#pragma once

#include "fotrel/platform.h"

#include <string>
#include <vector>

namespace testing_support {

struct RecordedMessage {
    std::string caption;
    std::string text;
    unsigned style;
};

/// Installs itself as the message box for its lifetime and records every box shown.
class MessageRecorder {
public:
    MessageRecorder();
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder &) = delete;
    MessageRecorder &operator=(const MessageRecorder &) = delete;

    const std::vector<RecordedMessage> &messages() const { return messages_; }
    /// The texts shown, in order.
    std::vector<std::string> texts() const;
    void clear() { messages_.clear(); }

private:
    static int record(const char *caption, const char *text, unsigned style);
    static MessageRecorder *active_;
    MessageBoxFn previous_;
    std::vector<RecordedMessage> messages_;
};

} // namespace testing_support
