#include "recording/views/MacRecordingTimer.h"

#include "recording/RecordingViewModel.h"
#include "ui/Appearance.h"
#include "ui/Palette.h"

#include <QFontDatabase>

namespace keldra {

MacRecordingTimer::MacRecordingTimer(RecordingViewModel& viewModel, QWidget* parent)
    : QLabel(parent)
    , viewModel_(viewModel)
{
    setObjectName(QStringLiteral("recording-timer"));
    setTextFormat(Qt::PlainText);
    // The fixed-pitch face gives every digit one width.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(22);
    font.setWeight(QFont::Bold);
    setFont(font);
    setAlignment(Qt::AlignCenter);
    connect(&viewModel_, &RecordingViewModel::durationChanged, this, &MacRecordingTimer::refresh);
    connect(&Appearance::shared(), &Appearance::changed, this, &MacRecordingTimer::applyColors);
    applyColors();
    refresh();
}

void MacRecordingTimer::refresh()
{
    setText(viewModel_.elapsedText());
}

void MacRecordingTimer::applyColors()
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, Palette::headingInk());
    setPalette(palette);
}

} // namespace keldra
