#include "core/LogRedactor.h"

#include <gtest/gtest.h>

namespace keldra {
namespace {

TEST(LogRedactorTest, MasksQueriesCredentialsAndTokenShapedValues)
{
    struct Case {
        const char* text;
        const char* redacted;
    };
    const Case cases[] = {
        {"GET https://s.example/a.m4a?X-Amz-Signature=ab12&X-Amz-Expires=900 -> 403",
         "GET https://s.example/a.m4a?<redacted> -> 403"},
        {"PUT /storage/obj?sig=1 failed", "PUT /storage/obj?<redacted> failed"},
        {"Authorization: Bearer eyJhbGciOi.eyJzdWIi.sig", "Authorization: Bearer <redacted>"},
        {R"({"access_token":"abc","expires_in":3600})", R"({"access_token":"<redacted>","expires_in":3600})"},
        {"refresh_token=r1&x=1", "refresh_token=<redacted>&x=1"},
        {"key 9f8e7d6c5b4a39281706f5e4d3c2b1a0ffeeddcc in text", "key <redacted> in text"},
        // Record ids, status codes and plain words stay readable.
        {"GET /api/private/mobile/memories/0F8FAD5B-D9CB-469F-A165-70867728950E -> 500",
         "GET /api/private/mobile/memories/0F8FAD5B-D9CB-469F-A165-70867728950E -> 500"},
        {"statusCode=500 for ann@example.com", "statusCode=500 for ann@example.com"},
    };
    for (const Case& item : cases)
        EXPECT_EQ(log_redactor::redact(QString::fromUtf8(item.text)), QString::fromUtf8(item.redacted)) << item.text;
}

TEST(LogRedactorTest, ExportAlsoMasksAddressesAndRecordPreviews)
{
    EXPECT_EQ(log_redactor::redactForExport(QStringLiteral("Sent to ann.lee+x@mail.example.org, token=1")),
              QStringLiteral("Sent to <email>, token=<redacted>"));
    EXPECT_EQ(log_redactor::redactForExport(
                  QStringLiteral("[SafeDecode] TaskPlan failed\nJSON preview: {\"name\":\"Ann Lee\"}\nnext")),
              QStringLiteral("[SafeDecode] TaskPlan failed\nJSON preview: <redacted>\nnext"));
}

} // namespace
} // namespace keldra
