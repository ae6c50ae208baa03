#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace keldra {

// An address of spoken audio from the backend, taken only when it parses and is http or https with
// a host: the media framework would open local files and other schemes (file:, smb:) as well.
bool isPlayableAudioAddress(const QUrl& url);
std::optional<QUrl> playableAudioAddress(const std::optional<QString>& url);

} // namespace keldra
