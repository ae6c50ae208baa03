/*
 * Flattens the sections of a search into one list of lines, section titles and rows alike, then
 * measures, paints and describes them to assistive technology. setSections builds the lines with
 * their tops and numbers, and the later calls on the model read that state. The delegate goes past
 * data() to the lines themselves: it asks the model for a line, its body and the place of the
 * highlight, and keeps images of lines it has drawn before. Setting the selection ends a slide, so
 * slideFrom has to follow setSelection for the highlight to move gradually. readAccessibly marks a
 * list view so that the accessible classes here speak for it.
 */
#include "launcher/views/LauncherSearchRows.h"

#include "api/models/AssetKindDefinition.h"
#include "core/Clock.h"
#include "core/Overloaded.h"
#include "documents/AssetKindColors.h"
#include "email/EmailLabels.h"
#include "launcher/views/LauncherRowStagger.h"
#include "search/MacBrowse.h"
#include "ui/AccessibleRow.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/ProgressSpinner.h"
#include "ui/RoundedRectPixmap.h"
#include "ui/ScrollAwareAccessible.h"
#include "ui/Symbols.h"

#include <QAbstractItemView>
#include <QDateTime>
#include <QLinearGradient>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <utility>

namespace keldra {

namespace {

// Between the parts of a kept line's key.
const QChar gap(0x1f);

// Measuring and drawing a title both need this font: the 1.2 pixels added after each letter count
// in the width, and a plain font's metrics would come out too narrow.
QFont headerTitleFont()
{
    QFont font = Fonts::system(11, QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    return font;
}

// A line without a row is a section's title. The height leaves out the column's padding, which
// data() adds to the first and last lines' size hints and totalHeight() adds at the end.
int lineHeight(const LauncherSearchRows::Line& line)
{
    return line.row ? mac_search_section::rowHeight(*line.row) : LauncherSearchRows::headerHeight;
}

} // namespace

// Only a document with a type gets a gradient. The other tiles return one colour, which drawTile
// uses for the symbol and, thinned, for the fill.
LauncherKindTile launcherKindTile(const MacBrowseItem& item)
{
    switch (item.kind()) {
    case MacSearchResult::Kind::thread:
        return {QStringLiteral("book"), Palette::accent(), std::nullopt};
    case MacSearchResult::Kind::memory:
        return {QStringLiteral("timelapse"), Palette::purple(), std::nullopt};
    case MacSearchResult::Kind::chat:
        return {QStringLiteral("bubble.left"), Palette::blue(), std::nullopt};
    case MacSearchResult::Kind::task:
        return {QStringLiteral("checkmark.square"), Palette::brightGreen(), std::nullopt};
    case MacSearchResult::Kind::person:
        return {QStringLiteral("person.crop.circle"), Palette::softOrange(), std::nullopt};
    case MacSearchResult::Kind::document:
        break;
    }
    if (!item.documentType)
        return {QStringLiteral("doc.text"), Palette::violet(), std::nullopt};
    // The type is lowered before both lookups, so "Report" and "report" get the same colours and
    // symbol. The symbol is white because it lies on the full gradient, not on a pale tint.
    const QString type = item.documentType->toLower();
    const auto [from, to] = assetKindColors(type);
    return {AssetKindDefinition::symbolFor(type), Qt::white, std::pair{from.current(), to.current()}};
}

namespace {

QString accessibleText(const MacSearchRow& row)
{
    // The visit names each kind of row and has no catch-all, so a kind added to the variant does
    // not compile until it has a spoken text here. The visit in the delegate's paint() works the
    // same way.
    return std::visit(Overloaded{[](const MacBrowseItem& item) { return mac_browse::launcherAccessibilityLabel(item); },
                                 [](const MacSearchEmailRow& email) {
                                     return QStringLiteral("Email, ") + email.email.subject + QStringLiteral(", from ") +
                                            emailSenderName(email.email.from);
                                 },
                                 [](const MacSearchAction& action) { return action.title(); },
                                 [](const MacSearchInfo& info) {
                                     return info.detail ? info.title + QStringLiteral(". ") + *info.detail : info.title;
                                 },
                                 [](const MacSearchLoadingRow& loading) { return loading.text; }},
                      row.value);
}

// Cuts the text with an ellipsis to the rectangle's width, so callers that measure a text first
// add a pixel or two, or rounding could cut a text that fits.
void drawText(QPainter& painter, const QRect& rect, const QString& text, const QFont& font, const QColor& color,
              int flags = Qt::AlignLeft | Qt::AlignVCenter)
{
    painter.setFont(font);
    painter.setPen(color);
    // The text as it is, on one line: a line break reads as a space, a run of spaces stays. The
    // breaks become spaces before the cut, which would measure them as nothing.
    QString line = text;
    // The pair goes first so that it leaves one space: "a\r\nb" becomes "a b", where replacing the
    // two characters separately would leave two spaces.
    line.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(u'\r', u' ').replace(u'\n', u' ');
    painter.drawText(rect, flags | Qt::TextSingleLine, QFontMetrics(font).elidedText(line, Qt::ElideRight, rect.width()));
}

void drawTile(QPainter& painter, const QRect& tile, const LauncherKindTile& kind)
{
    painter.setPen(Qt::NoPen);
    if (kind.gradient) {
        QLinearGradient fill(tile.topLeft(), tile.bottomRight());
        fill.setColorAt(0, kind.gradient->first);
        fill.setColorAt(1, kind.gradient->second);
        painter.setBrush(fill);
    } else {
        // The flat tile is a tenth of the symbol's own colour. The alpha is set on a copy, since
        // kind.colour is still needed at full strength for the symbol.
        QColor fill = kind.colour;
        fill.setAlphaF(0.10);
        painter.setBrush(fill);
    }
    painter.drawRoundedRect(tile, 8, 8);
    const QPixmap symbol = Symbols::pixmap(kind.symbol, 14, kind.colour, painter.device()->devicePixelRatioF());
    const QSizeF size = symbol.deviceIndependentSize();
    painter.drawPixmap(QPointF(tile.center().x() - size.width() / 2 + 0.5, tile.center().y() - size.height() / 2 + 0.5), symbol);
}

// Depends on the present moment, so the same item gives another text later. The caller puts the
// result in the image's key.
QString ageText(const MacBrowseItem& item, const QTimeZone& zone)
{
    return mac_search_section::relativeTimeText(item.date, Clock::system().now(), QLocale(), zone);
}

// The tile, the title over the detail line, then the status mark and the age at the trailing end.
void paintItem(QPainter& painter, const QRect& rect, const MacBrowseItem& item, const QString& detail, const QString& age)
{
    const QRect tile(rect.left() + 12, rect.center().y() - 16, 32, 32);
    drawTile(painter, tile, launcherKindTile(item));
    const QFont small = Fonts::system(11);
    const QFontMetrics metrics(small);
    int trailing = rect.right() - 12;
    // The age comes first and takes the far end; the status mark then goes to its left. With
    // trailing at 388 and an age 30 wide, the age starts at 358 and trailing drops by 42 to 346.
    // An empty text takes no room.
    for (const QString& text : {age, item.statusLabel().value_or(QString())}) {
        if (text.isEmpty())
            continue;
        const int width = metrics.horizontalAdvance(text) + 2;
        drawText(painter, QRect(trailing - width, rect.top(), width, rect.height()), text, small, Palette::faintInk(),
                 Qt::AlignRight | Qt::AlignVCenter);
        trailing -= width + 12;
    }
    // The text starts 12 pixels after the tile and ends 8 before the leftmost mark. With the
    // tile's right() at 51 and trailing at 346 it runs from 64 for 286 pixels, up to 350, where
    // the mark starts at 358.
    const QRect text(tile.right() + 13, rect.top() + 6, trailing + 4 - tile.right() - 13, rect.height() - 12);
    const QFont titleFont = Fonts::named(QStringLiteral("Charter-Bold"), 14);
    // Without a detail the title has the full height and so sits in the middle of the row.
    // Otherwise the title and the detail each take a half.
    if (detail.isEmpty()) {
        drawText(painter, text, item.displayTitle(), titleFont, Palette::ink());
        return;
    }
    drawText(painter, text.adjusted(0, 0, 0, -text.height() / 2), item.displayTitle(), titleFont, Palette::ink());
    drawText(painter, text.adjusted(0, text.height() / 2, 0, 0), detail, Fonts::system(12), Palette::faintInk());
}

// The selection's wash. Where it lies on whole pixels (at rest) it is copied: rasterising the
// rounded shape wakes the paint threads, which every frame with a selection then waits for.
void drawWash(QPainter& painter, const QRectF& shape, const QColor& fill)
{
    const QTransform transform = painter.combinedTransform();
    const QRectF onDevice = transform.mapRect(shape);
    // A scale or rotation, or an edge that falls between pixels, takes the drawn path, because a
    // plain copy could not show the shape exactly there. That is the usual case halfway through a
    // slide.
    if (transform.type() > QTransform::TxTranslate || onDevice != QRectF(onDevice.toRect())) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(shape, 12, 12);
        return;
    }
    // The origin moves to the shape for the copy and back after it, so the caller's painter keeps
    // its transform.
    painter.translate(shape.topLeft());
    RoundedRectPixmap{.size = shape.size(), .radius = 12, .fill = fill}.draw(painter);
    painter.translate(-shape.topLeft());
}

// An email marked incomplete is given a neutral word in place of its sender, just as paintEmail
// replaces its subject. An absent mark counts as complete.
QString emailSender(const EmailSearchItem& email)
{
    return email.incomplete.value_or(false) ? QStringLiteral("Message") : emailSenderName(email.from);
}

// Four lines in the row's 74 points: sender and date, subject, the snippet and the account, the
// last two only when there is something to show.
void paintEmail(QPainter& painter, const QRect& rect, const MacSearchEmailRow& row, const QTimeZone& zone)
{
    const EmailSearchItem& email = row.email;
    const QRect tile(rect.left() + 12, rect.top() + 6, 32, 32);
    QColor fill = Palette::accent();
    fill.setAlphaF(0.10);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(tile, 8, 8);
    const QPixmap symbol = Symbols::pixmap(QStringLiteral("mail.stack"), 14, Palette::accent(), painter.device()->devicePixelRatioF());
    const QSizeF size = symbol.deviceIndependentSize();
    painter.drawPixmap(QPointF(tile.center().x() - size.width() / 2 + 0.5, tile.center().y() - size.height() / 2 + 0.5), symbol);

    const int left = tile.right() + 12;
    const int width = rect.right() - left - 12;
    const QString date = emailListDate(email.date, Clock::system().now(), zone);
    const QFont dateFont = Fonts::system(11);
    // The 8 extra pixels are the gap between sender and date: the sender's rectangle ends where
    // the date's begins, and the date is aligned to the far side of its own. Without a date the
    // sender has the whole width.
    const int dateWidth = date.isEmpty() ? 0 : QFontMetrics(dateFont).horizontalAdvance(date) + 8;
    drawText(painter, QRect(left, rect.top() + 5, width - dateWidth, 17), emailSender(email),
             Fonts::system(12, QFont::DemiBold), Palette::labelGrey());
    if (!date.isEmpty())
        drawText(painter, QRect(rect.right() - 12 - dateWidth, rect.top() + 5, dateWidth, 17), date, dateFont,
                 Palette::faintInk(), Qt::AlignRight | Qt::AlignVCenter);
    const QString subject = email.incomplete.value_or(false) ? QStringLiteral("Details couldn't be loaded")
                            : email.subject.isEmpty() ? QStringLiteral("(no subject)")
                                                                : email.subject;
    drawText(painter, QRect(left, rect.top() + 22, width, 20), subject, Fonts::named(QStringLiteral("Charter-Bold"), 14),
             Palette::ink());
    // The last two lines stack from here. With a snippet they take 43 to 58 and 58 to 72, inside
    // the row's 74; without one the account moves up to 43 and leaves no hole.
    int top = rect.top() + 43;
    if (!email.snippet.isEmpty()) {
        drawText(painter, QRect(left, top, width, 15), email.snippet, Fonts::system(12), Palette::mutedInk());
        top += 15;
    }
    if (row.showAccount)
        drawText(painter, QRect(left, top, width, 14), email.accountEmail, Fonts::system(11), Palette::faintInk());
}

// The symbol in the tiles' column, then the title; the query an action carries is not shown.
void paintAction(QPainter& painter, const QRect& rect, const MacSearchAction& action)
{
    // The symbol is centred in a column 32 wide that starts 12 from the left, and the title starts
    // at 12 + 32 + 12 = 56, so actions line up with the items above and below them.
    const QPixmap symbol = Symbols::pixmap(action.icon(), 13, Palette::accent(), painter.device()->devicePixelRatioF());
    const QSizeF size = symbol.deviceIndependentSize();
    painter.drawPixmap(QPointF(rect.left() + 12 + (32 - size.width()) / 2, rect.center().y() + 0.5 - size.height() / 2), symbol);
    drawText(painter, rect.adjusted(12 + 32 + 12, 0, -12, 0), action.title(), Fonts::system(13, QFont::DemiBold),
             Palette::accent());
}

// The lines a text wraps to in a width, the last of at most maxLines (0: no limit) cut to fit.
QStringList wrappedLines(const QString& text, const QFont& font, int width, int maxLines = 0)
{
    const QFontMetrics metrics(font);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width has to be set before the line's start and length are read, as it decides how
        // much text the line takes.
        line.setLineWidth(width);
        // The last permitted line takes all the text that is left, not just its own share, and the
        // cut adds an ellipsis only if that is too wide. With maxLines 2, a text of five lines
        // gives its first line and then the rest, cut.
        if (maxLines > 0 && lines.size() == maxLines - 1) {
            lines.append(metrics.elidedText(text.mid(line.textStart()).simplified(), Qt::ElideRight, width));
            break;
        }
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    // Reached after the break as well, so that each beginLayout has its endLayout.
    layout.endLayout();
    return lines;
}

// Lines one under the other from the top of the area, each aligned in it.
void drawLines(QPainter& painter, const QRect& area, const QStringList& lines, const QFont& font, const QColor& color,
               Qt::Alignment alignment)
{
    painter.setFont(font);
    painter.setPen(color);
    const int height = QFontMetrics(font).height();
    for (qsizetype i = 0; i < lines.size(); ++i)
        painter.drawText(QRect(area.left(), area.top() + int(i) * height, area.width(), height),
                         int(alignment | Qt::AlignVCenter) | Qt::TextSingleLine, lines[i]);
}

// A notice: its symbol and up to two lines of its title. A block: its symbol, its title and its
// detail, centred one over the other in the row.
void paintInfo(QPainter& painter, const QRect& rect, const MacSearchInfo& info)
{
    const qreal ratio = painter.device()->devicePixelRatioF();
    const QRect area = rect.adjusted(8, 0, -8, 0);
    if (info.isNotice) {
        const QPixmap symbol = Symbols::pixmap(info.icon, 11, Palette::accent(), ratio);
        const QSizeF size = symbol.deviceIndependentSize();
        painter.drawPixmap(QPointF(area.left(), area.center().y() + 0.5 - size.height() / 2), symbol);
        const QFont font = Fonts::system(12);
        // The symbol's width is rounded up so that the title never starts on its last, partly
        // covered pixel. The + 1 on area.right() below is needed because QRect::right() is the
        // last pixel inside, not the edge after it.
        const int left = area.left() + int(std::ceil(size.width())) + 8;
        const QStringList lines = wrappedLines(info.title, font, area.right() + 1 - left, 2);
        const int height = int(lines.size()) * QFontMetrics(font).height();
        drawLines(painter, QRect(left, area.center().y() + 1 - height / 2, area.right() + 1 - left, height), lines, font,
                  Palette::controlGlyph(), Qt::AlignLeft);
        return;
    }
    const QPixmap symbol = Symbols::pixmap(info.icon, 20, Palette::accent(), ratio);
    const int symbolHeight = int(std::ceil(symbol.deviceIndependentSize().height()));
    const QFont titleFont = Fonts::named(QStringLiteral("Charter-Bold"), 14);
    const QFont detailFont = Fonts::system(12);
    const QStringList title = wrappedLines(info.title, titleFont, area.width());
    const QStringList detail = info.detail ? wrappedLines(*info.detail, detailFont, area.width()) : QStringList();
    const int titleHeight = int(title.size()) * QFontMetrics(titleFont).height();
    const int detailHeight = int(detail.size()) * QFontMetrics(detailFont).height();
    // The gap of 4 above the detail counts only when there is a detail. A symbol of 20, a title of
    // 18 and a detail of 30 make 20 + 4 + 18 + 4 + 30 = 76, and in an area 100 high the block
    // starts 12 down.
    const int height = symbolHeight + 4 + titleHeight + (info.detail ? 4 + detailHeight : 0);
    // A block higher than the row starts at the row's top and runs over at the bottom, which keeps
    // the symbol and the title in view.
    int top = area.top() + std::max(0, (area.height() - height) / 2);
    painter.drawPixmap(QPointF(area.center().x() + 0.5 - symbol.deviceIndependentSize().width() / 2, top), symbol);
    top += symbolHeight + 4;
    drawLines(painter, QRect(area.left(), top, area.width(), titleHeight), title, titleFont, Palette::bodyInk(),
              Qt::AlignHCenter);
    if (info.detail)
        drawLines(painter, QRect(area.left(), top + titleHeight + 4, area.width(), detailHeight), detail, detailFont,
                  Palette::mutedInk(), Qt::AlignHCenter);
}

// A section's title line, on the line's bottom: its symbol, its title in capitals and its detail.
void paintHeader(QPainter& painter, const QRect& rect, const MacSearchSection& section)
{
    const QColor ink = Palette::faintInk();
    int x = rect.left();
    // Draws one text at x and moves x past it, so the order of the calls is the order on the line.
    // In an area from 16 to 216, a title 90 wide takes 91 and moves x to 113, leaving the detail
    // 103 before it is cut. When no room is left nothing is drawn and x stays.
    const auto place = [&](const QString& text, const QFont& font) {
        const QFontMetrics metrics(font);
        const int width = std::min(metrics.horizontalAdvance(text) + 1, rect.right() + 1 - x);
        if (width <= 0)
            return;
        painter.setFont(font);
        painter.setPen(ink);
        painter.drawText(QRect(x, rect.top(), width, rect.height()), Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine,
                         metrics.elidedText(text, Qt::ElideRight, width));
        x += width + 6;
    };
    if (section.icon) {
        const QPixmap symbol = Symbols::pixmap(*section.icon, 10, ink, painter.device()->devicePixelRatioF());
        const QSizeF size = symbol.deviceIndependentSize();
        const QFontMetrics line(headerTitleFont());
        // Centred on the title's line, which sits on the bottom.
        painter.drawPixmap(QPointF(x, rect.bottom() + 1 - (line.height() + size.height()) / 2), symbol);
        x += int(std::ceil(size.width())) + 6;
    }
    place(section.title.value_or(QString()).toUpper(), headerTitleFont());
    if (section.detail)
        place(QStringLiteral("\u00B7 ") + *section.detail, Fonts::system(11));
}

} // namespace

// Replaces the whole list inside a model reset, so views drop the indexes they held. The
// selection's number is kept: it then means whichever row now has that number, and no row when
// there are fewer.
void LauncherSearchRows::setSections(const std::vector<MacSearchSection>& sections, MacSearchScope scope)
{
    beginResetModel();
    scope_ = scope;
    lines_.clear();
    tops_.clear();
    // A slide is remembered by line number, which means nothing once the lines are replaced.
    slideFrom_ = -1;
    selectableCount_ = 0;
    int position = 0;
    for (const MacSearchSection& section : sections) {
        if (section.title)
            lines_.push_back({section, std::nullopt, -1, -1});
        // Two numbers run across the sections. An action, a notice and an email under one title
        // get selectable 0, -1 and 1 but positions 0, 1 and 2; titles have -1 for both. The
        // selection goes by the first number, the staggered appearance by the second.
        for (const MacSearchRow& row : section.rows)
            lines_.push_back({std::nullopt, row, row.isSelectable() ? selectableCount_++ : -1, position++});
    }
    // Tops count from the top of the column and exclude the padding from each line's own height.
    // If padding were 8, lines of 28 and 48 would have tops 8 and 36 and a total of 92, which is
    // also the sum of their size hints, 36 and 56.
    int top = padding;
    for (const Line& line : lines_) {
        tops_.push_back(top);
        top += lineHeight(line);
    }
    endResetModel();
}

// Takes the column's padding off a line's place in the view, leaving the part the line draws in
// and is clicked in. A line that is both first and last loses it at both ends.
QRect LauncherSearchRows::body(int line, const QRect& place) const
{
    return place.adjusted(0, line == 0 ? padding : 0, 0, line + 1 == int(lines_.size()) ? -padding : 0);
}

// Called for each step of the slide with the line the highlight leaves. At a progress of 1 or more
// the slide is over and highlight() answers with the selected line alone.
void LauncherSearchRows::slideFrom(int line, qreal progress)
{
    slideFrom_ = progress >= 1 ? -1 : line;
    slideProgress_ = progress;
}

// Gives the top and the height of the highlight in the column's coordinates, or nothing when the
// selection's number belongs to no line.
std::optional<std::pair<qreal, qreal>> LauncherSearchRows::highlight() const
{
    const int to = lineOfSelectable(selection_);
    if (to < 0)
        return std::nullopt;
    const auto height = [this](int line) { return qreal(lineHeight(lines_[size_t(line)])); };
    // A start that is gone or is a section's title cannot be slid from, so the highlight is simply
    // at its goal.
    if (slideFrom_ < 0 || slideFrom_ >= int(lines_.size()) || !lines_[size_t(slideFrom_)].row)
        return std::pair{qreal(tops_[size_t(to)]), height(to)};
    // Top and height move together, as rows differ in height. A quarter of the way from a top of
    // 60 to one of 108 the highlight is at 60 + 48 * 0.25 = 72.
    const auto at = [this](qreal a, qreal b) { return a + (b - a) * slideProgress_; };
    return std::pair{at(tops_[size_t(slideFrom_)], tops_[size_t(to)]), at(height(slideFrom_), height(to))};
}

void LauncherSearchRows::setSelection(int selection)
{
    // Selecting ends a slide under way, and a new one has to be started after this call, not
    // before it.
    slideFrom_ = -1;
    const int before = lineOfSelectable(selection_);
    selection_ = selection;
    const int after = lineOfSelectable(selection_);
    // Both the line that loses the selection and the one that gains it are announced, since
    // selectedRole changes for each. A number without a line gives -1 and is passed over.
    for (int line : {before, after}) {
        if (line >= 0)
            emit dataChanged(index(line), index(line), {selectedRole});
    }
}

int LauncherSearchRows::lineOfSelectable(int selectable) const
{
    for (size_t i = 0; i < lines_.size(); ++i) {
        // Lines that cannot be selected carry -1, so without the second test a selection of -1
        // would match the first of them, often a title.
        if (lines_[i].selectable == selectable && selectable >= 0)
            return int(i);
    }
    return -1;
}

// The lookup matches only lines with a number of 0 or more, and setSections gives those to rows
// alone, so a line found here has a row to return.
std::optional<MacSearchRow> LauncherSearchRows::selectableRow(int selectable) const
{
    const int line = lineOfSelectable(selectable);
    if (line < 0)
        return std::nullopt;
    return lines_[size_t(line)].row;
}

int LauncherSearchRows::totalHeight() const
{
    return lines_.empty() ? 0 : tops_.back() + lineHeight(lines_.back()) + padding;
}

int LauncherSearchRows::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(lines_.size());
}

QVariant LauncherSearchRows::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(lines_.size()))
        return {};
    const Line& line = lines_[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        if (line.header)
            return line.header->detail ? line.header->title.value_or(QString()) + QStringLiteral(", ") + *line.header->detail
                                       : line.header->title.value_or(QString());
        return accessibleText(*line.row);
    case Qt::SizeHintRole:
        // The first and the last line's places hold the column's padding.
        return QSize(0, lineHeight(line) + (index.row() == 0 ? padding : 0) + (index.row() + 1 == rowCount() ? padding : 0));
    case selectedRole:
        // Both numbers can be -1, for a notice while nothing is selected, and the first test keeps
        // that from counting as selected.
        return line.selectable >= 0 && line.selectable == selection_;
    default:
        return {};
    }
}

namespace {

constexpr const char* searchListProperty = "keldraLauncherSearchList";

// Null for no list, for a list without a model and for one with a model of another type, so
// callers test one pointer.
const LauncherSearchRows* linesOf(const QAbstractItemView* list)
{
    return list ? qobject_cast<const LauncherSearchRows*>(list->model()) : nullptr;
}

// One line of the list by its place: a section's title reads as a heading, a row that opens as a
// button that says whether it is the selected one, a notice as its text.
class LauncherSearchLineAccessible : public AccessibleRow, public QAccessibleActionInterface {
public:
    using AccessibleRow::AccessibleRow;

    // Qt finds the action part through this untyped pointer. The cast to the interface matters, as
    // with two base classes its address differs from that of the object itself.
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    // A row that opens opens as a click on it does.
    QStringList actionNames() const override
    {
        return isValid() && linesOf(list())->line(index()).selectable >= 0 ? QStringList{pressAction()} : QStringList();
    }
    void doAction(const QString& action) override
    {
        // The press is sent as the list's own clicked signal, so whatever handles a mouse click
        // handles this too. A title, a notice or a line that is gone has no actions, and the call
        // does nothing.
        if (action == pressAction() && actionNames().contains(action))
            emit list()->clicked(linesOf(list())->index(index()));
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    // A client may hold this object after the list has grown shorter. The other methods ask here
    // before they read the line, which would otherwise lie past the end.
    bool isValid() const override
    {
        const LauncherSearchRows* lines = linesOf(list());
        return lines && index() < lines->rowCount();
    }
    QString text(QAccessible::Text kind) const override
    {
        if (kind != QAccessible::Name || !isValid())
            return {};
        return linesOf(list())->index(index()).data(Qt::AccessibleTextRole).toString();
    }
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const LauncherSearchRows* lines = linesOf(list());
        // Reports the line without the column's padding, in screen coordinates. visualRect is
        // relative to the viewport, hence the mapping through the viewport and not the list.
        const QRect shown = lines->body(index(), list()->visualRect(lines->index(index())));
        return {list()->viewport()->mapToGlobal(shown.topLeft()), shown.size()};
    }
    QAccessible::Role role() const override
    {
        if (!isValid())
            return QAccessible::NoRole;
        const LauncherSearchRows::Line& line = linesOf(list())->line(index());
        if (line.header)
            return QAccessible::Heading;
        return line.selectable >= 0 ? QAccessible::Button : QAccessible::StaticText;
    }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.readOnly = true;
        if (!isValid()) {
            state.invisible = true;
            return state;
        }
        const LauncherSearchRows::Line& line = linesOf(list())->line(index());
        state.selectable = line.selectable >= 0;
        state.selected = line.selectable >= 0 && line.selectable == linesOf(list())->selection();
        const QRect shown = list()->visualRect(linesOf(list())->index(index()));
        // Invisible means that the list itself is hidden; a line merely scrolled out of the
        // viewport is offscreen, so a reader can still reach it.
        state.invisible = !list()->isVisible();
        state.offscreen = !list()->viewport()->rect().intersects(shown);
        return state;
    }

private:
    QAbstractItemView* list() const { return qobject_cast<QAbstractItemView*>(widget()); }
};

// Presents the view as a list whose children are the model's lines, numbered by row, so a child's
// index and the model's row are the same number.
class LauncherSearchListAccessible : public ScrollAwareAccessible {
public:
    explicit LauncherSearchListAccessible(QAbstractItemView* list) : ScrollAwareAccessible(list, QAccessible::List) {}

    int childCount() const override
    {
        const LauncherSearchRows* lines = linesOf(list());
        return lines ? lines->rowCount() : 0;
    }
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        return lines_.row(index, [this, index] { return new LauncherSearchLineAccessible(list(), index); });
    }
    int indexOfChild(const QAccessibleInterface* child) const override { return AccessibleRow::indexIn(this, child); }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        // The point comes in screen coordinates and indexAt expects the viewport's, so it is
        // mapped first. A point below the last line gives no child.
        const QModelIndex at = list()->indexAt(list()->viewport()->mapFromGlobal(QPoint(x, y)));
        return at.isValid() ? child(at.row()) : nullptr;
    }

private:
    QAbstractItemView* list() const { return static_cast<QAbstractItemView*>(widget()); }

    mutable AccessibleRowIds lines_;
};

// Qt offers a factory objects of all sorts. Null for one that is not an item view or lacks the
// mark lets Qt go on to its other ways of making an interface.
QAccessibleInterface* searchListFactory(const QString&, QObject* object)
{
    auto* list = qobject_cast<QAbstractItemView*>(object);
    if (!list || !list->property(searchListProperty).toBool())
        return nullptr;
    return new LauncherSearchListAccessible(list);
}

} // namespace

void LauncherSearchRows::readAccessibly(QAbstractItemView& list)
{
    // The static initialiser runs once per process, so the factory is installed a single time
    // however many lists are marked.
    [[maybe_unused]] static const bool installed = [] {
        QAccessible::installFactory(searchListFactory);
        return true;
    }();
    // The mark has to be set before the query below, because the factory looks for it. Once an
    // older interface is deleted, the next query makes the right one.
    list.setProperty(searchListProperty, true);
    // An interface Qt made before would read every line as a plain item.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(&list);
        made && !dynamic_cast<LauncherSearchListAccessible*>(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

// The parent should be the list view: its viewport is where the filter listens and what the
// spinner repaints. With another parent neither happens.
LauncherSearchRowDelegate::LauncherSearchRowDelegate(LauncherRowStagger* stagger, QObject* parent)
    : QStyledItemDelegate(parent), stagger_(stagger)
{
    if (auto* view = qobject_cast<QAbstractItemView*>(parent)) {
        view->viewport()->installEventFilter(this);
        viewport_ = view->viewport();
    }
    spin_.setInterval(ProgressSpinner::stepMilliseconds);
    connect(&spin_, &QTimer::timeout, this, [this] {
        // The flag is read and cleared in one step. The update below leads to a paint that sets it
        // again if a loading line is still in view; if none is, the next tick finds it clear and
        // the timer rests until paintLoading starts it.
        if (!std::exchange(loadingDrawn_, false)) {
            spin_.stop();
            return;
        }
        spinStep_ = (spinStep_ + 1) % ProgressSpinner::spokes;
        if (auto* viewport = qobject_cast<QWidget*>(const_cast<QObject*>(viewport_)))
            viewport->update();
    });
}

bool LauncherSearchRowDelegate::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != viewport_)
        return QStyledItemDelegate::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Paint:
        // The filter runs before the viewport paints, so each paint reads the system's time zone
        // afresh, at most once and only if a row needs it. Returning false lets the paint go on.
        zone_.reset();
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        // The column's padding lies in its first and last lines' places but is no part of their rows.
        return inPadding(static_cast<QMouseEvent*>(event)->position().toPoint());
    default:
        return false;
    }
}

bool LauncherSearchRowDelegate::inPadding(const QPoint& point) const
{
    const auto* list = qobject_cast<const QAbstractItemView*>(parent());
    const LauncherSearchRows* rows = linesOf(list);
    if (!rows)
        return false;
    const QModelIndex at = list->indexAt(point);
    return at.isValid() && !rows->body(at.row(), list->visualRect(at)).contains(point);
}

const QTimeZone& LauncherSearchRowDelegate::zone() const
{
    if (!zone_)
        zone_ = QTimeZone::systemTimeZone();
    return *zone_;
}

void LauncherSearchRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* rows = qobject_cast<const LauncherSearchRows*>(index.model());
    if (!rows)
        return;
    const LauncherSearchRows::Line& line = rows->line(index.row());
    const QRect place = rows->body(index.row(), option.rect);
    const QRect rect = place.adjusted(8, 0, -8, 0);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (line.header) {
        const MacSearchSection& header = *line.header;
        const QString shown = header.icon.value_or(QString()) + gap + header.title.value_or(QString()) + gap +
                              header.detail.value_or(QString());
        // A title's image is kept under a key that starts with "header", which sets it apart from
        // an action with the same symbol and title.
        paintOnce(*painter, place.adjusted(16, 0, -16, 0), QStringLiteral("header") + gap + shown,
                  [&header](QPainter& onto, const QRect& area) { paintHeader(onto, area, header); });
        painter->restore();
        return;
    }
    if (stagger_) {
        // The opacity and the offset are set on the painter, so they also apply to the highlight
        // and to an image copied from the cache. Titles have returned by now and do not take part.
        const LauncherRowStagger::Look look = stagger_->look(line.row->id(), line.position);
        painter->setOpacity(painter->opacity() * look.opacity);
        painter->translate(0, look.offset);
    }
    // The wash may lie across this line and the next while it slides: each draws its own part.
    if (const auto wash = rows->highlight(); wash && line.selectable >= 0) {
        // Turns the highlight's top in the column into the view's coordinates. For a line with top
        // 108 drawn at 40, a highlight at 72 starts at 40 + 72 - 108 = 4; if it is 48 high it ends
        // at 52, and this line draws the part from 40 to 52.
        const qreal top = place.top() + wash->first - rows->lineTop(index.row());
        const QRectF shape(rect.left(), top, rect.width(), wash->second);
        if (shape.intersects(place)) {
            QColor fill = Palette::accent();
            fill.setAlphaF(0.12);
            painter->save();
            painter->setClipRect(place);
            drawWash(*painter, shape, fill);
            painter->restore();
        }
    }
    std::visit(Overloaded{[&](const MacBrowseItem& item) { paintItemOnce(*painter, rect, item, rows->scope()); },
                          [&](const MacSearchEmailRow& email) { paintEmail(*painter, rect, email, zone()); },
                          [&](const MacSearchAction& action) {
                              paintOnce(*painter, rect, QStringLiteral("action") + gap + action.icon() + gap + action.title(),
                                        [&action](QPainter& onto, const QRect& area) { paintAction(onto, area, action); });
                          },
                          [&](const MacSearchInfo& info) { paintInfo(*painter, rect, info); },
                          [&](const MacSearchLoadingRow& loading) { paintLoading(*painter, rect, loading.text); }},
               line.row->value);
    painter->restore();
}

void LauncherSearchRowDelegate::paintItemOnce(QPainter& painter, const QRect& rect, const MacBrowseItem& item,
                                              MacSearchScope scope) const
{
    const QString age = ageText(item, zone());
    const QString detail = mac_browse::launcherDetailText(item, scope);
    // The key has to name each value paintItem shows, or a change would bring back an old image; a
    // value added there belongs here too. The separators keep "ab" and "c" apart from "a" and
    // "bc".
    const QString key = item.id() + gap + item.displayTitle() + gap + item.statusLabel().value_or(QString()) + gap +
                        detail + gap + age + gap + item.documentType.value_or(QString());
    paintOnce(painter, rect, key, [&](QPainter& onto, const QRect& area) { paintItem(onto, area, item, detail, age); });
}

void LauncherSearchRowDelegate::paintLoading(QPainter& painter, const QRect& rect, const QString& text) const
{
    // The spinner turns while a loading line is drawn: each tick repaints, and a tick that finds
    // none drawn since the last stops.
    loadingDrawn_ = true;
    if (!spin_.isActive())
        spin_.start();
    const QFont font = Fonts::system(13);
    // The text gives way to margins of 12 on both sides, the spinner's 16 and the gap of 8.
    // Spinner and text are then centred as one: in a row 400 wide a text of 176 makes a group of
    // 200, so the spinner starts at 100 and the text at 124.
    const int textWidth = std::min(QFontMetrics(font).horizontalAdvance(text) + 1, rect.width() - 24 - 16 - 8);
    const int left = rect.center().x() + 1 - (16 + 8 + textWidth) / 2;
    ProgressSpinner::paintFrame(painter, QRectF(left, rect.center().y() + 1 - 8, 16, 16), Palette::mutedInk(), spinStep_);
    drawText(painter, QRect(left + 16 + 8, rect.top(), textWidth, rect.height()), text, font, Palette::mutedInk());
}

// A line goes through three stages: the first time it is painted directly and only its key is
// noted, the second time its image is made, and from then on the image is copied. The function is
// given the rectangle to draw in, since for an image that starts at 0, 0.
void LauncherSearchRowDelegate::paintOnce(QPainter& painter, const QRect& rect, const QString& shown,
                                          const std::function<void(QPainter&, const QRect&)>& paint) const
{
    constexpr qsizetype kept = 256;
    const qreal ratio = painter.device()->devicePixelRatioF();
    // Size and pixel ratio belong to the key because an image fits only the ones it was made for.
    const QString key = shown + gap + QString::number(rect.width()) + gap + QString::number(rect.height()) + gap +
                        QString::number(ratio);
    auto found = lineImages_.find(key);
    // A line seen once is drawn in place: while typing most rows show only once, and making their
    // images would cost each keystroke more than it saves.
    if (found == lineImages_.end()) {
        // At 256 keys the whole store is emptied, which bounds its memory; lines still on screen
        // go through the stages again.
        if (lineImages_.size() >= kept)
            lineImages_.clear();
        // The null image is the mark of a line seen once, which the isNull test recognises next
        // time.
        lineImages_.insert(key, QImage());
        paint(painter, rect);
        return;
    }
    if (found->isNull()) {
        // The image is made in device pixels, 800 by 96 for a row of 400 by 48 at a ratio of 2.
        // Setting the ratio lets the drawing keep using the row's own units.
        QImage image(rect.size() * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        QPainter drawing(&image);
        drawing.setRenderHint(QPainter::Antialiasing);
        paint(drawing, QRect(QPoint(0, 0), rect.size()));
        // The painter is ended before the image is stored, so that nothing is still drawing on it
        // when it is copied.
        drawing.end();
        *found = image;
    }
    painter.drawImage(rect.topLeft(), *found);
}

QSize LauncherSearchRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The height comes from the model, with the padding of the first and last lines included, so
    // that the view's layout agrees with body() and totalHeight().
    return QSize(option.rect.width(), index.data(Qt::SizeHintRole).toSize().height());
}

} // namespace keldra
