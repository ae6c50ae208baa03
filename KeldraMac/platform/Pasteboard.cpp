/*
 * Puts every flavour of a copy on the desktop clipboard in one replacement, through a single
 * shared object behind the Pasteboard interface.
 */
#include "platform/Pasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace keldra {

namespace {

class SystemPasteboard final : public Pasteboard {
public:
    void setContents(const PasteboardContents& contents) override
    {
        auto* data = new QMimeData;
        data->setText(contents.plainText);
        // A flavour without a value is left out of the offer, so a paste target sees just the
        // formats this copy has.
        if (contents.html)
            data->setHtml(*contents.html);
        if (contents.tabSeparatedValues)
            data->setData(QStringLiteral("text/tab-separated-values"), contents.tabSeparatedValues->toUtf8());
        // The clipboard takes the data over.
        QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
    }
};

} // namespace

Pasteboard& Pasteboard::general()
{
    static SystemPasteboard pasteboard;
    return pasteboard;
}

} // namespace keldra
