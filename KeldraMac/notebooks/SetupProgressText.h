#pragma once

#include <sandcell/RuntimeProvisioner.h>

#include <QString>

namespace keldra {

// The progress sentence of the runtime setup, as the status line and the run gate show it.
QString setupProgressText(sandcell::RuntimeProvisioner::Phase phase, qint64 done, qint64 total);

// How far the setup has come, from 0 to 1; 0 while the total is unknown, and never past either end
// whatever the provisioner reports.
double setupProgressFraction(qint64 done, qint64 total);

} // namespace keldra
