/*
 * Shows a one-line banner naming the Thread that an update goes to. The full sentence stays in
 * text_, while the label holds a copy cut to the current width and made again at each resize.
 * Screen readers get the full sentence from the banner's own name, so cutting the label costs them
 * nothing.
 */
#include "threads/views/ThreadUpdateNoteBanner.h"

#include "app/AccountState.h"
#include "ui/AccessibilityHiding.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace keldra {

namespace {

constexpr qreal noteBannerWashOpacity = 0.06;

// The subject "Budget" gives "Update to Budget"; an empty one gives "Update to this Thread".
QString noteBannerText(const QString& subject)
{
    return QStringLiteral("Update to ") + (subject.isEmpty() ? QStringLiteral("this Thread") : subject);
}

} // namespace

ThreadUpdateNoteBanner::ThreadUpdateNoteBanner(QString threadSubject, QWidget* parent)
    : QWidget(parent), text_(noteBannerText(threadSubject))
{
    setObjectName(QStringLiteral("thread-update-banner"));
    // Read as one element: the symbol says nothing the text does not.
    setAccessibleName(text_);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(6);
    QLabel* icon = PaletteWidgets::symbol(QStringLiteral("square.and.pencil"), 12, Palette::headingInk, this);
    icon->setAccessibleName(QString());
    row->addWidget(icon);
    label_ = Labels::plainText(QStringLiteral("thread-update-banner-text"), Fonts::system(13, QFont::Medium), this);
    // One line: a long subject ends in an ellipsis rather than widening the screen.
    label_->setMinimumWidth(1);
    label_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    PaletteWidgets::followTextColour(*label_, Palette::headingInk);
    label_->setText(text_);
    row->addWidget(label_, 1);
    // Its parts are read only through the banner's name.
    accessibility::setHidden(icon, true);
    accessibility::setHidden(label_, true);
}

// Gives null when the account holds no note for this memory, so the caller must check before
// placing the banner. Otherwise the parent owns the new widget, or the caller does if the parent
// is null.
ThreadUpdateNoteBanner* ThreadUpdateNoteBanner::forMemory(const AccountState& account, const QString& memoryId,
                                                          QWidget* parent)
{
    const auto& notes = account.threadUpdateNotes();
    const auto found = notes.find(memoryId);
    if (found == notes.end())
        return nullptr;
    return new ThreadUpdateNoteBanner(found->second, parent);
}

// Cuts from text_, not from the label's current text: once shortened, that could not grow back
// when the banner widens.
void ThreadUpdateNoteBanner::elide()
{
    label_->setText(label_->fontMetrics().elidedText(text_, Qt::ElideRight, label_->contentsRect().width()));
}

void ThreadUpdateNoteBanner::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    elide();
}

void ThreadUpdateNoteBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QColor wash = Palette::headingInk();
    wash.setAlphaF(noteBannerWashOpacity);
    painter.fillRect(rect(), wash);
}

} // namespace keldra
