#pragma once

#include "api/models/EmailFormat.h"
#include "email/EmailLink.h"
#include "email/EmailRange.h"

#include <QString>
#include <QUrl>

#include <cstddef>
#include <optional>
#include <initializer_list>
#include <memory>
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
    // A set of styles, kept as bits: every run carries one.
    class Styles {
    public:
        Styles() = default;
        Styles(std::initializer_list<Style> styles)
        {
            for (Style style : styles)
                insert(style);
        }
        void insert(Style style) { bits_ |= 1u << unsigned(style); }
        void insert(Styles styles) { bits_ |= styles.bits_; }
        bool contains(Style style) const { return bits_ & (1u << unsigned(style)); }
        bool isEmpty() const { return bits_ == 0; }
        unsigned bits() const { return bits_; }
        bool operator==(const Styles&) const = default;

    private:
        unsigned bits_ = 0;
    };

    QString display;
    EmailRange source;
    // The display is exactly the body text of the source; otherwise it stands in for it.
    bool verbatim = true;
    Styles styles;
    std::optional<qsizetype> link;

    bool operator==(const EmailInline&) const = default;
};

struct EmailBlock {
    struct Kind {
        enum class Case { paragraph, heading, listItem, rule, picture };
        Case kase = Case::paragraph;
        int level = 0; // heading and list item
        // Shared and never changed: pictures are few, blocks are many and are copied about.
        std::shared_ptr<const EmailPicture> picture;

        static Kind paragraph() { return {}; }
        static Kind heading(int level) { return {Case::heading, level, nullptr}; }
        static Kind listItem(int level) { return {Case::listItem, level, nullptr}; }
        static Kind rule() { return {Case::rule, 0, nullptr}; }
        static Kind of(EmailPicture picture)
        {
            return {Case::picture, 0, std::make_shared<const EmailPicture>(std::move(picture))};
        }

        bool operator==(const Kind& other) const
        {
            return kase == other.kase && level == other.level && !picture == !other.picture
                && (!picture || *picture == *other.picture);
        }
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

    // A stretch of one block's displayed text: offsets into the joined displays of its inlines.
    struct DisplayRange {
        qsizetype block = 0; // the block's id
        EmailRange range;

        bool operator==(const DisplayRange&) const = default;
    };

    bool operator==(const EmailDocument&) const = default;

    // Where a body range shows, in block order; pieces that meet within a block are joined. Only the
    // covered part of a run that shows its body text unchanged is given, the whole of any other run.
    std::vector<DisplayRange> displayRanges(EmailRange body) const;
    // The regions whose source overlaps a body range, in document order.
    std::vector<qsizetype> regionIDs(EmailRange body) const;
    // The body text of a range clamped to the body, a surrogate cut off at either end read as U+FFFD.
    QString textIn(EmailRange body) const;

    // Pure: may run on any thread.
    static EmailDocument parse(EmailParser parser);
    static EmailDocument parse(const QString& text, const std::optional<EmailFormat>& format);
};

std::size_t qHash(const EmailPicture& picture, std::size_t seed = 0);
std::size_t qHash(const EmailInline& run, std::size_t seed = 0);

} // namespace keldra
