#pragma once

#include "codebase/ManagedCodebaseService.h"

namespace keldra::test {

// Makes the shared codebase service hold one design whose investigation is running, or none.
inline void setActiveDesign(bool active)
{
    static const QUuid design = QUuid::createUuid();
    ManagedCodebaseService& service = ManagedCodebaseService::shared();
    if (!active) {
        service.endDesign(design);
        return;
    }
    service.updateDesign(CodebaseDesignSession{design, CodebaseDesignSession::State::attached, QStringLiteral("worker-1"),
                                               std::nullopt, CodebaseDesignSession::Stage::investigating});
}

} // namespace keldra::test
