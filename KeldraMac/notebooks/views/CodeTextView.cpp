/*
 * Binds a CellTextView to values and callbacks supplied from outside. makeView builds the view
 * once and updateView brings it up to date later; a Coordinator, owned by the view as its
 * delegate, keeps a copy of the latest CodeTextView so that the handlers use current callbacks.
 * Typed text goes out through text.set and outside text comes in through replaceText, while
 * isReplacingText keeps the second from being reported as the first. The colour theme is shared by
 * all views attached to the highlighter.
 */
#include "notebooks/views/CodeTextView.h"

#include "notebooks/views/CellTextView.h"
#include "notebooks/views/CodeTextHighlighter.h"
#include "ui/Appearance.h"

#include <cmath>

namespace keldra {

namespace {

// Null when the delegate is missing or of another class, so the result has to be checked.
CodeTextView::Coordinator* coordinatorOf(const CellTextView& view)
{
    return dynamic_cast<CodeTextView::Coordinator*>(view.delegate());
}

} // namespace

void CodeTextView::Coordinator::textDidChange(CellTextView& view)
{
    if (view.isReplacingText())
        return;
    if (parent.text.set)
        parent.text.set(view.text());
    // The height follows the text, so the layout has to ask for it again after a change.
    view.updateGeometry();
}

void CodeTextView::Coordinator::textViewDidChangeSelection(CellTextView& view)
{
    view.updateBracketMarks();
}

CodeTextView::ColorScheme CodeTextView::environmentColorScheme()
{
    return Appearance::shared().isDark() ? ColorScheme::dark : ColorScheme::light;
}

CellTextView* CodeTextView::makeView(QWidget* parent) const
{
    auto* view = new CellTextView(parent);
    CodeTextHighlighter::shared().attach(view->document(), language);
    view->setShowsLineNumbers(lineNumbers);
    view->setLanguage(language);
    auto* coordinator = new Coordinator(*this);
    view->setDelegate(coordinator);
    view->setOnCommand([coordinator](NotebookCommand command) {
        if (coordinator->parent.onCommand)
            coordinator->parent.onCommand(command);
    });

    view->setUndoRedoEnabled(true);
    view->setBackgroundVisible(false);
    view->viewport()->setAutoFillBackground(false);
    view->setAutoFillBackground(false);
    const QFont font = CodeTextHighlighter::codeFont();
    view->setFont(font);
    view->document()->setDefaultFont(font);

    // Filled before the signals are connected, so the first text does not reach the handlers.
    view->replaceText(text.get ? text.get() : QString());
    QObject::connect(view, &QPlainTextEdit::textChanged, coordinator, [coordinator, view] { coordinator->textDidChange(*view); });
    QObject::connect(view, &QPlainTextEdit::cursorPositionChanged, coordinator,
                     [coordinator, view] { coordinator->textViewDidChangeSelection(*view); });
    QObject::connect(view, &QPlainTextEdit::selectionChanged, coordinator,
                     [coordinator, view] { coordinator->textViewDidChangeSelection(*view); });
    // The appearance is the environment's: a change reaches the view as a new value would.
    QObject::connect(&Appearance::shared(), &Appearance::changed, coordinator, [coordinator, view] {
        coordinator->parent.colorScheme = environmentColorScheme();
        applyTheme(*view, coordinator->parent.colorScheme);
    });
    applyTheme(*view, colorScheme);
    view->setFocusWhenShown(true);
    return view;
}

void CodeTextView::updateView(CellTextView& view) const
{
    // Stored first, so that whatever the following steps set off already meets the new callbacks.
    if (Coordinator* coordinator = coordinatorOf(view))
        coordinator->parent = *this;
    const QString bound = text.get ? text.get() : QString();
    // Text that was just typed may come back unchanged through the binding; replacing it with
    // itself would drop the undo history.
    if (view.text() != bound)
        view.replaceText(bound);
    applyTheme(view, colorScheme);
    view.updateGeometry();
}

std::optional<QSizeF> CodeTextView::sizeThatFits(std::optional<qreal> proposedWidth, const CellTextView& view) const
{
    // A missing, infinite, NaN, zero or negative width gives no size. A width of 300 gives 300 by
    // the height the text takes in a frame that wide.
    if (!proposedWidth || !std::isfinite(*proposedWidth) || *proposedWidth <= 0)
        return std::nullopt;
    return QSizeF(*proposedWidth, view.heightForFrameWidth(*proposedWidth));
}

void CodeTextView::applyTheme(CellTextView& view, ColorScheme colorScheme)
{
    const bool dark = colorScheme == ColorScheme::dark;
    const QString name = dark ? QStringLiteral("atom-one-dark") : QStringLiteral("github");
    // Compared first because setTheme signals even for the same name, which would set the theme
    // again on every attached document at each update.
    if (CodeTextHighlighter& highlighter = CodeTextHighlighter::shared(); highlighter.themeName() != name)
        highlighter.setTheme(name);
    // The caret is drawn in the text colour; the highlighter colours the tokens over it. Typed text
    // takes the document's default font, the code font.
    QPalette palette = view.palette();
    palette.setColor(QPalette::Text, dark ? QColor(Qt::white) : QColor(Qt::black));
    palette.setColor(QPalette::Base, Qt::transparent);
    if (palette != view.palette())
        view.setPalette(palette);
}

} // namespace keldra
