/*
 * Shows one found email as two or three lines of text and emits opened with the email when it is
 * clicked or when Return, Enter or Space is pressed on it. The texts are set once, in the
 * constructor; after that hover, focus and appearance changes affect just the colours and the
 * highlight behind the labels.
 */
#include "launcher/views/LauncherEmailRow.h"

#include "core/Clock.h"
#include "email/EmailLabels.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/Palette.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace keldra {

LauncherEmailRow::LauncherEmailRow(EmailSearchItem item, bool showAccount, QWidget* parent)
    : QFrame(parent)
    , item_(std::move(item))
    , subject_(Labels::plainText(QStringLiteral("launcher-email-subject"), Fonts::system(13, QFont::DemiBold), this))
    , sender_(Labels::plainText(QStringLiteral("launcher-email-sender"), Fonts::system(12), this))
    , snippet_(Labels::plainText(QStringLiteral("launcher-email-snippet"), Fonts::system(12), this))
{
    setObjectName(QStringLiteral("launcher-email-row"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(item_.subject);
    const QString subject = item_.subject.trimmed().isEmpty() ? tr("(No subject)") : item_.subject;
    subject_->setText(subject);
    QStringList sender{emailSenderName(item_.from)};
    // Worked out against the time the row is made; the text isn't refreshed while the row stays on
    // screen.
    const QString date = emailListDate(item_.date, Clock::system().now());
    if (!date.isEmpty())
        sender << date;
    if (showAccount && !item_.accountEmail.isEmpty())
        sender << item_.accountEmail;
    // Joining just the parts that exist avoids stray separators: without a date the line reads as
    // sender · account.
    sender_->setText(sender.join(QStringLiteral(" · ")));
    snippet_->setText(item_.snippet);
    for (QLabel* label : {subject_, sender_, snippet_}) {
        // Lets clicks on the text reach the row itself, which handles the release.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->setMinimumWidth(0);
        // The text's width is ignored in the layout, so a long subject can't force the row wider
        // than its list.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    // A hidden label takes no space in the layout, so the row gets shorter without a snippet.
    snippet_->setVisible(!item_.snippet.isEmpty());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(2);
    layout->addWidget(subject_);
    layout->addWidget(sender_);
    layout->addWidget(snippet_);
    connect(&Appearance::shared(), &Appearance::changed, this, &LauncherEmailRow::applyColors);
    applyColors();
}

void LauncherEmailRow::applyColors()
{
    Labels::setTextColor(*subject_, Palette::strongText());
    Labels::setTextColor(*sender_, Palette::mutedInk());
    Labels::setTextColor(*snippet_, Palette::faintInk());
    update();
}

void LauncherEmailRow::mouseReleaseEvent(QMouseEvent* event)
{
    // Opens on release, and just inside the row, so pressing and then dragging off cancels the
    // click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit opened(item_);
    QFrame::mouseReleaseEvent(event);
}

void LauncherEmailRow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        emit opened(item_);
        // The key stops here; other keys go to the base class, which lets them pass on to the
        // parent.
        return;
    }
    QFrame::keyPressEvent(event);
}

void LauncherEmailRow::enterEvent(QEnterEvent* event)
{
    hovered_ = true;
    update();
    QFrame::enterEvent(event);
}

void LauncherEmailRow::leaveEvent(QEvent* event)
{
    hovered_ = false;
    update();
    QFrame::leaveEvent(event);
}

// Nothing is stored for focus: paintEvent asks hasFocus, so gaining or losing it needs a repaint.
void LauncherEmailRow::focusInEvent(QFocusEvent* event)
{
    update();
    QFrame::focusInEvent(event);
}

void LauncherEmailRow::focusOutEvent(QFocusEvent* event)
{
    update();
    QFrame::focusOutEvent(event);
}

// The labels are child widgets and are drawn over this fill. The inset leaves a gap between
// neighbouring rows: a row of 300 by 60 gets a highlight of 296 by 58.
void LauncherEmailRow::paintEvent(QPaintEvent*)
{
    if (!hovered_ && !hasFocus())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(2, 1, -2, -1), 8, 8);
    painter.fillPath(path, Palette::highlightFill());
}

} // namespace keldra
