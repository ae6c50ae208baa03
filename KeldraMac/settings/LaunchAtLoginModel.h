#pragma once

#include "settings/LoginItemControlling.h"

#include <QObject>
#include <QStringList>

#include <memory>

namespace keldra {

// Whether the program starts at login, and the test whether this launch was such a start. Main
// thread only.
class LaunchAtLoginModel : public QObject {
    Q_OBJECT

public:
    explicit LaunchAtLoginModel(std::unique_ptr<LoginItemControlling> service = nullptr, QObject* parent = nullptr);
    ~LaunchAtLoginModel() override;

    LoginItemControlling::Status status() const { return status_; }
    const std::optional<QString>& errorMessage() const { return errorMessage_; }

    // Registers or unregisters without comparing first; a failure goes to errorMessage.
    void setEnabled(bool enabled);
    void refresh();
    void openLoginItemsSettings();

    // True when the program was started with the login item's argument.
    static bool launchedAsLoginItem(const QStringList& arguments);
    static bool launchedAsLoginItem();

signals:
    void statusChanged();
    void errorMessageChanged();

private:
    void setErrorMessage(std::optional<QString> message);

    std::unique_ptr<LoginItemControlling> service_;
    LoginItemControlling::Status status_;
    std::optional<QString> errorMessage_;
};

} // namespace keldra
