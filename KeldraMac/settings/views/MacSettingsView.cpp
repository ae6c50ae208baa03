/*
 * Joins the rail of sections and the page of the selected one into the settings panel. Navigation
 * holds the open section: clicks, arrow keys and the close button write to it, and its signals
 * bring the panel back to sync, which updates the rail and swaps the page. Nothing here changes
 * the selection directly, so a section opened from elsewhere takes the same path. If the open
 * section is not visible, the first visible one is shown in its place.
 */
#include "settings/views/MacSettingsView.h"

#include "app/Navigation.h"
#include "ui/MacSettingsPage.h"
#include "settings/views/MacSettingsRail.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/ScrollAwareAccessible.h"
#include "ui/Symbols.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <iterator>

namespace keldra {

namespace {

constexpr int railWidth = 200;
constexpr int dividerWidth = 1;
constexpr int closeButtonSide = 28;
constexpr int closeButtonInset = 16;

// The panel reads as one group holding its controls, modal over the window behind it.
class PanelAccessible : public ScrollAwareAccessible {
public:
    explicit PanelAccessible(QWidget* panel)
        : ScrollAwareAccessible(panel, QAccessible::Grouping)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = ScrollAwareAccessible::state();
        state.modal = true;
        return state;
    }
};

// Qt offers a factory the class names of an object in turn. Returning null for the others leaves
// them to the remaining factories.
QAccessibleInterface* panelFactory(const QString& className, QObject* object)
{
    if (className != QLatin1String(MacSettingsView::staticMetaObject.className()))
        return nullptr;
    return new PanelAccessible(static_cast<QWidget*>(object));
}

} // namespace

MacSettingsView::MacSettingsView(Navigation& navigation, PageFactory pageFactory, QWidget* parent)
    : QWidget(parent)
    , navigation_(navigation)
    , pageFactory_(std::move(pageFactory))
    , rail_(new MacSettingsRail([this](int delta) { return step(delta); }, this))
    , paneArea_(new QWidget(this))
    , paneLayout_(new QVBoxLayout(paneArea_))
    , closeButton_(new QToolButton(this))
{
    // Installed once for the program, however many panels are built, since the factory serves the
    // whole class.
    [[maybe_unused]] static const bool described = (QAccessible::installFactory(panelFactory), true);
    setObjectName(QStringLiteral("settings.panel"));
    setAccessibleName(QStringLiteral("Settings"));
    rail_->setFixedWidth(railWidth);
    paneLayout_->setContentsMargins(0, 0, 0, 0);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(rail_);
    row->addSpacing(dividerWidth); // the divider, painted
    row->addWidget(paneArea_, 1);

    // The button is in no layout: it floats over the pane area, and resizeEvent places it.
    closeButton_->setObjectName(QStringLiteral("settings.closeButton"));
    closeButton_->setAccessibleName(QStringLiteral("Close Settings"));
    closeButton_->setFixedSize(closeButtonSide, closeButtonSide);
    closeButton_->setIconSize(QSize(12, 12));
    closeButton_->setFocusPolicy(Qt::NoFocus);
    closeButton_->setCursor(Qt::PointingHandCursor);
    connect(closeButton_, &QToolButton::clicked, this, &MacSettingsView::close);

    connect(rail_, &MacSettingsRail::sectionClicked, this,
            [this](MacSettingsSection section) { navigation_.setSettingsSection(section); });
    connect(&navigation_, &Navigation::settingsSectionChanged, this, &MacSettingsView::sync);
    connect(&navigation_, &Navigation::accountSettingsAvailableChanged, this, &MacSettingsView::sync);
    connect(&Appearance::shared(), &Appearance::changed, this, &MacSettingsView::restyle);
    restyle();
    // The signals report later changes only, so a section that is already open has to be picked up
    // here.
    sync();
}

std::vector<MacSettingsSection> MacSettingsView::visibleSections() const
{
    return MacSettingsSectionInfo::visibleSections(navigation_.accountSettingsAvailable());
}

std::optional<MacSettingsSection> MacSettingsView::selectedSection() const
{
    const auto visible = visibleSections();
    const auto open = navigation_.settingsSection();
    // An open section can drop out of the visible ones, for instance when the account settings
    // become unavailable. The fallback is not written back to Navigation, so the section returns
    // if it becomes visible again while still open.
    if (open && std::ranges::find(visible, *open) != visible.end())
        return open;
    if (visible.empty())
        return std::nullopt;
    return visible.front();
}

bool MacSettingsView::step(int delta)
{
    const auto selected = selectedSection();
    if (!selected)
        return false;
    const auto visible = visibleSections();
    const auto position = std::ranges::find(visible, *selected);
    if (position == visible.end())
        return false;
    // The difference of iterators is signed, so a step up from the first row gives -1 and fails
    // the range check. The selection then stays put, but the key still counts as handled. False is
    // returned when there is nothing to select.
    const auto index = (position - visible.begin()) + delta;
    if (index >= 0 && index < std::ssize(visible))
        navigation_.setSettingsSection(visible[std::size_t(index)]);
    return true;
}

void MacSettingsView::close()
{
    navigation_.setSettingsSection(std::nullopt);
}

QWidget* MacSettingsView::makePane(MacSettingsSection section) const
{
    // Both an empty factory and one that returns null lead to a plain page with the section's
    // title. The page has no parent set here; adding it to the pane layout in sync gives it one.
    QWidget* page = pageFactory_ ? pageFactory_(section) : nullptr;
    if (!page)
        page = new MacSettingsPage(MacSettingsSectionInfo::title(section));
    page->setObjectName(QStringLiteral("settings.pane.") + MacSettingsSectionInfo::rawValue(section));
    return page;
}

void MacSettingsView::sync()
{
    // A closed panel is about to go away with its overlay; it keeps what it showed.
    if (!navigation_.settingsSection())
        return;
    // The rows must exist before one is selected, as a rebuilt rail starts with none highlighted.
    rail_->setSections(visibleSections());
    const auto selected = selectedSection();
    rail_->setSelected(selected);
    // Compared with the section of the page on show, so a change in the visible sections refreshes
    // the rail without rebuilding a page that still applies.
    if (selected == paneSection_)
        return;
    // A new section gets a new page, so no page state survives a change of section.
    delete pane_;
    pane_ = selected ? makePane(*selected) : nullptr;
    paneSection_ = selected;
    if (pane_)
        paneLayout_->addWidget(pane_);
    // Keeps the button above the pane area, which it overlaps.
    closeButton_->raise();
}

void MacSettingsView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards, so the border of width 1 falls on whole pixels.
    const QRectF outline = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(outline, cornerRadius, cornerRadius);
    painter.fillPath(shape, Palette::panelBackground());
    painter.save();
    // The clip keeps the rail's square fill inside the rounded corners. It is lifted before the
    // border is drawn last, over the fills, as it would cut off the outer half of the line.
    painter.setClipPath(shape);
    painter.fillRect(QRect(0, 0, railWidth, height()), Palette::pageBackground());
    painter.fillRect(QRect(railWidth, 0, dividerWidth, height()), Palette::border());
    painter.restore();
    painter.setPen(QPen(Palette::border(), 1));
    painter.drawPath(shape);
}

void MacSettingsView::resizeEvent(QResizeEvent* event)
{
    // At a width of 760 the button stands at x = 716, y = 16.
    closeButton_->move(width() - closeButtonInset - closeButtonSide, closeButtonInset);
    QWidget::resizeEvent(event);
}

// The rail is also the timer's context object, so the call is dropped if the rail is destroyed
// first.
void MacSettingsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // On the next turn, once the panel is on screen, so that the arrow keys act on the rail at once.
    QTimer::singleShot(0, rail_, [rail = rail_] { rail->setFocus(Qt::OtherFocusReason); });
}

void MacSettingsView::restyle()
{
    // Icon and style sheet have their colours baked in and must be made anew, while the painted
    // parts need just the update below. A radius of 14 on a side of 28 makes the button round.
    closeButton_->setIcon(
        Symbols::icon(QStringLiteral("xmark"), 12, Palette::faintInk()));
    closeButton_->setStyleSheet(
        QStringLiteral("QToolButton { border: none; border-radius: %1px; background: %2; }")
            .arg(closeButtonSide / 2)
            .arg(Palette::quietFill().name()));
    update();
}

} // namespace keldra
