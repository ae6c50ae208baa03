#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <cstddef>
#include <optional>
#include <vector>

namespace keldra {

// One stretch of an e-mail body that a format marks. Offsets are UTF-16 code units of the body,
// half-open.
struct EmailSpan {
    enum class Kind { link, heading, listItem, strong, emphasis, quote, image, block };
    enum class Align { left, center, right };
    // Read from the server's format, or found by the parser in the text itself.
    enum class Origin { server, detected };

    Kind kind = Kind::link;
    qint64 start = 0;
    qint64 end = 0;
    std::optional<QString> url;
    std::optional<qint64> level;
    std::optional<double> width;
    std::optional<double> height;
    std::optional<Align> align;
    std::optional<double> indent;
    Origin origin = Origin::server;

    bool operator==(const EmailSpan&) const = default;

    // The wire word of a kind ("list_item" for listItem), and back; none for an unknown word.
    static QString rawValue(Kind kind);
    static std::optional<Kind> kindFromRaw(const QString& raw);
    static std::optional<Align> alignFromRaw(const QString& raw);
};

std::size_t qHash(const EmailSpan& span, std::size_t seed = 0);

// Reads one element of a format's spans without ever failing: `span` is absent when the element
// cannot be read.
struct LenientSpan {
    std::optional<EmailSpan> span;
};

// The server-supplied format of an e-mail body. It is read tolerantly: a bad member degrades to its
// default and a bad span is left out, so one mistake never costs the rest of the format.
struct EmailFormat {
    struct Layout {
        std::optional<double> maxWidth;

        bool operator==(const Layout&) const = default;
    };

    qint64 version = 0;
    std::vector<EmailSpan> spans;
    std::optional<Layout> layout;

    bool operator==(const EmailFormat&) const = default;

    // The spans that fit a body of these UTF-16 units, unchanged and in their order. A span that
    // does not fit is dropped, never clamped: empty spans only for links and images (they mark a
    // position), and no edge inside a surrogate pair.
    static std::vector<EmailSpan> validSpans(const std::vector<EmailSpan>& spans, const QString& units);
    static bool fits(const EmailSpan& span, const QString& units);
};

// Fails only when the value is not a JSON object.
void from_json(const json::Json& j, EmailFormat& format);
void from_json(const json::Json& j, LenientSpan& lenient);

} // namespace keldra
