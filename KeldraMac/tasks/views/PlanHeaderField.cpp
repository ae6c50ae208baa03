/*
 * Keeps a label and a plain text editor in one column and shows one of them at a time.
 * startEditing() loads the stored text into the editor and swaps it in; finish() swaps the label
 * back and, on a commit, hands a changed text to the callback. Neither the stored text nor the
 * label changes on a commit, so new words show only once the owner makes a new field.
 */
#include "tasks/views/PlanHeaderField.h"

#include "ui/Fonts.h"
#include "ui/Palette.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace keldra {

PlanHeaderField::PlanHeaderField(const QString& text, const QString& placeholder,
                                 std::function<void(const QString&)> onCommit, QWidget* parent)
    : QWidget(parent)
    , text_(text)
    , onCommit_(std::move(onCommit))
    , label_(new QLabel(text.isEmpty() ? placeholder : text, this))
    , editor_(new QPlainTextEdit(this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    const QFont serif = Fonts::named(QStringLiteral("Charter-Roman"), 15);
    label_->setFont(serif);
    label_->setWordWrap(true);
    label_->setTextFormat(Qt::PlainText);
    QPalette palette = label_->palette();
    palette.setColor(QPalette::WindowText, text.isEmpty() ? Palette::secondaryLabel() : Palette::label());
    label_->setPalette(palette);
    label_->setAccessibleName(text.isEmpty() ? placeholder : text);
    editor_->setFont(serif);
    editor_->setPlaceholderText(placeholder);
    editor_->setAccessibleName(placeholder);
    editor_->installEventFilter(this);
    editor_->hide();
    column->addWidget(label_);
    column->addWidget(editor_);
    setCursor(Qt::IBeamCursor);
    setFocusPolicy(Qt::StrongFocus);
    auto* edit = new QAction(placeholder, this);
    edit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    // Limited to this field and its children, so that several fields in one window can each answer
    // to Ctrl+E.
    edit->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(edit, &QAction::triggered, this, &PlanHeaderField::startEditing);
    addAction(edit);
}

bool PlanHeaderField::isEditing() const
{
    return editor_->isVisible();
}

void PlanHeaderField::startEditing()
{
    editor_->setPlainText(text_);
    label_->hide();
    editor_->show();
    editor_->setFocus();
    editor_->moveCursor(QTextCursor::End);
}

void PlanHeaderField::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    if (!isEditing())
        startEditing();
}

bool PlanHeaderField::eventFilter(QObject* watched, QEvent* event)
{
    // Hiding the focused editor takes the focus from it, but by then isEditing() is false: the
    // FocusOut that follows Esc does not commit what was just given up.
    if (watched == editor_ && isEditing()) {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Escape) {
                finish(false);
                return true;
            }
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() & Qt::ControlModifier) {
                finish(true);
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            finish(true);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PlanHeaderField::finish(bool commit)
{
    const QString edited = editor_->toPlainText();
    editor_->hide();
    label_->show();
    // An unchanged text does not reach the owner: opening "Goal" and leaving it as it was makes no
    // call.
    if (commit && edited != text_ && onCommit_)
        onCommit_(edited);
}

} // namespace keldra
