#pragma once

#include "platform/updates/SoftwareUpdater.h"

#include <QPointer>

class QDialog;
class QLabel;
class QMessageBox;
class QProgressBar;
class QWidget;

namespace keldra {

class DirectUpdater;

// The updater's own windows and the waiting alert, modal over the main window when there is one:
// an update found with its release notes ("Install and Restart" or "Later"), the progress of its
// download and unpacking (with Cancel while it downloads), no update, a failure, and "Keldra will
// update when it's done". One shows at a time.
class UpdateWindows : public UpdateUserDriver {
public:
    // The window they lie over, asked each time one opens.
    explicit UpdateWindows(std::function<QWidget*()> mainWindow);

    void showUpdateFound(const UpdateItem& item, std::function<void(bool install)> reply) override;
    void showUpToDate() override;
    void showUpdateError(const UpdateError& error) override;
    void showDownloadStarted(const UpdateItem& item, std::function<void()> cancel) override;
    void showDownloadProgress(qint64 received, qint64 total) override;
    void showExtracting() override;
    void dismissProgress() override;

    // Fills the updater's waiting alert with these windows.
    void installWaitingAlert(DirectUpdater& updater);

    QDialog* shown() const;

private:
    QMessageBox* open(const QString& text, const QString& informative);
    void present(QDialog* window);

    std::function<QWidget*()> mainWindow_;
    QPointer<QDialog> shown_;
    QPointer<QDialog> progress_;
    QPointer<QLabel> progressText_;
    QPointer<QProgressBar> progressBar_;
    QPointer<QMessageBox> waitingAlert_;
};

} // namespace keldra
