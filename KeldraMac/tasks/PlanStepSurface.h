#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

namespace keldra {

// What a plan step reads and asks of the action surface that decides how its action is made.
class PlanStepSurface : public QObject {
    Q_OBJECT

public:
    // Of the surface's status, what the step tells apart.
    enum class Status { idle, loading, legacy, decided };

    using QObject::QObject;

    virtual Status status() const = 0;
    virtual bool isEmailDraftSurface() const = 0;
    virtual bool handsOffToPlan() const = 0;
    virtual std::optional<QString> openedDraftAssetId() const = 0;
    virtual std::optional<QString> errorMessage() const = 0;
    virtual QCoro::Task<void> load() = 0;
    // Writes the email with the user's note on what it should say (empty for none).
    virtual QCoro::Task<void> writeEmailDraft(QString note) = 0;

signals:
    void changed();
};

} // namespace keldra
