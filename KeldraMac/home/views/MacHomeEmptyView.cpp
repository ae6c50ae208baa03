/*
 * Builds the home page for when there is no digest: a scrolling page with an optional welcome and
 * three capture cards, above a chat bar that stays put. The page content is thrown away and built
 * again when the appearance changes and after a load that finds statistics, while the chat bar and
 * its draft live outside it and survive. Each show event starts loadHome(), which sets a stored
 * flag once the user has statistics; buildContent() reads that flag to decide on the welcome. A
 * sent draft turns the active tab's item into a new chat.
 */
#include "home/views/MacHomeEmptyView.h"

#include "app/AppState.h"
#include "app/Navigation.h"
#include "chat/ChatModel.h"
#include "chat/MacComposeAttachmentsViewModel.h"
#include "chat/views/MacInteractiveIslandView.h"
#include "chat/views/MacMinimizableChatBar.h"
#include "core/Defaults.h"
#include "core/Detached.h"
#include "core/NewChatItem.h"
#include "home/HomeViewModel.h"
#include "home/views/DigestCardSurface.h"
#include "home/views/SpacedParagraph.h"
#include "ui/TintedChip.h"
#include "ui/Appearance.h"
#include "ui/CachedDropShadow.h"
#include "launcher/LauncherController.h"
#include "speech/ChatVoiceInputViewModel.h"
#include "storage/CacheManagerProvider.h"
#include "ui/Color.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QSvgRenderer>
#include <QVBoxLayout>

namespace keldra {

namespace {

const QString existingUserKey = QStringLiteral("isExistingUser");
const QString selectedModelKey = QStringLiteral("keldra_selected_chat_model");
const QColor amber(0xD9, 0x77, 0x06);
const QColor green(0x2D, 0x6A, 0x4F);

// Draws the artwork at the screen's density: at a ratio of 2 the pixmap has 192 by 224 pixels, yet
// still measures 96 by 112 to the painter and the label.
QPixmap mascot(qreal ratio)
{
    QPixmap pixmap(QSize(96, 112) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap holds undefined pixels, so it is cleared before the drawing, which need not
    // cover all of it.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QSvgRenderer(QStringLiteral(":/artwork/VantleMascot.svg")).render(&painter, QRectF(0, 0, 96, 112));
    return pixmap;
}

// One capture card: a tinted badge, the title and subtitle, and "Start" with an arrow.
class CaptureCard : public QAbstractButton {
public:
    // The button itself only takes clicks and the accessible name; what is seen is the surface
    // inside it and the labels on that surface.
    CaptureCard(const QColor& tint, const QString& symbol, const QString& title, const QString& subtitle, QWidget* parent)
        : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("home-capture-card"));
        // Children take a button's background role, and so draw in its button text, which the labels'
        // inks do not set.
        setBackgroundRole(QPalette::Window);
        setAccessibleName(title);
        setCursor(Qt::PointingHandCursor);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* card = new DigestCardSurface(this);
        card->setObjectName(QStringLiteral("home-capture-surface"));
        // The shadow is cast by the row, outside the card: the card keeps its whole padding.
        card->setLook(Palette::panelBackground(), Palette::warmCardBorder(), 12, false);
        // Lets clicks on the surface and on the labels within it fall through to the button, which
        // would otherwise not get them.
        card->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(card);
        auto* column = new QVBoxLayout(card);
        // The 12 of padding is counted from inside the card's outline, hence the added inset.
        column->setContentsMargins(card->outlineInset() + QMargins(12, 12, 12, 12));
        column->setSpacing(8);
        auto* top = new QHBoxLayout;
        top->setSpacing(8);
        top->addWidget(new TintedChip(Symbols::pixmap(symbol, 14, tint, devicePixelRatioF()), 32, tint, 0.1, 8, card), 0,
                       Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        QLabel* heading = Labels::plainText(QStringLiteral("home-capture-title"), Fonts::named(QStringLiteral("Charter-Bold"), 13), card);
        heading->setText(title);
        Labels::setTextColor(*heading, Palette::primaryText());
        texts->addWidget(heading);
        auto* line = new SpacedParagraph(subtitle, 2, card);
        line->setObjectName(QStringLiteral("home-capture-subtitle"));
        // The font comes before the height cap, which is worked out from its line spacing; the 2
        // added there matches the spacing given to the paragraph, once between two lines.
        line->setFont(Fonts::named(QStringLiteral("Charter-Roman"), 12));
        // Two lines at most.
        line->setMaximumHeight(2 * line->fontMetrics().lineSpacing() + 2);
        Labels::setTextColor(*line, Palette::mutedInk());
        texts->addWidget(line);
        top->addLayout(texts, 1);
        column->addLayout(top);
        auto* start = new QHBoxLayout;
        // 40 is the chip's 32 plus the 8 of spacing beside it, so "Start" lines up with the title
        // and subtitle.
        start->setContentsMargins(40, 0, 0, 0);
        start->setSpacing(4);
        QLabel* go = Labels::plainText(QStringLiteral("home-capture-start"), Fonts::system(12, QFont::Medium), card);
        go->setText(QStringLiteral("Start"));
        Labels::setTextColor(*go, tint);
        start->addWidget(go);
        auto* arrow = new QLabel(card);
        arrow->setPixmap(Symbols::pixmap(QStringLiteral("arrow.right"), 12, tint, devicePixelRatioF()));
        start->addWidget(arrow);
        start->addStretch();
        column->addLayout(start);
    }

protected:
    // QAbstractButton leaves paintEvent() pure virtual, so an override is needed even though the
    // child surface does the drawing.
    void paintEvent(QPaintEvent*) override {}
};

// The cards' shadows spill past their edges, where a card cannot paint: the row casts them for all
// three, into the room the column leaves around it.
void castCardShadows(QWidget* row)
{
    new CachedDropShadow({.kind = QStringLiteral("home-capture-cards"),
                          .blurRadius = 12,
                          .offset = QPointF(0, 1),
                          .colour = QColor::fromRgbF(20 / 255.0, 10 / 255.0, 0, 0.04),
                          .outline = [row](QPainter& painter, const QRectF&) {
                              // The outline looks up the surfaces each time it runs and so follows
                              // their current places. Each card's rectangle is moved into the
                              // row's coordinates, and the radius of 12 repeats the one given to
                              // setLook().
                              painter.setRenderHint(QPainter::Antialiasing);
                              for (auto* surface : row->findChildren<DigestCardSurface*>()) {
                                  QPainterPath card;
                                  card.addRoundedRect(surface->cardRect().translated(surface->mapTo(row, QPoint())), 12, 12);
                                  painter.fillPath(card, Qt::black);
                              }
                          }},
                         row);
}

} // namespace

MacHomeEmptyView::MacHomeEmptyView(const MacViewEnvironment& env, QWidget* parent)
    : QWidget(parent)
    , env_(env)
    , viewModel_(new HomeViewModel(this))
    , attachments_(new MacComposeAttachmentsViewModel(this))
    , voice_(new ChatVoiceInputViewModel(this))
{
    setObjectName(QStringLiteral("home-empty"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("home-empty-scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    page_ = new QWidget(scroll);
    auto* outer = new QHBoxLayout(page_);
    outer->setContentsMargins(48, 0, 48, 0);
    // The two stretches are the sides of the page; buildContent() puts the content between them at
    // index 1.
    outer->addStretch(1);
    outer->addStretch(1);
    scroll->setWidget(page_);
    scroll->viewport()->setAutoFillBackground(false);
    layout->addWidget(scroll, 1);
    // Needs page_ with its layout and stretches in place, so it comes after they are set up.
    buildContent();
    // The cards and the welcome take their colours when built: build them again for the other appearance.
    connect(&Appearance::shared(), &Appearance::changed, this, &MacHomeEmptyView::buildContent);
    layout->addWidget(makeChatBar());
}

MacHomeEmptyView::~MacHomeEmptyView() = default;

void MacHomeEmptyView::buildContent()
{
    // The page colour is read again on each build, so the background follows the appearance along
    // with the content.
    page_->setAutoFillBackground(true);
    QPalette palette = page_->palette();
    palette.setColor(QPalette::Window, Palette::pageBackground());
    page_->setPalette(palette);
    // Deleting the old content also takes it out of the layout, which leaves just the two
    // stretches for the insert below. The first call deletes a null pointer, which does nothing.
    delete content_;
    // The welcome was a child of the deleted content, so its pointer is cleared before
    // isWelcomeShown() could follow it.
    welcome_ = nullptr;
    content_ = new QWidget(page_);
    content_->setMaximumWidth(640);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addSpacing(24);
    if (!env_.defaults.boolValue(existingUserKey)) {
        welcome_ = makeWelcome();
        column->addWidget(welcome_);
    }
    column->addWidget(makeCards());
    column->addStretch();
    auto* outer = static_cast<QHBoxLayout*>(page_->layout());
    // With a stretch of 100 against 1 and 1, the content takes nearly all the width up to its
    // maximum of 640, and the sides share the rest. A page 1000 wide has 904 inside its margins:
    // 640 for the content and 132 on each side.
    outer->insertWidget(1, content_, 100);
}

// Parented to content_, which must therefore be the new one by the time this runs.
QWidget* MacHomeEmptyView::makeWelcome()
{
    auto* welcome = new QWidget(content_);
    welcome->setObjectName(QStringLiteral("home-welcome"));
    auto* column = new QVBoxLayout(welcome);
    column->setContentsMargins(4, 0, 4, 0);
    column->setSpacing(12);
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    row->addStretch();
    QFont titleFont = Fonts::named(QStringLiteral("Charter-Bold"), 22);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.3);
    auto* title = new SpacedParagraph(QStringLiteral("Start\ncapturing\nyour ideas."), 4, welcome);
    title->setObjectName(QStringLiteral("home-welcome-title"));
    title->setFont(titleFont);
    // With wrapping off, the breaks written in the text are the only ones, so the title keeps its
    // three lines.
    title->setWordWrap(false);
    title->setAlignment(Qt::AlignRight | Qt::AlignTop);
    Labels::setTextColor(*title, Palette::ink());
    row->addWidget(title, 0, Qt::AlignTop);
    auto* picture = new QLabel(welcome);
    picture->setObjectName(QStringLiteral("home-mascot"));
    picture->setPixmap(mascot(devicePixelRatioF()));
    picture->setFixedSize(96, 112);
    row->addWidget(picture, 0, Qt::AlignTop);
    row->addStretch();
    column->addLayout(row);
    auto* line = new SpacedParagraph(
        QStringLiteral("No memories yet. Jot down thoughts, ideas, or anything on your mind to get started."), 4, welcome);
    line->setObjectName(QStringLiteral("home-welcome-line"));
    line->setFont(Fonts::named(QStringLiteral("Charter-Roman"), 16));
    Labels::setTextColor(*line, Palette::mutedInk());
    column->addWidget(line);
    return welcome;
}

QWidget* MacHomeEmptyView::makeCards()
{
    auto* cards = new QWidget(content_);
    auto* row = new QHBoxLayout(cards);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(12);
    // The action is connected with this view as context, and the card belongs to the row, so a
    // rebuild deletes the card and its connection together. The reference captures are used only
    // while makeCards() runs; the actions themselves capture this.
    const auto add = [&](const QColor& tint, const char* symbol, const char* title, const char* subtitle, std::function<void()> action) {
        auto* card = new CaptureCard(tint, QString::fromLatin1(symbol), QString::fromLatin1(title), QString::fromLatin1(subtitle), cards);
        connect(card, &QAbstractButton::clicked, this, std::move(action));
        row->addWidget(card, 1, Qt::AlignTop);
    };
    add(Palette::accent(), "bolt.fill", "Quick capture", "Voice note or jot something down",
        [this] { env_.appState.startRecording(std::nullopt); });
    // The launcher is looked up at the click, not when the card is built; without one the click
    // does nothing.
    add(amber, "doc.fill", "Import file", "Notes, documents or recordings", [this] {
        if (env_.launcher)
            env_.launcher->present(LauncherMode::importFile);
    });
    add(green, "app.connected.to.app.below.fill", "Connect app", "Link your favorite services",
        [this] { env_.navigation.openSettings(MacSettingsSection::email); });
    castCardShadows(cards);
    return cards;
}

QWidget* MacHomeEmptyView::makeChatBar()
{
    // The callback makes the island as a child of the holder it is given. The island is bound to
    // composeDraft_, the same member that send() reads and clears.
    return new MacMinimizableChatBar(env_.defaults, 12, QSizeF(-36, -3), [this](QWidget* holder) -> QWidget* {
        MacInteractiveIslandView::Actions actions;
        actions.onSend = [this] { send(); };
        // The chosen model is stored under the key that is read below when an island is made, so
        // the choice carries over to the next one.
        actions.onSelectModel = [this](const QString& id) { env_.defaults.setString(selectedModelKey, id); };
        return new MacInteractiveIslandView(Binding<QString>::to(composeDraft_), Binding<bool>::to(isComposeFocused_), false,
                                            ChatModel::resolve(env_.defaults.string(selectedModelKey).value_or(QString())),
                                            *attachments_, *voice_, std::move(actions), holder);
    }, this);
}

void MacHomeEmptyView::setComposeDraft(QString draft)
{
    composeDraft_ = std::move(draft);
}

void MacHomeEmptyView::send()
{
    // Trimming yields a separate string, so clearing the draft leaves the text to be sent
    // untouched.
    const QString text = composeDraft_.trimmed();
    if (text.isEmpty())
        return;
    composeDraft_.clear();
    const std::optional<QString> tab = env_.appState.activeTabId();
    if (!tab)
        return;
    env_.appState.replaceTabItem(*tab, new_chat_item::make(), QStringLiteral("New Chat"), text);
}

bool MacHomeEmptyView::isWelcomeShown() const
{
    // isVisibleTo() asks whether the welcome would show if this view did, so the answer is right
    // even while the view itself is hidden.
    return welcome_ && welcome_->isVisibleTo(this);
}

void MacHomeEmptyView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Runs at every appearance, so statistics gained since the last one are noticed when the user
    // comes back.
    detach(this, [this](Bound bound) -> QCoro::Task<void> { co_await bound(loadHome()); }, QStringLiteral("Home"));
}

QCoro::Task<void> MacHomeEmptyView::loadHome()
{
    // Without a client nothing is loaded, and both the flag and the welcome stay as they are.
    const std::shared_ptr<APIClient> client = env_.apiClient();
    if (!client)
        co_return;
    // The client and the cache manager are handed over before each load, so a changed one takes
    // effect at the next appearance.
    viewModel_->setApiClient(client);
    viewModel_->setCacheManager(CacheManagerProvider::shared().manager());
    const Bound bound(this);
    co_await bound(viewModel_->load(false));
    if (!viewModel_->profileStats())
        co_return;
    // The welcome is gone for good once the user has statistics.
    env_.defaults.setBool(existingUserKey, true);
    // Comes after the flag is stored, because buildContent() reads it; in the other order the
    // welcome would be built once more.
    buildContent();
}

void MacHomeEmptyView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Palette::pageBackground());
}

} // namespace keldra
