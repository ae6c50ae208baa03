#pragma once

#include <QString>

#include <optional>

namespace keldra {

// What one copy puts on the clipboard, every flavour at once.
struct PasteboardContents {
    // "text/plain".
    QString plainText;
    // "text/html", when the copy offers rich text.
    std::optional<QString> html;
    // "text/tab-separated-values", for a copy of table rows.
    std::optional<QString> tabSeparatedValues = std::nullopt;

    bool operator==(const PasteboardContents&) const = default;
};

// The desktop's clipboard, behind an interface so that what a command copies can be read back
// without the desktop.
class Pasteboard {
public:
    virtual ~Pasteboard() = default;

    // Replaces whatever the clipboard held.
    virtual void setContents(const PasteboardContents& contents) = 0;

    // The application's clipboard (QClipboard's "Clipboard" mode).
    static Pasteboard& general();
};

} // namespace keldra
