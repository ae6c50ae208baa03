#include "work/views/MacWorkListView.h"

#include "ui/MacScreenPlaceholder.h"

namespace keldra {

MacWorkListView::MacWorkListView(QWidget* parent)
    : QWidget(parent)
{
    MacScreenPlaceholder::listTitle(*this, tr("Work"));
}

} // namespace keldra
