#pragma once

#include "devserver/DevServer.h"

#include <string>
#include <utility>

namespace keldra::test {

// A reply the stand-in sends once in place of its route's own.
inline devserver::Fault scriptedReply(int status, std::string body, std::string contentType = "application/json")
{
    devserver::Fault fault;
    fault.status = status;
    fault.body = std::move(body);
    fault.contentType = std::move(contentType);
    return fault;
}

// A 200 whose body stops halfway before the connection closes.
inline devserver::Fault truncatedReply(std::string body = R"({"ok":true})")
{
    devserver::Fault fault = scriptedReply(200, std::move(body));
    fault.truncateBody = true;
    return fault;
}

} // namespace keldra::test
