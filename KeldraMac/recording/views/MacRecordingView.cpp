#include "recording/views/MacRecordingView.h"

#include "ui/MacScreenPlaceholder.h"

namespace keldra {

MacRecordingView::MacRecordingView(bool isActive, QWidget* parent)
    : QWidget(parent)
    , isActive_(isActive)
{
    MacScreenPlaceholder::centredText(*this, tr("Recording"));
}

} // namespace keldra
