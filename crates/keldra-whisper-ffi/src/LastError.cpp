/*
 * Keeps one message per thread, so threads cannot overwrite each other's; text containing NUL is
 * replaced, since C readers would see it cut short.
 */
#include "LastError.h"

#include <optional>

namespace keldra::whisper {

namespace {

thread_local std::optional<std::string> lastMessage;

} // namespace

void LastError::store(const std::string& message)
{
    lastMessage = message.find('\0') == std::string::npos ? message : std::string("unknown error");
}

const char* LastError::message()
{
    return lastMessage ? lastMessage->c_str() : nullptr;
}

} // namespace keldra::whisper
