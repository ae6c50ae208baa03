#pragma once

#include "core/TypingSaveTimer.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

namespace keldra {

// Saves the text of the document open in a tab while the user types: waits for a pause in typing,
// however long the typing goes on, then hands the newest text to the installed save; saves run one after another in the order they
// were started, and a failed save is retried while its text is still the newest of its document.
// Main thread only.
class MacWriterAutosaveController : public QObject {
    Q_OBJECT

public:
    // Stores the content of the asset; true when it was stored.
    using SaveOperation = std::function<QCoro::Task<bool>(QString assetId, QString content)>;
    // Waits for the duration, ending early (without error) when stop is requested.
    using Sleep = std::function<QCoro::Task<void>(std::chrono::milliseconds, std::stop_token)>;

    struct PendingSave {
        QString assetId;
        QString content;

        bool operator==(const PendingSave&) const = default;
    };

    static const QString failureMessage;
    static constexpr std::chrono::milliseconds typingPause{1500};

    explicit MacWriterAutosaveController(Sleep sleep = {}, QObject* parent = nullptr);
    ~MacWriterAutosaveController() override;

    const std::optional<PendingSave>& pendingSave() const { return pendingSave_; }
    bool isDebouncing() const { return typing_.isWaiting(); }
    const std::map<QString, QString>& latestStaged() const { return latestStaged_; }
    int queuedSaveCount() const { return queuedSaveCount_; }
    const std::optional<QString>& problem() const { return problem_; }
    const std::vector<std::chrono::milliseconds>& retryDelays() const { return retryDelays_; }
    void setRetryDelays(std::vector<std::chrono::milliseconds> delays);

    // Installs the save; content that waits with no typing pause running is saved at once.
    void configure(SaveOperation save);
    // Takes the newest content of a document and restarts the wait for a pause in typing. Content
    // of another document that still waits is saved first, so a quick switch loses nothing.
    void stage(QString assetId, QString content, std::chrono::milliseconds debounce = typingPause);
    // Starts saving the waiting content now, when there is some and a save is installed.
    void flush();
    // Stops the wait for a pause in typing without saving.
    void cancelDebounce();
    // What hiding or repointing a tab does: the waiting content is saved without the pause.
    void saveNow();
    // Drops the waiting content and cancels every started save; only for the account reset,
    // where saving to the next account would be wrong.
    void cancelAll();

signals:
    void saveOperationChanged();
    void pendingSaveChanged();
    void isDebouncingChanged();
    void latestStagedChanged();
    void queuedSaveCountChanged();
    void problemChanged();
    void retryDelaysChanged();

private:
    struct Save {
        int id = 0;
        QString assetId;
        QString content;
        SaveOperation operation;
        std::stop_source stop;
    };

    QCoro::Task<void> runSaves();
    QCoro::Task<void> saveWithRetries(std::shared_ptr<Save> save);

    bool isNewest(const QString& assetId, const QString& content) const;
    void saved();
    void keepPending(QString assetId, QString content);
    void finishSave(int id);
    void setPendingSave(std::optional<PendingSave> pending);
    void setQueuedSaveCount(int count);
    void setProblem(std::optional<QString> problem);

    Sleep sleep_;
    SaveOperation saveOperation_;
    std::optional<PendingSave> pendingSave_;
    // The text that failed every attempt and waits again; the message stays while it waits.
    std::optional<PendingSave> givenUp_;
    TypingSaveTimer typing_;
    std::map<QString, QString> latestStaged_;
    // Started and not finished, oldest first; the first may be running.
    std::vector<std::shared_ptr<Save>> committed_;
    bool saving_ = false;
    int nextSaveId_ = 0;
    int queuedSaveCount_ = 0;
    std::optional<QString> problem_;
    std::vector<std::chrono::milliseconds> retryDelays_;
};

} // namespace keldra
