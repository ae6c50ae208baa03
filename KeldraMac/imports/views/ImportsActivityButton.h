#pragma once

#include <QToolButton>

class QMenu;

namespace keldra {

class ImportCoordinator;

// The list header's import activity: a tray button, shown once files were handed over for
// import, whose pop-up lists them by title, latest first.
class ImportsActivityButton : public QToolButton {
    Q_OBJECT

public:
    explicit ImportsActivityButton(ImportCoordinator& coordinator, QWidget* parent = nullptr);

    // Fills the pop-up with the imports as they stand now.
    void buildMenu(QMenu& menu) const;

private:
    void refresh();

    ImportCoordinator& coordinator_;
};

} // namespace keldra
