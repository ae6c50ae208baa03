#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace keldra {

// Markdown as RTF for the pasteboard, written by us over the parsed tree: text is escaped ("\",
// "{", "}", and anything beyond ASCII as "\uN?"), only a fixed set of control words is written,
// raw HTML is dropped and only http, https and mailto links become links. None when the text
// cannot be parsed.
std::optional<QByteArray> rtfData(const QString& markdown);

} // namespace keldra
