#include "memories/views/MacMemoriesEmptyView.h"

#include "app/AppState.h"
#include "app/MacWindowDefaults.h"
#include "ui/MacScreenPlaceholder.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace keldra {

MacMemoriesEmptyView::MacMemoriesEmptyView(Defaults& defaults, AppState& appState, QWidget* parent)
    : QWidget(parent)
    , defaults_(defaults)
{
    QVBoxLayout* layout = MacScreenPlaceholder::centredText(*this, tr("Memories"));
    layout->setStretch(0, 0);
    layout->insertStretch(0, 1);
    auto* record = new QPushButton(tr("Record"), this);
    record->setObjectName(QStringLiteral("memories-record"));
    record->setAccessibleName(QStringLiteral("memories-record"));
    connect(record, &QPushButton::clicked, this, [&appState] { appState.startRecording(std::nullopt); });
    layout->addSpacing(12);
    layout->addWidget(record, 0, Qt::AlignHCenter);
    layout->addStretch(1);
}

QString MacMemoriesEmptyView::selectedModelId() const
{
    return mac_window_defaults::selectedChatModel.read(defaults_);
}

void MacMemoriesEmptyView::setSelectedModelId(const QString& modelId)
{
    mac_window_defaults::selectedChatModel.write(defaults_, modelId);
}

} // namespace keldra
