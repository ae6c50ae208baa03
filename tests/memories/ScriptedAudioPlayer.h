#pragma once

#include "FakeMediaPlayer.h"

#include "memories/MacMemoryAudioPlayer.h"
#include "support/RunTask.h"
#include "support/TestClock.h"

#include <gtest/gtest.h>

namespace keldra::test {

// A memory audio player over the fake platform player, brought to its states as its own loading
// would bring it: a local recording that loads and becomes ready, or none and no backend.
struct ScriptedAudioPlayer {
    void driveTo(MacMemoryAudioPlayer::Availability availability, double duration = 7200)
    {
        using Availability = MacMemoryAudioPlayer::Availability;
        player.reset();
        if (availability == Availability::idle)
            return;
        hasLocalFile = availability != Availability::unavailable;
        const int before = players.count();
        player.load(QStringLiteral("mem-1"), nullptr, nullptr);
        ASSERT_TRUE(waitUntil([&] { return players.count() > before || player.availability() != Availability::loading; }));
        if (availability == Availability::ready)
            players.last().ready(duration);
        ASSERT_EQ(player.availability(), availability);
    }

    TestClock clock;
    FakeMediaPlayers players;
    bool hasLocalFile = false;
    MacMemoryAudioPlayer player{{&clock, players.factory(),
        [this](QString, std::shared_ptr<AppDatabase>) -> QCoro::Task<std::optional<QUrl>> {
            if (hasLocalFile)
                co_return QUrl::fromLocalFile(QStringLiteral("/recordings/recording-1.m4a"));
            co_return std::nullopt;
        }}};
};

} // namespace keldra::test
