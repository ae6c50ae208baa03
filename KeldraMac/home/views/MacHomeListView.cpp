#include "home/views/MacHomeListView.h"

#include "ui/MacScreenPlaceholder.h"

namespace keldra {

MacHomeListView::MacHomeListView(QWidget* parent)
    : QWidget(parent)
{
    MacScreenPlaceholder::listTitle(*this, tr("Home"));
}

} // namespace keldra
