#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class QDialog;
class QWidget;

namespace keldra {

class APIClient;
class ChatViewModel;
class CodebaseChoiceView;
class CodebaseDesignCapability;
class MacChatSkills;
struct MacViewEnvironment;
class Navigation;
class Pasteboard;
class SkillsStatusView;

// What a chat surface attaches around its compose box for skills: the skills status sheet and the
// codebase choice sheet (window-modal dialogs over the surface, shown while the skills model asks
// for them), and the refreshes that keep the skill list and this computer's readiness current:
// when the surface is shown, when the compose field gains the focus, when the backend refuses a
// skill, when the status sheet comes up and after a test or a codebase choice.
//
// Host contract: make one per surface (it becomes a child of the surface), pass the field's focus
// changes to setFocused(), and give `send`, which sends a message that waited for a codebase
// choice with its skill's command. The environment's parts may be absent: without navigation the
// settings are not opened, without a client a refresh only applies local readiness, without a
// codebase capability the codebase steps are skipped.
class MacChatSkillsModifier : public QObject {
    Q_OBJECT

public:
    struct Environment {
        Navigation* navigation = nullptr;
        std::function<std::shared_ptr<APIClient>()> apiClient;
        CodebaseDesignCapability* codebase = nullptr;
        // The general pasteboard when none is given.
        Pasteboard* pasteboard = nullptr;

        // The window's navigation and the account's client, read when a refresh runs.
        static Environment of(const MacViewEnvironment& view, CodebaseDesignCapability* codebase);
    };
    using Send = std::function<void(const QString& text, const QString& command)>;

    MacChatSkillsModifier(QWidget& surface, Environment environment, MacChatSkills& skills, ChatViewModel& chat,
                          std::optional<QString> assetId, bool isFocused, Send send);
    ~MacChatSkillsModifier() override;

    void setFocused(bool focused);
    // One refresh of the skills with this surface's client, chat, document and capability.
    QCoro::Task<void> refresh();

    QDialog* statusSheet() const { return statusSheet_; }
    SkillsStatusView* statusView() const { return statusView_; }
    QDialog* codebaseSheet() const { return codebaseSheet_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void appeared();
    void disappeared();
    // A refresh that ends with its owner: this modifier unless given.
    void startRefresh(QObject* owner = nullptr);
    void showStatusSheet();
    void closeStatusSheet();
    void showCodebaseSheet();
    void closeCodebaseSheet();
    void openSettings(const QString& action);
    QCoro::Task<void> testAgain();
    void chooseCodebase(QUuid choice);

    QWidget& surface_;
    Environment environment_;
    MacChatSkills& skills_;
    QPointer<ChatViewModel> chat_;
    std::optional<QString> assetId_;
    bool isFocused_;
    // Between appearing and disappearing: a closed tab deletes its chat without hiding it first.
    bool shown_ = false;
    // The chat whose ask session the focus started, for when its model has gone first.
    std::optional<QString> askedFor_;
    Send send_;
    QPointer<QDialog> statusSheet_;
    QPointer<SkillsStatusView> statusView_;
    QString statusSheetIdentity_;
    QPointer<QDialog> codebaseSheet_;
};

} // namespace keldra
