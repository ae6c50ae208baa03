/*
 * Keeps one process-wide map of information values, filled from the compiled-in table and guarded
 * by a mutex.
 */
#include "BundleInfo.h"

#include "BundleInfoValues.h"

namespace keldra {

BundleInfo::BundleInfo()
{
    for (const auto& [key, value] : bundle::compiledInValues) {
        // A key compiled in with an empty value is left out, so string() gives nullopt for it.
        if (value[0] != '\0')
            values_.emplace(QString::fromUtf8(key), QString::fromUtf8(value));
    }
}

BundleInfo& BundleInfo::shared()
{
    static BundleInfo info;
    return info;
}

std::optional<QString> BundleInfo::string(const QString& key) const
{
    std::lock_guard lock(mutex_);
    const auto it = values_.find(key);
    if (it == values_.end())
        return std::nullopt;
    return it->second;
}

void BundleInfo::set(const QString& key, std::optional<QString> value)
{
    std::lock_guard lock(mutex_);
    if (value)
        values_[key] = *value;
    else
        values_.erase(key);
}

} // namespace keldra
