#pragma once

#include <QString>

#include <string_view>

namespace keldra {

// Texts made together in one allocation: each is a QString that views its own part of the block,
// so that the few texts of a record read by the hundred thousand cost one allocation between them
// rather than one each. A text keeps the whole block alive; changing one copies it out first, as
// with any shared QString.
class TextBlock {
public:
    // Room for `units` UTF-16 code units: a text of n UTF-8 bytes takes at most n + 1 (its end mark),
    // its prefix included. A text that does not fit is made on its own.
    explicit TextBlock(qsizetype units);

    // The prefix, then the UTF-8 as QString::fromUtf8 decodes it. Only ASCII is widened into the
    // block; other text is decoded on its own.
    QString add(std::string_view utf8, QLatin1String prefix = {});

    // The text from `from` on, sharing the text's allocation.
    static QString tail(const QString& text, qsizetype from);

private:
    QString::DataPointer block_;
    qsizetype used_ = 0;
};

} // namespace keldra
