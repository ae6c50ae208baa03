#pragma once

#include "ActionInputField.h"
#include "ActionJSON.h"
#include "ActionOutcome.h"

#include "core/JsonFwd.h"

#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace keldra {

// Which surface the client shows for an action. A surface this client does not know reads as
// legacy, so a newer backend's surface still shows something.
enum class ActionSurfaceKind { gate, preview, brief, taskPlan, guidance, legacy };

// The stage the action is at; unknown stages read as legacy.
enum class ActionStage { gate, fill, review, confirmed, ready, guidance, plan, legacy };

// The wire strings ("task_plan") and the case names ("taskPlan").
QString wireValue(ActionSurfaceKind surface);
QString caseName(ActionSurfaceKind surface);
ActionSurfaceKind surfaceKindFromWire(const QString& text);
QString wireValue(ActionStage stage);
ActionStage stageFromWire(const QString& text);

struct ActionConfirmationState {
    bool required = false;
    bool current = false;
    // The version of the inputs, carried back when confirming or executing.
    std::optional<QString> inputVersion;

    bool operator==(const ActionConfirmationState&) const = default;
};

// The permission gate to pass before the action can go on (connecting an account, say).
struct ActionGatePresentation {
    struct Control {
        QString label;
        QString intent;

        bool operator==(const Control&) const = default;
    };

    QString kind;
    QString service;
    QString title;
    QString body;
    Control primary;
    std::optional<std::vector<QString>> scopes;
    std::optional<Control> secondary;
    std::optional<std::vector<ActionChoice>> choices;

    bool operator==(const ActionGatePresentation&) const = default;
};

struct ActionDestination {
    std::optional<QString> account;
    std::optional<QString> calendar;

    bool operator==(const ActionDestination&) const = default;
};

// The control that carries the action out; reason says why it is not enabled.
struct ActionFinalControl {
    QString label;
    std::optional<QString> notice;
    bool enabled = false;
    std::optional<QString> reason;

    bool operator==(const ActionFinalControl&) const = default;
};

// Which other routes the user may take instead.
struct ActionRouteOverrides {
    bool makeAPlan = false;
    bool doDirectly = false;

    bool operator==(const ActionRouteOverrides&) const = default;
};

struct ActionPreviewModel {
    QString heading;
    std::optional<ActionDestination> destination;
    std::vector<ActionInputField> fields;
    std::optional<ActionFinalControl> finalAction;
    ActionRouteOverrides overrides;

    bool operator==(const ActionPreviewModel&) const = default;
};

struct ActionBriefModel {
    struct Generate {
        QString label;
        bool enabled = false;

        bool operator==(const Generate&) const = default;
    };

    QString heading;
    std::vector<ActionInputField> fields;
    Generate generate;
    ActionRouteOverrides overrides;

    bool operator==(const ActionBriefModel&) const = default;
};

struct ActionGuidanceModel {
    QString statement;
    QString reason;

    bool operator==(const ActionGuidanceModel&) const = default;
};

struct ActionPresentation {
    ActionStage stage = ActionStage::legacy;
    std::optional<ActionGatePresentation> gate;
    std::optional<ActionPreviewModel> preview;
    std::optional<ActionBriefModel> brief;
    std::optional<ActionGuidanceModel> guidance;

    bool operator==(const ActionPresentation&) const = default;
};

// The kind of operation and its inputs. Read tolerantly: whatever arrives, this decodes.
struct ActionOperationSummary {
    struct Classification {
        std::optional<QString> operationKind;
    };
    struct Input {
        QString key;
        std::optional<ActionJSON> value;
    };

    std::optional<QString> operationKind;
    std::map<QString, ActionJSON> inputs;

    static ActionOperationSummary fromJson(const json::Json& j);
};

// How the client presents and carries out one action of a task.
struct ActionOperationalizationView {
    bool legacy = false;
    ActionSurfaceKind surface = ActionSurfaceKind::legacy;
    bool mayGenerate = false;
    bool canExecute = false;
    bool requiresExplicitConfirmation = false;
    std::optional<bool> guidanceFallback;
    ActionConfirmationState confirmation;
    std::optional<ActionPresentation> presentation;
    std::optional<ActionOutcome> outcome;
    std::optional<ActionOperationSummary> operationalization;
};

void from_json(const json::Json& j, ActionSurfaceKind& surface);
void from_json(const json::Json& j, ActionStage& stage);
void from_json(const json::Json& j, ActionConfirmationState& confirmation);
void from_json(const json::Json& j, ActionGatePresentation::Control& control);
void from_json(const json::Json& j, ActionGatePresentation& gate);
void from_json(const json::Json& j, ActionDestination& destination);
void from_json(const json::Json& j, ActionFinalControl& control);
void from_json(const json::Json& j, ActionRouteOverrides& overrides);
void from_json(const json::Json& j, ActionPreviewModel& preview);
void from_json(const json::Json& j, ActionBriefModel::Generate& generate);
void from_json(const json::Json& j, ActionBriefModel& brief);
void from_json(const json::Json& j, ActionGuidanceModel& guidance);
void from_json(const json::Json& j, ActionPresentation& presentation);
void from_json(const json::Json& j, ActionOperationSummary::Classification& classification);
void from_json(const json::Json& j, ActionOperationSummary::Input& input);
void from_json(const json::Json& j, ActionOperationSummary& summary);
void from_json(const json::Json& j, ActionOperationalizationView& view);

} // namespace keldra
