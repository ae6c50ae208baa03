#pragma once

#include <QString>
#include <QStringList>

namespace keldra {

// The pieces of a typed list of addresses, split at ";", "," and line feeds, in order. Empty pieces
// are dropped; the others keep their blanks for the caller to trim. A CR LF pair counts as one
// character, not as a line feed.
QStringList splitAddressList(const QString& text);

} // namespace keldra
