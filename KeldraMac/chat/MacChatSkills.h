#pragma once

#include "api/models/ChatSkillSurface.h"
#include "chat/SlashCommands.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace keldra {

class APIClient;
class ChatViewModel;
class CodebaseDesignCapability;

// The skills of one compose box: its slash command list, which skills status sheet is open and a
// message held until the user picks a codebase. Observers hear of every write to the sheet and
// the held message. Main thread only; lives as long as its compose box.
class MacChatSkills : public QObject {
    Q_OBJECT

public:
    // The skills status sheet: about one skill (`only`, its id) or all of them.
    struct Sheet {
        std::optional<QString> only;

        // A sheet of another identity replaces the open one.
        QString identity() const { return only.value_or(QStringLiteral("all")); }
        bool operator==(const Sheet&) const = default;
    };

    // A message held for a codebase choice, with the command it was sent with.
    struct Pending {
        QString text;
        QString command;

        bool operator==(const Pending&) const = default;
    };

    // Starts with the built-in skills of the surface on this computer's platform, not loading.
    explicit MacChatSkills(ChatSkillSurface surface, QObject* parent = nullptr);

    SlashCommands& slash() { return *slash_; }
    const SlashCommands& slash() const { return *slash_; }
    const std::optional<Sheet>& sheet() const { return sheet_; }
    void setSheet(std::optional<Sheet> sheet);
    const std::optional<Pending>& awaitingCodebase() const { return awaitingCodebase_; }
    void setAwaitingCodebase(std::optional<Pending> pending);

    // Reloads the list from the backend (when a client is given; a failure keeps the list) and
    // folds in this computer's readiness for Python and, through the capability, for the chat's
    // codebase. `slash().isLoading()` holds while it runs. Fails only when this model is destroyed
    // meanwhile; the chat is read before the first suspension only.
    QCoro::Task<void> refresh(std::shared_ptr<APIClient> api, const ChatViewModel& chat,
                              std::optional<QString> assetId, CodebaseDesignCapability* codebase);
    // Folds this computer's readiness for the chat into the list last fetched (the list it has
    // before any), so a readiness that changed between fetches shows and no local reason is taken
    // for the backend's.
    void applyLocal(const std::optional<QString>& conversationId, CodebaseDesignCapability* codebase);

signals:
    void sheetChanged();
    void awaitingCodebaseChanged();

private:
    static std::optional<LocalCodingStatus> codingStatus(const std::optional<QString>& conversationId,
                                                         CodebaseDesignCapability* codebase);
    void apply(const std::optional<LocalCodingStatus>& coding);

    SlashCommands* slash_;
    // As the backend last gave it; none before a fetch succeeded.
    std::optional<std::vector<ChatSkillState>> fetched_;
    std::optional<Sheet> sheet_;
    std::optional<Pending> awaitingCodebase_;
};

} // namespace keldra
