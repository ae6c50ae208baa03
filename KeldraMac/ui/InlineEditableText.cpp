#include "ui/InlineEditableText.h"

#include "ui/ScrollAwareAccessible.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessibleWidget>
#include <QAction>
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

QAccessibleInterface* shownTextFactory(const QString&, QObject* object)
{
    auto* label = qobject_cast<QLabel*>(object);
    if (!label || label->objectName() != QLatin1String(shownTextName)
        || !qobject_cast<InlineEditableText*>(label->parentWidget()))
        return nullptr;
    return new ShownTextAccessible(label);
}

} // namespace

InlineEditableText::InlineEditableText(const QString& text, const QString& placeholder, const QFont& font,
                                       std::function<void(const QString&)> onCommit, Options options, QWidget* parent)
    : QWidget(parent)
    , text_(text)
    , placeholder_(placeholder)
    , onCommit_(std::move(onCommit))
    , label_(new QLabel(this))
    , editor_(new QPlainTextEdit(this))
{
    [[maybe_unused]] static const bool described = [] {
        QAccessible::installFactory(shownTextFactory);
        return true;
    }();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    const bool empty = text.isEmpty();
    const QString shown = empty ? placeholder : options.displayText.value_or(text);
    label_->setObjectName(QLatin1String(shownTextName));
    label_->setText(shown);
    label_->setFont(font);
    label_->setWordWrap(true);
    label_->setTextFormat(Qt::PlainText);
    label_->setContentsMargins(4, 2, 4, 2);
    Labels::setTextColor(*label_, empty ? Palette::tertiaryLabel() : Palette::ink());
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
    editor_->setContentsMargins(4, 2, 4, 2);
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
    auto* edit = new QAction(placeholder, this);
    edit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    edit->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(edit, &QAction::triggered, this, &InlineEditableText::startEditing);
    addAction(edit);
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
    const QString trimmed = draft.trimmed();
    if (trimmed == text.trimmed())
        return std::nullopt;
    return trimmed;
}

bool InlineEditableText::isEditing() const
{
    return editor_->isVisible();
}

bool InlineEditableText::showsHoverFill() const
{
    return hovering_ && !isEditing();
}

void InlineEditableText::setHovering(bool hovering)
{
    if (hovering_ == hovering)
        return;
    hovering_ = hovering;
    update();
}

// The warm fill: behind the editor while editing, behind the shown text while the pointer is over it.
void InlineEditableText::paintEvent(QPaintEvent*)
{
    QWidget* filled = isEditing() ? static_cast<QWidget*>(editor_) : showsHoverFill() ? label_ : nullptr;
    if (!filled)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::mutedSurface());
    painter.drawRoundedRect(QRectF(filled->geometry()), 4, 4);
}

void InlineEditableText::startEditing()
{
    setHovering(false);
    editor_->setPlainText(text_);
    label_->hide();
    if (add_)
        add_->hide();
    editor_->show();
    fitEditor();
    editor_->setFocus();
    editor_->moveCursor(QTextCursor::End);
    update();
}

void InlineEditableText::startAdding()
{
    startEditing();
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
    const int height = lines * editor_->fontMetrics().lineSpacing() + 2 * int(document->documentMargin()) + 4;
    editor_->setFixedHeight(height);
}

void InlineEditableText::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    if (!isEditing())
        startEditing();
}

bool InlineEditableText::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == label_ && (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave))
        setHovering(event->type() == QEvent::HoverEnter);
    if (watched == editor_ && isEditing()) {
        // Ctrl+Return ends the edit here rather than pressing the screen's default button.
        if (event->type() == QEvent::ShortcutOverride) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() & Qt::ControlModifier) {
                event->accept();
                return true;
            }
        }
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

// The editor hides before the value goes, so the focus change that follows commits nothing more.
void InlineEditableText::finish(bool commit)
{
    const QString draft = editor_->toPlainText();
    editor_->hide();
    label_->show();
    if (add_)
        add_->show();
    update();
    if (!commit)
        return;
    if (const std::optional<QString> value = committedValue(draft, text_); value && onCommit_)
        onCommit_(*value);
}

} // namespace keldra
