#pragma once

#include "notebooks/DocumentBlock.h"
#include "notebooks/NotebookActions.h"

#include "ui/RoundedFill.h"

#include <QMargins>
#include <QWidget>

#include <functional>
#include <optional>

class QToolButton;

namespace keldra {

class BlockContent;
class Pasteboard;

// One block of a block stack: its content, the highlight while it is selected and, while the
// pointer is over it, a small toolbar to copy the block's Markdown or ask about it. The highlight
// reaches a little beyond the content; that reach lies inside the row, so the row's frame is the
// highlight's.
class BlockRow : public QWidget {
    Q_OBJECT

public:
    static constexpr QMargins highlightReach{6, 4, 6, 4};
    // Room kept free beside the content for the toolbar.
    static constexpr int toolbarRoom = 64;

    BlockRow(const DocumentBlock& block, std::function<void(QString)> onAsk, bool selected, bool showsActions,
             std::optional<NotebookActions> actions, Pasteboard& pasteboard, QWidget* parent = nullptr);

    // Shows the block's new state; a block whose text alone decides what it shows and whose text
    // is unchanged keeps its view (and its folds).
    void setBlock(const DocumentBlock& block);
    // Draws the block again with these actions.
    void setActions(std::optional<NotebookActions> actions);
    void setSelected(bool selected);
    bool selected() const { return selected_; }
    bool copied() const { return copied_; }

    BlockContent* content() const { return content_; }
    QWidget* toolbar() const { return toolbar_; }
    QToolButton* copyButton() const { return copyButton_; }
    // None without an ask handler.
    QToolButton* askButton() const { return askButton_; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void makeToolbar();
    QToolButton* addTool(const QString& help, const QString& objectName);
    void paintTools();
    void placeToolbar();
    void copySource();

    DocumentBlock block_;
    std::function<void(QString)> onAsk_;
    bool selected_;
    bool showsActions_;
    Pasteboard& pasteboard_;
    bool copied_ = false;
    BlockContent* content_ = nullptr;
    RoundedFill* toolbar_ = nullptr;
    QToolButton* copyButton_ = nullptr;
    QToolButton* askButton_ = nullptr;
};

} // namespace keldra
