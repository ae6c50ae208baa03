#pragma once

#include "imports/views/ImportsActivityView.h"

#include <QPointer>
#include <QToolButton>

namespace keldra {

class ImportCoordinator;

// The memories list header's imports button: a tray with a badge of the imports in progress and
// ready to review, opening the activity popover. Hidden while there is nothing to show.
class ImportsActivityButton : public QToolButton {
    Q_OBJECT

public:
    explicit ImportsActivityButton(ImportCoordinator& coordinator, QWidget* parent = nullptr);

    ImportsActivityView* popover() const { return popover_; }
    // "Imports: 2 in progress, 1 ready to review".
    QString helpText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void followActivityOpen();

    ImportCoordinator& coordinator_;
    QPointer<ImportsActivityView> popover_;
};

} // namespace keldra
