#pragma once

#include <QString>

#include <map>
#include <mutex>
#include <optional>

namespace keldra {

// The program's information keys ("CFBundleShortVersionString", "CFBundleVersion",
// "KELDRA_API_BASE_URL", ...), compiled in by CMake. Tests may replace a value.
class BundleInfo {
public:
    static BundleInfo& shared();

    std::optional<QString> string(const QString& key) const;
    void set(const QString& key, std::optional<QString> value);

private:
    BundleInfo();
    mutable std::mutex mutex_;
    std::map<QString, QString> values_;
};

} // namespace keldra
