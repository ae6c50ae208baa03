/*
 * Checks that five assistant hosts convert to their raw strings and back, and that claudeCode and
 * codex alone among them run in a terminal.
 */
#include "codebase/AssistantHost.h"

#include <gtest/gtest.h>

using namespace keldra;

TEST(AssistantHostTest, RawValuesRoundTripAndOnlyTheCommandLineHostsRunInTheTerminal)
{
    struct Case {
        AssistantHost host;
        const char* raw;
        bool terminal;
    };
    for (const Case& c : {Case{AssistantHost::claude, "claude", false}, Case{AssistantHost::claudeCode, "claude-code", true},
                          Case{AssistantHost::chatgpt, "chatgpt", false}, Case{AssistantHost::codex, "codex", true},
                          Case{AssistantHost::other, "other", false}}) {
        EXPECT_EQ(assistant_host::toRaw(c.host), c.raw);
        EXPECT_EQ(assistant_host::fromRaw(c.raw), c.host);
        EXPECT_EQ(assistant_host::runsInTerminal(c.host), c.terminal) << c.raw;
    }
    // Matching is exact: a capital letter, an underscore for the hyphen or an empty string gives
    // nullopt, not AssistantHost::other.
    for (const char* unknown : {"Claude", "claude_code", ""})
        EXPECT_EQ(assistant_host::fromRaw(unknown), std::nullopt) << unknown;
}
