#pragma once

#include "profile/SuccessPatternsClient.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace keldra {

// The account's switch for success patterns: loaded from the backend, changed at once and put back
// when the save fails, with a note on the saved choice. One save at a time; replies that arrive
// after the client was replaced are dropped. Main thread only.
class SuccessPatternsSettingModel : public QObject {
    Q_OBJECT

public:
    explicit SuccessPatternsSettingModel(QObject* parent = nullptr) : QObject(parent) {}

    const std::shared_ptr<SuccessPatternsClient>& client() const { return client_; }
    void setClient(std::shared_ptr<SuccessPatternsClient> client);

    bool enabled() const { return enabled_; }
    bool loaded() const { return loaded_; }
    bool saving() const { return saving_; }
    const std::optional<QString>& note() const { return note_; }
    const std::optional<QString>& failure() const { return failure_; }

    QCoro::Task<void> load();
    // Ignored before a load succeeded and while a save runs.
    QCoro::Task<void> setEnabled(bool on);

signals:
    // Any of the values above.
    void changed();

private:
    void update(bool enabled, bool saving, std::optional<QString> failure);

    std::shared_ptr<SuccessPatternsClient> client_;
    bool enabled_ = false;
    bool loaded_ = false;
    bool saving_ = false;
    std::optional<QString> note_;
    std::optional<QString> failure_;
};

} // namespace keldra
