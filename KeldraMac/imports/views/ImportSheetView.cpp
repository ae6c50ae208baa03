#include "imports/views/ImportSheetView.h"

#include "ui/Fonts.h"
#include "ui/Labels.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace keldra {

ImportSheetView::ImportSheetView(ImportCoordinator& coordinator, std::vector<WorkspaceItem> workspaces,
                                 QWidget* parent)
    : QWidget(parent)
    , coordinator_(coordinator)
    , workspaces_(std::move(workspaces))
{
    QLabel* title = Labels::plainText(QStringLiteral("import-title"), Fonts::named(QStringLiteral("Charter-Bold"), 20),
                                      this);
    title->setText(tr("Import"));

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* close = buttons->addButton(tr("Close"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("import-close"));
    connect(close, &QPushButton::clicked, this, &ImportSheetView::closeRequested);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->addWidget(title);
    layout->addStretch(1);
    layout->addWidget(buttons);
}

} // namespace keldra
