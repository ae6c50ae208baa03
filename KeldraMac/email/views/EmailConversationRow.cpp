/*
 * Draws one message of a conversation as a clickable header above a body that is swapped in place.
 * A click on the header goes through setExpanded to renderBody, which discards the old body and
 * builds the one that fits expanded_ and the message's text. A change of appearance goes through
 * restyle, which replaces the header but spares an expanded body. header_ and body_ point at the
 * widgets currently in layout_, so whatever replaces one has to update its pointer too.
 */
#include "email/views/EmailConversationRow.h"

#include "core/Clock.h"
#include "email/EmailLabels.h"
#include "email/views/EmailBodyView.h"
#include "email/views/EmailDetailParts.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/LineLimitedLabel.h"
#include "ui/Palette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace keldra {

namespace {

// The labels lie inside a button, which gives the row its click and keyboard handling. Each label
// is transparent to the mouse, so presses and the cursor belong to the button under it.
QWidget* conversationHeader(const EmailConversationMessage& message, QWidget* parent)
{
    auto* header = new QPushButton(parent);
    header->setObjectName(QStringLiteral("emailConversationHeader"));
    header->setFlat(true);
    header->setCursor(Qt::PointingHandCursor);
    header->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; text-align: left; }"));
    header->setAccessibleName(emailSenderName(message.from));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto* sender = EmailDetailParts::text(emailSenderName(message.from), Fonts::system(13, QFont::DemiBold),
                                          Palette::labelGrey(), header);
    sender->setWordWrap(false);
    sender->setObjectName(QStringLiteral("emailConversationSender"));
    sender->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(sender, 0, Qt::AlignBaseline);
    if (message.isMatch) {
        auto* badge = EmailDetailParts::text(QStringLiteral("This email"), Fonts::system(10, QFont::DemiBold), Qt::white, header);
        badge->setObjectName(QStringLiteral("emailThisEmailBadge"));
        badge->setWordWrap(false);
        badge->setAttribute(Qt::WA_TransparentForMouseEvents);
        // A capsule: the corners take half the height of the text and its padding.
        const int height = badge->fontMetrics().height() + 2 * 2;
        // The 2 * 2 above is the 2px top and bottom padding set here, so the two have to change
        // together. A font height of 13 gives 17, and the integer division a radius of 8.
        badge->setStyleSheet(QStringLiteral("QLabel { color: white; background: %1; border-radius: %2px; padding: 2px 6px; }")
                                 .arg(Palette::accent().name())
                                 .arg(height / 2));
        row->addWidget(badge, 0, Qt::AlignBaseline);
    }
    row->addStretch(1);
    auto* date = EmailDetailParts::text(emailListDate(message.date, Clock::system().now()), Fonts::system(11),
                                        Palette::faintInk(), header);
    date->setWordWrap(false);
    date->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(date, 0, Qt::AlignBaseline);
    // QPushButton sizes itself by its own text and icon, not by a layout inside it; without this
    // minimum the textless button could be lower than the sender's name.
    header->setMinimumHeight(sender->sizeHint().height());
    return header;
}

} // namespace

EmailConversationRow::EmailConversationRow(EmailConversationMessage message, bool expanded, QWidget* parent)
    : QWidget(parent)
    , message_(std::move(message))
    , expanded_(expanded)
    , layout_(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("emailConversationRow"));
    layout_->setContentsMargins(16, 8, 16, 8);
    layout_->setSpacing(4);
    layout_->addWidget(header());
    renderBody();
    connect(&Appearance::shared(), &Appearance::changed, this, &EmailConversationRow::restyle);
}

QWidget* EmailConversationRow::header()
{
    auto* header = conversationHeader(message_, this);
    // The cast holds because conversationHeader always creates a QPushButton. The caller has to
    // place the result in layout_.
    connect(static_cast<QPushButton*>(header), &QPushButton::clicked, this, [this] { setExpanded(!expanded_); });
    header_ = header;
    return header;
}

// In place, so that an expanded message keeps what the reader opened in it; its body restyles itself.
void EmailConversationRow::restyle()
{
    // header() overwrites header_, so the old one is taken first. replaceWidget puts the new
    // header in the same place above the body and hands back the old layout item, which the caller
    // must delete; the widget itself is let go separately.
    QWidget* old = header_;
    delete layout_->replaceWidget(old, header());
    old->hide();
    old->setParent(nullptr);
    old->deleteLater();
    // A preview or the "No text to show." line has its colour fixed when built and holds nothing
    // the reader opened, so it is simply built again.
    if (!expanded_ || !message_.body) {
        renderBody();
        return;
    }
    if (auto* shortened = body_->findChild<QLabel*>(QStringLiteral("emailConversationShortened")))
        Labels::setTextColor(*shortened, Palette::faintInk());
    update();
}

void EmailConversationRow::setExpanded(bool expanded)
{
    // Building the body again for an unchanged state would lose what the reader opened in it.
    if (expanded == expanded_)
        return;
    expanded_ = expanded;
    renderBody();
}

void EmailConversationRow::renderBody()
{
    if (body_) {
        body_->hide();
        layout_->removeWidget(body_);
        body_->deleteLater();
    }
    // Cleared before the early return, since a folded message without text has no body at all;
    // expanded, it says so in a line.
    body_ = nullptr;
    if (!message_.body && !expanded_)
        return;
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    if (!message_.body) {
        column->addWidget(EmailDetailParts::text(QStringLiteral("No text to show."), Fonts::system(13), Palette::faintInk(), body));
    } else if (expanded_) {
        column->addWidget(new EmailBodyView(*message_.body, message_.format, {}, std::nullopt, true, body));
        if (message_.truncated) {
            QLabel* shortened = EmailDetailParts::text(QStringLiteral("Shortened."), Fonts::system(11), Palette::faintInk(), body);
            shortened->setObjectName(QStringLiteral("emailConversationShortened"));
            column->addWidget(shortened);
        }
    } else {
        auto* preview = new LineLimitedLabel(2, body);
        preview->setObjectName(QStringLiteral("emailConversationPreview"));
        preview->setFont(Fonts::system(13));
        Labels::setTextColor(*preview, Palette::mutedInk());
        preview->setFullText(*message_.body);
        column->addWidget(preview);
    }
    body_ = body;
    layout_->addWidget(body);
}

void EmailConversationRow::paintEvent(QPaintEvent*)
{
    // The palette is read on each paint, so restyle only has to call update() to renew this tint.
    if (!message_.isMatch)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), Palette::mutedSurface());
}

} // namespace keldra
