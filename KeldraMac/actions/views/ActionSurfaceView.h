#pragma once

#include "actions/ActionSurfaceViewModel.h"
#include "actions/views/EmailDraftingStep.h"

#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace keldra {

class ActionPreviewView;
class EmailIntentPanel;

// The screen of one action of a task: whichever face fits its model now (loading, error, legacy,
// gate, preview, guidance, outcome, the email draft), with the email intent panel over everything
// while an email action still needs its text. It starts the model's first load, hands every gate
// return to it, and leaves it when it goes away. The host hears of a plan, a legacy action, a
// finished surface and a draft to open through its callbacks.
class ActionSurfaceView : public QWidget {
    Q_OBJECT

public:
    enum class Face { none, loading, outcome, legacy, error, guidance, gate, emailDraft, preview };

    // The model is not owned and must outlive the view. Embedded, the surface fills its place
    // with no scrolling, padding or background of its own. The drafting step fills the email
    // intent panel.
    ActionSurfaceView(ActionSurfaceViewModel& viewModel, std::function<void(const QUrl&)> onOpenLink,
                      std::function<void()> onPlan, std::function<void()> onLegacy, std::function<void()> onDone,
                      std::function<void(const QString&)> onOpenDraft, bool embedded,
                      EmailDraftingStep draftingStep, QWidget* parent = nullptr);
    ~ActionSurfaceView() override;

    Face face() const { return face_; }
    // The face's widget; nullptr while nothing is shown.
    QWidget* content() const { return content_; }
    // The panel over the surface; nullptr while it is away.
    EmailIntentPanel* emailIntentPanel() const;
    bool showsGuidance() const { return showGuidance_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    Face currentFace() const;
    void refresh();
    void refreshPanel();
    void placePanel();
    void statusDidChange();
    QWidget* build(Face face);
    QWidget* buildLoading();
    QWidget* buildError();
    QWidget* buildLegacy();
    QWidget* buildEmailDraft();
    QWidget* buildGuidance(bool loadWhenIdle);
    QLabel* titleLabel(QWidget* parent) const;

    ActionSurfaceViewModel& viewModel_;
    const QPointer<ActionSurfaceViewModel> model_;
    // The action whose gate returns this surface waits for.
    const QString taskId_;
    const std::optional<QString> actionId_;
    std::function<void(const QUrl&)> onOpenLink_;
    std::function<void()> onPlan_;
    std::function<void()> onLegacy_;
    std::function<void()> onDone_;
    std::function<void(const QString&)> onOpenDraft_;
    const bool embedded_;
    EmailDraftingStep draftingStep_;
    bool showGuidance_ = false;
    ActionSurfaceViewModel::Status lastStatus_;
    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* contentLayout_;
    Face face_ = Face::none;
    QPointer<QWidget> content_;
    // What the shown face was built from, so that only a real change rebuilds it.
    std::optional<ActionGatePresentation> shownGate_;
    std::optional<ActionOutcome> shownOutcome_;
    QLabel* errorLine_ = nullptr;
    QLabel* draftLine_ = nullptr;
    ActionPreviewView* preview_ = nullptr;
    QPointer<EmailIntentPanel> panel_;
};

} // namespace keldra
