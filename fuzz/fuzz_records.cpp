// Arbitrary bytes through the lenient decoders of the largest replies: a reply may be broken in
// any way, but it must only ever decode or fail with a DecodingError.

#include "api/models/AssetDetailResponse.h"
#include "api/models/MemoryDetailResponse.h"
#include "api/models/ThreadDetailResponse.h"
#include "core/JsonCoder.h"

#include <QLoggingCategory>

#include <cstddef>
#include <cstdint>

namespace {

template <class T>
void decode(const keldra::json::Json& value)
{
    try {
        (void)keldra::json::JsonCoder<T>::decode(value);
    } catch (const keldra::DecodingError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The repair reports are still built; printing them would only slow the run down.
    QLoggingCategory::setFilterRules(QStringLiteral("keldra.*=false"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    keldra::json::Json value;
    try {
        value = keldra::json::parse(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    } catch (const keldra::DecodingError&) {
        return 0;
    }
    decode<keldra::ThreadDetailResponse>(value);
    decode<keldra::MemoryDetailResponse>(value);
    decode<keldra::AssetDetailResponse>(value);
    return 0;
}
