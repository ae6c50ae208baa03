#include "home/views/MacDigestDetailView.h"

#include "ui/MacScreenPlaceholder.h"

namespace keldra {

MacDigestDetailView::MacDigestDetailView(QString date, QString tabId, QWidget* parent)
    : QWidget(parent)
    , date_(std::move(date))
    , tabId_(std::move(tabId))
{
    MacScreenPlaceholder::centredText(*this, tr("Digest"));
}

} // namespace keldra
