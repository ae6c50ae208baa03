#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

namespace keldra {

class APIClient;
class AppState;
class ShapeSyncManager;

// The two changes the user makes to a document itself, its title and its favourite mark: each is
// written to the local row first, so the screen shows it at once through its row observation, and
// then sent to the backend. Neither failure is shown and nothing is rolled back; the synced row
// settles it later. Main thread only.
class DocumentTitleActions : public QObject {
    Q_OBJECT

public:
    DocumentTitleActions(QString assetId, QString tabId, AppState* appState, std::shared_ptr<APIClient> client,
                         std::shared_ptr<ShapeSyncManager> sync, QObject* parent = nullptr);

    // A rename is being saved.
    bool isSaving() const { return isSaving_; }

    // Renames to the trimmed title; a title of only white space changes nothing.
    QCoro::Task<void> commitRename(QString title);
    QCoro::Task<void> setFavorite(bool isFavorite);

signals:
    void isSavingChanged();

private:
    void setIsSaving(bool saving);

    QString assetId_;
    QString tabId_;
    QPointer<AppState> appState_;
    std::shared_ptr<APIClient> client_;
    std::shared_ptr<ShapeSyncManager> sync_;
    bool isSaving_ = false;
};

} // namespace keldra
