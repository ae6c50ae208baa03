#include "people/views/MacPersonDetailView.h"

#include "ui/MacScreenPlaceholder.h"

namespace keldra {

MacPersonDetailView::MacPersonDetailView(QString address, QWidget* parent)
    : QWidget(parent)
    , address_(std::move(address))
{
    MacScreenPlaceholder::centredText(*this, address_.isEmpty() ? tr("Person") : address_);
}

} // namespace keldra
