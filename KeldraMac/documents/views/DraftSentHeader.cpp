/*
 * Shows a tinted header saying when a draft was sent, with a foldable copy of the sent text if
 * that was edited and is not empty. The constructor builds the toggle, body and animation together
 * or leaves all three null, which the other methods test for. A click runs toggleSentText, which
 * measures the text and starts the animation; each value goes through reveal, and the end goes
 * through settleFold, which drops the temporary height cap and opacity effect. A theme change goes
 * through restyle.
 */
#include "documents/views/DraftSentHeader.h"

#include "core/ServerDate.h"
#include "platform/DateFormatter.h"
#include "ui/Appearance.h"
#include "ui/Easing.h"
#include "ui/Fonts.h"
#include "ui/MotionPreference.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"

#include <QHBoxLayout>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimeZone>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <utility>

namespace keldra {

namespace {

constexpr int sentTextFoldMilliseconds = 200;

} // namespace

DraftSentHeader::DraftSentHeader(std::optional<AssetDraftSent> sent, QWidget* parent)
    : QWidget(parent), sent_(std::move(sent))
{
    setObjectName(QStringLiteral("draft-sent-header"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 8, 20, 8);
    column->setSpacing(4);
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    line->addWidget(PaletteWidgets::symbol(QStringLiteral("paperplane.fill"), 12, Palette::brightGreen, this));
    QLabel* label = PaletteWidgets::text(QStringLiteral("draft-sent-label"), Fonts::system(13, QFont::DemiBold), Palette::ink, this);
    label->setText(sentLabel(sent_));
    line->addWidget(label);
    line->addStretch(1);
    column->addLayout(line);

    // A missing flag counts as not edited, and then neither the note nor the toggle is built.
    const bool edited = sent_ && sent_->editedInGmail.value_or(false);
    if (edited) {
        QLabel* note = PaletteWidgets::text(QStringLiteral("draft-sent-edited"), Fonts::system(12), Palette::mutedInk, this);
        note->setText(tr("Edited in Gmail before sending."));
        column->addWidget(note);
    }
    if (edited && !sent_->body.value_or(QString()).isEmpty()) {
        toggle_ = new QPushButton(tr("What was sent"), this);
        toggle_->setObjectName(QStringLiteral("draft-sent-toggle"));
        toggle_->setFlat(true);
        toggle_->setCursor(Qt::PointingHandCursor);
        toggle_->setFont(Fonts::system(12, QFont::DemiBold));
        connect(toggle_, &QPushButton::clicked, this, &DraftSentHeader::toggleSentText);
        column->addWidget(toggle_, 0, Qt::AlignLeft);
        // The text Gmail sent is outside text: plain, selectable, never read as HTML.
        body_ = PaletteWidgets::text(QStringLiteral("draft-sent-body"), Fonts::system(13), Palette::headingInk, this);
        body_->setText(*sent_->body);
        body_->setWordWrap(true);
        body_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        // Clipped while it unfolds, the text shows from its first line down.
        body_->setAlignment(Qt::AlignLeading | Qt::AlignTop);
        body_->hide();
        column->addWidget(body_);
        fold_ = new QVariantAnimation(this);
        fold_->setDuration(sentTextFoldMilliseconds);
        fold_->setEasingCurve(Easing::easeInOut());
        connect(fold_, &QVariantAnimation::valueChanged, this, [this](const QVariant& shown) { reveal(shown.toReal()); });
        connect(fold_, &QVariantAnimation::finished, this, &DraftSentHeader::settleFold);
    }
    connect(&Appearance::shared(), &Appearance::changed, this, &DraftSentHeader::restyle);
    restyle();
}

QString DraftSentHeader::sentLabel(const std::optional<AssetDraftSent>& sent)
{
    // A missing sending, a missing time and a time that does not parse all end as nullopt, which
    // gives the label without a date.
    const std::optional<Timestamp> at = sent && sent->sentAt ? parseServerDate(*sent->sentAt) : std::nullopt;
    if (!at)
        return tr("Sent from Gmail");
    return tr("Sent from Gmail on ") +
           date_formatter::abbreviatedDateShortTime(*at, QTimeZone::systemTimeZone(), QLocale::system());
}

void DraftSentHeader::toggleSentText()
{
    if (!body_)
        return;
    showsSentText_ = !showsSentText_;
    toggle_->setText(showsSentText_ ? tr("Hide what was sent") : tr("What was sent"));
    const qreal target = showsSentText_ ? 1 : 0;
    // A fold turned back halfway returns from where it got to.
    const qreal from = isFolding() ? fold_->currentValue().toReal() : 1 - target;
    // Stopping midway does not emit finished, so settleFold is not run and the existing effect
    // serves the reversed fold.
    fold_->stop();
    if (MotionPreference::shared().reduceMotion()) {
        settleFold();
        return;
    }
    const QMargins margins = layout()->contentsMargins();
    const int width = this->width() - margins.left() - margins.right();
    // The body spans the column inside its margins, so its wrapped height is asked for that width.
    // Before the header has a width, the size hint stands in.
    unfoldedHeight_ = width > 0 ? body_->heightForWidth(width) : body_->sizeHint().height();
    if (!fade_) {
        fade_ = new QGraphicsOpacityEffect(body_);
        body_->setGraphicsEffect(fade_);
    }
    // The starting height and opacity are set before the body is shown, otherwise it could appear
    // at full size for a moment.
    reveal(from);
    body_->show();
    fold_->setStartValue(from);
    fold_->setEndValue(target);
    fold_->start();
}

bool DraftSentHeader::isFolding() const
{
    return fold_ && fold_->state() == QAbstractAnimation::Running;
}

// The text fades in as the box grows to it, and out as it shrinks away.
void DraftSentHeader::reveal(qreal shown)
{
    body_->setMaximumHeight(qRound(shown * unfoldedHeight_));
    if (fade_)
        fade_->setOpacity(shown);
}

void DraftSentHeader::settleFold()
{
    // Removing the effect also deletes it, so fade_ must be cleared with it; the next fold then
    // makes a new one.
    body_->setGraphicsEffect(nullptr);
    fade_ = nullptr;
    // Without the cap the settled text can grow when a narrower window wraps it into more lines.
    body_->setMaximumHeight(QWIDGETSIZE_MAX);
    body_->setVisible(showsSentText_);
}

void DraftSentHeader::restyle()
{
    // The style sheets hold colours as fixed text and must be written again for a new palette;
    // paintEvent reads its colour at each paint, so update() is enough for the background.
    if (toggle_) {
        toggle_->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; background: transparent; padding: 0; }")
                                   .arg(Palette::accent().name()));
    }
    if (body_)
        body_->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 8px; padding: 8px; }")
                                 .arg(Palette::headingInk().name(), Palette::cardBackground().name()));
    update();
}

void DraftSentHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QColor fill = Palette::brightGreen();
    fill.setAlphaF(0.08);
    painter.fillRect(rect(), fill);
}

} // namespace keldra
