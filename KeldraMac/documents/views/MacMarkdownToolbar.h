#pragma once

#include "documents/MarkdownFormat.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace keldra {

class MacEditorCommandRouter;

// The row of formatting controls above a Markdown editor. It edits nothing itself: every control
// hands a format to the host, which routes it to its editor. Undo and redo act on the editor the
// host's router targets, as captured when the host built the toolbar.
class MacMarkdownToolbar : public QWidget {
    Q_OBJECT

public:
    struct History {
        bool canUndo = false;
        bool canRedo = false;
        std::function<void()> undo;
        std::function<void()> redo;

        // A snapshot of the router's editor's undo state; undo and redo check the router again
        // when called and do nothing once it is off or its editor is gone.
        static History read(std::shared_ptr<MacEditorCommandRouter> router);
    };

    MacMarkdownToolbar(std::function<void(MarkdownFormat)> onFormat, bool embedded, std::optional<History> history,
                       QWidget* parent = nullptr);

    // A toolbar that formats through the router and whose undo and redo follow the router's editor.
    static MacMarkdownToolbar* following(std::shared_ptr<MacEditorCommandRouter> router, bool embedded,
                                         QWidget* parent);

    // A new snapshot for a toolbar built with a history; a toolbar built without one keeps none.
    void setHistory(History history);

    static const std::vector<MarkdownFormat>& inlineFormats();
    static const std::vector<MarkdownFormat>& blockFormats();
    bool isEmbedded() const { return embedded_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void build();
    void addFormatButton(MarkdownFormat format);
    void addDivider();
    void addHistoryButton(bool isUndo);
    void addHeadingMenu();
    void applyColors();

    std::function<void(MarkdownFormat)> onFormat_;
    bool embedded_;
    std::optional<History> history_;
};

} // namespace keldra
