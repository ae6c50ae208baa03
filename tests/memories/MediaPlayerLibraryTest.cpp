#include "platform/MediaPlayerLibrary.h"

#include "support/OutputCapture.h"
#include "support/RunTask.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace keldra {
namespace {

// What a player's observer heard.
struct Heard {
    int failures = 0;
    int ready = 0;
};

MediaPlayer::Observer listener(const std::shared_ptr<Heard>& heard)
{
    MediaPlayer::Observer observer;
    observer.itemStatusChanged = [heard](MediaPlayer::ItemStatus status, double) {
        heard->failures += status == MediaPlayer::ItemStatus::failed ? 1 : 0;
        heard->ready += status == MediaPlayer::ItemStatus::readyToPlay ? 1 : 0;
    };
    return observer;
}

// An address nothing answers at.
std::unique_ptr<MediaPlayer> unanswered(MediaPlayerLibrary& library, MediaPlayer::Observer observer)
{
    return library.factory()(QUrl(QStringLiteral("http://127.0.0.1:9/audio.m4a")), std::move(observer));
}

// Without the library only playing fails: each item fails on the next turn of the event loop, as an
// unplayable item does, the reason is told once, and a player gone before that turn tells nothing.
TEST(MediaPlayerLibraryTest, WithoutTheLibraryEveryItemFailsOnTheNextTurn)
{
    QTemporaryDir folder;
    MediaPlayerLibrary library(folder.filePath(QStringLiteral("libkeldra_media.so")));
    test::OutputCapture output;
    {
        auto heard = std::make_shared<Heard>();
        auto player = unanswered(library, listener(heard));
        EXPECT_EQ(heard->failures, 0);
        ASSERT_TRUE(test::waitUntil([&] { return heard->failures == 1; }));
        ASSERT_TRUE(player->itemError());
        EXPECT_EQ(player->itemError()->domain, "MediaPlayerLibrary");
        player->play();
        player->seek(1);

        auto goneHeard = std::make_shared<Heard>();
        unanswered(library, listener(goneHeard)).reset();
        QCoreApplication::processEvents();
        EXPECT_EQ(goneHeard->failures, 0);
    }
    EXPECT_EQ(output.linesStartingWith(QStringLiteral("[MediaPlayerLibrary] ")).size(), 1);
}

// The library the build puts beside the tests makes the platform's own players.
TEST(MediaPlayerLibraryTest, TheInstalledLibraryMakesThePlatformsPlayers)
{
    auto heard = std::make_shared<Heard>();
    auto player = unanswered(MediaPlayerLibrary::installed(), listener(heard));
    ASSERT_TRUE(test::waitUntil([&] { return heard->failures + heard->ready > 0; }));
    EXPECT_EQ(heard->failures, 1);
    ASSERT_TRUE(player->itemError());
    EXPECT_EQ(player->itemError()->domain, "QMediaPlayer");
}

} // namespace
} // namespace keldra
