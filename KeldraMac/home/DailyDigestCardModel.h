#pragma once

#include "api/models/APIDailyDigestResult.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace keldra {

class APIClient;
class Defaults;

// The state of the home list's daily digest card: today's digest and whether the user has opened
// it. Main thread only. Its creator decides how the digest is fetched and what opening does.
class DailyDigestCardModel : public QObject {
    Q_OBJECT

public:
    // Fetches the digest of a day, or the current one without a date.
    using Load = std::function<QCoro::Task<APIDailyDigestResult>(std::optional<QString> date)>;
    // Opens the digest of a day (YYYY-MM-DD); listen asks for playback to start.
    using Open = std::function<void(const QString& date, bool listen)>;
    // Told the outcome of every load: the digest, or none.
    using Loaded = std::function<void(const std::optional<APIDailyDigest>& digest)>;

    DailyDigestCardModel(Load load, Open onOpen, Loaded onLoaded, Defaults& defaults, QObject* parent = nullptr);

    // A load through the backend client, which must outlive every load.
    static Load backendLoad(const APIClient& client);

    const std::optional<APIDailyDigest>& today() const { return today_; }
    // Today's local date once the user has opened it.
    const std::optional<QString>& openedDate() const { return openedDate_; }
    bool isUnread() const;

    // Loads the current digest. A failure or an answer without a digest keeps what is shown.
    QCoro::Task<void> refresh();
    // Forgets the digest shown, as another account signs in; a load still on its way is dropped.
    void reset();
    // Remembers the date as opened, then hands it to the creator.
    void open(QString date, bool listen);
    // Opens the pending digest request once a digest has loaded; until then it stays pending.
    void openPendingRequest();

signals:
    void changed();

private:
    void setOpenedDate(std::optional<QString> date);

    Load load_;
    Open onOpen_;
    Loaded onLoaded_;
    Defaults& defaults_;
    std::optional<APIDailyDigest> today_;
    std::optional<QString> openedDate_;
    // Counts resets: a load begun before the last one lands nowhere.
    quint64 generation_ = 0;
};

} // namespace keldra
