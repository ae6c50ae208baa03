/*
 * Works out each fragment's colours from the type of its block and the properties stored on the
 * fragment, and passes them to QSyntaxHighlighter as layout formats, which leaves the document's
 * own formats untouched. A base for the whole block comes first; valid fragments start from it and
 * may replace its ink, its background or both.
 */
#include "documents/views/RichTextRoleHighlighter.h"

#include "documents/RichTextFormats.h"
#include "ui/Palette.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextTable>

namespace keldra {

void RichTextRoleHighlighter::highlightBlock(const QString& text)
{
    namespace F = RichTextFormats;
    const QTextBlock block = currentBlock();
    const RichBlockType type = F::blockType(block.blockFormat());
    // Table rows are on the code background while they are text; a grid's cells have their own.
    const bool onCode = type == RichBlockType::codeBlock
        || (type == RichBlockType::table && !QTextCursor(block).currentTable());
    const bool isChecked = type == RichBlockType::bulletList && text.startsWith(F::checked);
    QTextCharFormat base;
    base.setForeground(type == RichBlockType::blockquote || isChecked ? Palette::mutedInk() : Palette::ink());
    if (onCode)
        base.setBackground(Palette::mutedSurface());
    const int blockStart = block.position();
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.isValid())
            continue;
        const QTextCharFormat stored = fragment.charFormat();
        QTextCharFormat role = base;
        if (stored.hasProperty(F::markerProperty) || stored.hasProperty(F::linkProperty) || stored.isAnchor())
            role.setForeground(Palette::accent());
        else if (stored.boolProperty(F::faintInkProperty))
            role.setForeground(Palette::faintInk());
        if (F::isFixedPitch(stored))
            role.setBackground(Palette::mutedSurface());
        // setFormat counts from the start of the block, while fragment positions count from the
        // start of the document: a fragment at 120 in a block at 100 is painted from 20.
        setFormat(fragment.position() - blockStart, fragment.length(), role);
    }
}

} // namespace keldra
