#include "core/LoopbackHost.h"

#include <gtest/gtest.h>

namespace keldra {
namespace {

TEST(LoopbackHost, NamesOnlyThisMachine)
{
    const struct {
        const char* host;
        bool loopback;
    } cases[] = {
        {"localhost", true},
        {"LocalHost", true},
        {"127.0.0.1", true},
        {"127.254.3.9", true},
        {"::1", true},
        {"0:0:0:0:0:0:0:1", true},
        {"::ffff:127.0.0.1", true},
        {"128.0.0.1", false},
        {"126.255.255.255", false},
        {"::2", false},
        {"::ffff:10.0.0.1", false},
        {"localhost.example.com", false},
        {"example.com", false},
        {"127.0.0.1.example.com", false},
        {"", false},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(isLoopbackHost(QString::fromLatin1(entry.host)), entry.loopback) << entry.host;
}

} // namespace
} // namespace keldra
