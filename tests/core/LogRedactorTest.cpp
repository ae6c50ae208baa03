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

// Our own lines name the files we write and speak of token sets; only what follows a scheme or
// is shaped like a credential is a secret.
TEST(LogRedactorTest, SecretsBesideOurOwnWordsAndFileNames)
{
    struct Case {
        const char* text;
        const char* redacted;
    };
    const Case cases[] = {
        {"[InterruptedRecordingRecovery] Recovered recording-0F8FAD5B-D9CB-469F-A165-70867728950E.m4a (12.0 seconds)",
         "[InterruptedRecordingRecovery] Recovered recording-0F8FAD5B-D9CB-469F-A165-70867728950E.m4a (12.0 seconds)"},
        {"recording-0f8fad5b-d9cb-469f-a165-70867728950e.sources.wav of memory "
         "7C9E6679-7425-40DE-944B-E07FC1F90AE7-chunk",
         "recording-0f8fad5b-d9cb-469f-a165-70867728950e.sources.wav of memory "
         "7C9E6679-7425-40DE-944B-E07FC1F90AE7-chunk"},
        {"Boundary-0F8FAD5B-D9CB-469F-A165-70867728950E_7C9E6679-7425-40DE-944B-E07FC1F90AE7",
         "Boundary-0F8FAD5B-D9CB-469F-A165-70867728950E_7C9E6679-7425-40DE-944B-E07FC1F90AE7"},
        {"[Auth] Removed a token set that no account names", "[Auth] Removed a token set that no account names"},
        {"Token exchange failed: HTTP 400", "Token exchange failed: HTTP 400"},
        // A secret inside a name of ours, or a whole run that begins like one.
        {"recording-0F8FAD5B-D9CB-469F-A165-70867728950E-q8Zr2xVb7LmN4kPw0sTy", "<redacted>"},
        {"recording-q8Zr2xVb7LmN4kPw0sTy6HjUe3CfA9dGi.wav", "<redacted>.wav"},
        {"a-0F8FAD5B-D9CB-469F-A165-70867728950E9", "<redacted>"},
        // Credentials after a scheme, in any letter case.
        {"bearer abc", "bearer <redacted>"},
        {"Proxy-Authorization: Basic dXNlcjpwYXNz", "Proxy-Authorization: Basic <redacted>"},
        {"Authorization: Token abcdef", "Authorization: Token <redacted>"},
        {"sent Token abc123 twice", "sent Token <redacted> twice"},
        {"opened ai.keldraapp.mac://oauth/callback?code=c0de&state=s1", "opened ai.keldraapp.mac://oauth/callback?<redacted>"},
        {"id_token: eyJhbGciOi", "id_token: <redacted>"},
    };
    for (const Case& item : cases)
        EXPECT_EQ(log_redactor::redact(QString::fromUtf8(item.text)).toStdString(), item.redacted);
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
