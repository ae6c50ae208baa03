/*
 * Builds two of the launcher's modes: the import list and the sign-in row. In the import view the
 * field's text is the source of truth: each change resets the selection and rebuilds the rows from
 * the filtered kinds, and the key handlers filter by the same text again, so their positions agree
 * with the rows shown. A click or the open key ends in launcher_.perform with the kind's choice.
 * The sign-in view has a single button and hands off to the launcher on a click or the open key.
 */
#include "launcher/views/LauncherImportView.h"

#include "launcher/LauncherController.h"
#include "launcher/views/LauncherCreateItem.h"
#include "launcher/views/LauncherHighlight.h"
#include "launcher/views/LauncherMotion.h"
#include "launcher/views/LauncherRowStagger.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"
#include "ui/PlainButton.h"
#include "ui/Symbols.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace keldra {

// Built on first use and shared from then on. The order here is the order of the rows. idSuffix
// becomes part of a row's object name and its key for the entrance, so it has to differ from kind
// to kind.
const std::vector<LauncherImportKind>& LauncherImportKind::all()
{
    static const std::vector<LauncherImportKind> kinds{
        {ImportMenuChoice::audio, QStringLiteral("Recording"), QStringLiteral("An audio file, transcribed into a memory"),
         QStringLiteral("waveform"), QStringLiteral("audio")},
        {ImportMenuChoice::notes, QStringLiteral("Notes"), QStringLiteral("Markdown or text, kept as written"),
         QStringLiteral("note.text"), QStringLiteral("notes")},
        {ImportMenuChoice::transcript, QStringLiteral("Transcription"),
         QStringLiteral("VTT or SRT with its timing and speakers"), QStringLiteral("captions.bubble"), QStringLiteral("transcript")},
        {ImportMenuChoice::document, QStringLiteral("Document"), QStringLiteral("PDF or Word; Keldra reads its text"),
         QStringLiteral("doc.richtext"), QStringLiteral("document")},
        {ImportMenuChoice::notebook, QStringLiteral("Jupyter notebook"),
         QStringLiteral("An .ipynb file, as a notebook with its outputs"), QStringLiteral("chart.xyaxis.line"),
         QStringLiteral("notebook")},
    };
    return kinds;
}

// An empty key keeps all kinds. Otherwise the key must occur in the title and subtitle joined by a
// space and lower-cased: "srt" finds just Transcription through its subtitle, and "notes markdown"
// finds Notes across the join.
std::vector<LauncherImportKind> LauncherImportKind::filtered(const QString& query)
{
    const QString key = launcher_create::filterKey(query);
    if (key.isEmpty())
        return all();
    std::vector<LauncherImportKind> matching;
    for (const LauncherImportKind& kind : all()) {
        if ((kind.title + u' ' + kind.subtitle).toLower().contains(key))
            matching.push_back(kind);
    }
    return matching;
}

namespace {

// A 32-point square of the accent at 10 % with the symbol in the accent over it. Drawn once: the
// launcher makes its views anew when the appearance changes.
QLabel* kindTile(const QString& symbol, QWidget* parent)
{
    const qreal ratio = qApp->devicePixelRatio();
    // Sized in device pixels but painted in points: at a ratio of 2 the pixmap is 64 by 64, and
    // once its ratio is set the painter below still works in a 32 by 32 square.
    QPixmap face(QSize(32, 32) * ratio);
    face.setDevicePixelRatio(ratio);
    face.fill(Qt::transparent);
    QPainter painter(&face);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor wash = Palette::accent();
    wash.setAlphaF(0.1);
    QPainterPath square;
    square.addRoundedRect(QRectF(0, 0, 32, 32), 8, 8);
    painter.fillPath(square, wash);
    const QPixmap glyph = Symbols::pixmap(symbol, 14, Palette::accent(), ratio);
    const QSizeF size = glyph.deviceIndependentSize();
    painter.drawPixmap(QPointF((32 - size.width()) / 2, (32 - size.height()) / 2), glyph);
    // Ended before the label takes the pixmap, which should not be shared while a painter is still
    // active on it.
    painter.end();
    auto* tile = new QLabel(parent);
    tile->setObjectName(QStringLiteral("launcher-import-tile"));
    tile->setFixedSize(32, 32);
    tile->setPixmap(face);
    return tile;
}

// The kind's symbol on its accent square, its title over its subtitle; the whole row is the button.
QAbstractButton* kindRow(const LauncherImportKind& kind, QWidget* parent)
{
    auto* row = new PlainButton(parent);
    row->setObjectName(QStringLiteral("launcher-import-") + kind.idSuffix);
    row->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    row->setAccessibleName(kind.title + QStringLiteral(", ") + kind.subtitle);
    // Checkable because the highlight marks the selected row by checking it.
    row->setCheckable(true);
    // Keeps the keyboard focus in the text field when a row is clicked, so typing and the arrow
    // keys go on working.
    row->setFocusPolicy(Qt::NoFocus);
    row->setCursor(Qt::PointingHandCursor);
    auto* content = new QWidget(row);
    auto* line = new QHBoxLayout(content);
    line->setContentsMargins(8, 6, 8, 6);
    line->setSpacing(12);
    line->addWidget(kindTile(kind.icon, content));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    QLabel* title = PaletteWidgets::text(QStringLiteral("launcher-import-title"), Fonts::system(13, QFont::Medium), &Palette::ink, content);
    title->setText(kind.title);
    QLabel* subtitle = PaletteWidgets::text(QStringLiteral("launcher-import-subtitle"), Fonts::system(11), &Palette::mutedInk, content);
    subtitle->setText(kind.subtitle);
    // In their own inks, not the button's.
    for (QLabel* text : {title, subtitle}) {
        text->setForegroundRole(QPalette::WindowText);
        texts->addWidget(text);
    }
    line->addLayout(texts, 1);
    row->setContent(content);
    return row;
}

} // namespace

// The highlight is a child of list_, as the rows become once they are added to its layout. It can
// then lie beneath them and measure their places in the same coordinates.
LauncherImportView::LauncherImportView(LauncherController& launcher, QWidget* parent)
    : LauncherModeView(parent)
    , launcher_(launcher)
    , field_(launcher_parts::field(QStringLiteral("launcher-import-field"), QStringLiteral("Import…"), QStringLiteral("Import"), this))
    , stagger_(new LauncherRowStagger(this))
    , list_(new QWidget(this))
    , rows_(new QVBoxLayout(list_))
    , highlight_(new LauncherHighlight(10, list_))
    , noMatch_(launcher_parts::noMatchLine(this))
{
    setObjectName(QStringLiteral("launcher-import"));
    setAccessibleName(QStringLiteral("Import"));
    QWidget* headerRow =
        launcher_parts::headerRow(this, modeButton(launcher_, LauncherMode::importFile, this), field_);
    rows_->setContentsMargins(8, 8, 8, 8);
    rows_->setSpacing(2);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(headerRow);
    layout->addWidget(launcher_parts::divider(this));
    layout->addWidget(list_);
    layout->addWidget(noMatch_);
    connect(field_, &QLineEdit::textChanged, this, [this] {
        // Reset before the rebuild, since the old position could lie past the end of a shorter
        // list or point at another kind.
        selectedIndex_ = 0;
        render();
    });
    render();
}

// Rebuilds the rows from scratch for the current text, then places the highlight and adjusts the
// list's height. It runs once from the constructor, when the empty field shows every kind, and
// again on each change of the text.
void LauncherImportView::render()
{
    // Emptied before the rows are cleared, so that no pointer to a removed button stays behind.
    rowButtons_.clear();
    launcher_parts::clear(*rows_);
    const std::vector<LauncherImportKind> kinds = LauncherImportKind::filtered(field_->text());
    for (int i = 0; i < int(kinds.size()); ++i) {
        const LauncherImportKind& kind = kinds[size_t(i)];
        QAbstractButton* row = kindRow(kind, this);
        row->setChecked(i == selectedIndex_);
        // Copied out because kinds is local to this call, while the handler lives as long as the
        // row.
        const ImportMenuChoice choice = kind.choice;
        connect(row, &QAbstractButton::clicked, this, [this, choice] { launcher_.perform(launcher_action::ImportFile{choice}); });
        rows_->addWidget(row);
        rowButtons_.push_back(row);
        // Shown now, not on the layout's next turn, so the list's height counts it.
        row->show();
        stagger_->enter(*row, kind.idSuffix, i);
    }
    noMatch_->setText(QStringLiteral("Nothing called \"") + field_->text() + QStringLiteral("\""));
    // The line and the rows take turns: it shows just when no kind matches, while the list shrinks
    // to height 0 below.
    noMatch_->setVisible(kinds.empty());
    // Without an animation, as the rows are new and there is nothing to slide between. With no
    // rows the index 0 is out of range and the highlight hides.
    showSelection(nullptr);
    // The height is animated only when the number of rows changes, say from 5 to 1. While
    // shownCount_ is negative, or when the count stays the same, it is set at once.
    const bool resized = shownCount_ >= 0 && shownCount_ != int(kinds.size());
    shownCount_ = int(kinds.size());
    LauncherMotion::resize(*list_, kinds.empty() ? 0 : list_->sizeHint().height(),
                           resized ? LauncherMotion::chosen(LauncherMotion::listSpring()) : nullptr,
                           [this] { emit heightChanged(); });
}

// Filters again instead of keeping the kinds; render ran for this same text, so the index means
// the row the user sees. With no match the range check fails and nothing is opened.
void LauncherImportView::openSelected()
{
    const std::vector<LauncherImportKind> kinds = LauncherImportKind::filtered(field_->text());
    if (selectedIndex_ >= 0 && selectedIndex_ < int(kinds.size()))
        launcher_.perform(launcher_action::ImportFile{kinds[size_t(selectedIndex_)].choice});
}

// Up and Down move the selection; other keys go to closeOrOpen, which gets openSelected as its way
// to open. The arrows count as handled even when nothing matches.
bool LauncherImportView::handleKey(QKeyEvent& event)
{
    const int count = int(LauncherImportKind::filtered(field_->text()).size());
    if (event.key() != Qt::Key_Up && event.key() != Qt::Key_Down)
        return closeOrOpen(event, launcher_, [this] { openSelected(); });
    if (count > 0) {
        const int step = event.key() == Qt::Key_Up ? -1 : 1;
        // The selection stops at the ends and does not wrap: with 5 rows, Down on position 4 stays
        // at 4 and Up on position 0 stays at 0. Here the highlight slides, as the rows themselves
        // stay.
        selectedIndex_ = std::clamp(selectedIndex_ + step, 0, count - 1);
        showSelection(LauncherMotion::chosen(LauncherMotion::selectionSpring()));
    }
    return true;
}

void LauncherImportView::showSelection(const LauncherAnimation* animation)
{
    highlight_->select(rowButtons_, selectedIndex_, animation);
}

void LauncherImportView::focusField()
{
    field_->setFocus();
}

// One button fills the whole view. The click and the key both go through signIn, so they cannot
// come to do different things.
LauncherSignInView::LauncherSignInView(LauncherController& launcher, QWidget* parent)
    : LauncherModeView(parent), launcher_(launcher)
{
    setObjectName(QStringLiteral("launcher-sign-in"));
    setAccessibleName(QStringLiteral("Sign in to Keldra"));
    // The person's symbol, the line and the return key's symbol, 12 apart, on the whole row's button.
    auto* row = new PlainButton(this);
    row->setObjectName(QStringLiteral("launcher-sign-in-button"));
    row->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    row->setAccessibleName(QStringLiteral("Sign in to Keldra"));
    row->setFixedHeight(56);
    row->setCursor(Qt::PointingHandCursor);
    // The button takes no focus; the view holds it instead, as there is no text field here.
    row->setFocusPolicy(Qt::NoFocus);
    auto* content = new QWidget(row);
    auto* line = new QHBoxLayout(content);
    line->setContentsMargins(16, 0, 16, 0);
    line->setSpacing(12);
    line->addWidget(PaletteWidgets::symbol(QStringLiteral("person.crop.circle"), 18, &Palette::accent, content));
    QLabel* title = PaletteWidgets::text(QStringLiteral("launcher-sign-in-title"), Fonts::named(QStringLiteral("Charter-Roman"), 16),
                                         &Palette::ink, content);
    title->setText(QStringLiteral("Sign in to Keldra"));
    title->setForegroundRole(QPalette::WindowText);
    line->addWidget(title);
    line->addStretch(1);
    line->addWidget(PaletteWidgets::symbol(QStringLiteral("return"), 12, &Palette::faintInk, content));
    row->setContent(content);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(row);
    setFocusPolicy(Qt::StrongFocus);
    connect(row, &QAbstractButton::clicked, this, &LauncherSignInView::signIn);
}

void LauncherSignInView::signIn()
{
    launcher_.handOff();
}

// With nothing to move through, the arrow keys get no treatment of their own and every key goes to
// closeOrOpen.
bool LauncherSignInView::handleKey(QKeyEvent& event)
{
    return closeOrOpen(event, launcher_, [this] { signIn(); });
}

// Keeps to the same call as the modes with a field, but focuses the view itself.
void LauncherSignInView::focusField()
{
    setFocus();
}

} // namespace keldra
