#pragma once

#include "api/models/EmailFormat.h"
#include "email/EmailLink.h"
#include "email/EmailRange.h"

#include <QString>
#include <QUrl>

#include <cstddef>
#include <optional>
#include <set>
#include <vector>

namespace keldra {

class EmailParser;

enum class EmailAlignment { leading, center, trailing };

struct EmailPicture {
    QUrl url; // https: or data:image/
    std::optional<double> width;
    std::optional<double> height;
    QString alt;
    std::optional<qsizetype> link; // index into the document's links

    bool operator==(const EmailPicture&) const = default;
};

struct EmailInline {
    enum class Style { strong, emphasis, image };

    QString display;
    EmailRange source;
    // The display is exactly the body text of the source; otherwise it stands in for it.
    bool verbatim = true;
    std::set<Style> styles;
    std::optional<qsizetype> link;

    bool operator==(const EmailInline&) const = default;
};

struct EmailBlock {
    struct Kind {
        enum class Case { paragraph, heading, listItem, rule, picture };
        Case kase = Case::paragraph;
        int level = 0; // heading and list item
        std::optional<EmailPicture> picture;

        static Kind paragraph() { return {}; }
        static Kind heading(int level) { return {Case::heading, level, std::nullopt}; }
        static Kind listItem(int level) { return {Case::listItem, level, std::nullopt}; }
        static Kind rule() { return {Case::rule, 0, std::nullopt}; }
        static Kind of(EmailPicture picture) { return {Case::picture, 0, std::move(picture)}; }

        bool operator==(const Kind&) const = default;
    };

    qsizetype id = 0;
    Kind kind;
    int quoteDepth = 0;
    std::optional<qsizetype> region;
    bool quiet = false;
    bool continuation = false;
    std::vector<EmailInline> inlines; // empty only for a picture anchored between lines
    EmailRange source;
    EmailAlignment alignment = EmailAlignment::leading;
    double indent = 0;

    bool operator==(const EmailBlock&) const = default;

    // What copying the block gives: its displays joined.
    QString plainText() const;
};

struct EmailRegion {
    enum class Kind { history, footer, signature };

    qsizetype id = 0;
    Kind kind = Kind::history;
    EmailRange blocks; // block ids
    EmailRange source;
    int lines = 0; // non-blank body lines of the region's zone
    bool collapsedByDefault = false;

    bool operator==(const EmailRegion&) const = default;

    // The label of the folded region, e.g. "Signature, 1 line hidden".
    QString hiddenSummary() const;
};

// The parsed form of one e-mail body. All offsets index `units`, the body's UTF-16 code units.
struct EmailDocument {
    QString text;
    QString units; // the same UTF-16 data as `text`, shared
    std::vector<EmailBlock> blocks;
    std::vector<EmailRegion> regions;
    std::vector<EmailLink> links;
    std::optional<double> maxWidth;

    bool operator==(const EmailDocument&) const = default;

    // Pure: may run on any thread.
    static EmailDocument parse(EmailParser parser);
    static EmailDocument parse(const QString& text, const std::optional<EmailFormat>& format);
};

std::size_t qHash(const EmailPicture& picture, std::size_t seed = 0);
std::size_t qHash(const EmailInline& run, std::size_t seed = 0);

} // namespace keldra
