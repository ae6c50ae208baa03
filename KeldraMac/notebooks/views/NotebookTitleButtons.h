#pragma once

#include <QPointer>
#include <QWidget>

class QToolButton;

namespace keldra {

class NotebookChrome;
class NotebookRunButton;
class SandcellService;

// The notebook's buttons among the title bar's controls: the outline switch, always, and Run All
// while the notebook has runnable cells and an editor. It acts through the chrome's editor.
class NotebookTitleButtons : public QWidget {
    Q_OBJECT

public:
    static const QString runAllHelp;

    // The shared service unless another is given.
    explicit NotebookTitleButtons(NotebookChrome& chrome, SandcellService* service = nullptr, QWidget* parent = nullptr);

    QToolButton& outlineButton() const { return *outline_; }
    // None while Run All is not offered.
    NotebookRunButton* runAllButton() const;

private:
    void follow();
    void toggleOutline();
    void render();
    void renderOutline();
    void renderRunAll();

    NotebookChrome& chrome_;
    SandcellService& service_;
    QToolButton* outline_;
    QPointer<NotebookRunButton> runAll_;
    QMetaObject::Connection editorWatch_;
};

} // namespace keldra
