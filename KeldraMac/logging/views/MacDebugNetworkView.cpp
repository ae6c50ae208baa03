#include "logging/views/MacDebugNetworkView.h"

#include "ui/MacScreenPlaceholder.h"

#include <QStringDecoder>
#include <QTextBoundaryFinder>

namespace keldra {

namespace {

struct Cut {
    qsizetype characters = 0;
    // Where the text is cut, in code units; -1 while it fits.
    qsizetype position = -1;
};

// Counts user-perceived characters, so a cut never splits a surrogate pair or a combining sequence.
Cut cutAfter(const QString& text, qsizetype limit)
{
    Cut cut;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    while (finder.toNextBoundary() != -1) {
        if (++cut.characters == limit)
            cut.position = finder.position();
    }
    if (cut.characters <= limit)
        cut.position = -1;
    return cut;
}

} // namespace

MacDebugNetworkView::MacDebugNetworkView(QWidget* parent)
    : QWidget(parent)
{
    MacScreenPlaceholder::centredText(*this, tr("Network"));
}

std::optional<QString> MacDebugNetworkView::preview(const std::optional<QByteArray>& body)
{
    if (!body || body->isEmpty())
        return std::nullopt;
    // The body is whole: a sequence cut short at its end makes it binary, like any other bad byte.
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    const QString text = decoder.decode(*body);
    if (decoder.hasError())
        return QStringLiteral("<binary, %1 bytes>").arg(body->size());
    const Cut cut = cutAfter(text, previewLimit);
    if (cut.position < 0)
        return text;
    return text.left(cut.position) + QStringLiteral("\n… truncated (%1 chars total)").arg(cut.characters);
}

} // namespace keldra
