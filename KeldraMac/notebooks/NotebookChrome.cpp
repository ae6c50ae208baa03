/*
 * The plain setters leave comparison and announcement to assignChanged, while setEditor does both
 * itself because it must also move its watch on the editor's destruction from the old editor to
 * the new one.
 */
#include "notebooks/NotebookChrome.h"

#include "core/AssignChanged.h"
#include "notebooks/NotebookEditor.h"

namespace keldra {

NotebookEditor* NotebookChrome::editor() const
{
    return editor_;
}

void NotebookChrome::setEditor(NotebookEditor* editor)
{
    if (editor_ == editor)
        return;
    // Without this, the old editor's later death would announce a change of an editor no longer
    // held here.
    if (editor_)
        disconnect(editor_, &QObject::destroyed, this, &NotebookChrome::editorChanged);
    editor_ = editor;
    // Qt clears QPointers before it emits destroyed, so listeners then read a null editor().
    if (editor)
        connect(editor, &QObject::destroyed, this, &NotebookChrome::editorChanged);
    emit editorChanged();
}

void NotebookChrome::setNotebookId(const std::optional<QString>& notebookId)
{
    assignChanged(*this, notebookId_, notebookId, &NotebookChrome::notebookIdChanged);
}

void NotebookChrome::setHasRunnableCells(bool runnable)
{
    assignChanged(*this, hasRunnableCells_, runnable, &NotebookChrome::hasRunnableCellsChanged);
}

void NotebookChrome::setHasActiveRuns(bool active)
{
    assignChanged(*this, hasActiveRuns_, active, &NotebookChrome::hasActiveRunsChanged);
}

void NotebookChrome::setMarkdown(const QString& markdown)
{
    assignChanged(*this, markdown_, markdown, &NotebookChrome::markdownChanged);
}

void NotebookChrome::exportNotebook() const
{
    // Calling an empty std::function throws, so without an export set this does nothing.
    if (export_)
        export_();
}

} // namespace keldra
