/*
 * Shows skills as a scrolling column of cards that is thrown away and built again whenever
 * something they depend on changes: the skill list, the appearance, the running test or the last
 * copied details. Those last two are held as skill ids in testing_ and copied_, and makeCard
 * compares them with the card's skill to choose button labels. The rule for the handlers is
 * therefore to change the state first and call rebuild after it. Only the loading flag skips this,
 * since it affects nothing but the spinner.
 */
#include "chat/views/SkillsStatusView.h"

#include "chat/views/SkillViewParts.h"
#include "core/Clock.h"
#include "core/Detached.h"
#include "platform/DateFormatter.h"
#include "platform/Pasteboard.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/LayoutItems.h"
#include "ui/Palette.h"
#include "ui/ProgressSpinner.h"
#include "ui/RoundedFill.h"
#include "ui/SystemColors.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>

#include <algorithm>

namespace keldra {

namespace {

using SkillStatus = ChatSkillState::Status;

QColor skillDotColor(SkillStatus status)
{
    switch (status) {
    case SkillStatus::ready:
        return SystemColors::green().current();
    case SkillStatus::needsSetup:
        return SystemColors::orange().current();
    default:
        return SystemColors::tertiaryLabel().current();
    }
}

// The backend's report time relative to now; the text as it came when it is no ISO 8601 time.
QString relativeReportTime(const QString& text, Timestamp now)
{
    // The parser is tried with its flag on and then off; the text is returned unchanged only when
    // both attempts fail.
    std::optional<Timestamp> when = timestamp::parseInternetDateTime(text, true);
    if (!when)
        when = timestamp::parseInternetDateTime(text, false);
    if (!when)
        return text;
    // A past report gives a negative difference. The cast drops the fraction toward zero, so 90.7
    // seconds ago becomes -90.
    return date_formatter::relativeNumeric(std::chrono::duration_cast<std::chrono::seconds>(*when - now), QLocale());
}

// The dot keeps a resolved colour and does not follow the appearance by itself; the rebuild on an
// appearance change replaces it.
class SkillDot : public QWidget {
public:
    SkillDot(QColor color, QWidget* parent) : QWidget(parent), color_(color) { setFixedSize(8, 8); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color_);
        painter.drawEllipse(rect());
    }

private:
    QColor color_;
};

// Wrapping is on by default, so long text from a skill makes the card taller instead of wider. The
// colour is fixed at creation, as with the dot.
QLabel* skillCardText(const QString& objectName, const QString& text, const QFont& font, const QColor& color,
                      QWidget* parent)
{
    QLabel* label = Labels::plainText(objectName, font, parent);
    label->setText(text);
    label->setWordWrap(true);
    Labels::setTextColor(*label, color);
    return label;
}

} // namespace

SkillsStatusView::SkillsStatusView(std::vector<ChatSkillState> skills, std::optional<QString> only, bool isLoading,
                                   Actions actions, Pasteboard& pasteboard, QWidget* parent)
    : QWidget(parent)
    , skills_(std::move(skills))
    , only_(std::move(only))
    , isLoading_(isLoading)
    , actions_(std::move(actions))
    , pasteboard_(pasteboard)
{
    setObjectName(QStringLiteral("skills-status"));
    // A sheet for one skill needs room for a single card, so its minimum height is 180 instead of
    // 420. sizeHint reuses this value.
    setMinimumSize(360, only_ ? 180 : 420);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    auto* header = new QHBoxLayout;
    title_ = Labels::plainText(QStringLiteral("skills-status-title"), Fonts::system(17, QFont::DemiBold), this);
    header->addWidget(title_);
    spinner_ = new ProgressSpinner(SystemColors::secondaryLabel().current(), this, 12);
    header->addWidget(spinner_);
    header->addStretch(1);
    auto* done = new QPushButton(tr("Done"), this);
    done->setObjectName(QStringLiteral("skills-status-done"));
    // The handler checks for the action at the click, so the button is there even when no dismiss
    // action was given and then does nothing.
    connect(done, &QPushButton::clicked, this, [this] {
        if (actions_.onDismiss)
            actions_.onDismiss();
    });
    header->addWidget(done);
    layout->addLayout(header);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* list = new QWidget(scroll);
    cards_ = new QVBoxLayout(list);
    cards_->setContentsMargins(0, 0, 0, 0);
    cards_->setSpacing(8);
    scroll->setWidget(list);
    // The cards lie on the sheet's own surface (setWidget turns the fill on).
    scroll->viewport()->setAutoFillBackground(false);
    list->setAutoFillBackground(false);
    layout->addWidget(scroll, 1);
    // The cards hold resolved colours, so a plain repaint would leave the old ones in place; they
    // have to be made again.
    connect(&Appearance::shared(), &Appearance::changed, this, &SkillsStatusView::rebuild);
    rebuild();
}

QSize SkillsStatusView::sizeHint() const
{
    return QSize(440, minimumHeight());
}

void SkillsStatusView::setSkills(std::vector<ChatSkillState> skills)
{
    if (skills == skills_)
        return;
    skills_ = std::move(skills);
    rebuild();
}

void SkillsStatusView::setLoading(bool loading)
{
    // No early return for an equal value and no rebuild: the cards do not depend on this flag.
    isLoading_ = loading;
    spinner_->setVisible(isLoading_);
}

std::vector<ChatSkillState> SkillsStatusView::visibleSkills() const
{
    std::vector<ChatSkillState> visible;
    std::copy_if(skills_.begin(), skills_.end(), std::back_inserter(visible), [this](const ChatSkillState& skill) {
        // The entry of kind "status" is dropped even when only_ names it. If only_ matches no
        // other skill the result is empty, and the sheet shows no card.
        return skill.kind != QLatin1String("status") && (!only_ || skill.id == *only_);
    });
    return visible;
}

QString SkillsStatusView::title() const
{
    if (!only_)
        return tr("Skills");
    // Taken from the visible list, so a requested id that is not in it gives the generic "Skill"
    // rather than a wrong title.
    const std::vector<ChatSkillState> visible = visibleSkills();
    return visible.empty() ? tr("Skill") : visible.front().title;
}

QString SkillsStatusView::reportLine(const ChatSkillState& skill, Timestamp now)
{
    // Both parts are needed for the joined form. The later branches handle one part alone, and
    // "Last report" gets its capital there because it starts the line.
    if (skill.device && skill.lastReportAt)
        return *skill.device + QString::fromUtf8(" \u00B7 last report ") + relativeReportTime(*skill.lastReportAt, now);
    if (skill.device)
        return *skill.device;
    if (skill.lastReportAt)
        return QStringLiteral("Last report ") + relativeReportTime(*skill.lastReportAt, now);
    return {};
}

void SkillsStatusView::rebuild()
{
    // The title is set here as well because a new skill list can change the name of the one skill
    // shown.
    title_->setText(title());
    spinner_->setVisible(isLoading_);
    discardLayoutItems(*cards_);
    for (const ChatSkillState& skill : visibleSkills())
        cards_->addWidget(makeCard(skill));
    // The stretch went with the old cards, so it is added again after the new ones; it takes the
    // spare height and keeps the cards at the top.
    cards_->addStretch(1);
    update();
}

QWidget* SkillsStatusView::makeCard(const ChatSkillState& skill)
{
    const bool ready = skill.status == SkillStatus::ready;
    const QColor primary = SystemColors::label().current();
    const QColor secondary = SystemColors::secondaryLabel().current();
    // Painted rather than styled: an id from the backend never becomes part of a style sheet.
    auto* card = new RoundedFill(8, &Palette::panelBackground);
    card->setObjectName(QStringLiteral("skill-card-") + skill.id);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(4);

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    titleRow->addWidget(new SkillDot(skillDotColor(skill.status), card));
    QLabel* title = skillCardText(QStringLiteral("skill-title"), skill.title + QStringLiteral("  /") + skill.command,
                                  Fonts::system(16, QFont::DemiBold), primary, card);
    // The title takes what its one line needs before the space after it takes the rest; it wraps
    // only where the row is narrower than that.
    title->setWordWrap(false);
    // The hint must be read while wrapping is off, because a wrapping label may report a narrower
    // width than its single line needs.
    title->setMaximumWidth(title->sizeHint().width());
    title->setWordWrap(true);
    // The factor of 1000 against 1 gives the title nearly all of the spare width until it reaches
    // its maximum; the stretch then gets the remainder and pushes the status to the right edge.
    titleRow->addWidget(title, 1000);
    titleRow->addStretch(1);
    // One line: the title gives way first.
    QLabel* status = skillCardText(QStringLiteral("skill-status"), skill.statusLabel(), Fonts::system(12), secondary, card);
    status->setWordWrap(false);
    titleRow->addWidget(status);
    layout->addLayout(titleRow);
    layout->addWidget(
        skillCardText(QStringLiteral("skill-description"), skill.description, Fonts::system(12), secondary, card));
    if (!ready && skill.fix)
        layout->addWidget(skillCardText(QStringLiteral("skill-fix"), *skill.fix, Fonts::system(16), primary, card));
    if (const QString report = reportLine(skill, Clock::system().now()); !report.isEmpty()) {
        layout->addWidget(skillCardText(QStringLiteral("skill-report"), report, Fonts::system(11),
                                        SystemColors::tertiaryLabel().current(), card));
    }
    // A ready skill has nothing to set up, so its card ends here without buttons, "Copy details"
    // included. A ready coding skill goes on because its connection can be tested again.
    if (ready && skill.kind != QLatin1String("coding"))
        return card;

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 4, 0, 0);
    buttons->setSpacing(8);
    // The skill must offer an action as well as be in one of these two states; the state then
    // picks the wording, while both wordings call onOpenSettings.
    if (skill.action && (skill.status == SkillStatus::needsSetup || skill.status == SkillStatus::notHere)) {
        auto* settings = new QPushButton(
            skill.status == SkillStatus::needsSetup ? tr("Open Settings") : tr("How to set it up"), card);
        settings->setObjectName(QStringLiteral("skill-open-settings"));
        skill_view_parts::makeSmallControl(*settings);
        // The skill is captured by value: rebuild loops over a temporary list, so a reference
        // would dangle by the time of the click.
        connect(settings, &QPushButton::clicked, this, [this, skill] {
            if (actions_.onOpenSettings)
                actions_.onOpenSettings(skill);
        });
        buttons->addWidget(settings);
    }
    if (skill.kind == QLatin1String("coding") && actions_.onTest
        && (ready || skill.status == SkillStatus::needsSetup)) {
        auto* test = new QPushButton(testing_ == skill.id ? tr("Testing\u2026") : tr("Test again"), card);
        test->setObjectName(QStringLiteral("skill-test"));
        skill_view_parts::makeSmallControl(*test);
        // One test runs at a time for the whole sheet. While skill A is tested, A's button reads
        // "Testing…" and B's still reads "Test again", but both are disabled.
        test->setEnabled(!testing_);
        connect(test, &QPushButton::clicked, this, [this, skill] { this->test(skill); });
        buttons->addWidget(test);
    }
    auto* copy = new QPushButton(copied_ == skill.id ? tr("Copied") : tr("Copy details"), card);
    copy->setObjectName(QStringLiteral("skill-copy"));
    skill_view_parts::makeSmallControl(*copy);
    connect(copy, &QPushButton::clicked, this, [this, skill] {
        pasteboard_.setContents(PasteboardContents{skill.statusReport(), std::nullopt});
        // The mark moves to the skill copied last, so at most one id reads "Copied". It has no
        // timeout and stays until another skill is copied or the sheet goes away.
        copied_ = skill.id;
        rebuild();
    });
    buttons->addWidget(copy);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    return card;
}

void SkillsStatusView::test(const ChatSkillState& skill)
{
    // The disabled buttons already prevent a second test; this check keeps the rule for any other
    // caller and makes sure that onTest can be called below.
    if (testing_ || !actions_.onTest)
        return;
    // Set before the rebuild, so that the new buttons come up disabled and with the "Testing…"
    // label.
    testing_ = skill.id;
    rebuild();
    detach(
        this,
        [this, skill](Bound bound) -> QCoro::Task<void> {
            // A failed test still ends the test: what it found shows in the next refresh.
            std::exception_ptr failure;
            auto testing = actions_.onTest(skill);
            auto kept = keepingFailure(std::move(testing), failure);
            co_await bound(std::move(kept));
            // Cleared only after the wait, which keeps the test buttons disabled for the whole
            // test. The rebuild then brings back "Test again".
            testing_.reset();
            rebuild();
        },
        QStringLiteral("SkillsStatusView"));
}

void SkillsStatusView::keyPressEvent(QKeyEvent* event)
{
    // Keys that are not taken go to the base class, which ignores them so that they can reach the
    // parent widget.
    if (!skill_view_parts::cancelOnEscape(*event, actions_.onDismiss))
        QWidget::keyPressEvent(event);
}

void SkillsStatusView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The scroll area's viewport and list have their own fill turned off, so this colour shows
    // between the cards.
    painter.fillRect(rect(), Palette::pageBackground());
}

} // namespace keldra
