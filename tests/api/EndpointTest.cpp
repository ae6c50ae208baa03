/*
 * Checks the value types that describe a request: HTTP methods convert to and from their wire
 * names, retry policies are compared by what they allow and by which case they are, and
 * type-erased bodies are encoded to exact JSON bytes.
 */
#include "api/Endpoint.h"

#include "core/JsonCoder.h"

#include <gtest/gtest.h>

namespace keldra {
namespace {

TEST(EndpointTest, MethodRawValuesRoundTrip)
{
    // Each pair is checked in both directions, so a name that is written one way and read another
    // fails.
    const std::pair<HTTPMethod, const char*> methods[] = {
        {HTTPMethod::get, "GET"},     {HTTPMethod::post, "POST"},       {HTTPMethod::put, "PUT"},
        {HTTPMethod::patch, "PATCH"}, {HTTPMethod::delete_, "DELETE"},
    };
    for (const auto& [method, raw] : methods) {
        EXPECT_EQ(http_method::rawValue(method), QByteArray(raw));
        EXPECT_EQ(http_method::fromRawValue(QString::fromLatin1(raw)), method) << raw;
    }
}

TEST(EndpointTest, MethodFromRawValueAcceptsOnlyExactUpperCase)
{
    // Matching neither folds case nor trims spaces: "PATCH " fails on its trailing space, and HEAD
    // fails although it is a real HTTP method.
    for (const char* raw : {"get", "Get", "gET", "post", "Delete", "PATCH ", " PUT", "HEAD", "OPTIONS", ""})
        EXPECT_EQ(http_method::fromRawValue(QString::fromLatin1(raw)), std::nullopt) << '"' << raw << '"';
}

TEST(EndpointTest, RetryPolicyAllowsAtMostOneRetry)
{
    EXPECT_FALSE(RetryPolicy::none().allowsRetry());
    EXPECT_TRUE(RetryPolicy::once().allowsRetry());
    // The count acts as a yes or no: 1 and 1000 both allow a retry, while zero and negative counts
    // do not.
    for (const int count : {0, -1, -100})
        EXPECT_FALSE(RetryPolicy::custom(count).allowsRetry()) << count;
    for (const int count : {1, 5, 1000})
        EXPECT_TRUE(RetryPolicy::custom(count).allowsRetry()) << count;
}

TEST(EndpointTest, RetryPolicyEqualityComparesCaseAndCount)
{
    EXPECT_EQ(RetryPolicy::none(), RetryPolicy::none());
    EXPECT_EQ(RetryPolicy::once(), RetryPolicy::once());
    EXPECT_EQ(RetryPolicy::custom(5), RetryPolicy::custom(5));
    EXPECT_NE(RetryPolicy::custom(5), RetryPolicy::custom(4));
    // Behaving alike does not make them the same case.
    EXPECT_NE(RetryPolicy::custom(0), RetryPolicy::none());
    EXPECT_NE(RetryPolicy::custom(1), RetryPolicy::once());
    EXPECT_NE(RetryPolicy::none(), RetryPolicy::once());
}

TEST(EndpointTest, EmptyBodyEncodesAsAnEmptyObject)
{
    EXPECT_EQ(AnyEncodable(EmptyBody{}).encoded(), QByteArray("{}"));
}

TEST(EndpointTest, AnyEncodableWritesTheHeldValueAsItIs)
{
    json::Json value = json::Json::object();
    // Key z goes in before a and must come out first, so an encoder that sorted keys would fail.
    value["z"] = 1;
    value["a"] = "x";
    EXPECT_EQ(AnyEncodable(value).encoded(), QByteArray(R"({"z":1,"a":"x"})"));
}

} // namespace
} // namespace keldra
