#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <vector>

class QLabel;
class QMenu;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace keldra {

class ActionSurfaceViewModel;
class Pasteboard;

// What to do by hand when the program cannot carry an action out: the statement, the backend's
// reason, and the steps and tips being written, written or failed. Offers to share the steps, to
// keep them with the task and to ask again after a failure. Everything shown comes from the model.
class ActionGuidanceView : public QWidget {
    Q_OBJECT

public:
    // The steps are copied through `pasteboard`, the desktop's clipboard when none is given.
    explicit ActionGuidanceView(ActionSurfaceViewModel& model, QWidget* parent = nullptr,
                                Pasteboard* pasteboard = nullptr);

    // The guidance's own statement, else the loaded view's, else the fixed sentence.
    static QString statementText(const ActionSurfaceViewModel& model);
    // The steps as shared: "1. …" lines joined by line breaks, tips left out.
    static QString sharedText(const std::vector<QString>& steps);

    // The sharing choices: copying the steps, and an email holding them.
    QMenu* shareMenu() const;

private:
    void refresh();
    void rebuildState();
    void copySteps();
    void emailSteps();

    ActionSurfaceViewModel& model_;
    Pasteboard& pasteboard_;
    QLabel* statement_;
    QLabel* reason_;
    QVBoxLayout* stateLayout_;
    QPointer<QWidget> state_;
    QMenu* shareMenu_;
};

} // namespace keldra
