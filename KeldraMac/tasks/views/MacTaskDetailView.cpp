#include "tasks/views/MacTaskDetailView.h"

#include "app/MacTabSession.h"
#include "ui/MacScreenPlaceholder.h"

namespace keldra {

MacTaskDetailView::MacTaskDetailView(QString taskId, QString tabId, std::shared_ptr<MacTabSession> session,
                                     QWidget* parent)
    : QWidget(parent)
    , taskId_(std::move(taskId))
    , tabId_(std::move(tabId))
    , session_(std::move(session))
{
    MacScreenPlaceholder::centredText(*this, tr("Task"));
}

} // namespace keldra
