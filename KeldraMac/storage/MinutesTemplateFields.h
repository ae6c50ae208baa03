#pragma once

#include "api/models/TemplateFieldValue.h"
#include "core/JsonFwd.h"

#include <QString>

#include <map>
#include <optional>

namespace keldra {

// The template fields of a memory's minutes: every key of the "minutes" object outside the standard
// summary sections, rendered as a list of display texts. Anything but an object gives an empty map,
// and a key whose value leaves nothing to show is left out.
std::map<QString, TemplateFieldValue> templateFields(const json::Json& minutes);

// The display text of one minutes value: trimmed text, "Yes"/"No", plain numbers, lists as "- "
// bullets and objects as "- **Label**: value" entries; none when nothing is left to show.
std::optional<QString> renderTemplateValue(const json::Json& value);

// The display title of a minutes key: a fixed label for the known sections, else its key words.
QString sectionLabel(const QString& key);

// The key split at "_", "-" and lower-to-upper case changes, each word capitalised.
QString keyWords(const QString& key);
// The text split at spaces, empty pieces dropped, each piece's first character upper-cased and the
// pieces joined by one space.
QString wordsWithCapitalInitials(const QString& spaced);

} // namespace keldra
