#pragma once

#include "devserver/Reply.h"

#include <string>

namespace keldra::devserver {

// The bytes as a GET with this "Range" header gets them: one range "bytes=first-last",
// "bytes=first-" or "bytes=-suffix" answers 206 with its Content-Range, one past the end 416, and
// anything else (no header, several ranges, another unit) the whole body with 200.
Reply rangedReply(const std::string& rangeHeader, std::string bytes, std::string contentType);

} // namespace keldra::devserver
