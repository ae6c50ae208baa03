/*
 * Checks how the state of the Gmail setup is read, from a text with nothing but a status to one
 * with every part filled in. Three outcomes are kept apart: absent members take defaults,
 * unrecognised words become unknown, and wrong types or incomplete nested records fail the whole
 * state. The last test separates the identity of an account from its equality.
 */
#include "RecordDecoding.h"

#include "api/models/GmailSetupState.h"

#include <gtest/gtest.h>

using namespace keldra;
using namespace keldra::test;

namespace {

// A raw string that runs over several lines; the line breaks fall between JSON tokens, where they
// count as plain whitespace.
constexpr char fullState[] = R"({"version":2,"status":"preparing","accounts":[
    {"providerId":"p/1","address":"a@x.io","readable":true,"needsReconnect":false,"enabledForThreads":true,"selected":true}],
  "focusProviderId":"p/1","dismissed":true,"emailThreadCount":4,
  "capabilities":{"emailSearch":true,"emailInterest":false},
  "attempt":{"id":"at1","version":3,"providerId":"p/1","address":"a@x.io","stage":"preparing","phase":"index",
    "progress":{"done":5,"total":9},"outcome":"completed_empty","failure":"index_failed",
    "coverage":{"planned":10,"unchanged":2,"deferred":1,"complete":false,"partial":true}}})";

TEST(GmailSetupRecordsTest, StateDecodesWithItsDefaults)
{
    const auto minimal = decodeRecord<GmailSetupState>(R"({"status":"ready"})");
    // Only the status was given: the version falls back to 1, the thread count to 0 and both
    // capabilities to false, while the focus and the attempt are none.
    EXPECT_EQ(minimal, (GmailSetupState{1, GmailSetupStatus::ready, {}, std::nullopt, false, std::nullopt, 0, {false, false}}));
    // Null for the accounts or the version has the same effect as leaving the key out.
    EXPECT_EQ(decodeRecord<GmailSetupState>(R"({"status":"ready","accounts":null,"version":null})"), minimal);

    const auto full = decodeRecord<GmailSetupState>(fullState);
    EXPECT_EQ(full.version, 2);
    // Stops here on a wrong size, since the next check reads the first element.
    ASSERT_EQ(full.accounts.size(), 1u);
    EXPECT_EQ(full.accounts[0].id(), QStringLiteral("p/1"));
    ASSERT_TRUE(full.attempt);
    EXPECT_EQ(full.attempt->stage, GmailSetupAttempt::Stage::preparing);
    EXPECT_EQ(full.attempt->progress, (GmailSetupAttempt::Progress{5, 9}));
    EXPECT_EQ(full.attempt->outcome, GmailSetupAttempt::Outcome::completedEmpty);
    EXPECT_EQ(full.attempt->failure, GmailSetupFailure::indexFailed);
    // In order: 10 planned, 2 unchanged, 1 deferred, not complete, partial.
    EXPECT_EQ(full.attempt->coverage, (GmailSetupCoverage{10, 2, 1, false, true}));
    EXPECT_EQ(full.capabilities, (GmailSetupCapabilities{true, false}));
}

TEST(GmailSetupRecordsTest, WhatFailsAndWhatReadsAsUnknown)
{
    // Defaults do not reach into nested records: capabilities may be absent, but {} fails. The
    // attempt without a stage and the account without "selected" fail for the same reason, and an
    // outcome of 3 fails because it is not a text.
    const char* failing[] = {
        R"({})",
        R"({"status":null})",
        R"({"status":7})",
        R"({"status":"ready","capabilities":{}})",
        R"({"status":"ready","attempt":{"id":"a","version":1,"providerId":"p","address":"x"}})",
        R"({"status":"ready","attempt":{"id":"a","version":1,"providerId":"p","address":"x","stage":"waiting","outcome":3}})",
        R"({"status":"ready","accounts":[{"providerId":"p","address":"a","readable":true,"needsReconnect":false,"enabledForThreads":true}]})",
        R"({"status":"ready","dismissed":"yes"})",
    };
    for (const char* text : failing)
        EXPECT_FALSE(tryDecodeRecord<GmailSetupState>(text)) << text;

    // Each of these words is a text of the right type but not a known value, so the state still
    // decodes. "partial" is a coverage flag here, not an outcome.
    const auto newer = decodeRecord<GmailSetupState>(R"({"status":"paused","attempt":{"id":"a","version":1,
        "providerId":"p","address":"x","stage":"sleeping","outcome":"partial","failure":"quota"}})");
    EXPECT_EQ(newer.status, GmailSetupStatus::unknown);
    EXPECT_EQ(newer.attempt->stage, GmailSetupAttempt::Stage::unknown);
    EXPECT_EQ(newer.attempt->outcome, GmailSetupAttempt::Outcome::unknown);
    EXPECT_EQ(newer.attempt->failure, GmailSetupFailure::unknown);
    // Converting a text gives none where decoding gives unknown.
    EXPECT_EQ(gmail_setup_status::fromRaw(QStringLiteral("paused")), std::nullopt);
    // The raw words use underscores where the enum names do not, so needs_activation maps to
    // needsActivation, and the next check goes the other way.
    EXPECT_EQ(gmail_setup_status::fromRaw(QStringLiteral("needs_activation")), GmailSetupStatus::needsActivation);
    EXPECT_EQ(gmail_setup_failure::toRaw(GmailSetupFailure::threadBuildFailed), QStringLiteral("thread_build_failed"));
}

TEST(GmailSetupRecordsTest, AccountsShareIdentityButNotEquality)
{
    // The two accounts share the provider id "p", which is the id; "selected" counts for equality
    // only.
    const GmailSetupAccount first{QStringLiteral("p"), QStringLiteral("a@x.io"), true, false, true, true};
    GmailSetupAccount second = first;
    second.selected = false;
    EXPECT_EQ(first.id(), second.id());
    EXPECT_NE(first, second);
}

} // namespace
