#pragma once

#include "documents/MarkdownFormat.h"
#include "documents/RichBlockType.h"

#include <QPointer>
#include <QTextCursor>
#include <QTextEdit>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace keldra {

class HRTextObject;
class LayoutMetricsDevice;
class MacEditorCommandRouter;
class MacEditorCommandTarget;
class RichTextRoleHighlighter;

// The Markdown rich-text editor: Markdown in and out, styled text inside. Every change the editor
// makes itself is one undo step, and the Markdown is published (markdownChanged) once per change,
// only when it differs from the last known text; text set from outside is never published back.
class MacRichTextEditor : public QTextEdit {
    Q_OBJECT

public:
    struct Options {
        bool isEditable = true;
        bool isActive = true;
        MacEditorCommandRouter* commandRouter = nullptr;
        // Space above and below the text.
        int topInset = 0;
        bool focusOnAppear = false;
        QString placeholder;
        // What assistive tools call the editor ("Notes").
        QString accessibleName;
    };

    // One paragraph as commands and typing rules see it: its start, its text (without its line
    // end), its block type and its list marker.
    struct Line {
        int position = 0;
        QString text;
        RichBlockType blockType = RichBlockType::body;
        QString marker;
    };

    explicit MacRichTextEditor(const QString& markdown, Options options, QWidget* parent = nullptr);
    ~MacRichTextEditor() override;

    const QString& markdownText() const { return lastKnownMarkdown_; }
    // Text from outside: only what changed is replaced, so the caret and the history survive; the
    // Markdown the editor published itself is never applied again.
    void setMarkdownText(const QString& markdown);

    bool isEditable() const { return options_.isEditable; }
    void setEditable(bool editable);
    // The faint text of the empty editor. Qt gives assistive tools no placeholder to read, so they
    // hear it as the editor's description.
    void setPlaceholder(const QString& placeholder);
    bool isActive() const { return options_.isActive; }
    void setActive(bool active);
    void setCommandRouter(MacEditorCommandRouter* router);

    void apply(MarkdownFormat format);
    void resignFocus();
    // Replaces the whole text with the Markdown as one undoable edit, caret at the end.
    bool replaceText(const QString& markdown);

    Line line(int position) const;

signals:
    void markdownChanged(QString markdown);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    class Coordinator;

    // The one way the editor changes its own text: the change runs in one edit block (one undo
    // step) and leaves the cursor where the caret goes; the typing format follows when given.
    bool performEdit(const std::function<void(QTextCursor&)>& change,
        const std::optional<QTextCharFormat>& typing = std::nullopt);
    void publishMarkdown();
    void applyRendered(const QString& markdown);
    void replaceWhole(const QString& markdown);
    void updateState();
    void noteChangedLines(int position, int added);
    // Gives the paragraphs of the last change the direction their text now calls for, as part of
    // that change's undo step.
    void keepDirections();
    // Runs insert, which types the text at the caret, as Qt's typing would, in one step of the
    // history that later typing joins; a paragraph the text turns the other way takes its new
    // direction in that step.
    void insertTyped(const QString& typed, const std::function<void()>& insert);
    // The length the known lines in [from, to) take in the joined lines.
    qsizetype joinedLength(std::ptrdiff_t from, std::ptrdiff_t to) const;
    QString currentMarkdown();
    void installLayout();
    bool handlePaste(const QMimeData& source);
    static std::optional<MarkdownFormat> formatShortcut(const QKeyEvent& event);

    // Formatting commands.
    void toggleTrait(bool bold);
    void setBlockType(RichBlockType type);
    void toggleInlineCode();
    void toggleStrikethrough();
    void insertLink();
    void clearFormatting();

    // Typing rules; the Return and deletion rules answer whether the typed change still goes ahead.
    bool handleReturn(int start, int end);
    bool handleDeletion(int start, int end);
    void applyTypedShortcut();
    void applyRuleShortcut();

    Options options_;
    QString lastKnownMarkdown_;
    bool isUpdating_ = false;
    bool isApplyingEdit_ = false;
    bool didFocusOnAppear_ = false;
    bool isReplacingWhole_ = false;
    // The span of the last change, for keepDirections; -1 when it has been seen to.
    int changedFrom_ = -1;
    int changedTo_ = -1;
    // Each paragraph's Markdown line by paragraph number, kept while the editor is editable (its
    // paragraphs are then all in the root frame) and written again only where the text changed.
    std::vector<QString> lines_;
    // Every line, each with its line feed, in paragraph order.
    QString joinedLines_;
    int knownBlockCount_ = 0;
    bool linesKnown_ = false;
    std::unique_ptr<Coordinator> coordinator_;
    std::unique_ptr<LayoutMetricsDevice> layoutMetrics_;
    QPointer<MacEditorCommandRouter> router_;
    RichTextRoleHighlighter* highlighter_ = nullptr;
    HRTextObject* rule_ = nullptr;
};

} // namespace keldra
