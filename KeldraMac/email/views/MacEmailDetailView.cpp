#include "email/views/MacEmailDetailView.h"

#include "ui/MacScreenPlaceholder.h"

namespace keldra {

MacEmailDetailView::MacEmailDetailView(QString itemId, QString tabId, QWidget* parent)
    : QWidget(parent)
    , itemId_(std::move(itemId))
    , tabId_(std::move(tabId))
{
    MacScreenPlaceholder::centredText(*this, tr("Email"));
}

} // namespace keldra
