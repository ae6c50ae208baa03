/*
 * Turns the provisioner's phase and byte counts into a sentence and a fraction; neither function
 * keeps state, and only the downloading sentence uses the counts.
 */
#include "notebooks/SetupProgressText.h"

#include "platform/FileTypes.h"

#include <algorithm>

namespace keldra {

QString setupProgressText(sandcell::RuntimeProvisioner::Phase phase, qint64 done, qint64 total)
{
    using Phase = sandcell::RuntimeProvisioner::Phase;
    switch (phase) {
    case Phase::checking:
        return QStringLiteral("Checking\u2026");
    case Phase::downloading:
        return QStringLiteral("Downloading Python: ") + FileTypes::byteCountText(done) + QStringLiteral(" of ")
            + FileTypes::byteCountText(total);
    case Phase::verifying:
        return QStringLiteral("Verifying\u2026");
    case Phase::preparing:
        return QStringLiteral("Preparing Python\u2026");
    }
    return QString();
}

double setupProgressFraction(qint64 done, qint64 total)
{
    if (total <= 0)
        return 0;
    // Converted to double first, since whole-number division would give 0 until the end; 150 of
    // 100 becomes 1.0.
    return std::clamp(double(done) / double(total), 0.0, 1.0);
}

} // namespace keldra
