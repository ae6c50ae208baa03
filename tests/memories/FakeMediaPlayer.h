#pragma once

#include "platform/MediaPlayer.h"

#include <QUrl>

#include <memory>
#include <stdexcept>
#include <vector>

namespace keldra::test {

// A platform player the test drives: it records what it is told and reports what the test says.
// Like the real one, play and pause report the new time-control status at once.
class FakeMediaPlayer final : public MediaPlayer {
public:
    struct Calls {
        int plays = 0;
        int pauses = 0;
        std::vector<double> seeks;
        float defaultRate = 1;
        std::vector<float> rates;
        // The addresses of the items that replaced the first.
        std::vector<QUrl> replacements;
    };

    FakeMediaPlayer(QUrl url, Observer observer, std::shared_ptr<Calls> calls, std::shared_ptr<bool> alive)
        : url(std::move(url)), calls(std::move(calls)), observer_(std::move(observer)), alive_(std::move(alive))
    {
    }
    ~FakeMediaPlayer() override { *alive_ = false; }

    void play() override
    {
        ++calls->plays;
        report(TimeControlStatus::playing);
    }
    void pause() override
    {
        ++calls->pauses;
        report(TimeControlStatus::paused);
    }
    void seek(double time) override { calls->seeks.push_back(time); }
    void setDefaultRate(float rate) override { calls->defaultRate = rate; }
    void setRate(float rate) override { calls->rates.push_back(rate); }
    std::optional<ItemError> itemError() const override { return error; }
    void replaceItem(const QUrl& item, Observer observer) override
    {
        url = item;
        error.reset();
        observer_ = std::move(observer);
        calls->replacements.push_back(item);
    }

    void ready(double duration) { observer_.itemStatusChanged(ItemStatus::readyToPlay, duration); }
    void fail()
    {
        error = ItemError{QStringLiteral("QMediaPlayer"), 2};
        observer_.itemStatusChanged(ItemStatus::failed, 0);
    }
    void failToPlayToEnd() { observer_.failedToPlayToEnd(); }
    void report(TimeControlStatus status) { observer_.timeControlStatusChanged(status); }
    void tick(double time) { observer_.periodicTime(time); }
    void end() { observer_.playedToEnd(); }
    void stall() { observer_.playbackStalled(); }

    // The address of the item it holds.
    QUrl url;
    const std::shared_ptr<Calls> calls;
    std::optional<ItemError> error;

private:
    Observer observer_;
    std::shared_ptr<bool> alive_;
};

// Makes fake players and keeps track of them, newest last.
class FakeMediaPlayers {
public:
    MediaPlayerFactory factory()
    {
        return [this](const QUrl& url, MediaPlayer::Observer observer) -> std::unique_ptr<MediaPlayer> {
            auto calls = std::make_shared<FakeMediaPlayer::Calls>();
            auto alive = std::make_shared<bool>(true);
            auto player = std::make_unique<FakeMediaPlayer>(url, std::move(observer), calls, alive);
            made_.push_back({player.get(), alive});
            return player;
        };
    }

    int count() const { return static_cast<int>(made_.size()); }
    // The newest player; the test fails when none was made or it is gone.
    FakeMediaPlayer& last() const
    {
        if (made_.empty() || !*made_.back().alive)
            throw std::logic_error("no live player");
        return *made_.back().player;
    }
    bool isAlive(int index) const { return *made_.at(static_cast<size_t>(index)).alive; }

private:
    struct Made {
        FakeMediaPlayer* player;
        std::shared_ptr<bool> alive;
    };
    std::vector<Made> made_;
};

} // namespace keldra::test
