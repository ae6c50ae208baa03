#pragma once

#include "core/Error.h"

namespace keldra {

// The program to start as the codebase service is not a file this program may execute.
class ServiceLaunchError final : public Error {
public:
    enum class Case { notExecutable };

    explicit ServiceLaunchError(Case which = Case::notExecutable) : case_(which) {}
    Case which() const { return case_; }
    bool operator==(const ServiceLaunchError& other) const { return case_ == other.case_; }
    QString userMessage() const override;

private:
    Case case_;
};

} // namespace keldra
