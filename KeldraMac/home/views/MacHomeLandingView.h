#pragma once

#include "app/MacViewEnvironment.h"

#include <QString>
#include <QWidget>

class QTimer;

namespace keldra {

class MacHomeEmptyView;

// What a home tab with no item shows: it moves the user on to today's digest or, failing that, the
// first Thread of the home list; with neither it shows the empty home view. While the digest lookup
// runs it waits up to two seconds for it before opening the Thread.
class MacHomeLandingView : public QWidget {
    Q_OBJECT

public:
    static constexpr int waitMs = 2000;

    explicit MacHomeLandingView(const MacViewEnvironment& env, QWidget* parent = nullptr);

    // The digest date, whether the lookup ended, and the first Thread's id, joined by "|".
    QString landingKey() const;
    bool isWaiting() const;
    MacHomeEmptyView* emptyView() const { return empty_; }
    // The end of the wait: opens the target.
    void endWait();

private:
    void watchActiveTab();
    void refresh();
    void open();

    MacViewEnvironment env_;
    QTimer* wait_;
    QMetaObject::Connection scopeWatch_;
    QString key_;
    bool running_ = false;
    MacHomeEmptyView* empty_ = nullptr;
};

} // namespace keldra
