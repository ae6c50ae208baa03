#pragma once

#include "platform/updates/SoftwareUpdater.h"

#include <QPointer>

#include <QMessageBox>
class QWidget;

namespace keldra {

class DirectUpdater;

// The updater's own windows and the waiting alert, as application-modal message boxes over the
// main window when there is one: an update found ("Install and Restart" or "Later"), no update, a
// failure, and "Keldra will update when it's done".
class UpdateWindows : public UpdateUserDriver {
public:
    // The window they lie over, asked each time one opens.
    explicit UpdateWindows(std::function<QWidget*()> mainWindow);

    void showUpdateFound(const UpdateItem& item, std::function<void(bool install)> reply) override;
    void showUpToDate() override;
    void showUpdateError(const UpdateError& error) override;

    // Fills the updater's waiting alert with these windows.
    void installWaitingAlert(DirectUpdater& updater);

    QMessageBox* shown() const { return shown_; }

private:
    QMessageBox* open(const QString& text, const QString& informative);

    std::function<QWidget*()> mainWindow_;
    QPointer<QMessageBox> shown_;
};

} // namespace keldra
