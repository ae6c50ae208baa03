#pragma once

#include "api/models/ActionInputField.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <optional>

namespace keldra {

// What the input form needs of the model of one action: each field's current value, a way to
// write an edit back, and the messages the model reports per input. Lives on the main thread.
class ActionFieldsModel : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~ActionFieldsModel() override;

    // The user's draft value for the field's key when the draft holds it (null included), else
    // the field's own value.
    virtual std::optional<ActionJSON> value(const ActionInputField& field) const = 0;
    // Stores the edit under the key; none is kept as null, so the key stays in the draft.
    virtual void update(QString key, std::optional<ActionJSON> value) = 0;
    // Input key to the message shown under that input.
    virtual QHash<QString, QString> fieldErrors() const = 0;

signals:
    // A draft value or a field error changed.
    void changed();
};

} // namespace keldra
