#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

namespace keldra {

class NotebookEditor;

// What the window's title bar and document menu need from an open notebook: its editor, its id,
// whether it has cells to run and runs under way, its Markdown text and how to export it. The
// document screen makes one and hands it to the notebook pane, which fills it. Setting a field to
// the value it holds announces nothing. Main thread only.
class NotebookChrome : public QObject {
    Q_OBJECT

public:
    using Export = std::function<void()>;

    explicit NotebookChrome(QObject* parent = nullptr) : QObject(parent) {}

    // The pane owns the editor; the chrome forgets it when it goes.
    NotebookEditor* editor() const;
    void setEditor(NotebookEditor* editor);
    const std::optional<QString>& notebookId() const { return notebookId_; }
    void setNotebookId(const std::optional<QString>& notebookId);
    bool hasRunnableCells() const { return hasRunnableCells_; }
    void setHasRunnableCells(bool runnable);
    bool hasActiveRuns() const { return hasActiveRuns_; }
    void setHasActiveRuns(bool active);
    const QString& markdown() const { return markdown_; }
    void setMarkdown(const QString& markdown);
    // Not announced: the menu calls whatever is set when it is chosen.
    void setExport(Export exportNotebook) { export_ = std::move(exportNotebook); }
    void exportNotebook() const;

signals:
    void editorChanged();
    void notebookIdChanged();
    void hasRunnableCellsChanged();
    void hasActiveRunsChanged();
    void markdownChanged();

private:
    QPointer<NotebookEditor> editor_;
    std::optional<QString> notebookId_;
    bool hasRunnableCells_ = false;
    bool hasActiveRuns_ = false;
    QString markdown_;
    Export export_;
};

} // namespace keldra
