#pragma once

#include "devserver/DevServer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace keldra::test {

// Checks that exactly one request reached the stand-in, as described, with the client's token.
inline void expectOneRequest(const std::vector<devserver::RecordedRequest>& requests, const std::string& method,
                             const std::string& path, const std::string& query, const std::string& body)
{
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, method);
    EXPECT_EQ(requests[0].path, path);
    EXPECT_EQ(requests[0].query, query);
    EXPECT_EQ(requests[0].body, body);
    EXPECT_EQ(requests[0].header("Authorization"), "Bearer token-initial");
}

} // namespace keldra::test
