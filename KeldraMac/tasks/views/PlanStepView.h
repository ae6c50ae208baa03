#pragma once

#include "actions/views/EmailDraftingStep.h"
#include "tasks/PlanStepModel.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QFrame;
class QLabel;
class QVBoxLayout;

namespace keldra {

class ActionStepSurface;
class ActionSurfaceViewModel;
class ChoiceList;
class FieldRow;
class InlineEditableText;
class MenuPicker;
class PlanActions;
class PlanPrimaryButton;

// One step of a task's plan on screen: its instruction, and by phase a loading line, the write
// form (type, approach, what it must include, what it draws on, the write and stop buttons) or the
// action surface. Given an action surface (`mini`) it shows the compact form for an email step,
// without a card, instruction, type or document rows.
class PlanStepView : public QWidget {
    Q_OBJECT

public:
    // `documents`, when given, is shown under the form and taken over.
    PlanStepView(PlanStepModel::Inputs inputs, ActionSurfaceViewModel* mini,
                 std::optional<PlanStepModel::Dependencies> deps, QWidget* documents = nullptr,
                 QWidget* parent = nullptr);
    ~PlanStepView() override;

    // The compact step of an email action, for its email intent panel: the action stands for the
    // surface's task, with no type picker, documents or control.
    static EmailDraftingStep emailDraftingStep(std::optional<PlanStepModel::Dependencies> deps);

    PlanStepModel& model() const { return *model_; }
    bool isCompact() const { return compact_; }
    void setExistingAssetId(std::optional<QString> assetId);
    // Where several steps show, Ctrl+Return writes the step that holds the focus, not the window's;
    // a compact step shown inside a plan step takes that step's scope.
    void setShortcutScopedToStep(bool scoped);
    bool isShortcutScopedToStep() const { return scopedShortcut_; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void adoptEnclosingScope();
    PlanPrimaryButton* primaryButton() const;
    PlanPrimaryButton* pressablePrimary() const;
    void refresh();
    void refreshInstruction();
    void refreshTypeRow();
    void refreshMainSlot();
    void refreshWriteForm();
    void refreshRequirements();
    void refreshCodebase();
    void refreshSources();
    void refreshButtons();

    QWidget* loadingLine(QWidget* parent) const;
    QWidget* writeForm();
    QWidget* surfaceView();
    QWidget* typeMenu(QWidget* parent);
    void addDocuments(QVBoxLayout* column);
    void followDocuments();

    std::unique_ptr<ActionStepSurface> miniSurface_;
    std::unique_ptr<PlanStepModel> model_;
    bool compact_;
    QPointer<QWidget> documents_;
    QFrame* documentsDivider_ = nullptr;

    // Each part sits in a slot of its own, so it is made again without moving the others.
    QWidget* instructionSlot_ = nullptr;
    QString instructionKey_;
    FieldRow* typeRow_ = nullptr;
    MenuPicker* typeButton_ = nullptr;
    QWidget* mainSlot_ = nullptr;
    std::optional<PlanStepModel::Phase> shownPhase_;

    // The write form's parts, while it shows.
    ChoiceList* stances_ = nullptr;
    QPointer<QWidget> requirementsSlot_;
    QString requirementsKey_;
    QPointer<QWidget> codebaseSlot_;
    QString codebaseKey_;
    QPointer<QWidget> sourcesSlot_;
    std::optional<std::vector<ContextPoint>> shownSources_;
    QPointer<QLabel> error_;
    QPointer<QLabel> stopped_;
    QPointer<QWidget> buttonsSlot_;
    QString buttonsKey_;
    bool scopedShortcut_ = false;
};

} // namespace keldra
