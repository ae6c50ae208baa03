/*
 * Shows a title and lets a click on its text open a rename popup, built on first use. Control runs
 * from mousePressEvent() through beginEditing() to commit(), which hides the popup and then starts
 * a detached save loop or, while one runs, leaves the title in the shared queue. The shown title
 * changes only through setTitle(), so a commit alone leaves the label as it was.
 */
#include "ui/EditableTitlePopover.h"

#include "core/Detached.h"
#include "ui/Appearance.h"
#include "ui/Color.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyle>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include <utility>

namespace keldra {

namespace {

const Color titleInk(Color::fromHex(0x1C1C1C), Color::fromHex(0xF0EBE6));
const Color fieldFill(Color::fromHex(0xF5F0EC), Color::fromHex(0x2F2A26));
const Color cancelInk(Color::fromHex(0x737373), Color::fromHex(0xA39B95));
const Color saveFill(Color::fromHex(0xB85520), Color::fromHex(0xD0652A));

constexpr int popoverWidth = 280;

QFont popoverTitleFont()
{
    QFont font = Fonts::named(QStringLiteral("Charter-Bold"), 22);
    font.setLetterSpacing(QFont::AbsoluteSpacing, -0.3);
    return font;
}

// Saves the title, then each newer title asked for meanwhile; a title replaced before its turn is
// never sent.
QCoro::Task<void> runTitleSaves(std::shared_ptr<EditableTitlePopover::SaveQueue> queue, EditableTitlePopover::Save save,
                                QString title)
{
    // Resets the queue from a destructor so that it also happens when a save throws or the
    // coroutine is destroyed while waiting; otherwise running would stay true and later titles
    // would only ever be queued. The reference stays valid because the queue parameter outlives
    // this local in the coroutine's frame.
    struct Finished {
        EditableTitlePopover::SaveQueue& queue;
        ~Finished()
        {
            queue.running = false;
            queue.next.reset();
        }
    };
    // Set before the first co_await, so a commit made during the save finds the queue busy.
    queue->running = true;
    const Finished finished{*queue};
    for (;;) {
        // With A being saved, commits of B and then C leave only C in next, so the loop sends A,
        // then C.
        co_await save(title);
        if (!queue->next)
            co_return;
        // Emptying the slot before the next save lets a title committed during that save be told
        // from this one.
        title = *std::exchange(queue->next, std::nullopt);
    }
}

} // namespace

EditableTitlePopover::EditableTitlePopover(QString title, QString placeholder, Save onSave, QWidget* parent)
    : QWidget(parent), title_(std::move(title)), placeholder_(std::move(placeholder)), onSave_(std::move(onSave))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("editable-title"));
    // The title is outside text: never read as HTML.
    label_->setTextFormat(Qt::PlainText);
    label_->setFont(popoverTitleFont());
    label_->setWordWrap(true);
    // Lets presses and moves reach this widget, whose handlers test them against the text.
    label_->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(label_);
    // The row around the title may give it more width than its text: only the text is the title.
    setMouseTracking(true);

    connect(&Appearance::shared(), &Appearance::changed, this, &EditableTitlePopover::restyle);
    // No popup exists yet, so this colours only the label.
    restyle();
    setTitle(title_);
}

QLineEdit* EditableTitlePopover::field()
{
    if (!popover_)
        makePopover();
    return field_;
}

// The popover shows only once the title is clicked: a screen that shows a title builds it then.
void EditableTitlePopover::makePopover()
{
    // Qt::Popup makes it a window that closes on a press outside it; as a child it is still
    // deleted with this widget.
    popover_ = new QFrame(this, Qt::Popup);
    popover_->setObjectName(QStringLiteral("editable-title-popover"));
    popover_->setFixedWidth(popoverWidth);
    auto* content = new QVBoxLayout(popover_);
    content->setContentsMargins(12, 12, 12, 12);
    content->setSpacing(8);
    field_ = new QLineEdit(popover_);
    field_->setPlaceholderText(placeholder_);
    field_->setFont(Fonts::named(QStringLiteral("Charter-Bold"), 17));
    connect(field_, &QLineEdit::returnPressed, this, &EditableTitlePopover::commit);
    content->addWidget(field_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), popover_);
    cancel->setObjectName(QStringLiteral("editable-title-cancel"));
    cancel->setFlat(true);
    connect(cancel, &QPushButton::clicked, this, &EditableTitlePopover::cancelEditing);
    auto* save = new QPushButton(QStringLiteral("Save"), popover_);
    save->setObjectName(QStringLiteral("editable-title-save"));
    save->setFont(Fonts::system(13, QFont::DemiBold));
    connect(save, &QPushButton::clicked, this, &EditableTitlePopover::commit);
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    content->addLayout(buttons);
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), popover_), &QShortcut::activated, this,
            &EditableTitlePopover::cancelEditing);

    restylePopover();
}

void EditableTitlePopover::setTitle(QString title)
{
    title_ = std::move(title);
    label_->setText(title_);
}

bool EditableTitlePopover::isEditing() const
{
    return popover_ && popover_->isVisible();
}

QString EditableTitlePopover::editedTitle() const
{
    return field_ ? field_->text() : QString();
}

void EditableTitlePopover::beginEditing()
{
    // field() comes first because it builds the popup used below. The text is set on every
    // opening, since a popup closed by a press outside runs neither cancelEditing() nor commit()
    // and keeps what was typed.
    field()->setText(title_);
    popover_->move(mapToGlobal(QPoint(0, height())));
    popover_->show();
    field_->setFocus();
    field_->selectAll();
}

void EditableTitlePopover::cancelEditing()
{
    if (!popover_)
        return;
    popover_->hide();
    field_->setText(title_);
}

void EditableTitlePopover::commit()
{
    if (!popover_)
        return;
    popover_->hide();
    const QString trimmed = field_->text().trimmed();
    if (trimmed.isEmpty() || trimmed == title_ || !onSave_)
        return;
    // A save cannot be stopped once sent: a newer title waits for it and replaces any that waits.
    if (saves_->running) {
        saves_->next = trimmed;
        return;
    }
    // The coroutine takes its arguments by value, so its frame owns the queue reference, callback
    // and title and needs neither this widget nor the lambda's captures once it is suspended.
    detach([queue = saves_, save = onSave_, trimmed] { return runTitleSaves(queue, save, trimmed); },
           QStringLiteral("EditableTitlePopover"));
}

// Where the label draws the text: a right-to-left title stands at the trailing edge.
QRect EditableTitlePopover::textBounds() const
{
    // contentsRect() is in the label's coordinates; the shift puts it in this widget's, which the
    // mouse events use.
    const QRect area = label_->contentsRect().translated(label_->geometry().topLeft());
    // Mirrors a left alignment to the right for a right-to-left title, whatever the layout
    // direction of the widget.
    const Qt::Alignment alignment =
        QStyle::visualAlignment(title_.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight, label_->alignment());
    // Needs the same font and word wrap as the label, or the clickable area would not cover the
    // lines it draws.
    return label_->fontMetrics().boundingRect(area, int(alignment) | Qt::TextWordWrap, title_);
}

void EditableTitlePopover::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !textBounds().contains(event->position().toPoint())) {
        // An ignored press goes on to the parent, so a click beside the text can still act on the
        // row around it.
        event->ignore();
        return;
    }
    beginEditing();
}

void EditableTitlePopover::mouseMoveEvent(QMouseEvent* event)
{
    if (textBounds().contains(event->position().toPoint()))
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    QWidget::mouseMoveEvent(event);
}

void EditableTitlePopover::restyle()
{
    Labels::setTextColor(*label_, titleInk.resolve(Appearance::shared().isDark()));
    restylePopover();
}

void EditableTitlePopover::restylePopover()
{
    if (!popover_)
        return;
    const bool dark = Appearance::shared().isDark();
    // The # selectors must match the object names set in makePopover(), or the button rules apply
    // to nothing.
    popover_->setStyleSheet(
        QStringLiteral("QLineEdit { background: %1; border: none; border-radius: 8px; padding: 8px; }"
                       " QPushButton#editable-title-cancel { color: %2; border: none; }"
                       " QPushButton#editable-title-save { color: white; background: %3; border: none;"
                       " border-radius: 6px; padding: 5px 12px; }")
            .arg(fieldFill.resolve(dark).name(), cancelInk.resolve(dark).name(), saveFill.resolve(dark).name()));
}

} // namespace keldra
