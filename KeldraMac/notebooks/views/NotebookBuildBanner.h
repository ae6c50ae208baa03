#pragma once

#include "api/models/WorkSummary.h"
#include "notebooks/NotebookDependencies.h"

#include <QCoroTask>
#include <QMetaObject>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <stop_token>

class QBoxLayout;
class QPushButton;

namespace SQLite {
class Database;
}

namespace keldra {

class AppDatabase;
class RoundedFill;
class SandcellService;

// The strip at the top of a notebook that tells what the backend's build of it is doing while the
// build is not done, with "Set up Python" while this computer still needs Python and "Start Again"
// once the build stopped or expired. It follows the notebook's asset row while shown; it is empty
// while there is no build or the build is done. Main thread only.
class NotebookBuildBanner : public QWidget {
    Q_OBJECT

public:
    static const QString failedText;

    // Without the account's client and sync the banner stays empty. The shared service unless
    // another is given.
    NotebookBuildBanner(QString assetId, std::optional<NotebookDependencies> deps,
                        SandcellService* service = nullptr, QWidget* parent = nullptr);
    ~NotebookBuildBanner() override;

    const QString& assetId() const { return assetId_; }
    // Follows another notebook from now on.
    void setAssetId(const QString& assetId);
    const std::optional<WorkSummary::NotebookBuild>& build() const { return build_; }
    bool starting() const { return starting_; }
    const std::optional<QString>& failed() const { return failed_; }

    // The buttons' actions.
    void setUpPython();
    void startAgain();

    // The asset's stored work summary; none without the row or the column. Throws the database's error.
    static std::optional<QString> readWorkSummary(SQLite::Database& db, const QString& assetId);
    // The build a stored work summary describes.
    static std::optional<WorkSummary::NotebookBuild> buildOf(const std::optional<QString>& workSummary);
    // The sentence of a stopped or expired build.
    static QString stoppedText(const WorkSummary::NotebookBuild& build);

signals:
    void stateChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void startObserving();
    void stopObserving();
    QCoro::Task<void> observe(std::shared_ptr<AppDatabase> database, std::shared_ptr<std::stop_source> stop);
    QCoro::Task<void> sendStartAgain();
    void setBuild(std::optional<WorkSummary::NotebookBuild> build);
    void render();
    void renderUnderWay(QBoxLayout& row, const QString& text, bool offerSetup);
    void renderStopped(QBoxLayout& row, const WorkSummary::NotebookBuild& build);
    bool needsPythonSetup() const;

    QString assetId_;
    std::optional<NotebookDependencies> deps_;
    SandcellService& service_;
    std::optional<WorkSummary::NotebookBuild> build_;
    bool starting_ = false;
    std::optional<QString> failed_;
    RoundedFill* panel_ = nullptr;
    QWidget* content_ = nullptr;
    std::shared_ptr<std::stop_source> observation_;
    QMetaObject::Connection databaseWatch_;
};

} // namespace keldra
