/*
 * Converts the home lens to and from the text kept in the user defaults. fromRaw() searches by way
 * of toRaw(), so the two can't disagree on a name; a new lens must join both the switch and the
 * list in fromRaw(), or its stored choice reads back as the list.
 */
#include "home/HomeLens.h"

#include "core/Defaults.h"

namespace keldra::home_lens {

QString toRaw(HomeLens lens)
{
    switch (lens) {
    case HomeLens::list:
        return QStringLiteral("list");
    case HomeLens::day:
        return QStringLiteral("day");
    case HomeLens::week:
        return QStringLiteral("week");
    }
    // Reached only by a value outside the enum, such as one made by a cast.
    return QStringLiteral("list");
}

std::optional<HomeLens> fromRaw(const QString& raw)
{
    for (HomeLens lens : {HomeLens::list, HomeLens::day, HomeLens::week}) {
        if (toRaw(lens) == raw)
            return lens;
    }
    return std::nullopt;
}

HomeLens stored(const Defaults& defaults)
{
    const std::optional<QString> raw = defaults.string(QLatin1String(defaultsKey));
    return raw ? fromRaw(*raw).value_or(HomeLens::list) : HomeLens::list;
}

void store(Defaults& defaults, HomeLens lens)
{
    defaults.setString(QLatin1String(defaultsKey), toRaw(lens));
}

} // namespace keldra::home_lens
