/*
 * Posts the recording's bytes with the caller's headers and hands back the client's own task,
 * without being a coroutine itself.
 */
#include "api/catalog/SpeechEndpoints.h"

#include "api/APIClient.h"
#include "core/JsonCoder.h"

namespace keldra {

QCoro::Task<TranscriptionResponse> SpeechEndpoints::transcribe(QByteArray wavData,
                                                               std::map<QString, QString> headers) const
{
    return client_.postData<TranscriptionResponse>(QStringLiteral("/api/private/transcribe"), std::move(wavData),
                                                   std::move(headers));
}

} // namespace keldra
