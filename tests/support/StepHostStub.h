#pragma once

#include "codebase/CodebaseDesignCapability.h"

namespace keldra::test {

// A codebase host for tests about chats: no step rows, no grounded drafts, no packet views.
class StepHostStub : public CodebaseDesignCapability {
public:
    QWidget* stepSection(const CodebaseStepContext&, QWidget*) override { return nullptr; }
    bool usesCodebase(const QString&) const override { return false; }
    QCoro::Task<CodebaseDraftStart> startDraft(CodebaseStepContext) override
    {
        co_return CodebaseDraftStart{CodebaseDraftStart::NotGrounded{}};
    }
    std::optional<CodebaseStepProgress> progress(const QString&) const override { return std::nullopt; }
    QWidget* packetDocument(const QString&, const QString&, QWidget* classic) override { return classic; }
};

} // namespace keldra::test
