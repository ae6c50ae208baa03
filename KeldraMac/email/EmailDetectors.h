#pragma once

#include "api/models/EmailFormat.h"
#include "email/EmailRange.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <vector>

namespace keldra {

// What the body parser recognises in plain text: lines, quote prefixes, list markers, rules, the
// start of quoted history, links, emphasis marks and the typical wrap width. The regular
// expressions are compiled once per process; all functions may run on any thread.
struct EmailDetectors {
    struct Line {
        EmailRange content;    // without the line break
        EmailRange terminator; // CR, LF or CR LF; empty for the last line
        bool operator==(const Line&) const = default;
    };

    struct ListMarker {
        qsizetype length = 0; // to the end of the marker and the blanks after it
        qsizetype indent = 0; // blanks before the marker
        bool ordered = false;
        QString marker;
        bool operator==(const ListMarker&) const = default;
    };

    struct Marked {
        EmailSpan::Kind kind = EmailSpan::Kind::strong;
        EmailRange whole;
        EmailRange inner;
        bool operator==(const Marked&) const = default;
    };

    struct QuotePrefix {
        int depth = 0;
        qsizetype length = 0;
    };

    // How list markers and emphasis marks are decided: plain ASCII around a candidate is settled
    // without the regular expression, the rest by it; `expressions` asks it every time, the reference
    // the shortcuts must agree with.
    enum class Deciding { shortcuts, expressions };

    // Always at least one line; a break at the end leaves a final empty line.
    static std::vector<Line> lines(QStringView units);
    static QuotePrefix quoteDepth(QStringView units, qsizetype start, qsizetype end);
    static std::optional<ListMarker> listMarker(QStringView text, Deciding deciding = Deciding::shortcuts);
    static bool isRule(QStringView text);
    // How many lines, from line k on, make the header of quoted history; none when k starts none.
    static std::optional<int> originalMessageStart(const QStringList& lines, int k);
    // Web addresses and mail addresses written in the text, as detected link spans.
    static std::vector<EmailSpan> links(QStringView text);
    // Strong marks, then emphasis marks, then image placeholders, each in text order.
    static std::vector<Marked> marks(QStringView text, Deciding deciding = Deciding::shortcuts);
    static std::optional<int> wrapWidth(std::vector<qsizetype> lineLengths);

    // Tab and the Unicode space separators, the blanks that trimming for these tests removes.
    static bool isBlank(QChar c);
    static QStringView trimmedBlanks(QStringView text);
};

} // namespace keldra
