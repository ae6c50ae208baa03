#pragma once

#include "api/models/TaskActionPrompt.h"
#include "api/models/TaskPlan.h"
#include "api/models/EmailRef.h"

#include <QString>

#include <optional>
#include <variant>

namespace keldra {

// One destination of the main window's screen stack. Equality decides what the stack and the
// observers of it count as a change: each case compares only the fields that name its screen (a
// task plan is its task and whether a plan exists, not its title), and hashing agrees with it.
class Screen {
public:
    enum class Kind {
        chat,
        assetEditor,
        memoryDetail,
        taskPlan,
        recording,
        editor,
        taskLibrary,
        threadDetail,
        person,
        dailyDigest,
        emailDetail,
        home,
        conversationList,
        settings,
        trashBin,
        connectApps,
        threadsList,
        memoriesList,
        workList,
        profile,
    };

    struct Chat {
        std::optional<QString> conversationId;
        std::optional<QString> transcriptId;
        std::optional<QString> initialMessage;
    };
    struct AssetEditor {
        QString assetId;
        QString conversationId;
    };
    struct MemoryDetail {
        QString memoryId;
    };
    struct TaskPlan {
        QString taskId;
        QString taskTitle;
        bool hasExistingPlan = false;
        std::optional<QString> threadId;
    };
    struct Recording {
        std::optional<QString> templateId;
    };
    struct Editor {
        QString taskId;
        TaskPlanAction action;
        std::optional<TaskActionPrompt> prompt;
        TaskPlanHeader planHeader;
        std::optional<QString> existingAssetId;
    };
    struct TaskLibrary {
        QString searchText;
    };
    struct ThreadDetail {
        QString threadId;
    };
    struct Person {
        QString address;
    };
    struct DailyDigest {
        std::optional<QString> date;
        bool listen = false;
    };
    struct EmailDetail {
        EmailRef ref;
        std::optional<QString> gmailThreadId;
        std::optional<QString> query;
    };

    static Screen chat(std::optional<QString> conversationId = std::nullopt,
                       std::optional<QString> transcriptId = std::nullopt,
                       std::optional<QString> initialMessage = std::nullopt);
    static Screen assetEditor(QString assetId, QString conversationId);
    static Screen memoryDetail(QString memoryId);
    static Screen taskPlan(QString taskId, QString taskTitle, bool hasExistingPlan,
                           std::optional<QString> threadId = std::nullopt);
    static Screen recording(std::optional<QString> templateId = std::nullopt);
    static Screen editor(QString taskId, TaskPlanAction action, std::optional<TaskActionPrompt> prompt,
                         TaskPlanHeader planHeader, std::optional<QString> existingAssetId = std::nullopt);
    static Screen taskLibrary(QString searchText);
    static Screen threadDetail(QString threadId);
    static Screen person(QString address);
    static Screen dailyDigest(std::optional<QString> date, bool listen);
    static Screen emailDetail(EmailRef ref, std::optional<QString> gmailThreadId = std::nullopt,
                              std::optional<QString> query = std::nullopt);
    static Screen home() { return Screen(Kind::home); }
    static Screen conversationList() { return Screen(Kind::conversationList); }
    static Screen settings() { return Screen(Kind::settings); }
    static Screen trashBin() { return Screen(Kind::trashBin); }
    static Screen connectApps() { return Screen(Kind::connectApps); }
    static Screen threadsList() { return Screen(Kind::threadsList); }
    static Screen memoriesList() { return Screen(Kind::memoriesList); }
    static Screen workList() { return Screen(Kind::workList); }
    static Screen profile() { return Screen(Kind::profile); }

    Kind kind() const { return kind_; }

    // The payload of the screen's case, or null for another case.
    template <typename Payload>
    const Payload* payload() const
    {
        return std::get_if<Payload>(&payload_);
    }

    // The case name, then the payload's fields in order ("taskPlan(taskId: "t1", ..., threadId: nil)");
    // the form the navigation analytics name a screen by.
    QString description() const;

    bool operator==(const Screen& other) const;

private:
    using Payload = std::variant<std::monostate, Chat, AssetEditor, MemoryDetail, TaskPlan, Recording, Editor,
                                 TaskLibrary, ThreadDetail, Person, DailyDigest, EmailDetail>;

    Screen(Kind kind, Payload payload = std::monostate{}) : kind_(kind), payload_(std::move(payload)) {}

    Kind kind_;
    Payload payload_;

    friend size_t qHash(const Screen& screen, size_t seed) noexcept;
};

size_t qHash(const Screen& screen, size_t seed = 0) noexcept;

} // namespace keldra
