#include "actions/views/ActionOutcomeView.h"

#include "ui/ExternalLinks.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"
#include "ui/StatusDot.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace keldra {

namespace {

// Stand-in for the shared informational line: the information symbol, then the sentence wrapped
// under the symbol's line.
QWidget* outcomeNoticeLine(const QString& text, QWidget* parent)
{
    auto* line = new QWidget(parent);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    QLabel* symbol = PaletteWidgets::symbol(QStringLiteral("info.circle"), 12, &Palette::secondaryLabel, line);
    QLabel* sentence = PaletteWidgets::text(QStringLiteral("outcome-pending-text"), Fonts::system(12),
                                            &Palette::secondaryLabel, line);
    sentence->setText(text);
    sentence->setWordWrap(true);
    row->addWidget(symbol, 0, Qt::AlignTop);
    row->addWidget(sentence, 1);
    return line;
}

// Stand-in for the plan screens' buttons. None is a dialog's default: Return must not open the
// result.
QPushButton* outcomeButton(const QString& objectName, const QString& title, std::function<void()> action,
                           QWidget* parent)
{
    auto* button = new QPushButton(title, parent);
    button->setObjectName(objectName);
    button->setAutoDefault(false);
    QObject::connect(button, &QPushButton::clicked, button, [action = std::move(action)] { action(); });
    return button;
}

} // namespace

ActionOutcomeView::ActionOutcomeView(ActionOutcome outcome, std::function<void(const QUrl&)> onOpen,
                                     std::function<void()> onDone, std::function<void()> onAnother, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("action-outcome"));
    const Face shown = face(outcome);
    const bool pending = isPending(outcome);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    auto* heading = new QHBoxLayout;
    heading->setSpacing(4);
    dot_ = new StatusDot(pending ? StatusMark::working : StatusMark::ready, shown.title, 8, this);
    dot_->setObjectName(QStringLiteral("outcome-status"));
    QLabel* title = PaletteWidgets::text(QStringLiteral("outcome-title"), Fonts::system(15, QFont::DemiBold),
                                         &Palette::label, this);
    title->setText(shown.title);
    heading->addWidget(dot_, 0, Qt::AlignVCenter);
    heading->addWidget(title, 1, Qt::AlignVCenter);
    layout->addLayout(heading);

    if (shown.detail) {
        QLabel* detail = PaletteWidgets::text(QStringLiteral("outcome-detail"), Fonts::system(13),
                                              &Palette::secondaryLabel, this);
        detail->setText(*shown.detail);
        detail->setWordWrap(true);
        layout->addWidget(detail);
    }

    if (pending) {
        QWidget* notice = outcomeNoticeLine(tr("It was created. Keldra is still finishing its own record of it, and "
                                               "will complete that the next time you open this."),
                                            this);
        notice->setObjectName(QStringLiteral("outcome-pending"));
        layout->addWidget(notice);
    }

    auto* controls = new QHBoxLayout;
    controls->setSpacing(8);
    controls->addStretch(1);
    controls->addWidget(outcomeButton(QStringLiteral("outcome-done"), tr("Back"), std::move(onDone), this));
    if (onAnother)
        controls->addWidget(
            outcomeButton(QStringLiteral("outcome-another"), tr("Create another"), std::move(onAnother), this));
    if (const std::optional<QUrl> address = openableAddress(outcome); address && shown.openTitle)
        controls->addWidget(outcomeButton(QStringLiteral("outcome-open"), *shown.openTitle,
                                          [onOpen = std::move(onOpen), address = *address] { onOpen(address); }, this));
    layout->addLayout(controls);
}

ActionOutcomeView::Face ActionOutcomeView::face(const ActionOutcome& outcome)
{
    Face shown{tr("Done"), std::nullopt, std::nullopt};
    if (!outcome.providerObject)
        return shown;
    const QString& kind = outcome.providerObject->kind;
    if (kind == u"gmail_draft")
        shown = {tr("Draft created in Gmail"),
                 tr("Open it in Gmail to review and send it yourself. Nothing has been sent."), tr("Open draft")};
    else if (kind == u"google_calendar_event")
        shown = {tr("Invitation created"), tr("It is on your calendar and the attendees have been notified."),
                 tr("Open in calendar")};
    else
        shown.openTitle = tr("Open");
    if (!openableAddress(outcome))
        shown.openTitle.reset();
    return shown;
}

std::optional<QUrl> ActionOutcomeView::openableAddress(const ActionOutcome& outcome)
{
    if (!outcome.providerObject || !outcome.providerObject->url)
        return std::nullopt;
    // The address comes from outside: only a web address is handed to the desktop.
    const QUrl address(*outcome.providerObject->url, QUrl::StrictMode);
    if (!ExternalLinks::isOpenable(address))
        return std::nullopt;
    return address;
}

bool ActionOutcomeView::isPending(const ActionOutcome& outcome)
{
    return outcome.status == u"reconciliation_pending";
}

} // namespace keldra
