#pragma once

#include "api/models/ImportDraft.h"

#include <QFrame>

#include <vector>

class QVBoxLayout;

namespace keldra {

class ImportCoordinator;
struct ImportUploadRecord;

// The imports activity popover: uploads stopped by a quit, then every draft not discarded, ready
// first, each with the actions of its state. A tool window of the button's window, not a popup, so
// that screen readers see it and the window's shortcuts keep working while it is open; a press
// outside it, Escape, another window taking the keyboard or leaving the application closes it.
class ImportsActivityView : public QFrame {
    Q_OBJECT

public:
    explicit ImportsActivityView(ImportCoordinator& coordinator, QWidget* parent = nullptr);

    // Shows it below the anchor, kept on the anchor's screen, and takes the keyboard.
    void popUp(const QWidget& anchor);

signals:
    void closed();

protected:
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void rebuild();
    void addUploadRow(const ImportUploadRecord& record);
    void addDraftRow(const ImportDraft& draft);

    ImportCoordinator& coordinator_;
    QWidget* rows_ = nullptr;
    QVBoxLayout* layout_;
    // Once it had the keyboard, another window taking it (the launcher of a shortcut) closes it.
    bool wasActive_ = false;
};

// The drafts the popover lists, in its order: ready, then in progress, failed and published, the
// latest change first within each.
std::vector<ImportDraft> visibleImportDrafts(const std::vector<ImportDraft>& entries);

} // namespace keldra
