#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace keldra {

class APIClient;
class ChatVoiceInputViewModel;
class MacChatSkills;
class MacComposeAttachmentsViewModel;

// What a chat surface's compose bar does with its draft, the same on every surface that owns one:
// the send routed through the skills, and dictation into the draft.
namespace chat_compose {

using SetDraft = std::function<void(QString)>;
using Send = std::function<void(const QString& text, const std::optional<QString>& command)>;

// A blank draft without attachments does nothing; a slash command is resolved against the skills
// first: sent, refused (the draft stays for when the skill is ready), held for a codebase choice,
// or the skills sheet.
void send(const QString& draft, const MacComposeAttachmentsViewModel& attachments, MacChatSkills& skills,
          const SetDraft& setDraft, const Send& sendNow);

// Dictated text joins the draft after one space.
QString appendDictation(const QString& draft, const QString& dictated);

void startDictation(ChatVoiceInputViewModel& voice, const QString& tag);
// Transcribes what was recorded and adds it to the draft after one space. The work lives as long
// as owner, which must outlive the voice model and the draft.
void finishDictation(QObject* owner, ChatVoiceInputViewModel& voice, std::shared_ptr<APIClient> api,
                     std::function<QString()> draft, SetDraft setDraft, const QString& tag);

} // namespace chat_compose

} // namespace keldra
