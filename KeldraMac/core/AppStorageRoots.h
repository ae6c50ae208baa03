#pragma once

#include <QString>

namespace keldra {

// The two folders under which the program keeps its per-user files. Only computes them: whoever
// writes below a root creates the folders it needs.
struct AppStorageRoots {
    // Both end in "/"; the bundle identifier is one folder level below each base.
    QString applicationSupport;
    QString caches;

    static constexpr char fallbackBundleIdentifier[] = "com.tovarine.ios";

    // The process's roots: the XDG data and cache folders with the bundle identifier. Built once.
    static const AppStorageRoots& shared();
    static AppStorageRoots make(const QString& dataHome, const QString& cacheHome, const QString& bundleIdentifier);

    bool operator==(const AppStorageRoots&) const = default;
};

} // namespace keldra
