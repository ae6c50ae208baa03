/*
 * Fixes the numbering of the program's colours and gives two ways to reach them. Code that wants
 * something to paint with calls a static accessor and gets a plain QColor for the current
 * appearance; code that wants the whole Color asks shared() for the one palette and indexes it
 * with a constant from Entry. The constants, the count and the order of the stored array have to
 * agree, because nothing but the number ties a name to its colour. Several names stand for one
 * entry, so a change to an entry reaches each view that uses it under another name.
 */
#pragma once

#include "ui/Color.h"

#include <array>
#include <cstddef>

namespace keldra {

// The program's shared palette: every surface, text and accent colour, numbered in storage order.
// Built once on first use and never changed.
class Palette {
public:
    // Must stay one above the highest position in use, which is 110 for taskPanel. It also sizes
    // the storage, so adding an entry at the end means raising this and giving the new position a
    // name in Entry.
    static constexpr std::size_t count = 111;

    // The constructor is private, so outside code can't build a palette of its own and comes here
    // for the entries. It hands out a const reference, which leaves callers able to read entries
    // but not replace them.
    static const Palette& shared();
    // Takes a position from 0 to count - 1, normally an Entry constant. The result is a reference
    // to the stored entry, not a copy, and it is a Color rather than the QColor the accessors
    // return, so it does not yet stand for one appearance.
    const Color& operator[](std::size_t index) const;

    // Positions of the entries views use, one name per entry. Views draw through the accessors
    // below; a position is for code that needs the entry itself: its light/dark pair or a tint.
    struct Entry {
        // These values are indexes into the stored array, so renumbering one without moving its
        // entry silently gives the name another colour. Not every position has a name: 1, 2 and 5,
        // for instance, are skipped here, yet they still take up room and keep the later numbers
        // where they are.
        static constexpr std::size_t selectionBlue = 0;
        static constexpr std::size_t windowBackground = 3;
        static constexpr std::size_t controlBackground = 4;
        static constexpr std::size_t label = 6;
        static constexpr std::size_t secondaryLabel = 7;
        static constexpr std::size_t separator = 9;
        static constexpr std::size_t red = 10;
        static constexpr std::size_t orange = 12;
        static constexpr std::size_t pageBackground = 16;
        static constexpr std::size_t panelBackground = 17;
        static constexpr std::size_t cardBackground = 19;
        static constexpr std::size_t mutedSurface = 20;
        static constexpr std::size_t accent = 21;
        static constexpr std::size_t border = 23;
        static constexpr std::size_t cardBorder = 24;
        static constexpr std::size_t softBorder = 26;
        // The lines are not sorted by number: this 25 follows 26, and 22, 8 and 11 come much
        // further down. Search for the value before taking a position to be unnamed.
        static constexpr std::size_t warmCardBorder = 25;
        static constexpr std::size_t selectedSurface = 28;
        static constexpr std::size_t accentText = 29;
        static constexpr std::size_t accentSecondaryText = 30;
        static constexpr std::size_t paleBorder = 33;
        static constexpr std::size_t primaryText = 34;
        static constexpr std::size_t strongSecondaryText = 35;
        static constexpr std::size_t faintHairline = 36;
        static constexpr std::size_t teal = 37;
        static constexpr std::size_t labelGrey = 39;
        static constexpr std::size_t secondaryText = 40;
        static constexpr std::size_t avatarFill = 41;
        static constexpr std::size_t listBorder = 44;
        static constexpr std::size_t quietFill = 46;
        static constexpr std::size_t faintFill = 47;
        static constexpr std::size_t faintestInk = 48;
        static constexpr std::size_t faintInk = 49;
        static constexpr std::size_t mutedInk = 50;
        static constexpr std::size_t deepInk = 51;
        static constexpr std::size_t blueTint = 52;
        static constexpr std::size_t lightBlue = 56;
        static constexpr std::size_t strongBlue = 58;
        static constexpr std::size_t purple = 61;
        static constexpr std::size_t controlGlyph = 71;
        static constexpr std::size_t bodyInk = 72;
        // This position has no accessor of the same name, so a view reaches it as
        // Palette::shared()[Palette::Entry::violetWash].
        static constexpr std::size_t violetWash = 75;
        static constexpr std::size_t greenWash = 80;
        static constexpr std::size_t successGreen = 81;
        static constexpr std::size_t badgeFill = 83;
        static constexpr std::size_t amber = 84;
        static constexpr std::size_t badgeText = 85;
        static constexpr std::size_t orangeTint = 90;
        static constexpr std::size_t loginGreen = 95;
        static constexpr std::size_t headingInk = 96;
        static constexpr std::size_t ink = 97;
        static constexpr std::size_t greenInk = 98;
        static constexpr std::size_t linkBlue = 102;
        static constexpr std::size_t slateInk = 100;
        static constexpr std::size_t slateTint = 105;
        static constexpr std::size_t lightOrange = 22;
        static constexpr std::size_t paleFill = 45;
        static constexpr std::size_t strongText = 73;
        static constexpr std::size_t orangeBorder = 91;
        static constexpr std::size_t highlightFill = 104;
        static constexpr std::size_t tertiaryLabel = 8;
        static constexpr std::size_t systemGreen = 11;
        static constexpr std::size_t brightGreen = 70;
        static constexpr std::size_t blue = 57;
        static constexpr std::size_t violet = 77;
        static constexpr std::size_t softOrange = 92;
        static constexpr std::size_t danger = 89;
        static constexpr std::size_t rose = 64;
        // The plan sections' names for entries above; their blue and violet are the deeper tones.
        static constexpr std::size_t orangeWash = orangeTint;
        // This is position 83 and amberInk is 85, the very entries that badgeFill and badgeText
        // name. Recolouring the badges therefore recolours these too; to part them, a new entry is
        // needed and not just a new number.
        static constexpr std::size_t amberWash = badgeFill;
        static constexpr std::size_t amberInk = badgeText;
        static constexpr std::size_t blueWash = blueTint;
        // Unlike the names just before it, this is a position of its own, one after violet at 77,
        // and no accessor below returns it.
        static constexpr std::size_t deepViolet = 78;
        // The task screens' strong ink and panel, a shade off primaryText and panelBackground in
        // the dark.
        static constexpr std::size_t strongInk = 109;
        // The last valid index, count - 1.
        static constexpr std::size_t taskPanel = 110;
    };

    // Each named entry's colour in the current appearance.
    static QColor selectionBlue();
    static QColor windowBackground();
    static QColor controlBackground();
    static QColor label();
    static QColor secondaryLabel();
    static QColor separator();
    static QColor red();
    static QColor orange();
    static QColor pageBackground();
    static QColor panelBackground();
    static QColor cardBackground();
    static QColor mutedSurface();
    static QColor accent();
    static QColor border();
    static QColor cardBorder();
    static QColor softBorder();
    static QColor warmCardBorder();
    static QColor selectedSurface();
    static QColor accentText();
    static QColor accentSecondaryText();
    static QColor paleBorder();
    static QColor primaryText();
    static QColor strongSecondaryText();
    static QColor faintHairline();
    static QColor teal();
    static QColor labelGrey();
    static QColor secondaryText();
    static QColor avatarFill();
    static QColor listBorder();
    static QColor quietFill();
    static QColor faintFill();
    static QColor faintestInk();
    static QColor faintInk();
    static QColor mutedInk();
    static QColor deepInk();
    static QColor blueTint();
    static QColor lightBlue();
    static QColor strongBlue();
    static QColor controlGlyph();
    static QColor bodyInk();
    static QColor successGreen();
    static QColor purple();
    static QColor badgeFill();
    static QColor amber();
    static QColor badgeText();
    static QColor orangeTint();
    static QColor loginGreen();
    static QColor headingInk();
    static QColor ink();
    static QColor linkBlue();
    static QColor slateInk();
    static QColor slateTint();
    static QColor greenWash();
    static QColor greenInk();
    static QColor lightOrange();
    static QColor paleFill();
    static QColor strongText();
    static QColor orangeBorder();
    static QColor highlightFill();
    static QColor tertiaryLabel();
    static QColor systemGreen();
    static QColor brightGreen();
    static QColor blue();
    static QColor violet();
    static QColor softOrange();
    static QColor danger();
    static QColor rose();
    static QColor strongInk();
    static QColor taskPanel();

    // The notebook and block views' names for entries above.
    static QColor warmPanelBackground();  // panelBackground
    // These are functions with their own names rather than constants, so they too can be handed
    // over as a colour role.
    static QColor sourceBackground();     // mutedSurface
    static QColor tableBorder();          // border
    static QColor selectionBackground();  // selectedSurface
    static QColor warmAccent();           // accent
    static QColor mutedForeground();      // mutedInk

private:
    Palette();
    // The entry's colour in the current appearance.
    static QColor currentColor(std::size_t index);

    // An entry's place in this array is its only identity. Inserting or removing one in the middle
    // shifts all that follow, and each Entry constant above that point would have to move with it;
    // appending leaves the existing numbers alone.
    std::array<Color, count> entries_;
};

} // namespace keldra
