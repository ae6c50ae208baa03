#pragma once

#include <QString>

class QAccessibleEvent;

namespace keldra {

class MarkdownText;

// What assistive technology reads of a Markdown text: static text with a text interface over the
// plain text, so that a text that grows (a streamed answer) is heard as it grows.
namespace markdown_text_accessible {

// Makes the text's interface come from here; once per process.
void install();
// Tells assistive technology what changed between two plain texts of the view: what was added at
// the end, or the whole text when earlier text changed. Nothing when they are equal.
void announceChange(MarkdownText& text, const QString& before, const QString& after);

// Where the announcements go: the platform's accessibility bridge (QAccessible's update), unless
// a test listens in its place. Returns the one it replaced.
using Sink = void (*)(QAccessibleEvent* event);
Sink setSink(Sink sink);

} // namespace markdown_text_accessible

} // namespace keldra
