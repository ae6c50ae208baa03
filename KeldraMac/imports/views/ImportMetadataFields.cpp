/*
 * Builds the title field, kind pills and workspace menu of an import and turns the user's edits
 * into signals. Values from outside come in through setTitle and showChoices and are not reported
 * back: the field reports typing only, the pills are set with their signals blocked, and the menu
 * reports only a choice that is triggered. The pills appear when there are at least two kinds to
 * choose from. The title and the menu are coloured again on each change of appearance.
 */
#include "imports/views/ImportMetadataFields.h"

#include "imports/views/ImportComponents.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/MenuPicker.h"
#include "ui/Palette.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace keldra {

namespace {

// Return submits the title and goes no further: a line edit hands the key on to its window, where a
// sheet's default button would take it too, preparing or publishing the import.
class TitleField : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // The line edit handles the key first, so returnPressed still goes out; accepting
        // afterwards overrides whatever it left on the event.
        QLineEdit::keyPressEvent(event);
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            event->accept();
    }
};

// One pill per kind, side by side. Each gets its state before its toggled signal is connected, so
// building the row reports nothing.
QWidget* kindPills(ImportKind current, const std::vector<ImportKind>& kinds, ImportMetadataFields& fields)
{
    auto* row = new QWidget(&fields);
    row->setObjectName(QStringLiteral("import-kind"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    for (const ImportKind kind : kinds) {
        auto* pill = new VantlePill(importKindTitle(kind), import_components::kindSymbol(kind), kind == current, row);
        pill->setObjectName(QStringLiteral("import-kind-") + rawValue(kind));
        pill->setAccessibleName(importKindTitle(kind));
        // Toggled, not clicked: a screen reader toggles a pill, which clicks nothing. A chosen pill
        // stays chosen.
        QObject::connect(pill, &QPushButton::toggled, &fields, [&fields, kind, pill](bool checked) {
            if (!checked) {
                // Without the blocker, checking the pill again would run this handler a second
                // time and report a choice nobody made.
                const QSignalBlocker quiet(pill);
                pill->setChecked(true);
                return;
            }
            // Only reports the choice; showChoices is what sets every pill to match a kind.
            emit fields.kindChosen(kind);
        });
        layout->addWidget(pill);
    }
    layout->addStretch(1);
    return row;
}

// A caption over its controls, 6 apart.
QBoxLayout* group(QBoxLayout& fields, const QString& caption)
{
    auto* group = new QVBoxLayout;
    group->setSpacing(6);
    // The label's parent is the widget that holds the layout, so the layout must already be set on
    // one.
    group->addWidget(import_components::sectionLabel(caption, fields.parentWidget()));
    fields.addLayout(group);
    return group;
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
    // Reached by a transcript and by a value outside the enumerators, so every path returns a
    // title.
    return QStringLiteral("Transcription");
}

ImportMetadataFields::ImportMetadataFields(const QString& title, std::optional<QString> workspaceId, ImportKind kind,
                                           const std::vector<ImportKind>& kinds,
                                           const std::vector<WorkspaceItem>& workspaces, QWidget* parent)
    : QWidget(parent)
    , title_(new TitleField(title, this))
    , workspace_(new MenuPicker(this))
    , workspaces_(new QActionGroup(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    QBoxLayout* titleGroup = group(*layout, QStringLiteral("Title"));
    title_->setObjectName(QStringLiteral("import-title"));
    title_->setAccessibleName(QStringLiteral("Title"));
    title_->setPlaceholderText(QStringLiteral("Title"));
    title_->setFont(Fonts::named(QStringLiteral("Charter-Roman"), 15));
    // The style sheet holds the colours as plain text, so it has to be written anew when they
    // change. The field is the context of the connection below, which ends with it.
    const auto frameTitle = [field = title_] {
        field->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3; border-radius: 10px;"
                                            " padding: 8px 12px; }")
                                 .arg(Palette::cardBackground().name(), Palette::ink().name(), Palette::border().name()));
    };
    frameTitle();
    connect(&Appearance::shared(), &Appearance::changed, title_, frameTitle);
    titleGroup->addWidget(title_);
    connect(title_, &QLineEdit::textEdited, this, &ImportMetadataFields::titleEdited);
    connect(title_, &QLineEdit::returnPressed, this, &ImportMetadataFields::titleCommitted);

    if (kinds.size() >= 2) {
        group(*layout, QStringLiteral("Import as"))->addWidget(kindPills(kind, kinds, *this));
    }

    auto* row = new QHBoxLayout;
    row->addWidget(import_components::sectionLabel(QStringLiteral("Workspace"), this));
    row->addStretch(1);
    workspace_->setObjectName(QStringLiteral("import-workspace"));
    workspace_->setFont(Fonts::system(13, QFont::Medium));
    const auto tintMenu = [menu = workspace_] {
        QPalette colours = menu->palette();
        for (const QPalette::ColorRole role : {QPalette::ButtonText, QPalette::Text})
            colours.setColor(role, Palette::accent());
        menu->setPalette(colours);
    };
    tintMenu();
    workspace_->setMarkColour(&Palette::accent);
    connect(&Appearance::shared(), &Appearance::changed, workspace_, tintMenu);
    auto* choices = new QMenu(workspace_);
    const auto addChoice = [&](const QString& name, const QVariant& id) {
        // The name as written on the picker's face; the menu doubles its "&".
        QAction* choice = choices->addAction(Labels::menuText(name));
        choice->setIconText(name);
        choice->setCheckable(true);
        // An invalid variant marks "None", which keeps it apart from a workspace whose id is an
        // empty string.
        choice->setData(id);
        workspaces_->addAction(choice);
    };
    // Added first and whatever the workspaces are: showChoices falls back to the front of this
    // list, which is therefore never empty.
    addChoice(QStringLiteral("None"), QVariant());
    for (const WorkspaceItem& workspace : workspaces)
        addChoice(workspace.name, workspace.id);
    workspace_->setMenu(choices);
    // Comes after the pills and the menu are built, since it looks both up.
    showChoices(workspaceId, kind);
    // Checking a choice in code does not emit triggered, so showChoices can be called from here
    // and from outside without a loop.
    connect(workspaces_, &QActionGroup::triggered, this, [this](QAction* choice) {
        const std::optional<QString> id = choice->data().isValid() ? std::optional(choice->data().toString()) : std::nullopt;
        // The picker shows the new name before the signal goes out; the kind is left out because
        // only the workspace changed.
        showChoices(id, std::nullopt);
        emit workspaceChosen(id);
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
    // Setting even an equal text would move the cursor to the end and drop the selection and the
    // undo history.
    if (title_->text() != title)
        title_->setText(title);
}

void ImportMetadataFields::showChoices(const std::optional<QString>& workspaceId, std::optional<ImportKind> kind)
{
    const QList<QAction*> choices = workspaces_->actions();
    const auto chosen = std::find_if(choices.begin(), choices.end(), [&](const QAction* choice) {
        // The data of "None" would read as an empty string, so validity is tested as well as the
        // text.
        return workspaceId ? choice->data().toString() == *workspaceId && choice->data().isValid() : !choice->data().isValid();
    });
    // An id that none of the choices has, such as that of a workspace not in the list, shows as
    // "None".
    QAction* shown = chosen != choices.end() ? *chosen : choices.front();
    // An action group is exclusive by default, so this also unchecks the earlier choice.
    shown->setChecked(true);
    // The icon text is the name as written: a workspace "R&D" stands as "R&&D" in the menu and as
    // "R&D" here.
    workspace_->setChoice(QStringLiteral("Workspace"), shown->iconText());
    if (!kind)
        return;
    // Found by type and by the name kindPills gave them; with fewer than two kinds there are none
    // and nothing happens.
    for (VantlePill* pill : findChildren<VantlePill*>()) {
        const bool chosen = pill->objectName() == QStringLiteral("import-kind-") + rawValue(*kind);
        // Checking a pill emits toggled, which would report a kind set from outside as the user's
        // own choice.
        const QSignalBlocker quiet(pill);
        pill->setChecked(chosen);
        pill->setProperty("selected", chosen);
    }
}

} // namespace keldra
