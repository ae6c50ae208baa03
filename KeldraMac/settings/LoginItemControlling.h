#pragma once

#include <QString>

#include <optional>

namespace keldra {

// The login-item operations of the program: whether it starts when the user logs in.
class LoginItemControlling {
public:
    enum class Status { notRegistered, enabled, requiresApproval, notFound };

    virtual ~LoginItemControlling() = default;
    virtual Status status() const = 0;
    // Each returns the failure's description, or none when it worked.
    virtual std::optional<QString> registerItem() = 0;
    virtual std::optional<QString> unregisterItem() = 0;
    virtual void openLoginItemsSettings() = 0;
};

} // namespace keldra
