/*
 * Draws three segments on a rounded track and tracks the selection in two forms: selected_ is the
 * choice and changes at once, shown_ is how far each segment looks selected. A click goes through
 * choose, which eases shown_ towards the choice, while setSelected jumps there; both emit
 * selectedChanged, and neither does so for the tab already selected. applyColors turns both forms
 * into colours, so it has to run after each change of them.
 */
#include "recording/views/MacRecordingTabBar.h"

#include "recording/views/RecordingScreenStyle.h"
#include "ui/Appearance.h"
#include "ui/Easing.h"
#include "ui/Fonts.h"
#include "ui/Motion.h"
#include "ui/Symbols.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace keldra {

namespace {

struct SegmentLook {
    const char* symbol;
    const char* title;
};

SegmentLook segmentLook(MacRecordingTab tab)
{
    switch (tab) {
    case MacRecordingTab::transcript:
        return {"mic.fill", "Transcription"};
    case MacRecordingTab::summary:
        return {"sparkles", "Summary"};
    case MacRecordingTab::notes:
        return {"pencil.line", "Notes"};
    }
    // Reached only with a value outside the cases above; both pointers are then null.
    return {};
}

} // namespace

MacRecordingTabBar::MacRecordingTabBar(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("recording-tab-bar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(4);
    for (const MacRecordingTab tab : mac_recording_tab::allCases) {
        const SegmentLook look = segmentLook(tab);
        auto* segment = recording_style::plainButton(
            QStringLiteral("recording-tab-") + mac_recording_tab::toRaw(tab), tr(look.title),
            Fonts::system(13, QFont::Medium), this);
        segment->setIconSize(QSize(12, 12));
        auto* shadow = new QGraphicsDropShadowEffect(segment);
        shadow->setBlurRadius(4);
        shadow->setOffset(0, 1);
        segment->setGraphicsEffect(shadow);
        connect(segment, &QPushButton::clicked, this, [this, tab] { choose(tab); });
        row->addWidget(segment);
        // The tab's value is the index here and in shown_, so the tabs have to number 0 to 2; a
        // further tab needs both arrays widened.
        segments_[std::size_t(tab)] = segment;
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&Appearance::shared(), &Appearance::changed, this, &MacRecordingTabBar::applyColors);
    applyColors();
}

void MacRecordingTabBar::setSelected(MacRecordingTab tab)
{
    if (tab == selected_)
        return;
    // A running ease has to stop first, or its next step would overwrite the values set below.
    motion::stop(this, "selection");
    selected_ = tab;
    for (const MacRecordingTab each : mac_recording_tab::allCases)
        shown_[std::size_t(each)] = each == tab ? 1 : 0;
    applyColors();
    emit selectedChanged(tab);
}

void MacRecordingTabBar::choose(MacRecordingTab tab)
{
    if (tab == selected_)
        return;
    selected_ = tab;
    // Starts from what is on screen, so a click during an ease does not jump: with shown_ at {0.4,
    // 0.6, 0} and the third tab clicked, the values head from there to {0, 0, 1}.
    const std::array<qreal, 3> from = shown_;
    motion::animate(this, "selection", motion::quick, Easing::easeInOut(), [this, from](qreal progress) {
        for (const MacRecordingTab each : mac_recording_tab::allCases) {
            const std::size_t index = std::size_t(each);
            shown_[index] = motion::between(from[index], each == selected_ ? 1 : 0, progress);
        }
        applyColors();
    });
    // Sent without waiting for the ease to end; selected() already returns the new tab.
    emit selectedChanged(tab);
}

QPushButton* MacRecordingTabBar::segment(MacRecordingTab tab) const
{
    return segments_[std::size_t(tab)];
}

void MacRecordingTabBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath track;
    track.addRoundedRect(QRectF(rect()), 10, 10);
    painter.fillPath(track, recording_style::track().current());
}

void MacRecordingTabBar::applyColors()
{
    for (const MacRecordingTab tab : mac_recording_tab::allCases) {
        QPushButton* segment = segments_[std::size_t(tab)];
        const bool selected = tab == selected_;
        const qreal shown = shown_[std::size_t(tab)];
        const QColor text =
            motion::between(recording_style::secondaryText().current(), recording_style::accent().current(), shown);
        // From the fill's own colour at no opacity, so that it never passes through a darker one.
        const QColor raised = recording_style::selectedTabBackground().current();
        QColor clear = raised;
        clear.setAlpha(0);
        const QColor fill = motion::between(clear, raised, shown);
        recording_style::stylePlainButton(*segment, text, fill, QColor(Qt::transparent), 7, 14, 7);
        segment->setIcon(Symbols::icon(QString::fromLatin1(segmentLook(tab).symbol), 12, text));
        // The checked state follows the choice itself, so it does not wait for the colours to
        // arrive.
        segment->setChecked(selected);
        // The cast relies on the constructor having given each segment this kind of effect.
        auto* shadow = static_cast<QGraphicsDropShadowEffect*>(segment->graphicsEffect());
        shadow->setColor(motion::between(QColor(0, 0, 0, 0), QColor(0, 0, 0, 15), shown));
    }
    update();
}

} // namespace keldra
