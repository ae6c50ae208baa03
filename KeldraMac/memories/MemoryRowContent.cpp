/*
 * Works out the texts and colours of one list row. The parts shared by both kinds of row are set
 * first; a live row then takes fixed recording texts and returns early, while another row is
 * filled from the memory and its type.
 */
#include "memories/MemoryRowContent.h"

#include "app/ContextPackDefinition.h"
#include "memories/MemoryTypeStyle.h"
#include "platform/DateFormatter.h"
#include "ui/Palette.h"

namespace keldra {

MemoryRowContent memoryRowContent(const MemoryItem& item, bool isLiveRecording, const QTimeZone& zone,
                                  const QLocale& locale)
{
    // Null for a type without a pack, so both uses below carry their own default.
    const ContextPackDefinition* pack = memory_type::contextPack(item.type);
    MemoryRowContent row;
    row.isLive = isLiveRecording;
    row.symbol = pack ? pack->symbol : QStringLiteral("note.text");
    row.iconFill = memory_type::paletteTint(item.type);
    row.showsUnreadDot = !item.isRead;
    row.isFavorite = item.isFavorite;
    row.dateText = date_formatter::abbreviatedDateShortTime(item.updatedAt, zone, locale);
    if (isLiveRecording) {
        row.title = QStringLiteral("Recording…");
        row.secondLine = QStringLiteral("Transcribing audio in real-time…");
        row.badgeText = QStringLiteral("Recording");
        row.badgeTextColor = Palette::accent();
        row.badgeBackground = Palette::accent();
        row.badgeBackground.setAlphaF(0.15f);
        // Leaving here keeps the memory's own title, snippet and badge from replacing the
        // recording texts.
        return row;
    }
    row.title = item.title;
    if (!item.snippet.isEmpty())
        row.secondLine = item.snippet;
    row.badgeText = pack ? pack->label : QStringLiteral("Text note");
    row.badgeTextColor = memory_type::tintColor(item.type);
    row.badgeBackground = memory_type::backgroundColor(item.type);
    return row;
}

} // namespace keldra
