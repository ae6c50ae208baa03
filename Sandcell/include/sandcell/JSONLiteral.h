#pragma once

#include <QString>

namespace sandcell {

// The text as a JSON string literal, which is also a Python string literal: the one form in which
// texts are placed into code for the kernel. An empty literal when the text cannot be encoded.
QString jsonLiteral(const QString& text);

} // namespace sandcell
