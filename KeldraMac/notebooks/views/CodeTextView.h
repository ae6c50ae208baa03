#pragma once

#include "notebooks/NotebookCommand.h"
#include "ui/Binding.h"

#include <QObject>
#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace keldra {

class CellTextView;

// The code text view as its host describes it: the bound text, the highlighter's language ("python",
// "sql", "json", ... or empty for plain text), whether the gutter numbers the lines, where commands go
// and the appearance. The host makes the text view from one value and brings it up to later values.
struct CodeTextView {
    enum class ColorScheme { light, dark };

    Binding<QString> text;
    QString language;
    bool lineNumbers = true;
    std::function<void(NotebookCommand)> onCommand;
    ColorScheme colorScheme = environmentColorScheme();

    // The text view's delegate: every edit of the view goes to the latest value's binding, and every
    // selection change moves the bracket marks. The view owns it.
    class Coordinator;

    // The appearance views draw in now.
    static ColorScheme environmentColorScheme();

    // A focused, themed text view on the bound text; it follows the appearance from then on.
    CellTextView* makeView(QWidget* parent = nullptr) const;
    // Brings a view this value's kind made up to this value. An outside change of the bound text
    // replaces the shown text; the same text keeps the caret and the undo history. The language and
    // the line numbers stay those the view was made with.
    void updateView(CellTextView& view) const;
    // The size for a proposed width: none for a missing, infinite or non-positive one (the view's
    // own size hint serves), else that width and the text's height at it.
    std::optional<QSizeF> sizeThatFits(std::optional<qreal> proposedWidth, const CellTextView& view) const;

    // "atom-one-dark" or "github" on the shared highlighter (set only when the name changes), and the
    // view's caret colour.
    static void applyTheme(CellTextView& view, ColorScheme colorScheme);
};

class CodeTextView::Coordinator : public QObject {
public:
    explicit Coordinator(CodeTextView parent) : parent(std::move(parent)) {}

    void textDidChange(CellTextView& view);
    void textViewDidChangeSelection(CellTextView& view);

    CodeTextView parent;
};

} // namespace keldra
