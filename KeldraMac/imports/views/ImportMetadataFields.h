#pragma once

#include "api/models/ImportDraft.h"
#include "api/models/WorkspaceItem.h"

#include <QWidget>

#include <optional>
#include <vector>

class QActionGroup;
class QLineEdit;

namespace keldra {

class MenuPicker;

// Title, kind and workspace of an import, shared by the preview form and the review page. It shows
// what it is given and reports each edit; its owner stores them.
class ImportMetadataFields : public QWidget {
    Q_OBJECT

public:
    ImportMetadataFields(const QString& title, std::optional<QString> workspaceId, ImportKind kind,
                         const std::vector<ImportKind>& kinds, const std::vector<WorkspaceItem>& workspaces,
                         QWidget* parent = nullptr);

    QString title() const;
    void setTitle(const QString& title);
    // Shows a workspace and kind chosen elsewhere, reporting nothing; no kind leaves the pills.
    void showChoices(const std::optional<QString>& workspaceId, std::optional<ImportKind> kind);

signals:
    void titleEdited(QString title);
    void titleCommitted();
    void kindChosen(keldra::ImportKind kind);
    void workspaceChosen(std::optional<QString> workspaceId);

private:
    QLineEdit* title_;
    // A borderless accent menu: "None", then every workspace.
    MenuPicker* workspace_;
    QActionGroup* workspaces_;
};

// The pill title of a kind: "Recording", "Notes", "Transcription".
QString importKindTitle(ImportKind kind);

} // namespace keldra
