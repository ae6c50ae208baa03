/*
 * Admits web addresses for audio and turns everything else into nullopt.
 */
#include "core/AudioAddress.h"

namespace keldra {

bool isPlayableAudioAddress(const QUrl& url)
{
    const QString scheme = url.scheme();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

std::optional<QUrl> playableAudioAddress(const std::optional<QString>& url)
{
    if (!url)
        return std::nullopt;
    // StrictMode makes a malformed address invalid where the default mode would try to repair it.
    QUrl parsed(*url, QUrl::StrictMode);
    if (!isPlayableAudioAddress(parsed))
        return std::nullopt;
    return parsed;
}

} // namespace keldra
