#include "platform/MediaPlayerLibrary.h"

#include "platform/MediaPlayerEntries.h"
#include "platform/OpenedLibrary.h"

#include <QObject>
#include <QTimer>

namespace keldra {

namespace {

// The player of an item that cannot be played: its item fails on the next turn of the event loop,
// as a player's item fails once the framework has looked at it.
class UnavailableMediaPlayer final : public QObject, public MediaPlayer {
public:
    explicit UnavailableMediaPlayer(Observer observer)
        : observer_(std::move(observer))
    {
        failItem(++item_);
    }

    void play() override { }
    void pause() override { }
    void seek(double) override { }
    void setDefaultRate(float) override { }
    void setRate(float) override { }
    std::optional<ItemError> itemError() const override
    {
        return ItemError{QStringLiteral("MediaPlayerLibrary"), 1};
    }
    void replaceItem(const QUrl& url, Observer observer) override
    {
        observer_ = std::move(observer);
        const quint64 item = ++item_;
        if (!url.isEmpty())
            failItem(item);
    }

private:
    void failItem(quint64 item)
    {
        QTimer::singleShot(0, this, [this, item] {
            if (item == item_ && observer_.itemStatusChanged)
                observer_.itemStatusChanged(ItemStatus::failed, 0);
        });
    }

    Observer observer_;
    // Counts the items, so that only the newest fails.
    quint64 item_ = 0;
};

} // namespace

MediaPlayerLibrary& MediaPlayerLibrary::installed()
{
    static MediaPlayerLibrary library(ownLibraryPath(KELDRA_MEDIA_LIBRARY_FILE));
    return library;
}

MediaPlayerLibrary::MediaPlayerLibrary(QString path)
    : path_(std::move(path))
{
}

MediaPlayerFactory MediaPlayerLibrary::factory()
{
    return [this](const QUrl& url, MediaPlayer::Observer observer) -> std::unique_ptr<MediaPlayer> {
        if (const MediaPlayerEntries* found = entries())
            return found->makeAddressPlayer(url, std::move(observer));
        return std::make_unique<UnavailableMediaPlayer>(std::move(observer));
    };
}

// Opened once and kept open for the rest of the process, as a linked library would be: its
// players' code must outlive every player.
const MediaPlayerEntries* MediaPlayerLibrary::entries()
{
    if (opened_)
        return entries_;
    opened_ = true;
    entries_ = static_cast<const MediaPlayerEntries*>(openOwnEntries(
        path_, mediaPlayerEntriesSymbol, QStringLiteral("[MediaPlayerLibrary] No audio can be played: ")));
    return entries_;
}

} // namespace keldra
