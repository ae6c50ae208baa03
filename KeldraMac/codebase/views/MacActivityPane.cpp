/*
 * Builds a two-button picker above a stack that holds one page at a time. A press reaches setTab
 * through the button's toggled signal; setTab deletes the page shown, makes the next one and puts
 * it in the stack. tab_ records which page stands there, and asking for that same tab again does
 * nothing.
 */
#include "codebase/views/MacActivityPane.h"

#include "codebase/views/CodexActivityView.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace keldra {

MacActivityPane::MacActivityPane(std::function<QWidget*(QWidget*)> pipelines, std::shared_ptr<ShapeSyncManager> sync,
                                 QWidget* parent)
    : QWidget(parent), pipelines_(std::move(pipelines)), sync_(std::move(sync))
{
    setObjectName(QStringLiteral("settings.activity"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* picker = new QWidget(this);
    picker->setObjectName(QStringLiteral("activity-tabs"));
    picker->setAccessibleName(tr("Activity"));
    picker->setMaximumWidth(220);
    auto* segments = new QHBoxLayout(picker);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    auto* group = new QButtonGroup(picker);
    for (const auto& [tab, title] : {std::pair{Tab::pipelines, QStringLiteral("Pipelines")}, std::pair{Tab::codex, QStringLiteral("Codex")}}) {
        auto* segment = new QPushButton(title, picker);
        segment->setObjectName(QStringLiteral("activity-tab-") + title);
        segment->setAccessibleName(title);
        segment->setCheckable(true);
        // Set before the connection below, so checking the first segment here does not call setTab
        // while stack_ is still null.
        segment->setChecked(tab == tab_);
        segment->setAutoDefault(false);
        group->addButton(segment);
        segments->addWidget(segment);
        // The group is exclusive, so one press toggles two segments: the one left reports false
        // and is ignored.
        connect(segment, &QPushButton::toggled, this, [this, tab = tab](bool chosen) {
            if (chosen)
                setTab(tab);
        });
    }
    auto* pickerRow = new QHBoxLayout;
    pickerRow->setContentsMargins(16, 12, 56, 0);
    pickerRow->addWidget(picker);
    pickerRow->addStretch();
    column->addLayout(pickerRow);
    auto* host = new QWidget(this);
    stack_ = new QStackedLayout(host);
    column->addWidget(host, 1);
    // Differs from the tab asked for next, or setTab would return early and leave the stack
    // without a page.
    tab_ = Tab::codex;
    setTab(Tab::pipelines);
}

// The tab left is taken down, so the Codex tab opens with every group closed.
void MacActivityPane::setTab(Tab tab)
{
    if (tab == tab_)
        return;
    tab_ = tab;
    // Null on the first call. Deleting the page also takes it out of the stack.
    delete content_;
    QWidget* host = stack_->parentWidget();
    content_ = tab == Tab::codex ? new CodexActivityView(sync_, host) : (pipelines_ ? pipelines_(host) : nullptr);
    // Reached for the pipelines tab when there is no factory or it returns null.
    if (!content_)
        content_ = new QWidget(host);
    stack_->addWidget(content_);
    stack_->setCurrentWidget(content_);
}

} // namespace keldra
