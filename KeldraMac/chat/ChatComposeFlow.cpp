/*
 * Turns what the compose bar holds into an action. send() trims the draft, lets the slash-command
 * resolver pick a route, and then sends, empties the draft or sets a skills state to match.
 * Dictation runs in two detached tasks, one that starts recording and one that stops it, waits for
 * the text and joins it to the draft. Nothing here keeps state: the draft is reached through
 * arguments and callbacks.
 */
#include "chat/ChatComposeFlow.h"

#include "chat/MacChatSkills.h"
#include "chat/MacComposeAttachmentsViewModel.h"
#include "chat/SlashCommands.h"
#include "core/Detached.h"
#include "speech/ChatVoiceInputViewModel.h"

#include <QPointer>

namespace keldra::chat_compose {

void send(const QString& draft, const MacComposeAttachmentsViewModel& attachments, MacChatSkills& skills,
          const SetDraft& setDraft, const Send& sendNow)
{
    const QString trimmed = draft.trimmed();
    if (trimmed.isEmpty() && attachments.files().empty() && attachments.notes().empty())
        return;
    const SlashRoute route = resolveSlashCommand(trimmed, skills.slash().skills());
    switch (route.kind) {
    case SlashRoute::Kind::send:
        sendNow(trimmed, route.command);
        return;
    case SlashRoute::Kind::refuse:
        skills.setSheet(MacChatSkills::Sheet{route.skillId});
        return;
    case SlashRoute::Kind::chooseCodebase:
        // The draft is emptied, but its trimmed text goes into Pending so that it is not lost
        // while the codebase is chosen.
        setDraft({});
        skills.setAwaitingCodebase(MacChatSkills::Pending{trimmed, route.command.value_or(QString())});
        return;
    case SlashRoute::Kind::showSkills:
        setDraft({});
        skills.setSheet(MacChatSkills::Sheet{});
        return;
    }
}

QString appendDictation(const QString& draft, const QString& dictated)
{
    return draft.isEmpty() ? dictated : draft + u' ' + dictated;
}

void startDictation(ChatVoiceInputViewModel& voice, const QString& tag)
{
    QPointer<ChatVoiceInputViewModel> model = &voice;
    detach(
        model, [model](Bound bound) -> QCoro::Task<void> {
            auto start = model->startRecording();
            co_await bound(std::move(start));
        },
        tag);
}

void finishDictation(QObject* owner, ChatVoiceInputViewModel& voice, std::shared_ptr<APIClient> api,
                     std::function<QString()> draft, SetDraft setDraft, const QString& tag)
{
    ChatVoiceInputViewModel* model = &voice;
    detach(
        owner,
        [model, api = std::move(api), draft = std::move(draft), setDraft = std::move(setDraft)](
            Bound bound) -> QCoro::Task<void> {
            // Lives in this coroutine and is filled through a pointer, so it holds a result only
            // once the co_await below has finished.
            std::optional<QString> text;
            // The coroutine keeps its parameters, never a lambda's captures: the closure is gone by
            // the time the transcription answers.
            auto transcribe = [](ChatVoiceInputViewModel* voice, std::shared_ptr<APIClient> client,
                                 std::optional<QString>* into) -> QCoro::Task<void> {
                *into = co_await voice->stopAndTranscribe(std::move(client));
            }(model, api, &text);
            co_await bound(std::move(transcribe));
            // The draft is fetched now, not when recording stopped, so words typed during the
            // transcription are kept: "Hi" and "there" give "Hi there". Without a result the draft
            // is left alone.
            if (text)
                setDraft(appendDictation(draft(), *text));
        },
        tag);
}

} // namespace keldra::chat_compose
