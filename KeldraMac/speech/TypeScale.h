#pragma once

#include <QFont>

namespace keldra {

// The seven text fonts shared by the screens, so a role has one size and weight everywhere: the
// system font at fixed sizes (points as pixels) and weights. Made together on first use, from
// any thread, and never changed afterwards.
class TypeScale {
public:
    static const QFont& largeTitle();
    static const QFont& title();
    static const QFont& headline();
    static const QFont& body();
    static const QFont& callout();
    static const QFont& caption();
    static const QFont& caption2();

private:
    struct Fonts;
    static const Fonts& fonts();
};

} // namespace keldra
