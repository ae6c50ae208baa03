/*
 * Holds the program's colours in one fixed table and hands them out by name. Each named accessor
 * passes its Entry index to currentColor(), which looks the entry up in the shared palette and
 * resolves it to a QColor at that moment. The table is filled once, by the constructor, and
 * offered only as const here, so what can vary between two calls is how an entry resolves, not
 * which entry it is. Several names at the end share an entry with an earlier accessor, so one edit
 * to the table can show in more than one place.
 */
#include "ui/Palette.h"

#include "ui/SystemColors.h"

namespace keldra {

// Built on the first call, not at program start, so code that runs during static initialisation
// can ask for colours too. The language makes that first construction happen once even when
// several threads arrive together.
const Palette& Palette::shared()
{
    static const Palette palette;
    return palette;
}

// The entries are matched to the Entry indexes by position alone. A colour inserted, removed or
// moved here without the same change in Entry shifts the ones after it, and accessors then return
// a neighbour's colour with no error. Three kinds of entry occur: a single Color, a system colour
// taken whole, and an adaptive one, which pairs a light colour with a second hex value; some of
// these borrow only the light side of a system colour. Equal values, such as the two built from
// the control background and 0x24201D, are separate entries and can be changed apart.
Palette::Palette()
    : entries_{{
        Color(Color::fromHex(0x5A7BCF)),
        Color(Color::fromHex(0x7B96DB)),
        Color(Color::fromHex(0x4A69BD)),
        Color::adaptive(SystemColors::windowBackground().light(), 0x1C1917),
        Color::adaptive(SystemColors::controlBackground().light(), 0x24201D),
        Color::adaptive(SystemColors::underPageBackground().light(), 0x161312),
        SystemColors::label(),
        SystemColors::secondaryLabel(),
        SystemColors::tertiaryLabel(),
        SystemColors::separator(),
        SystemColors::red(),
        SystemColors::green(),
        SystemColors::orange(),
        Color(Color::fromHex(0x5A7BCF, 0.12)),
        Color::adaptive(SystemColors::controlBackground().light(), 0x24201D),
        Color(Color::fromHex(0x5A7BCF, 0.15)),
        Color::adaptive(Color::fromHex(0xFFFFFF), 0x1C1917),
        Color::adaptive(Color::fromHex(0xFBF6F4), 0x24201D),
        Color::adaptive(Color::fromHex(0xFFF9F6), 0x2B2622),
        Color::adaptive(Color::fromHex(0xFFFFFF), 0x292522),
        Color::adaptive(Color::fromHex(0xF5F0EC), 0x2F2A26),
        Color::adaptive(Color::fromHex(0xB85520), 0xD0652A),
        Color(Color::fromHex(0xE8956A)),
        Color::adaptive(Color::fromHex(0xE0D0C7), 0x3B3430),
        Color::adaptive(Color::fromHex(0xE5E5E5), 0x39332F),
        Color::adaptive(Color::fromHex(0xD8C6BA), 0x453D38),
        Color::adaptive(Color::fromHex(0xE8D8CE), 0x3D3631),
        Color(Color::fromHex(0xD4956A)),
        Color::adaptive(Color::fromHex(0xF3EBE7), 0x3A2B22),
        Color::adaptive(Color::fromHex(0x822E00), 0xF4C9AE),
        Color::adaptive(Color::fromHex(0xA4674A), 0xCB9777),
        Color::adaptive(Color::fromHex(0xF5E8E0), 0x4B3528),
        Color::adaptive(Color::fromHex(0x822E00), 0xF4C9AE),
        Color::adaptive(Color::fromHex(0xF5F5F5), 0x332E2A),
        Color::adaptive(Color::fromHex(0x171717), 0xF3EEEA),
        Color::adaptive(Color::fromHex(0x404040), 0xC7BFB9),
        Color::adaptive(Color::fromHex(0xE8DDD6), 0x342E2A),
        Color(Color::fromHex(0x0D9488)),
        Color::adaptive(Color::fromHex(0x1A1A1A), 0xF3EEEA),
        Color::adaptive(Color::fromHex(0x525252), 0xBEB6B0),
        Color::adaptive(Color::fromHex(0x737373), 0x9E958F),
        Color::adaptive(Color::fromHex(0xFFFFFF), 0x292522),
        Color::adaptive(Color::fromHex(0xE0E0E0), 0x3B3430),
        Color::adaptive(Color::fromHex(0x171717), 0xF3EEEA),
        Color::adaptive(Color::fromHex(0xE5E5E5), 0x39332F),
        Color::adaptive(Color::fromHex(0xFAFAFA), 0x221E1C),
        Color::adaptive(Color::fromHex(0xF5F5F5), 0x2A2622),
        Color::adaptive(Color::fromHex(0xE5E5E5), 0x37312D),
        Color::adaptive(Color::fromHex(0xD4D4D4), 0x48413C),
        Color::adaptive(Color::fromHex(0xA3A3A3), 0x8C847E),
        Color::adaptive(Color::fromHex(0x737373), 0xA39B95),
        Color::adaptive(Color::fromHex(0x171717), 0xF3EEEA),
        Color::adaptive(Color::fromHex(0xEFF6FF), 0x3B82F6, 0.12),
        Color::adaptive(Color::fromHex(0xDBEAFE), 0x3B82F6, 0.18),
        Color::adaptive(Color::fromHex(0xBFDBFE), 0x3B82F6, 0.26),
        Color(Color::fromHex(0x93C5FD)),
        Color(Color::fromHex(0x60A5FA)),
        Color(Color::fromHex(0x3B82F6)),
        Color(Color::fromHex(0x2563EB)),
        Color::adaptive(Color::fromHex(0xFAF5FF), 0x9333EA, 0.14),
        Color::adaptive(Color::fromHex(0xF3E8FF), 0x9333EA, 0.22),
        Color(Color::fromHex(0x9333EA)),
        Color::adaptive(Color::fromHex(0xFFF1F2), 0xF43F5E, 0.12),
        Color::adaptive(Color::fromHex(0xFFE4E6), 0xF43F5E, 0.2),
        Color(Color::fromHex(0xF43F5E)),
        Color::adaptive(Color::fromHex(0xFEF3C7), 0xF59E0B, 0.18),
        Color::adaptive(Color::fromHex(0xFDE68A), 0xF59E0B, 0.26),
        Color(Color::fromHex(0xF59E0B)),
        Color::adaptive(Color::fromHex(0xDCFCE7), 0x22C55E, 0.18),
        Color::adaptive(Color::fromHex(0xBBF7D0), 0x22C55E, 0.26),
        Color(Color::fromHex(0x22C55E)),
        Color::adaptive(Color::fromHex(0x525252), 0xBEB6B0),
        Color::adaptive(Color::fromHex(0x404040), 0xD3CCC6),
        Color::adaptive(Color::fromHex(0x262626), 0xE6E0DB),
        Color(Color::fromHex(0x1D4ED8)),
        Color::adaptive(Color::fromHex(0xF5F3FF), 0x8B5CF6, 0.14),
        Color::adaptive(Color::fromHex(0xEDE9FE), 0x8B5CF6, 0.22),
        Color(Color::fromHex(0x8B5CF6)),
        Color(Color::fromHex(0x7C3AED)),
        Color(Color::fromHex(0x6D28D9)),
        Color::adaptive(Color::fromHex(0xF0FDF4), 0x22C55E, 0.12),
        Color(Color::fromHex(0x16A34A)),
        Color(Color::fromHex(0x15803D)),
        Color::adaptive(Color::fromHex(0xFFFBEB), 0xF59E0B, 0.12),
        Color(Color::fromHex(0xFBBF24)),
        Color(Color::fromHex(0xD97706)),
        Color::adaptive(Color::fromHex(0xFEF2F2), 0xEF4444, 0.12),
        Color::adaptive(Color::fromHex(0xFEE2E2), 0xEF4444, 0.2),
        Color(Color::fromHex(0xF87171)),
        Color(Color::fromHex(0xEF4444)),
        Color::adaptive(Color::fromHex(0xFFF7ED), 0xF97316, 0.12),
        Color::adaptive(Color::fromHex(0xFED7AA), 0xF97316, 0.28),
        Color(Color::fromHex(0xFB923C)),
        Color(Color::fromHex(0xF97316)),
        Color(Color::fromHex(0xEA580C)),
        Color(Color::fromHex(0x344A40)),
        Color::adaptive(Color::fromHex(0x344A40), 0xA9CDBA),
        Color::adaptive(Color::fromHex(0x1C1C1C), 0xF0EBE6),
        Color::adaptive(Color::fromHex(0x2D6A4F), 0x7FC3A1),
        Color::adaptive(Color::fromHex(0x52796F), 0x93BBAB),
        Color::adaptive(Color::fromHex(0x475569), 0xA7B4C6),
        Color::adaptive(Color::fromHex(0x92400E), 0xFBBF77),
        Color::adaptive(Color::fromHex(0x1D4ED8), 0x8CAEFF),
        Color::adaptive(Color::fromHex(0xF0FDFA), 0x14B8A6, 0.12),
        Color::adaptive(Color::fromHex(0xFFEDD5), 0xF97316, 0.2),
        Color::adaptive(Color::fromHex(0xF1F5F9), 0x94A3B8, 0.12),
        Color::adaptive(Color::fromHex(0xF5F5F4), 0xA8A29E, 0.12),
        Color(Color::fromHex(0x3D5A4E)),
        Color(Color::fromHex(0x344A40)),
        Color::adaptive(Color::fromHex(0x171717), 0xF3EFEA),
        Color::adaptive(Color::fromHex(0xFBF6F4), 0x241F1D),
    }}
{
}

// The reference points into the palette's own table, so it lasts as long as the palette; for the
// shared one, that is until static objects are destroyed at exit.
const Color& Palette::operator[](std::size_t index) const
{
    // The checked at() throws std::out_of_range for an index past the table, where plain indexing
    // would read beyond it.
    return entries_.at(index);
}

// The one path from an index to a usable colour, shared by all the named accessors. The result is
// a value: a caller that stores it keeps what was current at that moment, while one that has to
// follow later changes should store the accessor and call it again, as MenuPicker does for its
// mark.
QColor Palette::currentColor(std::size_t index)
{
    return shared()[index].current();
}

// From here to danger(), each accessor has the same name as the index it reads; the Entry
// qualifier is what tells the index from the method. A new colour needs its entry in the table,
// its index at the same position, and an accessor of this form.
QColor Palette::selectionBlue()
{
    return currentColor(Entry::selectionBlue);
}

QColor Palette::windowBackground()
{
    return currentColor(Entry::windowBackground);
}

QColor Palette::controlBackground()
{
    return currentColor(Entry::controlBackground);
}

QColor Palette::label()
{
    return currentColor(Entry::label);
}

QColor Palette::secondaryLabel()
{
    return currentColor(Entry::secondaryLabel);
}

QColor Palette::separator()
{
    return currentColor(Entry::separator);
}

QColor Palette::red()
{
    return currentColor(Entry::red);
}

QColor Palette::orange()
{
    return currentColor(Entry::orange);
}

QColor Palette::pageBackground()
{
    return currentColor(Entry::pageBackground);
}

// warmPanelBackground() reads this entry as well, so a new value in the table changes the callers
// of both.
QColor Palette::panelBackground()
{
    return currentColor(Entry::panelBackground);
}

QColor Palette::cardBackground()
{
    return currentColor(Entry::cardBackground);
}

// Also the source of sourceBackground(); look at the users of both names before changing the
// entry.
QColor Palette::mutedSurface()
{
    return currentColor(Entry::mutedSurface);
}

QColor Palette::accent()
{
    return currentColor(Entry::accent);
}

QColor Palette::border()
{
    return currentColor(Entry::border);
}

QColor Palette::cardBorder()
{
    return currentColor(Entry::cardBorder);
}

QColor Palette::softBorder()
{
    return currentColor(Entry::softBorder);
}

QColor Palette::warmCardBorder()
{
    return currentColor(Entry::warmCardBorder);
}

QColor Palette::selectedSurface()
{
    return currentColor(Entry::selectedSurface);
}

QColor Palette::accentText()
{
    return currentColor(Entry::accentText);
}

QColor Palette::accentSecondaryText()
{
    return currentColor(Entry::accentSecondaryText);
}

QColor Palette::paleBorder()
{
    return currentColor(Entry::paleBorder);
}

QColor Palette::primaryText()
{
    return currentColor(Entry::primaryText);
}

QColor Palette::strongSecondaryText()
{
    return currentColor(Entry::strongSecondaryText);
}

QColor Palette::faintHairline()
{
    return currentColor(Entry::faintHairline);
}

QColor Palette::teal()
{
    return currentColor(Entry::teal);
}

QColor Palette::labelGrey()
{
    return currentColor(Entry::labelGrey);
}

QColor Palette::secondaryText()
{
    return currentColor(Entry::secondaryText);
}

QColor Palette::avatarFill()
{
    return currentColor(Entry::avatarFill);
}

QColor Palette::listBorder()
{
    return currentColor(Entry::listBorder);
}

QColor Palette::quietFill()
{
    return currentColor(Entry::quietFill);
}

QColor Palette::faintFill()
{
    return currentColor(Entry::faintFill);
}

QColor Palette::faintestInk()
{
    return currentColor(Entry::faintestInk);
}

QColor Palette::faintInk()
{
    return currentColor(Entry::faintInk);
}

// Text drawn with mutedForeground() gets this same entry.
QColor Palette::mutedInk()
{
    return currentColor(Entry::mutedInk);
}

QColor Palette::rose()
{
    return currentColor(Entry::rose);
}

QColor Palette::strongInk()
{
    return currentColor(Entry::strongInk);
}

QColor Palette::taskPanel()
{
    return currentColor(Entry::taskPanel);
}

QColor Palette::deepInk()
{
    return currentColor(Entry::deepInk);
}

QColor Palette::blueTint()
{
    return currentColor(Entry::blueTint);
}

QColor Palette::lightBlue()
{
    return currentColor(Entry::lightBlue);
}

QColor Palette::strongBlue()
{
    return currentColor(Entry::strongBlue);
}

QColor Palette::controlGlyph()
{
    return currentColor(Entry::controlGlyph);
}

QColor Palette::bodyInk()
{
    return currentColor(Entry::bodyInk);
}

QColor Palette::successGreen()
{
    return currentColor(Entry::successGreen);
}

QColor Palette::purple()
{
    return currentColor(Entry::purple);
}

QColor Palette::badgeFill()
{
    return currentColor(Entry::badgeFill);
}

QColor Palette::amber()
{
    return currentColor(Entry::amber);
}

QColor Palette::badgeText()
{
    return currentColor(Entry::badgeText);
}

QColor Palette::orangeTint()
{
    return currentColor(Entry::orangeTint);
}

QColor Palette::loginGreen()
{
    return currentColor(Entry::loginGreen);
}

QColor Palette::headingInk()
{
    return currentColor(Entry::headingInk);
}

QColor Palette::ink()
{
    return currentColor(Entry::ink);
}

QColor Palette::linkBlue()
{
    return currentColor(Entry::linkBlue);
}

QColor Palette::slateInk()
{
    return currentColor(Entry::slateInk);
}

QColor Palette::slateTint()
{
    return currentColor(Entry::slateTint);
}

QColor Palette::greenWash()
{
    return currentColor(Entry::greenWash);
}

QColor Palette::greenInk()
{
    return currentColor(Entry::greenInk);
}

QColor Palette::lightOrange()
{
    return currentColor(Entry::lightOrange);
}

QColor Palette::paleFill()
{
    return currentColor(Entry::paleFill);
}

QColor Palette::strongText()
{
    return currentColor(Entry::strongText);
}

QColor Palette::orangeBorder()
{
    return currentColor(Entry::orangeBorder);
}

QColor Palette::highlightFill()
{
    return currentColor(Entry::highlightFill);
}

// MenuPicker stores this function as its default mark colour, in a std::function that takes no
// arguments and returns a QColor; it must stay static and callable that way.
QColor Palette::tertiaryLabel()
{
    return currentColor(Entry::tertiaryLabel);
}

QColor Palette::systemGreen()
{
    return currentColor(Entry::systemGreen);
}

QColor Palette::brightGreen()
{
    return currentColor(Entry::brightGreen);
}

QColor Palette::blue()
{
    return currentColor(Entry::blue);
}

QColor Palette::violet()
{
    return currentColor(Entry::violet);
}

QColor Palette::softOrange()
{
    return currentColor(Entry::softOrange);
}

QColor Palette::danger()
{
    return currentColor(Entry::danger);
}

// The first of six names without an entry of their own, each borrowing the index of an earlier
// accessor. To give such a name its own colour, add an entry with its index and point the accessor
// there; editing the borrowed entry would recolour the other name too.
QColor Palette::warmPanelBackground()
{
    return currentColor(Entry::panelBackground);
}

// Resolves to the same entry as mutedSurface(), so the two cannot be told apart when drawn side by
// side.
QColor Palette::sourceBackground()
{
    return currentColor(Entry::mutedSurface);
}

// Follows border(), not cardBorder() or listBorder(), which have entries of their own.
QColor Palette::tableBorder()
{
    return currentColor(Entry::border);
}

// Takes the entry of selectedSurface(); selectionBlue() is a separate entry, and changing that one
// leaves this background alone.
QColor Palette::selectionBackground()
{
    return currentColor(Entry::selectedSurface);
}

// The same colour as accent(), while accentText() and accentSecondaryText() are looked up under
// their own indexes and have to be adjusted separately if the accent changes.
QColor Palette::warmAccent()
{
    return currentColor(Entry::accent);
}

// Borrows mutedInk(), not faintInk() or secondaryText(), so a contrast change meant for this name
// has to be made in that entry and reaches both.
QColor Palette::mutedForeground()
{
    return currentColor(Entry::mutedInk);
}

} // namespace keldra
