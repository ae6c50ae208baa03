#include "work/views/MacWorkListView.h"

#include "ui/MacScreenPlaceholder.h"

namespace keldra {

MacWorkListView::MacWorkListView(const MacViewEnvironment&, QWidget* parent)
    : QWidget(parent)
{
    MacScreenPlaceholder::listTitle(*this, tr("Work"));
}

} // namespace keldra
