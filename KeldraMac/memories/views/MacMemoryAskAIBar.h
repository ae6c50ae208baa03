#pragma once

#include "chat/ChatModel.h"

#include <QMargins>
#include <QWidget>

class QAbstractButton;
class QLabel;
class QMenu;
class QToolButton;

namespace keldra {

class Defaults;
class MacComposeTextView;
class MacMemoryScreenState;
class MacMinimizableChatBar;
class MemoryDetailViewModel;
class MemoryTabState;
struct MacViewEnvironment;

// The question field of a memory's chat, floating over its summary and transcript: the question
// (kept in the tab state), the model menu and Send; while an answer streams, "Generating..." and
// Stop instead. The answers show with the conversation in the summary tab.
class MacMemoryAskAIBar : public QWidget {
    Q_OBJECT

public:
    MacMemoryAskAIBar(MemoryDetailViewModel& model, MemoryTabState& state, MacMemoryScreenState& screen,
                      Defaults& defaults, const MacViewEnvironment* environment, QWidget* parent = nullptr);

    // The bar in its card, inside the container that folds it away; the fold is the user setting
    // every chat bar shares.
    static MacMinimizableChatBar* makeFloating(MemoryDetailViewModel& model, MemoryTabState& state,
                                               MacMemoryScreenState& screen, Defaults& defaults,
                                               const MacViewEnvironment* environment, QWidget* parent = nullptr);

    // Room the card leaves around itself for its shadow: the blur of 12 points, 4 points down.
    static constexpr int cardShadowSide = 12;
    static constexpr QMargins cardShadowRoom() { return {cardShadowSide, 8, cardShadowSide, 16}; }

    bool canSend() const;
    // The model the menu shows for the stored choice.
    ChatModel currentChatModel() const;
    QString selectedChatModelId() const;
    void setSelectedChatModelId(const QString& id);

    void send();
    void stop();

    MacComposeTextView& input() const { return *input_; }
    QToolButton& modelMenuButton() const { return *modelButton_; }
    QAbstractButton& sendButton() const { return *sendButton_; }
    QAbstractButton& stopButton() const { return *stopButton_; }
    // Fills a menu with the selectable models by provider, the current one checked.
    void fillModelMenu(QMenu& menu);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* makeStreamingRow();
    QWidget* makeInputRows();
    void refresh();
    void refreshModelLabel();
    void applyColors();

    MemoryDetailViewModel& model_;
    MemoryTabState& state_;
    MacMemoryScreenState& screen_;
    Defaults& defaults_;
    QWidget* streamingRow_ = nullptr;
    QWidget* inputRows_ = nullptr;
    QLabel* placeholder_ = nullptr;
    MacComposeTextView* input_ = nullptr;
    QToolButton* modelButton_ = nullptr;
    QAbstractButton* sendButton_ = nullptr;
    QAbstractButton* stopButton_ = nullptr;
    QLabel* generating_ = nullptr;
};

} // namespace keldra
