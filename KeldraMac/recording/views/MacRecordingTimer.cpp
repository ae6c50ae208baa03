/*
 * Mirrors the recording's elapsed time in a label: each durationChanged copies the view model's
 * text into it, while an appearance change only recolours it.
 */
#include "recording/views/MacRecordingTimer.h"

#include "recording/RecordingViewModel.h"
#include "ui/Appearance.h"
#include "ui/Palette.h"

#include <QFontDatabase>

namespace keldra {

namespace {

QFont timerFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Replaces the size that the system's fixed font brings with it.
    font.setPixelSize(22);
    font.setWeight(QFont::Bold);
    return font;
}

} // namespace

MacRecordingTimer::MacRecordingTimer(RecordingViewModel& viewModel, QWidget* parent)
    : EqualDigitsLabel(QStringLiteral("recording-timer"), timerFont(), parent)
    , viewModel_(viewModel)
{
    setAlignment(Qt::AlignCenter);
    connect(&viewModel_, &RecordingViewModel::durationChanged, this, &MacRecordingTimer::refresh);
    connect(&Appearance::shared(), &Appearance::changed, this, &MacRecordingTimer::applyColors);
    applyColors();
    // Shows the current time at once, before the first durationChanged.
    refresh();
}

void MacRecordingTimer::refresh()
{
    setText(viewModel_.elapsedText());
}

void MacRecordingTimer::applyColors()
{
    // Changes a copy of the label's own palette, so its other colour roles stay as they are.
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, Palette::headingInk());
    setPalette(palette);
}

} // namespace keldra
