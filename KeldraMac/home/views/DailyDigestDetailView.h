#pragma once

#include "home/DailyDigestDetailModel.h"
#include "home/UserCalendar.h"

#include <QWidget>

#include <memory>
#include <optional>

class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace keldra {

class APIClient;
class Clock;
class DailyDigestPlayerSection;

// One day's digest in full: its title and when it was made, the opening paragraphs, the player, the
// five tables and the unlinked work, with earlier and later days. Loads each time it comes on screen.
class DailyDigestDetailView : public QWidget {
    Q_OBJECT

public:
    // Without a client the screen shows that the digest cannot be loaded.
    DailyDigestDetailView(std::shared_ptr<APIClient> client, std::optional<QString> date, bool listen,
                          DailyDigestDetailModel::OpenThread onOpenThread, Defaults& defaults, const Clock& clock,
                          UserCalendar calendar, QWidget* parent = nullptr);
    ~DailyDigestDetailView() override;

    DailyDigestDetailModel& model() { return *model_; }
    DailyDigestPlayer& player() { return *player_; }
    // The sentence about work linked to no Thread; empty for a count below one.
    static QString unlinkedSentence(qint64 count);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void rebuild();
    void addDigest(QVBoxLayout& column, const APIDailyDigest& digest);
    void addTables(QVBoxLayout& column, const APIDailyDigest& digest);
    void updateSteps();
    void colorBar();

    std::shared_ptr<APIClient> client_;
    const Clock& clock_;
    UserCalendar calendar_;
    DailyDigestPlayer* player_;
    std::unique_ptr<DailyDigestDetailModel> model_;
    QWidget* bar_;
    QLabel* sun_;
    QLabel* barTitle_;
    QWidget* divider_;
    QPushButton* earlier_;
    QPushButton* later_;
    QScrollArea* scroll_;
    DailyDigestPlayerSection* playerSection_ = nullptr;
};

} // namespace keldra
