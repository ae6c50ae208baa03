#pragma once

#include "api/models/APIDailyDigestResult.h"
#include "api/models/TTSStatusResponse.h"
#include "home/DailyDigestCardModel.h"
#include "home/DailyDigestPlayer.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <set>

namespace keldra {

class APIClient;
class Defaults;

// The state of one digest screen: the day shown, the backend's current day, stepping between days,
// the Threads seen from it and listening to it. Main thread only.
class DailyDigestDetailModel : public QObject {
    Q_OBJECT

public:
    enum class LoadState { loading, loaded, none, unavailable };

    // The backend's calls; absent without account services.
    struct Services {
        DailyDigestCardModel::Load load;
        std::function<QCoro::Task<TTSStatusResponse>(QString threadId)> threadSpeech;
    };
    using OpenThread = std::function<void(const QString& id, const QString& name)>;
    // The calls through the backend client, which must outlive them.
    static Services backendServices(const APIClient& client);

    DailyDigestDetailModel(std::optional<QString> date, bool listen, std::optional<Services> services,
                           DailyDigestPlayer& player, Defaults& defaults, OpenThread onOpenThread,
                           QObject* parent = nullptr);

    const std::optional<QString>& date() const { return date_; }
    bool listen() const { return listen_; }
    const std::optional<APIDailyDigest>& digest() const { return digest_; }
    const std::optional<QString>& shownDate() const { return shownDate_; }
    const std::optional<QString>& todayDate() const { return todayDate_; }
    LoadState state() const { return state_; }
    bool preparing() const { return preparing_; }
    const std::optional<QString>& playNote() const { return playNote_; }
    const std::set<QString>& seen() const { return seen_; }
    DailyDigestPlayer& player() { return player_; }
    bool hasServices() const { return services_.has_value(); }

    QCoro::Task<void> load(std::optional<QString> day);
    bool canStepEarlier() const;
    bool canStepLater() const;
    // Earlier (-1) or later (+1); onto the current day it asks without a day again.
    void step(int days);
    // Takes its texts by value: the change it emits rebuilds the rows that may own the callers' ones.
    void openThread(QString ref, QString id, QString name);
    QCoro::Task<void> play(APIDailyDigest digest);
    // The flag settled again when a built screen comes on screen: a later load that brings a digest
    // starts listening, unless this screen already did.
    void setListen(bool listen);

    // The player section's words for the digest.
    QString listenLabel(const APIDailyDigest& digest) const;
    bool canListen(const APIDailyDigest& digest) const;
    std::optional<QString> listenNote(const APIDailyDigest& digest) const;

signals:
    void changed();

private:
    QCoro::Task<std::vector<DailyDigestTrack>> gatherBriefings(std::vector<BriefingThread> threads);
    void startQueue(std::vector<DailyDigestTrack> tracks);

    std::optional<QString> date_;
    bool listen_;
    std::optional<Services> services_;
    DailyDigestPlayer& player_;
    Defaults& defaults_;
    OpenThread onOpenThread_;
    std::optional<APIDailyDigest> digest_;
    std::optional<QString> shownDate_;
    std::optional<QString> todayDate_;
    LoadState state_ = LoadState::loading;
    bool preparing_ = false;
    std::optional<QString> playNote_;
    bool didAutoplay_ = false;
    std::set<QString> seen_;
};

} // namespace keldra
