#pragma once

#include <QMap>
#include <QString>

namespace keldra {

struct ActionOperationalizationView;

// The properties of the "Action decided" event: "surface", "operationKind", "start",
// "startSource", "attendees" and "missing", read from the view's preview fields.
QMap<QString, QString> actionDecisionProperties(const ActionOperationalizationView& view);

// Records what the backend decided for one action as an analytics entry of the remote log.
// Returns at once; the entry is handed over on a worker. Never fails.
void logActionDecision(const ActionOperationalizationView& view);

} // namespace keldra
