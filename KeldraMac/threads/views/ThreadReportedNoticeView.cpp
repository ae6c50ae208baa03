#include "threads/views/ThreadReportedNoticeView.h"

#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/Palette.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace keldra {

namespace {

constexpr int noticePadding = 14;
constexpr qreal noticeRadius = 12;

} // namespace

ThreadReportedNoticeView::ThreadReportedNoticeView(QString note, bool isWorking, std::function<void()> onStillOwed,
                                                   QWidget* parent)
    : QWidget(parent)
    , note_(Labels::plainText(QStringLiteral("thread-reported-note"), Fonts::named(QStringLiteral("Charter-Bold"), 15), this))
    , explanation_(Labels::plainText(QStringLiteral("thread-reported-explanation"), Fonts::system(13), this))
    , stillOwed_(new QPushButton(tr("Still owed"), this))
{
    setObjectName(QStringLiteral("thread-reported"));
    note_->setWordWrap(true);
    explanation_->setWordWrap(true);
    explanation_->setText(explanation);
    stillOwed_->setObjectName(QStringLiteral("thread-still-owed"));
    stillOwed_->setCursor(Qt::PointingHandCursor);
    connect(stillOwed_, &QPushButton::clicked, this, [onStillOwed = std::move(onStillOwed)] {
        if (onStillOwed)
            onStillOwed();
    });

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(noticePadding, noticePadding, noticePadding, noticePadding);
    column->setSpacing(8);
    column->addWidget(note_);
    column->addWidget(explanation_);
    column->addWidget(stillOwed_, 0, Qt::AlignLeft);

    setNote(note);
    setIsWorking(isWorking);
    connect(&Appearance::shared(), &Appearance::changed, this, &ThreadReportedNoticeView::applyColors);
    applyColors();
}

void ThreadReportedNoticeView::setNote(const QString& note)
{
    note_->setText(note);
}

void ThreadReportedNoticeView::setIsWorking(bool working)
{
    stillOwed_->setEnabled(!working);
}

void ThreadReportedNoticeView::applyColors()
{
    Labels::setTextColor(*note_, Palette::ink());
    Labels::setTextColor(*explanation_, Palette::mutedInk());
    update();
}

void ThreadReportedNoticeView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), noticeRadius, noticeRadius);
    painter.fillPath(shape, Palette::cardBackground());
    painter.setPen(QPen(Palette::cardBorder(), 1));
    painter.drawPath(shape);
}

} // namespace keldra
