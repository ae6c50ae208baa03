#pragma once

#include "actions/EmailIntentPresentation.h"
#include "core/MacSection.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace keldra {

class ActionSurfaceViewModel;

// The e-mail intent the Thread screen presents for a suggestion whose e-mail is unwritten: the
// action's model, loaded when it is new. A surface that turns out to write no e-mail opens the
// action's task instead, and a draft the model opens (found by its load or just written) closes
// the intent and opens the draft. Main thread only.
class ThreadEmailIntent : public QObject {
    Q_OBJECT

public:
    using OpenTab = std::function<void(MacSection section, const QString& itemId, const QString& title)>;

    explicit ThreadEmailIntent(OpenTab openTab, QObject* parent = nullptr);
    ~ThreadEmailIntent() override;

    const std::optional<EmailIntentPresentation>& intent() const { return intent_; }
    // Presents the model, unless the same action's intent shows already.
    void present(std::shared_ptr<ActionSurfaceViewModel> model);
    void dismiss();

signals:
    void intentChanged();

private:
    QCoro::Task<void> follow(std::shared_ptr<ActionSurfaceViewModel> model);
    bool shows(const ActionSurfaceViewModel& model) const;
    void draftOpened(const ActionSurfaceViewModel& model);

    OpenTab openTab_;
    std::optional<EmailIntentPresentation> intent_;
};

} // namespace keldra
