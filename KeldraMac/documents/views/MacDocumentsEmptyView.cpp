#include "documents/views/MacDocumentsEmptyView.h"

#include "ui/MacScreenPlaceholder.h"

namespace keldra {

MacDocumentsEmptyView::MacDocumentsEmptyView(QWidget* parent)
    : QWidget(parent)
{
    MacScreenPlaceholder::centredText(*this, tr("Documents"));
}

} // namespace keldra
