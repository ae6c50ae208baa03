#pragma once

#include "api/models/GmailAccountChoice.h"
#include "api/models/GmailDraftSaveRequest.h"
#include "api/models/GmailDraftSaved.h"
#include "core/JsonFwd.h"
#include "email/GmailDraftPrompt.h"

#include <QCoroTask>
#include <QObject>

#include <exception>
#include <optional>
#include <vector>

namespace keldra {

class APIClient;

// The Gmail draft saves of one open document: whether one is running, what the last failed one
// asks of the user, and the reply of the last one that succeeded. Setters notify only on a change.
// Main thread only.
class GmailDraftSaver : public QObject {
    Q_OBJECT

public:
    // The error reply of a save. It carries no "message": the transport would hand on that alone.
    struct Body {
        std::optional<QString> code;
        std::optional<QString> error;
        std::optional<std::vector<GmailAccountChoice>> accounts;
    };

    using QObject::QObject;

    bool isSaving() const { return isSaving_; }
    void setIsSaving(bool saving);
    const std::optional<GmailDraftPrompt>& prompt() const { return prompt_; }
    void setPrompt(std::optional<GmailDraftPrompt> prompt);
    const std::optional<GmailDraftSaved>& lastSaved() const { return lastSaved_; }
    void setLastSaved(std::optional<GmailDraftSaved> saved);

    // What a failed save leaves for the user. Never fails.
    static GmailDraftPrompt failurePrompt(const std::exception_ptr& error);

    // One save of the document: nothing is sent while another runs; the prompt is cleared at the
    // start and set again from a failure; the reply becomes lastSaved. Never throws.
    QCoro::Task<void> save(const APIClient& client, QString assetId, GmailDraftSaveRequest request);

signals:
    void isSavingChanged();
    void promptChanged();
    void lastSavedChanged();

private:
    bool isSaving_ = false;
    std::optional<GmailDraftPrompt> prompt_;
    std::optional<GmailDraftSaved> lastSaved_;
};

void from_json(const json::Json& j, GmailDraftSaver::Body& body);

} // namespace keldra
