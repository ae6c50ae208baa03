#pragma once

#include "api/models/EmailFormat.h"
#include "email/EmailDetectors.h"
#include "email/EmailDocument.h"
#include "email/EmailRange.h"

#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace keldra {

// The working state of one parse of an e-mail body into an EmailDocument. Stages: links and
// decorations, then lines, zones and proto-blocks, then blocks, pictures and regions.
class EmailParser {
public:
    struct Decoration {
        EmailRange range;
        // Shown instead of the body text of the range; empty hides it.
        std::optional<QString> replacement;
        EmailInline::Styles styles;
        std::optional<qsizetype> link;
    };

    struct LineInfo {
        qsizetype end = 0; // where the line ends, before its break
        int depth = 0;
        qsizetype body = 0; // where the content starts after its quote prefix
        EmailRange text;    // trimmed of white space; empty for a blank line
        QString string; // may refer to the parser's units: valid while the parser lives
        std::optional<EmailDetectors::ListMarker> list;
        std::optional<int> heading;
        bool rule = false;

        bool isBlank() const { return text.isEmpty(); }
    };

    enum class Zone { main, footer, history };

    struct ProtoBlock {
        EmailBlock::Kind kind;
        int depth = 0;
        Zone zone = Zone::main;
        // Its lines, [firstLine, endLine): a block's lines follow one another, as a blank line ends it.
        qsizetype firstLine = 0;
        qsizetype endLine = 0;
        // For a picture line, its image span in the parser's `pictures`.
        const EmailSpan* picture = nullptr;
    };

    EmailParser(const QString& text, const std::optional<EmailFormat>& format);

    QString text;
    QString units;
    bool hasFormat = false;
    std::vector<EmailSpan> spans;
    std::vector<EmailLink> links;
    std::vector<Decoration> replacements;
    std::vector<Decoration> styleDecorations;
    std::map<qsizetype, qsizetype> anchorLinks;
    std::map<EmailRange, EmailSpan> pictures;
    std::optional<double> maxWidth;

    // Links and decorations.
    void collectLinksAndDecorations();
    // The runs of [lo, hi), appended. A run showing its body text unchanged is left without its
    // display: mergeRuns() writes it once the merged extent is known.
    void appendRuns(qsizetype lo, qsizetype hi, std::vector<EmailInline>& into) const;

    // Lines, zones and proto-blocks.
    std::vector<LineInfo> lineInfos();
    LineInfo lineInfo(const EmailDetectors::Line& line, const std::vector<const EmailSpan*>& quoteSpans,
                      const std::vector<const EmailSpan*>& headingSpans) const;
    std::vector<Zone> zones(const std::vector<LineInfo>& lines) const;
    std::optional<qsizetype> footerStart(const std::vector<LineInfo>& lines, qsizetype first, qsizetype end) const;
    EmailRegion::Kind footerKind(const std::vector<LineInfo>& lines, const std::vector<Zone>& zones) const;
    std::vector<ProtoBlock> protoBlocks(const std::vector<LineInfo>& lines, const std::vector<Zone>& zones) const;

    // Blocks, pictures and regions.
    std::vector<EmailInline> inlines(const ProtoBlock& block, const std::vector<LineInfo>& lines);
    std::optional<int> wrapWidth();
    void mergeRuns(std::vector<EmailInline>& runs) const;
    // The runs cut into the chunks of one block each, in place of what `result` held: a list kept
    // between blocks spares its allocation.
    void chunks(std::vector<EmailInline> runs, std::vector<std::vector<EmailInline>>& result) const;
    std::optional<qsizetype> splitPoint(const EmailInline& run, qsizetype budget) const;
    std::pair<EmailAlignment, double> layout(qsizetype at, const EmailSpan* picture) const;
    static std::optional<QUrl> pictureURL(const QString& address);
    std::vector<EmailBlock> insertAnchorPictures(std::vector<EmailBlock> blocks) const;

    // The body text of a range, unpaired surrogates replaced.
    QString bodyText(EmailRange range) const { return emailText(units, range); }
    // The same text for a line info, without copying when it can be helped.
    QString lineText(EmailRange range) const;

private:
    // The decorations of a list by start, with the furthest end reached so far, so that the few
    // near a range are found without scanning the whole list.
    struct DecorationIndex {
        std::vector<qsizetype> order;
        std::vector<qsizetype> lower; // the starts in that order, searched without following `order`
        std::vector<qsizetype> reach;
        // Where the last search for a start ended: a body's runs are asked for in text order.
        mutable std::size_t hint = 0;
    };
    static DecorationIndex indexOf(const std::vector<Decoration>& list);
    static std::size_t firstStartFrom(const DecorationIndex& index, qsizetype from);
    static void near(const std::vector<Decoration>& list, const DecorationIndex& index, qsizetype lo, qsizetype hi,
                     std::vector<qsizetype>& found);

    // The body's lines, split once for the line infos and the wrap width.
    const std::vector<EmailDetectors::Line>& bodyLines();
    std::optional<std::vector<EmailDetectors::Line>> bodyLines_;
    // Scratch lists of appendRuns(), kept to spare an allocation per line.
    mutable std::vector<qsizetype> nearReplacements_;
    mutable std::vector<qsizetype> nearStyles_;
    mutable std::vector<qsizetype> cuts_;
    mutable std::vector<qsizetype> stylesByStart_;
    // The format's block spans, gathered on first use: a format may hold many more links than blocks.
    mutable std::optional<std::vector<std::size_t>> blockSpans_;
    mutable std::vector<qsizetype> activeStyles_;
    std::vector<EmailInline> runScratch_;

    DecorationIndex replacementIndex_;
    DecorationIndex styleIndex_;
    std::optional<std::optional<int>> wrapWidth_;
};

} // namespace keldra
