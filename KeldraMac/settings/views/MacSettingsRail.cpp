/*
 * Builds the column of section rows from a list handed in by the panel and reports clicks and
 * arrow keys back to it. The rail does not decide the selection: a click emits sectionClicked, an
 * arrow key calls step_, and the result is shown when the owner calls setSelected. New rows start
 * unselected, so setSelected has to follow setSections.
 */
#include "settings/views/MacSettingsRail.h"

#include "settings/views/MacSettingsSectionRow.h"
#include "ui/AccessibleHeading.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/LayoutItems.h"
#include "ui/Palette.h"

#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace keldra {

using MacSettingsSectionInfo::Scope;

MacSettingsRail::MacSettingsRail(Step step, QWidget* parent)
    : QWidget(parent)
    , step_(std::move(step))
    , layout_(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("settings.rail"));
    setFocusPolicy(Qt::StrongFocus);
    layout_->setContentsMargins(8, 8, 8, 8);
    layout_->setSpacing(2);
    connect(&Appearance::shared(), &Appearance::changed, this, &MacSettingsRail::restyle);
}

QLabel* MacSettingsRail::addHeader(const QString& text, QFont font, const QMargins& padding, QColor (*color)())
{
    auto* label = new QLabel(this);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    label->setContentsMargins(padding);
    Labels::setTextColor(*label, color());
    // Keeps the palette function and not its colour, so restyle can ask for the current colour
    // after a change of appearance.
    labels_.emplace_back(label, color);
    accessibility::markHeading(label);
    layout_->addWidget(label);
    // A child added to a parent that is already visible stays hidden until it is shown.
    label->show();
    return label;
}

void MacSettingsRail::setSections(const std::vector<MacSettingsSection>& sections)
{
    // An unchanged list keeps its rows. The layout count lets the first call through even when the
    // list is empty, so that the title is still built.
    if (sections == sections_ && layout_->count() > 0)
        return;
    sections_ = sections;
    // The raw pointers go before the widgets they point to are discarded, so setSelected and
    // restyle cannot meet an old one.
    rows_.clear();
    labels_.clear();
    discardLayoutItems(*layout_);
    addHeader(QStringLiteral("Settings"), Fonts::named(QStringLiteral("Charter-Bold"), 15), QMargins(12, 12, 12, 8),
              &Palette::ink)
        ->setObjectName(QStringLiteral("settings.rail.title"));
    // One pass per scope puts the account sections first, whatever their order in the list. The
    // header waits for the first match, so a scope without sections shows none.
    for (const Scope scope : {Scope::account, Scope::device}) {
        bool headed = false;
        for (const MacSettingsSection section : sections_) {
            if (MacSettingsSectionInfo::scope(section) != scope)
                continue;
            if (!headed) {
                addHeader(MacSettingsSectionInfo::title(scope).toUpper(), Fonts::system(11, QFont::DemiBold),
                          QMargins(12, 12, 12, 4), &Palette::faintInk)
                    ->setObjectName(QStringLiteral("settings.rail.header.")
                                    + QLatin1String(scope == Scope::account ? "account" : "device"));
                headed = true;
            }
            auto* row = new MacSettingsSectionRow(section, false, this);
            connect(row, &QAbstractButton::clicked, this, [this, section] { emit sectionClicked(section); });
            rows_.push_back(row);
            layout_->addWidget(row);
            row->show();
        }
    }
    layout_->addStretch(1);
}

void MacSettingsRail::setSelected(std::optional<MacSettingsSection> selected)
{
    // An empty selection equals no section and so clears the highlight of the whole list.
    for (MacSettingsSectionRow* row : rows_)
        row->setSelected(selected == row->section());
}

void MacSettingsRail::keyPressEvent(QKeyEvent* event)
{
    const int delta = event->key() == Qt::Key_Down ? 1 : event->key() == Qt::Key_Up ? -1 : 0;
    // Other keys never reach step_. At either end of the list the panel's step still returns true,
    // so the arrow key stops here.
    if (delta != 0 && step_(delta)) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void MacSettingsRail::restyle()
{
    for (const auto& [label, color] : labels_)
        Labels::setTextColor(*label, color());
}

} // namespace keldra
