/*
 * Builds the digest screen from the model's state: a lasting bar with the day buttons, over a
 * scroll area whose page is thrown away and built again on each model or appearance change.
 * Showing the screen starts a load, the model reports through its changed signal, and rebuild
 * picks the page for the load state. Clicks go back to the model and may lead to another rebuild,
 * so playerSection_, the pointer kept into the page, is reset each time. The player belongs to the
 * view and not to the page, so it outlasts rebuilds and is stopped when the view is hidden.
 */
#include "home/views/DailyDigestDetailView.h"

#include "api/models/DigestText.h"
#include "core/Clock.h"
#include "core/Detached.h"
#include "core/ServerDate.h"
#include "home/DigestRows.h"
#include "home/views/DailyDigestPlayerSection.h"
#include "home/views/DigestTableView.h"
#include "home/views/SpacedParagraph.h"
#include "platform/MediaPlayerLibrary.h"
#include "platform/DateFormatter.h"
#include "ui/Appearance.h"
#include "ui/Color.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/LayoutItems.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace keldra {

namespace {

constexpr int contentWidth = 760;

QLabel* textLabel(const QString& name, const QString& text, const QFont& font, const QColor& color, QWidget* parent)
{
    QLabel* label = Labels::plainText(name, font, parent);
    label->setText(text);
    label->setWordWrap(true);
    Labels::setTextColor(*label, color);
    return label;
}

// Returns the paragraph as a plain QLabel, so callers handle it like the result of textLabel; only
// the line spacing is extra.
QLabel* spacedParagraph(const QString& name, const QString& text, const QFont& font, const QColor& color, int spacing,
                        QWidget* parent)
{
    auto* label = new SpacedParagraph(text, spacing, parent);
    label->setObjectName(name);
    label->setFont(font);
    Labels::setTextColor(*label, color);
    return label;
}

// The button shows only a symbol, so the tip doubles as the name read by assistive technology. The
// symbol itself comes later from setDayIcon.
QPushButton* dayButton(const QString& name, const QString& tip, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    button->setAccessibleName(tip);
    button->setToolTip(tip);
    button->setFlat(true);
    button->setFixedSize(28, 28);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// A day button that cannot step is its symbol faded, not the style's grey.
void setDayIcon(QPushButton& button, const QString& symbol)
{
    // The symbols are drawn at the button's pixel ratio so that they stay sharp on dense screens.
    const qreal ratio = button.devicePixelRatioF();
    QIcon icon;
    icon.addPixmap(Symbols::pixmap(symbol, 13, Palette::mutedInk(), ratio), QIcon::Normal);
    // Qt picks this pixmap by itself once updateSteps disables the button, so stepping does not
    // need a new icon.
    icon.addPixmap(Symbols::pixmap(symbol, 13, Color::withOpacity(Palette::mutedInk(), 0.35), ratio), QIcon::Disabled);
    button.setIcon(icon);
}

// Shared by the title of a loaded digest and the title of a day without one, so both look the
// same.
QFont titleFont()
{
    QFont font = Fonts::named(QStringLiteral("Charter-Bold"), 24);
    font.setLetterSpacing(QFont::AbsoluteSpacing, -0.3);
    return font;
}

// Fills the page for the two states with nothing to read, a day without a digest and a failed
// load. Everything is a child of the returned box, so it goes away with the page.
QWidget* emptyState(const QString& symbol, const QString& title, const QString& message, QWidget* parent)
{
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("digest-empty"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 32, 0, 0);
    column->setSpacing(8);
    auto* icon = new QLabel(box);
    icon->setPixmap(Symbols::pixmap(symbol, 28, Palette::accent(), box->devicePixelRatioF()));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    QLabel* heading = textLabel(QStringLiteral("digest-empty-title"), title, Fonts::named(QStringLiteral("Charter-Bold"), 17),
                                Palette::headingInk(), box);
    heading->setAlignment(Qt::AlignHCenter);
    column->addWidget(heading);
    QLabel* body = textLabel(QStringLiteral("digest-empty-message"), message, Fonts::system(15), Palette::faintInk(), box);
    body->setAlignment(Qt::AlignHCenter);
    column->addWidget(body);
    return box;
}

// The heading of one table. The two strings are not owned and are read as Latin-1 in addTables, so
// they must be plain ASCII literals.
struct TableKind {
    const char* title;
    const char* icon;
    QColor color;
};

} // namespace

// The initialiser list creates the player before the body creates the model, which takes a
// reference to it. The constructor loads nothing: it shows the model's first state, and showEvent
// starts the load.
DailyDigestDetailView::DailyDigestDetailView(std::shared_ptr<APIClient> client, std::optional<QString> date, bool listen,
                                             DailyDigestDetailModel::OpenThread onOpenThread, Defaults& defaults,
                                             const Clock& clock, UserCalendar calendar, QWidget* parent)
    : QWidget(parent)
    , client_(std::move(client))
    , clock_(clock)
    , calendar_(std::move(calendar))
    , player_(new DailyDigestPlayer(MediaPlayerLibrary::installed().factory(), this))
{
    std::optional<DailyDigestDetailModel::Services> services;
    // With no client the services stay empty, and the model is still created, so the rest of the
    // view may use model_ without a null check.
    if (client_)
        services = DailyDigestDetailModel::backendServices(*client_);
    model_ = std::make_unique<DailyDigestDetailModel>(std::move(date), listen, std::move(services), *player_, defaults,
                                                      std::move(onOpenThread));
    setObjectName(QStringLiteral("digest-screen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* bar = new QWidget(this);
    bar_ = bar;
    bar->setFixedHeight(48);
    // Without this the window colour that colorBar puts in the palette would not be painted.
    bar->setAutoFillBackground(true);
    auto* top = new QHBoxLayout(bar);
    top->setContentsMargins(16, 0, 16, 0);
    top->setSpacing(6);
    // The label stays empty here; colorBar draws its symbol, since the ink depends on the
    // appearance.
    sun_ = new QLabel(bar);
    top->addWidget(sun_);
    barTitle_ = textLabel(QStringLiteral("digest-bar-title"), QStringLiteral("Daily digest"),
                          Fonts::system(13, QFont::DemiBold), Palette::bodyInk(), bar);
    top->addWidget(barTitle_);
    top->addStretch();
    earlier_ = dayButton(QStringLiteral("digest-earlier"), QStringLiteral("Earlier day"), bar);
    later_ = dayButton(QStringLiteral("digest-later"), QStringLiteral("Later day"), bar);
    top->addWidget(earlier_);
    top->addWidget(later_);
    connect(earlier_, &QPushButton::clicked, this, [this] { model_->step(-1); });
    connect(later_, &QPushButton::clicked, this, [this] { model_->step(+1); });
    layout->addWidget(bar);
    divider_ = new QWidget(this);
    divider_->setObjectName(QStringLiteral("digest-divider"));
    divider_->setFixedHeight(1);
    divider_->setAutoFillBackground(true);
    layout->addWidget(divider_);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("digest-scroll"));
    // The page follows the width of the viewport, which lets its texts wrap and its column be
    // centred. A fixed page would scroll sideways instead.
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    layout->addWidget(scroll_, 1);
    connect(model_.get(), &DailyDigestDetailModel::changed, this, &DailyDigestDetailView::rebuild);
    connect(&Appearance::shared(), &Appearance::changed, this, &DailyDigestDetailView::rebuild);
    // Runs last because it uses the bar, the buttons and the scroll area made above.
    rebuild();
}

// Members are destroyed before the QWidget base deletes child objects, so the model goes while the
// player it refers to still exists.
DailyDigestDetailView::~DailyDigestDetailView() = default;

// The count decides both the noun and the verb: 1 gives "piece" with "is", and 3 gives "pieces"
// with "are".
QString DailyDigestDetailView::unlinkedSentence(qint64 count)
{
    // Zero and negative counts give an empty string, which addDigest takes as a sign to add no
    // label.
    if (count < 1)
        return {};
    return DigestText::capitalized(DigestText::numberWord(count)) + (count == 1 ? QStringLiteral(" piece") : QStringLiteral(" pieces")) +
           QStringLiteral(" of work on your computer ") + (count == 1 ? QStringLiteral("is") : QStringLiteral("are")) +
           QStringLiteral(" not linked to a Thread.");
}

void DailyDigestDetailView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The task is bound to the model and captures only the model, so its body never touches the
    // view. The date is read from the model when the task runs, so coming back to the screen loads
    // the day the model holds then.
    detach(model_.get(), [model = model_.get()](Bound bound) -> QCoro::Task<void> { co_await bound(model->load(model->date())); },
           QStringLiteral("Home"));
}

void DailyDigestDetailView::hideEvent(QHideEvent* event)
{
    // Playback must not go on when the screen is out of sight, since its controls are hidden with
    // it.
    player_->stop();
    QWidget::hideEvent(event);
}

void DailyDigestDetailView::updateSteps()
{
    // The model alone decides which days can be reached; the buttons only mirror it, and each
    // rebuild asks again.
    earlier_->setEnabled(model_->canStepEarlier());
    later_->setEnabled(model_->canStepLater());
}

// The bar and its line outlive the page: their inks are set again for each appearance.
void DailyDigestDetailView::colorBar()
{
    QPalette barPalette = bar_->palette();
    barPalette.setColor(QPalette::Window, Palette::windowBackground());
    bar_->setPalette(barPalette);
    sun_->setPixmap(Symbols::pixmap(QStringLiteral("sun.horizon.fill"), 12, Palette::headingInk(), devicePixelRatioF()));
    Labels::setTextColor(*barTitle_, Palette::bodyInk());
    // The symbols are pixmaps with their ink already in them, so a new appearance needs new
    // pixmaps and not just a new palette.
    setDayIcon(*earlier_, QStringLiteral("chevron.left"));
    setDayIcon(*later_, QStringLiteral("chevron.right"));
    // The line under the bar is the system's separator, as under the home's day and week header.
    QPalette line = divider_->palette();
    line.setColor(QPalette::Window, Palette::separator());
    divider_->setPalette(line);
}

// Makes a complete new page and swaps it in at the end. The labels take their colours when they
// are made, so the same path serves a change of data and a change between light and dark.
void DailyDigestDetailView::rebuild()
{
    updateSteps();
    colorBar();
    // The page has no parent until replaceScrollWidget hands it to the scroll area, so no path may
    // return before that call.
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("digest-page"));
    page->setAutoFillBackground(true);
    QPalette pagePalette = page->palette();
    pagePalette.setColor(QPalette::Window, Palette::pageBackground());
    page->setPalette(pagePalette);
    auto* outer = new QHBoxLayout(page);
    outer->setContentsMargins(16, 24, 16, 0);
    auto* body = new QWidget(page);
    // The text column stops growing here, so that lines stay readable in a wide window.
    body->setMaximumWidth(contentWidth);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(24);
    // Stretches either side centre the column; an aligned one would lose its wrapped texts' heights.
    outer->addStretch(1);
    // The factor of 100 against 1 gives the column nearly all the width until it reaches its
    // maximum, and the side stretches share the rest. In a page 1000 wide, 968 remain inside the
    // margins, the column takes 760 and each side gets about 104.
    outer->addWidget(body, 100);
    outer->addStretch(1);
    // The old section belongs to the page about to be replaced. Only addDigest sets the pointer
    // again, so it stays null in the states without a digest.
    playerSection_ = nullptr;
    using State = DailyDigestDetailModel::LoadState;
    switch (model_->state()) {
    case State::loading: {
        auto* spinner = new QProgressBar(body);
        spinner->setObjectName(QStringLiteral("digest-loading"));
        // An empty range makes the bar a busy indicator, since the load reports no progress.
        spinner->setRange(0, 0);
        spinner->setTextVisible(false);
        spinner->setFixedWidth(120);
        column->addSpacing(48);
        column->addWidget(spinner, 0, Qt::AlignHCenter);
        break;
    }
    case State::loaded:
        // A loaded state without a digest leaves the page blank instead of reading an empty
        // optional.
        if (model_->digest())
            addDigest(*column, *model_->digest());
        break;
    case State::none: {
        // The title names the day shown, or else today; if the model knows neither, the day is
        // empty and the general title stands in.
        const QString day = model_->shownDate().value_or(model_->todayDate().value_or(QString()));
        column->addWidget(textLabel(QStringLiteral("digest-title"),
                                    day.isEmpty() ? QStringLiteral("Daily digest") : DigestText::dateTitle(day),
                                    titleFont(), Palette::ink(), body));
        column->addWidget(emptyState(QStringLiteral("moon.zzz"), QStringLiteral("No digest that day"),
                                     QStringLiteral("Keldra makes a digest on your digest days, at the time you chose."), body));
        break;
    }
    case State::unavailable:
        column->addWidget(emptyState(QStringLiteral("sun.horizon"), QStringLiteral("No digest"),
                                     QStringLiteral("Keldra could not load the digest. Try again later."), body));
        break;
    }
    column->addSpacing(48);
    // The stretch takes up spare height, so a short page stays at the top instead of being spread
    // over the window.
    column->addStretch();
    // Read before the swap, while the bar still describes the old page. Without it each rebuild,
    // even one for a change of appearance, could throw the reader back to the top.
    const int position = scroll_->verticalScrollBar() ? scroll_->verticalScrollBar()->value() : 0;
    // The old page may hold the row whose click asked for this rebuild.
    replaceScrollWidget(*scroll_, page);
    scroll_->verticalScrollBar()->setValue(position);
}

// Adds the parts of a loaded digest from top to bottom. The new widgets are children of the
// column's own widget, so they go when the page does.
void DailyDigestDetailView::addDigest(QVBoxLayout& column, const APIDailyDigest& digest)
{
    QWidget* body = column.parentWidget();
    // The title, paragraphs and player form a group of their own, 16 apart, while the tables below
    // keep the column's wider gap of 24.
    auto* head = new QVBoxLayout;
    head->setSpacing(16);
    auto* titleBlock = new QVBoxLayout;
    titleBlock->setSpacing(4);
    titleBlock->addWidget(textLabel(QStringLiteral("digest-title"),
                                    digest.localDate.isEmpty() ? QStringLiteral("Daily digest") : DigestText::dateTitle(digest.localDate),
                                    titleFont(), Palette::ink(), body));
    // The line is left out when the server's time cannot be parsed. Otherwise the time is written
    // in the user's zone and locale, not the server's.
    if (const auto revised = parseServerDate(digest.revisedAt))
        titleBlock->addWidget(textLabel(QStringLiteral("digest-made"),
                                        QStringLiteral("Your daily digest · made ") +
                                            date_formatter::shortTime(*revised, calendar_.zone, calendar_.locale),
                                        Fonts::system(14), Palette::mutedInk(), body));
    head->addLayout(titleBlock);
    auto* paragraphs = new QVBoxLayout;
    paragraphs->setContentsMargins(4, 0, 4, 0);
    paragraphs->setSpacing(12);
    for (const QString& paragraph : digest.briefParagraphs()) {
        QLabel* text = spacedParagraph(QStringLiteral("digest-paragraph"), paragraph,
                                       Fonts::named(QStringLiteral("Charter-Roman"), 19), Palette::ink(), 8, body);
        paragraphs->addWidget(text);
    }
    head->addLayout(paragraphs);
    playerSection_ = new DailyDigestPlayerSection(
        *player_,
        [this, digest] {
            // The task takes its own copy as well: a rebuild during play deletes the section along
            // with the callback that holds the first one.
            detach(model_.get(), [model = model_.get(), digest](Bound bound) -> QCoro::Task<void> { co_await bound(model->play(digest)); },
                   QStringLiteral("Home"));
        },
        [this](const QString& id, const QString& title) { model_->openThread(QStringLiteral("thread:") + id, id, title); }, body);
    // These values are a snapshot of the model. A later model change builds a new section with new
    // values, while changes in the player reach the section through its own connection.
    playerSection_->setValues({model_->listenLabel(digest), model_->canListen(digest), model_->preparing(), model_->listenNote(digest)});
    head->addWidget(playerSection_);
    column.addLayout(head);
    addTables(column, digest);
    if (const QString sentence = unlinkedSentence(digest.sections.unlinkedCount); !sentence.isEmpty()) {
        QLabel* unlinked = textLabel(QStringLiteral("digest-unlinked"), sentence, Fonts::system(13), Palette::faintInk(), body);
        unlinked->setContentsMargins(4, 0, 4, 0);
        column.addWidget(unlinked);
    }
}

// Adds up to five tables in a fixed order, which is the order of the add calls below. One builder
// makes the rows of them all, so they share the same digest, seen state and moment.
void DailyDigestDetailView::addTables(QVBoxLayout& column, const APIDailyDigest& digest)
{
    QWidget* body = column.parentWidget();
    const DigestRowBuilder rows(digest, model_->seen(), clock_.now(), calendar_,
                                [this](const QString& ref, const QString& id, const QString& name) { model_->openThread(ref, id, name); });
    const auto& sections = digest.sections;
    const auto add = [&](const TableKind& kind, std::vector<DigestRow> built) {
        // A section without entries gets no table, so no heading stands over an empty list.
        if (!built.empty())
            column.addWidget(new DigestTableView(QString::fromLatin1(kind.title), QString::fromLatin1(kind.icon), kind.color,
                                                 std::move(built), clock_.now(), calendar_, body));
    };
    // Keeps the server's order and passes each entry's position along with it: two entries call
    // make with 0 and then 1.
    const auto each = [](const auto& entries, const auto& make) {
        std::vector<DigestRow> built;
        for (std::size_t i = 0; i < entries.size(); ++i)
            built.push_back(make(entries[i], i));
        return built;
    };
    // The lambdas are needed because each section has its own entry type and its own builder
    // method, while add takes only finished rows.
    add({"To do", "checklist", Palette::accent()}, each(sections.owed, [&](const auto& e, std::size_t i) { return rows.owedRow(e, i); }));
    add({"Waiting on others", "hourglass", QColor(0x47, 0x55, 0x69)},
        each(sections.waiting, [&](const auto& e, std::size_t i) { return rows.waitingRow(e, i); }));
    add({"Your work", "hammer", QColor(0x0D, 0x94, 0x88)}, each(sections.work, [&](const auto& e, std::size_t i) { return rows.workRow(e, i); }));
    add({"Not moving", "pause.circle", QColor(0x78, 0x71, 0x6C)},
        each(sections.stale, [&](const auto& e, std::size_t i) { return rows.staleRow(e, i); }));
    add({"Needs your answer", "questionmark.bubble", QColor(0xD9, 0x77, 0x06)},
        each(sections.confirm, [&](const auto& e, std::size_t i) { return rows.confirmRow(e, i); }));
}

} // namespace keldra
