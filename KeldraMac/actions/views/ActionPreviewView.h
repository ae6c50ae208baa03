#pragma once

#include "api/models/ActionOperationalizationView.h"

#include <QWidget>

class QLabel;

namespace keldra {

class ActionFieldsView;
class ActionMessages;
class ActionSurfaceViewModel;
class PastEventBanner;
class PlanActions;
class PlanPrimaryButton;
class RouteOverrideButtons;

// What an action will create, before it is created: the heading and destination, the model's
// messages, a warning when its event starts before now, the editable fields, the final control that
// saves, confirms and executes, and the offer to copy an invitation into the user's calendar.
class ActionPreviewView : public QWidget {
    Q_OBJECT

public:
    ActionPreviewView(ActionSurfaceViewModel& viewModel, ActionPreviewModel preview, QWidget* parent = nullptr);

    // "On " and the calendar, then the account, joined by " · "; empty with neither.
    static QString destinationLine(const ActionDestination& destination);

    const ActionPreviewModel& preview() const { return preview_; }
    // Shows the backend's next preview of the same action; what is typed in the fields stays.
    void setPreview(ActionPreviewModel preview);

    ActionFieldsView* fieldsView() const { return fields_; }
    PlanPrimaryButton* finalButton() const { return final_; }

private:
    void showPreview();
    void refreshFinalControl();
    void refreshPastEvent();
    void pressFinalControl();

    ActionSurfaceViewModel& viewModel_;
    ActionPreviewModel preview_;
    QLabel* heading_;
    QLabel* destination_;
    ActionMessages* messages_;
    PastEventBanner* pastEvent_;
    ActionFieldsView* fields_;
    QWidget* finalBlock_;
    QLabel* voided_;
    QLabel* finalNotice_;
    PlanActions* finalRow_;
    RouteOverrideButtons* routes_ = nullptr;
    PlanPrimaryButton* final_;
    QLabel* reason_;
};

} // namespace keldra
