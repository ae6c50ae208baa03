#pragma once

#include <QString>

#include <optional>

namespace keldra {

class Defaults;

// How the home screen shows the account's work: the Thread list, or the day or week view.
enum class HomeLens { list, day, week };

namespace home_lens {

// The user-defaults key that keeps the chosen lens across launches.
inline constexpr char defaultsKey[] = "home.lens";

QString toRaw(HomeLens lens);
std::optional<HomeLens> fromRaw(const QString& raw);

// The stored lens; the list when nothing, or something unknown, is stored.
HomeLens stored(const Defaults& defaults);
void store(Defaults& defaults, HomeLens lens);

} // namespace home_lens

} // namespace keldra
