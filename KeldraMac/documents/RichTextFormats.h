#pragma once

#include "documents/RichBlockType.h"

#include <QString>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextFormat>

class QTextBlock;
class QTextDocument;

namespace keldra {

// The look of one kind of paragraph: its block format (carrying the block type) and the format of
// its characters. Colours are not stored: the editor's highlighter paints them by role, so a
// document follows the appearance.
struct RichTextFormat {
    QTextBlockFormat block;
    QTextCharFormat chars;
};

namespace RichTextFormats {

// The block format property holding the paragraph's block type (its raw name).
inline constexpr int blockTypeProperty = QTextFormat::UserProperty + 0x4b0;
// Set on the characters of a list marker, which the highlighter paints in the accent colour.
inline constexpr int markerProperty = QTextFormat::UserProperty + 0x4b1;
// Set on link text, which is coloured and underlined whether or not its address is a URL.
inline constexpr int linkProperty = QTextFormat::UserProperty + 0x4b2;
// Set on struck text read from Markdown, which the highlighter paints in the faint ink. Striking
// or unstriking text in the editor leaves its ink as it is.
inline constexpr int faintInkProperty = QTextFormat::UserProperty + 0x4b3;
// The object type of a horizontal rule's single character.
inline constexpr int ruleObjectType = QTextFormat::UserObject + 0x4b0;

QFont serifFont(const QString& postScriptName, qreal size);
// The monospaced face of code, 14 pixels, whatever the size around it.
QFont codeFont();
bool isFixedPitch(const QTextCharFormat& format);
bool isBold(const QTextCharFormat& format);
bool isItalic(const QTextCharFormat& format);

RichTextFormat body();
// heading1 to heading4; any other type gets heading1's look with its own type.
RichTextFormat heading(RichBlockType type);
RichTextFormat listText(RichBlockType type);
RichTextFormat listMarker(RichBlockType type);
RichTextFormat blockquote();
RichTextFormat codeBlock();
RichTextFormat horizontalRule();
RichTextFormat tableRow(bool isHeader);
// The look of a paragraph of that type, as the commands and typing rules give it.
RichTextFormat forType(RichBlockType type);

// The char format of a marker written over a paragraph's own character format.
QTextCharFormat markerChars(const QTextCharFormat& chars);

// The paragraph's block type; body when none is set or the name is unknown.
RichBlockType blockType(const QTextBlockFormat& format);
bool hasBlockType(const QTextBlockFormat& format);

// The list marker at the start of a paragraph's text: "•", "☐" or "☑" and a tab (or "•" and a
// space) for a bullet item, digits, a full stop and a tab for a numbered one; empty otherwise.
QString markerOf(RichBlockType type, const QString& text);

inline const QChar bullet(0x2022);
inline const QChar unchecked(0x2610);
inline const QChar checked(0x2611);

} // namespace RichTextFormats

} // namespace keldra
