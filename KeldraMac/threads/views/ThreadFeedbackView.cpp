/*
 * Collects a concern in a growing text field and hands it on once, then swaps the form for a
 * thank-you page. Each edit re-evaluates whether the button is enabled and refits the field's
 * height. The button's click leads to send, which checks the text again, passes it on and sets
 * sent_; from then on sending does nothing and showing the view no longer focuses the field. The
 * two pages live in a stack whose order send relies on.
 */
#include "threads/views/ThreadFeedbackView.h"

#include "threads/views/MailPressStyle.h"
#include "threads/views/MailRows.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"
#include "ui/Symbols.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>

namespace keldra {

namespace {

constexpr int feedbackSpacing = 16;
constexpr int feedbackRadius = 16;
constexpr int fieldPadding = 16;
constexpr int feedbackMinimumLines = 4;
constexpr int feedbackMaximumLines = 10;

void paintRounded(QWidget& widget, const QColor& fill)
{
    QPainter painter(&widget);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(widget.rect()), feedbackRadius, feedbackRadius);
    painter.fillPath(shape, fill);
}

// The field's rounded fill, with the editor inset inside it.
class FieldBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The colour is looked up at each paint instead of being stored, so a repaint picks up the
    // current one.
    void paintEvent(QPaintEvent*) override { paintRounded(*this, mailFill().current()); }
};

// "Flag": white on black, pale while there is nothing to flag.
class FlagButton : public QAbstractButton {
public:
    explicit FlagButton(QWidget* parent) : QAbstractButton(parent)
    {
        setText(QStringLiteral("Flag"));
        setFont(Fonts::system(17, QFont::DemiBold));
        // The height follows the font: text 20 pixels high gives a button of 20 + 2 * 12 = 44.
        setFixedHeight(QFontMetrics(font()).height() + 2 * 12);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QColor black(Qt::black);
        black.setAlphaF(isEnabled() ? 1.0 : 0.25);
        // paintRounded finishes its own painter before returning, which matters because only one
        // painter may be active on a widget at a time.
        paintRounded(*this, black);
        QPainter painter(this);
        painter.setFont(font());
        painter.setPen(Qt::white);
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

} // namespace

ThreadFeedbackView::ThreadFeedbackView(std::function<void(const QString&)> onSend, std::function<void()> dismiss,
                                       QWidget* parent)
    : QWidget(parent), onSend_(std::move(onSend)), dismiss_(std::move(dismiss))
{
    setWindowTitle(QStringLiteral("Feedback"));
    pages_ = new QStackedWidget(this);
    // The order fixes the indexes: the form is page 0 and shows first, the thanks are page 1,
    // which send selects by number.
    pages_->addWidget(makeForm());
    pages_->addWidget(makeThanks());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(feedbackSpacing, feedbackSpacing, feedbackSpacing, 0);
    layout->addWidget(pages_);
}

QWidget* ThreadFeedbackView::makeForm()
{
    auto* form = new QWidget(pages_);
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(feedbackSpacing);

    QLabel* question = Labels::plainText(QStringLiteral("thread-feedback-question"), Fonts::system(15), form);
    question->setText(QStringLiteral("What looks wrong with this Thread?"));
    PaletteWidgets::followTextColour(*question, Palette::ink);
    layout->addWidget(question);

    auto* box = new FieldBox(form);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(fieldPadding, fieldPadding, fieldPadding, fieldPadding);
    field_ = new QPlainTextEdit(box);
    field_->setObjectName(QStringLiteral("thread-feedback-field"));
    field_->setPlaceholderText(QStringLiteral("Describe the concern"));
    field_->setFont(Fonts::system(17));
    field_->setFrameShape(QFrame::NoFrame);
    // Keeps the viewport from filling its own rectangle, so that the rounded fill of the
    // surrounding box shows through.
    field_->viewport()->setAutoFillBackground(false);
    // Tab moves on to the button instead of typing a tab character into the text.
    field_->setTabChangesFocus(true);
    boxLayout->addWidget(field_);
    layout->addWidget(box);

    flag_ = new FlagButton(form);
    flag_->setObjectName(QStringLiteral("thread-feedback-send"));
    // The field starts empty and textChanged has not fired yet, so the initial state has to be set
    // by hand.
    flag_->setEnabled(false);
    MailPressStyle::apply(*flag_);
    connect(flag_, &QAbstractButton::clicked, this, &ThreadFeedbackView::send);
    layout->addWidget(flag_);
    layout->addStretch(1);

    connect(field_, &QPlainTextEdit::textChanged, this, [this] {
        flag_->setEnabled(canSend(field_->toPlainText()));
        fitFieldHeight();
    });
    // Called once directly, since the connection above only reacts to later edits; without it the
    // empty field would not start at its minimum height.
    fitFieldHeight();
    return form;
}

QWidget* ThreadFeedbackView::makeThanks()
{
    auto* thanks = new QWidget(pages_);
    auto* layout = new QVBoxLayout(thanks);
    // The view's own layout already leaves feedbackSpacing at the top, so 32 - 16 = 16 here puts
    // the symbol 32 below the view's edge.
    layout->setContentsMargins(0, 32 - feedbackSpacing, 0, 0);
    layout->setSpacing(8);

    auto* check = new QLabel(thanks);
    check->setPixmap(Symbols::pixmap(QStringLiteral("checkmark.circle"), 36, Palette::successGreen(), devicePixelRatioF()));
    layout->addWidget(check, 0, Qt::AlignHCenter);

    QLabel* text = Labels::plainText(QStringLiteral("thread-feedback-thanks"), Fonts::system(17, QFont::DemiBold), thanks);
    text->setText(QStringLiteral("Thanks, this Thread has been flagged."));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    PaletteWidgets::followTextColour(*text, Palette::ink);
    layout->addWidget(text);

    layout->addSpacing(4);
    auto* done = new QPushButton(QStringLiteral("Done"), thanks);
    done->setObjectName(QStringLiteral("thread-feedback-done"));
    done->setFont(Fonts::system(17));
    done->setFlat(true);
    connect(done, &QPushButton::clicked, this, [this] {
        if (dismiss_)
            dismiss_();
    });
    layout->addWidget(done, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return thanks;
}

bool ThreadFeedbackView::canSend(const QString& text)
{
    // Text made up only of spaces or line breaks counts as empty.
    return !text.trimmed().isEmpty();
}

void ThreadFeedbackView::send()
{
    // send is public and can be called without the button, so it repeats the checks instead of
    // relying on the button being disabled.
    const QString concern = field_->toPlainText().trimmed();
    if (sent_ || concern.isEmpty())
        return;
    if (onSend_)
        onSend_(concern);
    field_->clearFocus();
    sent_ = true;
    // The form is hidden, not destroyed, so field_ and flag_ stay valid after sending.
    pages_->setCurrentIndex(1);
}

void ThreadFeedbackView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Focus is set from the event loop, once the show event has been handled. With field_ as the
    // context object, the call is dropped if the field is destroyed first.
    if (!sent_)
        QTimer::singleShot(0, field_, [field = field_] { field->setFocus(Qt::OtherFocusReason); });
}

void ThreadFeedbackView::fitFieldHeight()
{
    // The field grows with its text from four lines up to ten, then scrolls.
    const int lines = std::clamp(field_->document()->lineCount(), feedbackMinimumLines, feedbackMaximumLines);
    const int lineHeight = QFontMetrics(field_->font()).lineSpacing();
    const int margins = int(field_->document()->documentMargin() * 2) + field_->contentsMargins().top() +
                        field_->contentsMargins().bottom();
    // With a line spacing of 20 and margins of 8 in all, two lines give 4 * 20 + 8 = 88, and
    // fourteen give 10 * 20 + 8 = 208.
    field_->setFixedHeight(lines * lineHeight + margins);
}

} // namespace keldra
