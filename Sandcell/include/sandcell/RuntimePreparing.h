#pragma once

#include "sandcell/RuntimeManifest.h"

#include <QCoroTask>
#include <QString>

namespace sandcell {

// Turns one runtime version's downloads into the files a sandbox starts from.
class RuntimePreparing {
public:
    virtual ~RuntimePreparing() = default;

    // The layouts hold the images under the names given; into exists and holds no "vmlinux".
    virtual QCoro::Task<void> prepare(RuntimeManifest manifest, QString kernelPythonLayout, QString vminitLayout,
                                      QString kernel, QString into, QString imageName, QString initImageName) = 0;
};

} // namespace sandcell
