#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <QtGlobal>
#include <optional>
#include <vector>

namespace sandcell {

// The connection to one notebook's Python kernel.
class KernelChannel {
public:
    // One executed source: "ok" or "error", and its outputs as output-row JSON objects.
    struct Outcome {
        QString status;
        std::optional<qint64> executionCount;
        std::vector<QByteArray> outputs;
        bool operator==(const Outcome&) const = default;
    };

    virtual ~KernelChannel() = default;

    virtual QCoro::Task<Outcome> execute(QString source) = 0;
};

} // namespace sandcell
