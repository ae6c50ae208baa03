#pragma once

#include "chat/ChatModel.h"

#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <optional>
#include <vector>

class QLabel;
class QMenu;
class QProgressBar;
class QVBoxLayout;

namespace keldra {

class MacRadioRow;
class PlainButton;
class WhisperModelManager;
struct WhisperModel;

// The Models pane: the chat model new chats start with, the transcription engine, and for the
// on-device whisper engine its speech model with download, progress, cancel, retry and delete.
// Every choice is one user-defaults string written as it is picked; downloads belong to the
// manager, whose state the pane only shows.
class MacModelsSettingsView : public QWidget {
    Q_OBJECT

public:
    static constexpr char engineKey[] = "keldra_transcription_engine";
    static constexpr char chatModelKey[] = "keldra_selected_chat_model";

    struct ChatModelGroup {
        QString title;
        std::vector<ChatModel> models;
    };
    // The selectable chat models by maker, in the table's order; a maker without models has none.
    static std::vector<ChatModelGroup> chatModelGroups();

    explicit MacModelsSettingsView(QWidget* parent = nullptr);
    MacModelsSettingsView(WhisperModelManager& manager, QWidget* parent = nullptr);

    // Each item's data names the symbol it shows: "checkmark.circle.fill" on the current choice
    // (chat) or a downloaded model (speech).
    QMenu& chatMenu() const { return *chatMenu_; }
    QMenu& speechMenu() const { return *speechMenu_; }
    // How often the download's progress was drawn: the percentage and bar follow the manager at most
    // every progressInterval.
    int progressRedraws() const { return progressRedraws_; }
    static constexpr int progressIntervalMs = 100;

private:
    // What the local model block shows, apart from the progress.
    struct Shown {
        QString engine;
        QString chatModel;
        QString localModel;
        bool downloaded = false;
        bool downloading = false;
        bool anyDownloading = false;
        std::optional<QString> error;
        bool operator==(const Shown&) const = default;
    };

    Shown current() const;
    QWidget* makeChatCard();
    QWidget* makeTranscriptionCard();
    void managerChanged();
    void scheduleRender();
    void render();
    void renderChatMenu(const QString& storedId);
    void renderLocalBlock(const Shown& shown);
    QWidget* makeStatusRow(const WhisperModel& model, const Shown& shown, QWidget* parent);
    void drawProgress();
    void choose(const char* key, const QString& value);

    WhisperModelManager* manager_;
    PlainButton* chatButton_ = nullptr;
    QLabel* chatName_ = nullptr;
    QMenu* chatMenu_ = nullptr;
    QMenu* speechMenu_ = nullptr;
    std::vector<MacRadioRow*> engineRows_;
    QVBoxLayout* localSlot_ = nullptr;
    QPointer<QWidget> localBlock_;
    QPointer<QProgressBar> progressBar_;
    QPointer<QLabel> percentage_;
    QTimer progressTimer_;
    std::optional<Shown> shown_;
    bool renderPending_ = false;
    int progressRedraws_ = 0;
};

} // namespace keldra
