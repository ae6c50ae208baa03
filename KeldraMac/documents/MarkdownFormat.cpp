/*
 * Looks up the fixed name, symbol, label and shortcut of a formatting command in one switch, from
 * which the public functions each take the part they need. The label is translated when the
 * tooltip is asked for, so it follows the translation installed at that moment.
 */
#include "documents/MarkdownFormat.h"

#include "ui/ShortcutText.h"

#include <QCoreApplication>

namespace keldra::markdown_format {

namespace {

// The pointers refer to string literals, so copies stay valid for the whole run. keys keeps its
// default for a format without a shortcut.
struct Info {
    const char* id;
    const char* symbol;
    const char* helpText;
    QKeyCombination keys = {};
};

// QT_TRANSLATE_NOOP only marks a label for the translation tools and leaves it untranslated.
// helpText looks it up under the same "MarkdownFormat" context, so the two have to agree.
Info info(MarkdownFormat format)
{
    switch (format) {
    case MarkdownFormat::bold:
        // Qt maps CTRL to the Command key on macOS, so this is Command-B there.
        return {"bold", "bold", QT_TRANSLATE_NOOP("MarkdownFormat", "Bold"), Qt::CTRL | Qt::Key_B};
    case MarkdownFormat::italic:
        return {"italic", "italic", QT_TRANSLATE_NOOP("MarkdownFormat", "Italic"), Qt::CTRL | Qt::Key_I};
    case MarkdownFormat::heading1:
        return {"heading1", "textformat.size.larger", QT_TRANSLATE_NOOP("MarkdownFormat", "Heading 1")};
    case MarkdownFormat::heading2:
        return {"heading2", "textformat.size", QT_TRANSLATE_NOOP("MarkdownFormat", "Heading 2")};
    case MarkdownFormat::heading3:
        return {"heading3", "textformat.size.smaller", QT_TRANSLATE_NOOP("MarkdownFormat", "Heading 3")};
    case MarkdownFormat::bulletList:
        return {"bulletList", "list.bullet", QT_TRANSLATE_NOOP("MarkdownFormat", "Bullet List")};
    case MarkdownFormat::numberedList:
        return {"numberedList", "list.number", QT_TRANSLATE_NOOP("MarkdownFormat", "Numbered List")};
    case MarkdownFormat::blockquote:
        return {"blockquote", "text.quote", QT_TRANSLATE_NOOP("MarkdownFormat", "Quote")};
    case MarkdownFormat::code:
        return {"code", "chevron.left.forwardslash.chevron.right", QT_TRANSLATE_NOOP("MarkdownFormat", "Code")};
    case MarkdownFormat::link:
        return {"link", "link", QT_TRANSLATE_NOOP("MarkdownFormat", "Link"), Qt::CTRL | Qt::Key_K};
    case MarkdownFormat::strikethrough:
        return {"strikethrough", "strikethrough", QT_TRANSLATE_NOOP("MarkdownFormat", "Strikethrough")};
    case MarkdownFormat::clearFormatting:
        return {"clearFormatting", "eraser", QT_TRANSLATE_NOOP("MarkdownFormat", "Clear Formatting"),
                Qt::CTRL | Qt::SHIFT | Qt::Key_Backslash};
    }
    // Reached only by a value outside the enumeration. Having no default above lets the compiler
    // warn about a format left out.
    return {"", "", ""};
}

} // namespace

QString id(MarkdownFormat format)
{
    return QString::fromLatin1(info(format).id);
}

QString symbol(MarkdownFormat format)
{
    return QString::fromLatin1(info(format).symbol);
}

QString helpText(MarkdownFormat format)
{
    const Info found = info(format);
    const QString label = QCoreApplication::translate("MarkdownFormat", found.helpText);
    return found.keys == QKeyCombination() ? label : ShortcutText::hint(label, found.keys);
}

} // namespace keldra::markdown_format
