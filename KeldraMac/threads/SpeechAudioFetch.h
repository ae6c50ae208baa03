#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <optional>

class QNetworkAccessManager;

namespace keldra {

// The address of a rendered briefing as the backend sent it, taken only when it parses and is
// http or https: anything else would have the player open local files or other schemes.
std::optional<QUrl> speechAudioAddress(const std::optional<QString>& url);
bool isSpeechAudioAddress(const QUrl& url);

// Fetches a briefing's recording into memory, without the user's token. Empty on any failure: a
// refused address, an error or non-2xx status, or more than `limit` bytes (counted as they come,
// whatever the reply's declared length).
QCoro::Task<std::optional<QByteArray>> fetchSpeechAudio(QNetworkAccessManager& network, QUrl url, qint64 limit);

} // namespace keldra
