#pragma once

#include "imports/views/ImportsActivityView.h"

#include <QPointer>
#include <QToolButton>

#include <vector>

namespace keldra {

class ImportCoordinator;

// The memories list header's imports button: a tray with a badge of the imports in progress and
// ready to review, opening the activity popover. Hidden while there is nothing to show.
class ImportsActivityButton : public QToolButton {
    Q_OBJECT

public:
    explicit ImportsActivityButton(ImportCoordinator& coordinator, QWidget* parent = nullptr);
    ~ImportsActivityButton() override;

    ImportsActivityView* popover() const { return popover_; }
    // "Imports: 2 in progress, 1 ready to review".
    QString helpText() const;
    // The badge, drawn over the button's top right corner and past it; none until it shows a count.
    QWidget* badge() const { return badge_; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void followActivityOpen();
    void watchAncestors();
    void placeBadge();

    ImportCoordinator& coordinator_;
    QPointer<ImportsActivityView> popover_;
    QPointer<QWidget> badge_;
    // The button's ancestors, whose moves carry the badge along.
    std::vector<QPointer<QWidget>> ancestors_;
};

} // namespace keldra
