#pragma once

#include "APIEmailMetadata.h"
#include "APIFileMetadata.h"
#include "APIGenericNodeMetadata.h"

#include "core/JsonFwd.h"

#include <QString>

#include <variant>

namespace keldra {

// A node's metadata, told apart by the node's type and, failing that, by the keys the object
// carries. Recognition never fails: the last resort is an empty generic bag.
class APIThreadNodeMetadata {
public:
    enum class Kind { email, transcript, generic };

    // The keys that tell the kinds apart: "from" and "subject" (e-mail), "file_name" (file).
    struct ProbeKeys {
        static constexpr const char* from = "from";
        static constexpr const char* subject = "subject";
        static constexpr const char* fileName = "file_name";
    };

    APIThreadNodeMetadata() : payload_(APIGenericNodeMetadata{}) {}
    explicit APIThreadNodeMetadata(APIEmailMetadata email) : payload_(std::move(email)) {}
    explicit APIThreadNodeMetadata(APIFileMetadata transcript) : payload_(std::move(transcript)) {}
    explicit APIThreadNodeMetadata(APIGenericNodeMetadata generic) : payload_(std::move(generic)) {}

    // `value` is the node's "metadata" member (null when missing); `typeHint` the node's type.
    static APIThreadNodeMetadata decode(const json::Json& value, const QString& typeHint);

    Kind kind() const { return Kind(payload_.index()); }
    const APIEmailMetadata* email() const { return std::get_if<APIEmailMetadata>(&payload_); }
    const APIFileMetadata* transcript() const { return std::get_if<APIFileMetadata>(&payload_); }
    const APIGenericNodeMetadata* generic() const { return std::get_if<APIGenericNodeMetadata>(&payload_); }

    bool operator==(const APIThreadNodeMetadata&) const = default;

private:
    std::variant<APIEmailMetadata, APIFileMetadata, APIGenericNodeMetadata> payload_;
};

} // namespace keldra
