/*
 * Swaps a label for an editor in place, with the editor's visibility as the only record that an
 * edit is running. startEditing loads text_ into the editor; finish hides it and passes a changed
 * draft to the callback, leaving text_ and the label as they were. The highlight is a separate
 * Fill widget that may live in an ancestor, so event and eventFilter place it again whenever this
 * widget, its parts or an ancestor moves, resizes, shows, hides or changes parent. Hover flags set
 * by label and fill decide whether it is painted outside an edit.
 */
#include "ui/InlineEditableText.h"

#include "ui/AccessibilityHiding.h"
#include "ui/ScrollAwareAccessible.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"

#include <QAbstractScrollArea>
#include <QAbstractTextDocumentLayout>
#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>

namespace keldra {

namespace {

constexpr char shownTextName[] = "inline-editable-shown";

// The shown text reads as the button that starts its edit.
class ShownTextAccessible : public ScrollAwareAccessible {
public:
    explicit ShownTextAccessible(QWidget* label)
        : ScrollAwareAccessible(label, QAccessible::Button)
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        // The cast holds because shownTextFactory creates this interface for a QLabel only.
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty())
            return static_cast<const QLabel*>(widget())->text();
        return QAccessibleWidget::text(kind);
    }

    QStringList actionNames() const override { return {pressAction()}; }

    void doAction(const QString& action) override
    {
        if (action != pressAction())
            return;
        if (auto* owner = qobject_cast<InlineEditableText*>(widget()->parentWidget()))
            owner->startEditing();
    }
};

// Qt offers objects to the installed factories in turn, so anything but the named label directly
// inside an InlineEditableText is declined with null and left to the others.
QAccessibleInterface* shownTextFactory(const QString&, QObject* object)
{
    auto* label = qobject_cast<QLabel*>(object);
    if (!label || label->objectName() != QLatin1String(shownTextName)
        || !qobject_cast<InlineEditableText*>(label->parentWidget()))
        return nullptr;
    return new ShownTextAccessible(label);
}

} // namespace

// Drawn by a widget of its own, as the fill reaches past the text's own frame.
class InlineEditableText::Fill : public QWidget {
public:
    // Starts without a parent; placeFill puts it into its host. The reference to the owner stays
    // valid because the owner's destructor deletes the fill.
    explicit Fill(InlineEditableText& owner)
        : owner_(owner)
    {
        setCursor(Qt::IBeamCursor);
        accessibility::setHidden(this, true);
    }

protected:
    // The fill changes only its own flag and passes the label's through, so the outcome does not
    // depend on whether leaving one or entering the other is reported first.
    void enterEvent(QEnterEvent*) override { owner_.setHovering(owner_.overText_, true); }
    void leaveEvent(QEvent*) override { owner_.setHovering(owner_.overText_, false); }

    void mousePressEvent(QMouseEvent*) override
    {
        // The base handler is not called, so the press stays accepted and does not travel on to
        // the host, even during an edit.
        if (!owner_.isEditing())
            owner_.startEditing();
    }

    void paintEvent(QPaintEvent*) override
    {
        // The widget stays visible with nothing painted, since it has to receive the pointer
        // before there is a hover to show.
        if (!owner_.isEditing() && !owner_.showsHoverFill())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::mutedSurface());
        painter.drawRoundedRect(QRectF(rect()), 4, 4);
    }

private:
    InlineEditableText& owner_;
};

InlineEditableText::InlineEditableText(const QString& text, const QString& placeholder, const QFont& font,
                                       std::function<void(const QString&)> onCommit, Options options, QWidget* parent)
    : QWidget(parent)
    , text_(text)
    , placeholder_(placeholder)
    , onCommit_(std::move(onCommit))
    , label_(new QLabel(this))
    , editor_(new QPlainTextEdit(this))
{
    // A static initialiser runs once per process, so the factory is installed once however many
    // texts are created.
    [[maybe_unused]] static const bool described = [] {
        QAccessible::installFactory(shownTextFactory);
        return true;
    }();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    const bool empty = text.isEmpty();
    // An empty text shows the placeholder even when a displayText is given.
    const QString shown = empty ? placeholder : options.displayText.value_or(text);
    label_->setObjectName(QLatin1String(shownTextName));
    label_->setText(shown);
    label_->setFont(font);
    label_->setWordWrap(true);
    label_->setTextFormat(Qt::PlainText);
    label_->setContentsMargins(0, 2, 0, 2);
    Labels::setTextColor(*label_, empty ? Palette::tertiaryLabel() : Palette::ink());
    // Without this attribute the label gets no HoverEnter or HoverLeave, which eventFilter turns
    // into overText_.
    label_->setAttribute(Qt::WA_Hover);
    label_->installEventFilter(this);
    label_->setAccessibleName(shown);
    label_->setAccessibleDescription(tr("Edits it"));
    editor_->setFont(font);
    editor_->setPlaceholderText(placeholder);
    editor_->setAccessibleName(placeholder);
    editor_->setFrameShape(QFrame::NoFrame);
    // The warm fill painted behind it shows through.
    editor_->viewport()->setAutoFillBackground(false);
    editor_->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    // The editor's text starts where the shown text does.
    editor_->setContentsMargins(0, 2, 0, 2);
    editor_->document()->setDocumentMargin(0);
    editor_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    editor_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    editor_->installEventFilter(this);
    connect(editor_, &QPlainTextEdit::textChanged, this, &InlineEditableText::fitEditor);
    editor_->hide();
    column->addWidget(label_);
    column->addWidget(editor_);
    if (options.addLabel) {
        add_ = new QPushButton(*options.addLabel, this);
        add_->setFlat(true);
        add_->setFont(Fonts::system(12));
        add_->setIcon(Symbols::icon(QStringLiteral("plus"), 12, Palette::secondaryLabel()));
        add_->setAccessibleName(*options.addLabel);
        add_->setCursor(Qt::PointingHandCursor);
        Labels::setTextColor(*add_, Palette::secondaryLabel());
        connect(add_, &QPushButton::clicked, this, &InlineEditableText::startAdding);
        column->addWidget(add_, 0, Qt::AlignLeft);
    }
    if (options.problem)
        column->addWidget(problemLine(*options.problem, std::move(options.onRetry)));
    setCursor(Qt::IBeamCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Covers the ancestors present now; followPlace calls it again when this widget or a watched
    // ancestor changes parent.
    watchAncestors();
}

QWidget* InlineEditableText::problemLine(const QString& problem, std::function<void()> onRetry)
{
    auto* line = new QWidget(this);
    line->setObjectName(QStringLiteral("inline-problem"));
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* message = new QLabel(problem, line);
    message->setFont(Fonts::system(12));
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    Labels::setTextColor(*message, Palette::red());
    row->addWidget(message);
    if (onRetry) {
        auto* retry = new QPushButton(tr("Try Again"), line);
        retry->setFont(Fonts::system(12, QFont::DemiBold));
        retry->setAccessibleName(tr("Try Again"));
        connect(retry, &QPushButton::clicked, this, std::move(onRetry));
        row->addWidget(retry);
    }
    row->addStretch();
    return line;
}

std::optional<QString> InlineEditableText::committedValue(const QString& draft, const QString& text)
{
    // For the text "Plan", the draft " Plan " gives none and "Plan B " gives "Plan B". A blank
    // draft gives an empty string, not none, so clearing the text is still handed over.
    const QString trimmed = draft.trimmed();
    if (trimmed == text.trimmed())
        return std::nullopt;
    return trimmed;
}

bool InlineEditableText::isEditing() const
{
    // isVisible needs the ancestors to be visible too, so an open edit reads as not editing while
    // its window is hidden.
    return editor_->isVisible();
}

InlineEditableText::~InlineEditableText()
{
    // The fill may be a child of some ancestor and would then outlive this widget. If its host was
    // deleted first, the QPointer is null and the delete does nothing.
    delete fill_;
}

bool InlineEditableText::event(QEvent* event)
{
    // A deferred delete ends this object inside the base's handling: nothing may follow it.
    const QEvent::Type type = event->type();
    if (type == QEvent::DeferredDelete)
        return QWidget::event(event);
    const bool handled = QWidget::event(event);
    followPlace(type);
    return handled;
}

void InlineEditableText::followPlace(QEvent::Type type)
{
    switch (type) {
    case QEvent::ParentChange:
        // New ancestors have to be watched from here on. Former ones keep the filter, and their
        // events merely place the fill once more.
        watchAncestors();
        placeFill();
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        placeFill();
        break;
    default:
        break;
    }
}

void InlineEditableText::watchAncestors()
{
    // Installing a filter again moves it to the front rather than adding it twice.
    for (QWidget* ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget())
        ancestor->installEventFilter(this);
}

// The fill lies in the nearest enclosing widget that has room for it beside the text, never past
// a window or a scroll area's viewport, just under the branch that holds the text.
void InlineEditableText::placeFill()
{
    QWidget* host = parentWidget();
    if (!host) {
        if (fill_)
            fill_->hide();
        return;
    }
    QWidget* target = isEditing() ? static_cast<QWidget*>(editor_) : label_;
    // A target at x 0 and 200 wide gives a reach from x -4 and 208 wide, so a parent that fits the
    // text tightly cannot hold it.
    const QRect reach = target->geometry().adjusted(-fillReach, 0, fillReach, 0);
    QWidget* branch = this;
    // Captures host by reference, so each call measures against the host the climb has reached.
    const auto inHost = [&] { return reach.translated(mapTo(host, QPoint(0, 0))); };
    // Say the text fills a column that lies 12 in from the left and right of a card. The column
    // cannot hold -4, while in the card the reach starts at 8, so the card becomes host and the
    // column the branch. The climb also ends at a window or at a viewport, the child of a scroll
    // area, even if the reach does not fit; the host then clips the fill.
    while (!host->isWindow() && host->parentWidget() && !host->rect().contains(inHost())
           && !qobject_cast<QAbstractScrollArea*>(host->parentWidget())) {
        branch = host;
        host = host->parentWidget();
    }
    // Created on first need, and again if an earlier host was deleted and took the fill with it.
    if (!fill_)
        fill_ = new Fill(*this);
    // Changing the parent hides a widget; the setVisible call below brings the fill back.
    if (fill_->parentWidget() != host)
        fill_->setParent(host);
    fill_->setGeometry(inHost());
    // stackUnder needs a sibling, which branch is: the loop keeps it a direct child of host.
    fill_->stackUnder(branch);
    // isVisibleTo disregards whether the host itself is on screen, so the fill is already right
    // when the window first appears.
    fill_->setVisible(isVisibleTo(host) && target->isVisibleTo(this));
    fill_->update();
}

bool InlineEditableText::showsHoverFill() const
{
    return (overText_ || overReach_) && !isEditing();
}

void InlineEditableText::setHovering(bool overText, bool overReach)
{
    if (overText_ == overText && overReach_ == overReach)
        return;
    overText_ = overText;
    overReach_ = overReach;
    if (fill_)
        fill_->update();
}

void InlineEditableText::startEditing()
{
    setHovering(false, false);
    editor_->setPlainText(text_);
    label_->hide();
    if (add_)
        add_->hide();
    // The editor has to be visible before it takes the focus and before placeFill, which asks
    // isEditing whether to measure the editor or the label.
    editor_->show();
    fitEditor();
    editor_->setFocus();
    editor_->moveCursor(QTextCursor::End);
    placeFill();
}

void InlineEditableText::startAdding()
{
    startEditing();
    // "Buy milk" opens as "Buy milk" plus an empty second line with the cursor on it. If nothing
    // is typed there, trimming removes the line break again and finish commits nothing.
    if (!text_.isEmpty()) {
        editor_->setPlainText(text_ + QLatin1Char('\n'));
        editor_->moveCursor(QTextCursor::End);
    }
}

// The editor grows with its text and never scrolls.
void InlineEditableText::fitEditor()
{
    const QTextDocument* document = editor_->document();
    const int lines = std::max(1, document->lineCount());
    // Three lines with a spacing of 16 and no document margin give 3 * 16 + 0 + 4 = 52. The 4
    // matches the contents margins of 2 above and below, and an empty draft still counts as one
    // line.
    const int height = lines * editor_->fontMetrics().lineSpacing() + 2 * int(document->documentMargin()) + 4;
    editor_->setFixedHeight(height);
}

// A QLabel with plain text leaves mouse presses unhandled, so a click on the shown text arrives
// here through its parent.
void InlineEditableText::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    if (!isEditing())
        startEditing();
}

bool InlineEditableText::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == label_ && (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave))
        setHovering(event->type() == QEvent::HoverEnter, overReach_);
    // The text's parts and every ancestor: where the text lies decides where the fill goes.
    if (watched != fill_.data())
        followPlace(event->type());
    if (watched == editor_ && isEditing()) {
        // Only Esc and leaving end the edit; Ctrl+Return stays the screen's default action.
        if (event->type() == QEvent::KeyPress) {
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
                // The key stops here; passed on, Esc could also reach an enclosing dialog and
                // close it.
                finish(false);
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            // The event is not swallowed, as the editor needs its own FocusOut handling as well.
            finish(true);
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The editor hides before the value goes, so the focus change that follows commits nothing more.
void InlineEditableText::finish(bool commit)
{
    const QString draft = editor_->toPlainText();
    editor_->hide();
    // The label must be visible again before placeFill, which now measures it and copies its
    // visibility to the fill.
    label_->show();
    if (add_)
        add_->show();
    placeFill();
    if (!commit)
        return;
    // The callback runs last, once label, button and fill are back in their resting state.
    if (const std::optional<QString> value = committedValue(draft, text_); value && onCommit_)
        onCommit_(*value);
}

} // namespace keldra
