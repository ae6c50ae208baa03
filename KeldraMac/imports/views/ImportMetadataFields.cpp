#include "imports/views/ImportMetadataFields.h"

#include "imports/views/ImportComponents.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace keldra {

namespace {

QWidget* kindPills(ImportKind current, const std::vector<ImportKind>& kinds, ImportMetadataFields& fields)
{
    auto* row = new QWidget(&fields);
    row->setObjectName(QStringLiteral("import-kind"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    for (const ImportKind kind : kinds) {
        auto* pill = new QPushButton(Symbols::icon(import_components::kindSymbol(kind), 13, Palette::accent()),
                                     importKindTitle(kind), row);
        pill->setObjectName(QStringLiteral("import-kind-") + rawValue(kind));
        pill->setAccessibleName(importKindTitle(kind));
        pill->setCheckable(true);
        pill->setChecked(kind == current);
        // Toggled, not clicked: a screen reader toggles a pill, which clicks nothing. A chosen pill
        // stays chosen.
        QObject::connect(pill, &QPushButton::toggled, &fields, [&fields, kind, pill](bool checked) {
            if (!checked) {
                const QSignalBlocker quiet(pill);
                pill->setChecked(true);
                return;
            }
            emit fields.kindChosen(kind);
        });
        layout->addWidget(pill);
    }
    layout->addStretch(1);
    return row;
}

} // namespace

QString importKindTitle(ImportKind kind)
{
    switch (kind) {
    case ImportKind::audio:
        return QStringLiteral("Recording");
    case ImportKind::notes:
        return QStringLiteral("Notes");
    case ImportKind::transcript:
        break;
    }
    return QStringLiteral("Transcription");
}

ImportMetadataFields::ImportMetadataFields(const QString& title, std::optional<QString> workspaceId, ImportKind kind,
                                           const std::vector<ImportKind>& kinds,
                                           const std::vector<WorkspaceItem>& workspaces, QWidget* parent)
    : QWidget(parent)
    , title_(new QLineEdit(title, this))
    , workspace_(new QComboBox(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    layout->addWidget(import_components::sectionLabel(QStringLiteral("Title"), this));
    title_->setObjectName(QStringLiteral("import-title"));
    title_->setAccessibleName(QStringLiteral("Title"));
    title_->setPlaceholderText(QStringLiteral("Title"));
    title_->setFont(Fonts::named(QStringLiteral("Charter-Roman"), 15));
    layout->addWidget(title_);
    connect(title_, &QLineEdit::textEdited, this, &ImportMetadataFields::titleEdited);
    connect(title_, &QLineEdit::returnPressed, this, &ImportMetadataFields::titleCommitted);

    if (kinds.size() >= 2) {
        layout->addWidget(import_components::sectionLabel(QStringLiteral("Import as"), this));
        layout->addWidget(kindPills(kind, kinds, *this));
    }

    auto* row = new QHBoxLayout;
    row->addWidget(import_components::sectionLabel(QStringLiteral("Workspace"), this));
    row->addStretch(1);
    workspace_->setObjectName(QStringLiteral("import-workspace"));
    workspace_->setAccessibleName(QStringLiteral("Workspace"));
    workspace_->addItem(QStringLiteral("None"));
    for (const WorkspaceItem& workspace : workspaces)
        workspace_->addItem(workspace.name, workspace.id);
    const int chosen = workspaceId ? workspace_->findData(*workspaceId) : 0;
    workspace_->setCurrentIndex(std::max(chosen, 0));
    connect(workspace_, &QComboBox::activated, this, [this](int index) {
        const QVariant id = workspace_->itemData(index);
        emit workspaceChosen(id.isValid() ? std::optional<QString>(id.toString()) : std::nullopt);
    });
    row->addWidget(workspace_);
    layout->addLayout(row);
}

QString ImportMetadataFields::title() const
{
    return title_->text();
}

void ImportMetadataFields::setTitle(const QString& title)
{
    if (title_->text() != title)
        title_->setText(title);
}

} // namespace keldra
