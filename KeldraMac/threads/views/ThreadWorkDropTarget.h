#pragma once

#include "threads/ThreadWorkLinkController.h"

#include <QObject>
#include <QPointer>

class QWidget;

namespace keldra {

class ThreadWorkDropOverlay;

// Makes a screen take dropped files for its Thread's work: it follows the hover, covers the screen
// with the drop overlay and hands the dropped URLs to the controller. Every drop with URLs is
// accepted; the controller refuses what it cannot link, with a notice.
class ThreadWorkDropTarget : public QObject {
    Q_OBJECT

public:
    // Installs itself on `content` (which it then accepts drops for) and lives as its child until
    // the controller goes, taking its overlay along.
    static ThreadWorkDropTarget* install(QWidget* content, ThreadWorkLinkController* controller);
    ~ThreadWorkDropTarget() override;

    ThreadWorkDropOverlay* overlay() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ThreadWorkDropTarget(QWidget* content, ThreadWorkLinkController* controller);

    QWidget* content_;
    // The screen may let its controller go first.
    QPointer<ThreadWorkLinkController> controller_;
    QPointer<ThreadWorkDropOverlay> overlay_;
};

} // namespace keldra
