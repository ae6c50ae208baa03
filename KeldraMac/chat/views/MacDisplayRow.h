#pragma once

#include "chat/DisplaySection.h"

#include <QFont>
#include <QWidget>

#include <vector>

class QAbstractButton;
class QLabel;
class QVBoxLayout;

namespace keldra {

class AgentProgressView;
class AppState;
class MacToolUseRow;
class MarkdownText;
class NotebookCardView;

// One row of an answer, drawn by its kind and, for text, by its label: the assistant's reasoning
// folded to a one-line preview under a header that unfolds it, a question back in italic, other
// text under its label ("Response" goes without one), lists with their markers in a fixed column,
// instructions as typed, the tool calls as a folding card, an agent's progress, or the card of a
// notebook the answer built, which opens the notebook in a tab.
//
// The tab is opened through the window's app state, which the screen showing the chat provides to
// the widgets inside it (provideAppState); without one the card's open does nothing.
class MacDisplayRow : public QWidget {
    Q_OBJECT

public:
    enum class Form {
        reasoning,
        question,
        text,
        bulletList,
        numberedList,
        instructions,
        toolUse,
        agentProgress,
        notebookCard,
    };

    explicit MacDisplayRow(DisplayRow row, QWidget* parent = nullptr);

    static Form form(const DisplayRow& row);
    // Whether a text or question row heads its text with its label: all but an exact "Response".
    static bool showsHeading(const DisplayRow::Text& text);
    // A row's heading: its label in the small medium face, spaced out on text rows.
    static QFont headingFont(bool tracking);
    // The space between the parts of a row: its heading, its text, its list lines.
    static constexpr int partSpacing = 4;

    const DisplayRow& row() const { return row_; }
    // Draws another value of the row. While the id stays, the reasoning fold and the tool card's
    // fold stay too, and a streaming row's new text shows in place.
    void setRow(DisplayRow row);

    bool isReasoningExpanded() const { return isReasoningExpanded_; }
    // What a click on the reasoning header does.
    void toggleReasoning();
    // Opens the notebook of a notebook card in a tab of the write section.
    void openNotebook();

    // Makes the app state known to every row inside the holder.
    static void provideAppState(QWidget& holder, AppState& appState);
    // The app state provided around this row, if any.
    AppState* appState() const;

    // The parts drawn now, for tests; none where the form has no such part.
    QLabel* heading() const { return heading_; }
    QAbstractButton* reasoningHeader() const { return reasoningHeader_; }
    QLabel* reasoningPreview() const { return reasoningPreview_; }
    qreal chevronAngle() const { return chevronAngle_; }
    // The Markdown of a text, question or unfolded reasoning row.
    MarkdownText* markdown() const { return markdown_; }
    QLabel* instructionsText() const { return instructions_; }
    const std::vector<QLabel*>& listMarkers() const { return listMarkers_; }
    const std::vector<MarkdownText*>& listItems() const { return listItems_; }
    MacToolUseRow* toolUseRow() const { return toolUse_; }
    AgentProgressView* agentProgressView() const { return agentProgress_; }
    NotebookCardView* notebookCard() const { return notebookCard_; }

private:
    void rebuild();
    void clear();
    QLabel* addHeading(const QString& label, bool tracking);
    MarkdownText* addMarkdown(const QString& content, QLayout* into);
    void buildReasoning(const QString& content);
    void buildList(const QString& label, const std::vector<QString>& items, bool numbered);
    void paintChevron();

    DisplayRow row_;
    bool isReasoningExpanded_ = false;
    qreal chevronAngle_ = 0;
    QVBoxLayout* column_;
    QLabel* heading_ = nullptr;
    QAbstractButton* reasoningHeader_ = nullptr;
    QLabel* chevron_ = nullptr;
    QLabel* reasoningPreview_ = nullptr;
    MarkdownText* markdown_ = nullptr;
    QLabel* instructions_ = nullptr;
    std::vector<QLabel*> listMarkers_;
    std::vector<MarkdownText*> listItems_;
    MacToolUseRow* toolUse_ = nullptr;
    AgentProgressView* agentProgress_ = nullptr;
    NotebookCardView* notebookCard_ = nullptr;
};

} // namespace keldra
