#include "memories/views/MacMemoriesListView.h"

#include "ui/MacScreenPlaceholder.h"

namespace keldra {

MacMemoriesListView::MacMemoriesListView(QWidget* parent)
    : QWidget(parent)
{
    MacScreenPlaceholder::listTitle(*this, tr("Memories"));
}

} // namespace keldra
