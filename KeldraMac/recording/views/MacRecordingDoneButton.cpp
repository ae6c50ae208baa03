/*
 * Keeps a Done button in step with the recording: each durationChanged runs refresh, which shows
 * or hides the button by isOffered, and a click runs the action handed in.
 */
#include "recording/views/MacRecordingDoneButton.h"

#include "recording/RecordingViewModel.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"

#include <cmath>

namespace keldra {

MacRecordingDoneButton::MacRecordingDoneButton(RecordingViewModel& viewModel, std::function<void()> action,
                                               QWidget* parent)
    : QPushButton(tr("Done"), parent)
    , viewModel_(viewModel)
{
    setObjectName(QStringLiteral("recording-done"));
    setFont(Fonts::system(12, QFont::DemiBold));
    setIconSize(QSize(11, 11));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The connection owns the action; an empty one makes a click do nothing.
    connect(this, &QPushButton::clicked, this, [action = std::move(action)] {
        if (action)
            action();
    });
    connect(&viewModel_, &RecordingViewModel::durationChanged, this, &MacRecordingDoneButton::refresh);
    connect(&Appearance::shared(), &Appearance::changed, this, &MacRecordingDoneButton::applyColors);
    applyColors();
    // Settles the visibility for the duration the recording already has, without waiting for the
    // next durationChanged.
    refresh();
}

bool MacRecordingDoneButton::isOffered(double duration)
{
    // The limit itself is not enough: 5.0 gives false, 5.1 true. Infinity would pass the
    // comparison, hence the test before it.
    return std::isfinite(duration) && duration > minimumDuration;
}

void MacRecordingDoneButton::refresh()
{
    // Shown only inside its screen: a button without a parent would open as a window of its own.
    if (!isOffered(viewModel_.duration()))
        hide();
    else if (parentWidget())
        show();
}

void MacRecordingDoneButton::applyColors()
{
    setIcon(Symbols::icon(QStringLiteral("checkmark"), 11, Qt::white));
    const QColor accent = Palette::accent();
    setStyleSheet(QStringLiteral("QPushButton { color: white; background: %1; border: none; border-radius: 13px;"
                                 " padding: 6px 14px; }")
                      .arg(accent.name()));
}

} // namespace keldra
