#include "home/views/MacHomeLandingView.h"

#include "ui/MacScreenPlaceholder.h"

namespace keldra {

MacHomeLandingView::MacHomeLandingView(QWidget* parent)
    : QWidget(parent)
{
    MacScreenPlaceholder::centredText(*this, tr("Home"));
}

} // namespace keldra
