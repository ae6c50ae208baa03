/*
 * Reads a kernel-drawn chart out of a MIME bundle. The render description must be an object with a
 * finite, positive width and height, or there is no result at all; the drawings, hover index and
 * revision are each optional, so a PNG that fails to decode leaves only that field empty.
 */
#include "charts/ChartRender.h"

#include "charts/RenderJson.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace keldra {

namespace {

bool isBase64Character(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' || c == '=';
}

// Line breaks and other characters outside the alphabet are skipped; what remains must decode.
std::optional<QByteArray> decodedPNG(const QString& text)
{
    QByteArray kept;
    kept.reserve(text.size());
    for (const QChar c : text) {
        // The range test comes before the narrowing to char: U+0141 would otherwise become 0x41
        // and be kept as an A.
        if (c.unicode() < 0x80 && isBase64Character(char(c.unicode())))
            kept.append(char(c.unicode()));
    }
    // Padding counts as kept, so 8 characters pass while 7, or unpadded text of 6, are refused.
    if (kept.isEmpty() || kept.size() % 4 != 0)
        return std::nullopt;
    auto decoded = QByteArray::fromBase64Encoding(kept, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return std::move(*decoded);
}

} // namespace

std::optional<ChartRender> ChartRender::fromBundle(const json::Json& bundle)
{
    const json::Json& description = renderJsonMember(bundle, descriptionType);
    if (!description.is_object())
        return std::nullopt;
    const auto height = renderJsonNumber(renderJsonMember(description, "height"));
    if (!height)
        return std::nullopt;
    ChartRender render;
    // A missing width becomes 0 and fails the size check below, whose negated form also turns NaN
    // away.
    render.width = renderJsonNumber(renderJsonMember(description, "width")).value_or(0);
    render.height = *height;
    // An infinite size (1e999 in the JSON) has no scale to draw at.
    if (!(render.width > 0 && std::isfinite(render.width)) || !(render.height > 0 && std::isfinite(render.height)))
        return std::nullopt;
    render.lightSVG = renderJsonText(renderJsonMember(bundle, "image/svg+xml"));
    render.darkSVG = renderJsonText(renderJsonMember(description, "darkSvg"));
    if (const auto png = renderJsonText(renderJsonMember(bundle, "image/png")))
        render.png = decodedPNG(*png);
    if (const json::Json& hover = renderJsonMember(description, "hover"); hover.is_object())
        render.hover = ChartHoverIndex::fromJson(hover);
    if (renderJsonNumber(renderJsonMember(description, "revision")))
        render.revision = renderJsonInteger(renderJsonMember(description, "revision"));
    return render;
}

} // namespace keldra
