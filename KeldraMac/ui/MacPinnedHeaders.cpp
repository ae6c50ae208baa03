/*
 * Holds the measured header tops and the header height; a new value is stored before its signal
 * goes out, so a directly connected slot reads the new one.
 */
#include "ui/MacPinnedHeaders.h"

namespace keldra {

MacPinnedHeaders::MacPinnedHeaders(QObject* parent)
    : QObject(parent)
{
}

void MacPinnedHeaders::setTops(Tops tops)
{
    if (tops == tops_)
        return;
    tops_ = std::move(tops);
    emit topsChanged();
}

void MacPinnedHeaders::setTop(const QString& key, double top)
{
    tops_[key] = top;
    emit topsChanged();
}

void MacPinnedHeaders::setHeight(double height)
{
    if (height == height_)
        return;
    height_ = height;
    emit heightChanged();
}

} // namespace keldra
