/*
 * Routes message boxes to the live recorder through a static pointer, since the handler is a
 * static function without an object; the constructor keeps the previous handler and the destructor
 * reinstates it.
 */
#include "support/message_recorder.h"

namespace testing_support {

MessageRecorder *MessageRecorder::active_ = nullptr;

MessageRecorder::MessageRecorder() : previous_(SetMessageBoxHandler(record)) { active_ = this; }

MessageRecorder::~MessageRecorder()
{
    active_ = nullptr;
    SetMessageBoxHandler(previous_);
}

std::vector<std::string> MessageRecorder::texts() const
{
    std::vector<std::string> result;
    for (const RecordedMessage &message : messages_)
        result.push_back(message.text);
    return result;
}

int MessageRecorder::record(const char *caption, const char *text, unsigned style)
{
    // Null strings are recorded as empty ones, because std::string cannot be built from null.
    if (active_)
        active_->messages_.push_back({caption ? caption : "", text ? text : "", style});
    return IDOK;
}

} // namespace testing_support
