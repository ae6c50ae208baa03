#pragma once

#include "app/MacViewEnvironment.h"

#include <QString>
#include <QWidget>

namespace keldra {

class DailyDigestDetailView;

// The daily digest of one date in a tab. When it first comes on screen it settles whether to start
// listening (the home list left that date to listen to), and only then builds the digest screen.
// Coming on screen again, or a listen request while on screen, starts the built screen listening.
class MacDigestDetailView : public QWidget {
    Q_OBJECT

public:
    MacDigestDetailView(const MacViewEnvironment& env, QString date, QString tabId, QWidget* parent = nullptr);

    const QString& date() const { return date_; }
    const QString& tabId() const { return tabId_; }
    bool listen() const { return listen_; }
    // None until the view has come on screen.
    DailyDigestDetailView* screen() const { return screen_; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Takes the pending listen date when it is this view's.
    bool takeListenRequest() const;

    MacViewEnvironment env_;
    QString date_;
    QString tabId_;
    bool listen_ = false;
    DailyDigestDetailView* screen_ = nullptr;
};

} // namespace keldra
