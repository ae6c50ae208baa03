/*
 * Offers a guide's commands as a script to save, read in full or copy. script() builds the text
 * anew, and followScript() fits the button, the preview and the fallback sentence to the result;
 * the constructor and each repaint run that pair. A click goes through save(), which builds once
 * more and hands the text to saveScript(), where the replaceable save_ function does the saving
 * and showStatus() reports how it went. followScript() and showStatus() use their widgets
 * unchecked, so the constructor has to make them all first.
 */
#include "codebase/views/AssistantTerminalSetupView.h"

#include "codebase/AssistantSetupScript.h"
#include "core/Defaults.h"
#include "core/Detached.h"
#include "ui/AssistantCopyButton.h"
#include "ui/DisclosureToggle.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/PlanButtons.h"
#include "ui/PaletteWidgets.h"
#include "ui/RoundedFill.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace keldra {

namespace {

using Outcome = assistant_terminal_hand_off::Outcome;

QLabel* line(const QString& objectName, const QString& text, QWidget* parent, QFont::Weight weight = QFont::Normal)
{
    return PaletteWidgets::paragraph(objectName, text, Fonts::system(12, weight), &Palette::label, parent);
}

} // namespace

AssistantTerminalSetupView::AssistantTerminalSetupView(AssistantGuide guide, QString server,
                                                       std::optional<QString> toolPath, QWidget* parent)
    : QWidget(parent), guide_(std::move(guide)), server_(std::move(server)), toolPath_(std::move(toolPath))
{
    setObjectName(QStringLiteral("assistant-setup"));
    // The lambda only returns the task and is no coroutine itself. saveAndReveal takes its strings
    // by value, so they live in the task and not in this call.
    save_ = [this](QString script, QString name) {
        return assistant_terminal_hand_off::saveAndReveal(std::move(script), std::move(name), this);
    };
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    // The prominent, tinted button: it is the one step the view asks for.
    saveButton_ = new PlanPrimaryButton(tr("Save setup script\u2026"), std::nullopt, false, true, false, {}, this);
    saveButton_->setObjectName(QStringLiteral("assistant-setup-save"));
    saveButton_->setAccessibleName(saveButton_->text());
    // Return pressed in a surrounding dialog must not start a save.
    saveButton_->setAutoDefault(false);
    saveButton_->setAccessibleDescription(tr("Saves a script for you to run from your file manager. It runs only the commands above in a terminal"));
    connect(saveButton_, &QPushButton::clicked, this, &AssistantTerminalSetupView::save);
    // One newline stands between commands and none at the end, so two commands copy as two lines
    // and the last is not run by the paste itself. followScript() leaves this button alone, so
    // copying works even when no script can be built.
    auto* copy = new AssistantCopyButton(guide_.commands.join(QLatin1Char('\n')), tr("all commands"), tr("Copy commands"), this);
    copy->setObjectName(QStringLiteral("assistant-setup-copy"));
    row->addWidget(saveButton_);
    row->addWidget(copy);
    row->addStretch();
    column->addLayout(row);
    column->addWidget(line(QStringLiteral("assistant-setup-subtitle"),
                           subtitle() + tr(" Save the script, then run it in a terminal."), this));
    // review() also sets scriptText_, which followScript() writes to at the end of this
    // constructor.
    review_ = review();
    column->addWidget(review_);
    unbuildable_ = line(QStringLiteral("assistant-setup-unbuildable"),
                        tr("A setup script can't be made for these commands. Copy them into a terminal instead."), this);
    column->addWidget(unbuildable_);
    // The outcome, then what to do next 2 points below it, read out as one.
    statusBlock_ = new QWidget(this);
    auto* status = new QVBoxLayout(statusBlock_);
    status->setContentsMargins(0, 0, 0, 0);
    status->setSpacing(2);
    status_ = line(QStringLiteral("assistant-setup-status"), QString(), statusBlock_);
    statusDetail_ = line(QStringLiteral("assistant-setup-status-detail"), QString(), statusBlock_);
    // Plain: a file name or a failure's words are never markup.
    for (QLabel* label : {status_, statusDetail_}) {
        label->setTextFormat(Qt::PlainText);
        status->addWidget(label);
    }
    // Stays hidden until showStatus() has a first outcome to show.
    statusBlock_->hide();
    column->addWidget(statusBlock_);
    followScript(script());
}

std::optional<QString> AssistantTerminalSetupView::script() const
{
    // A stored release host takes the place of the built-in one. It is read at each call, so a
    // changed setting counts from the next repaint or click.
    const std::optional<QString> releases = Defaults::shared().string(assistant_setup_script::releaseHostKey);
    auto built = assistant_setup_script::build(guide_, server_, toolPath_,
                                               releases.value_or(assistant_setup_script::releaseHost));
    // build() answers with one of several types, and only a string is a script. The text can be
    // moved out because the answer is a local that ends here.
    if (QString* text = std::get_if<QString>(&built))
        return std::move(*text);
    return std::nullopt;
}

// Unchanged texts and states set again change nothing, so drawing may call this.
void AssistantTerminalSetupView::followScript(const std::optional<QString>& script)
{
    // With no script the old text stays in scriptText_, unseen, because the whole review is
    // hidden. The review and the fallback sentence are never both set visible.
    saveButton_->setAllowsPress(script.has_value());
    if (script)
        scriptText_->setText(*script);
    review_->setVisible(script.has_value());
    unbuildable_->setVisible(!script);
}

void AssistantTerminalSetupView::paintEvent(QPaintEvent* event)
{
    // No signal is connected for a changed release host, so the repaint is what brings the preview
    // up to date.
    followScript(script());
    QWidget::paintEvent(event);
}

void AssistantTerminalSetupView::save()
{
    // The text shown and the text saved come from this one build, so the preview matches the file.
    // If the script has become unbuildable since the last repaint, the click only brings up the
    // fallback sentence.
    std::optional<QString> text = script();
    followScript(text);
    if (!text)
        return;
    // Set before the task starts, so the button is busy for the whole save; saveScript() clears
    // it.
    saveButton_->setBusy(true);
    detach(this, [this, text = std::move(*text)](Bound bound) { return bound(saveScript(text)); },
           QStringLiteral("AssistantTerminalSetupView"));
}

QString AssistantTerminalSetupView::subtitle() const
{
    const QString title = assistant_host::title(guide_.host);
    // The guide's own server picks the sentence; server_ goes into the script alone.
    if (guide_.server == AssistantGuide::productionServer())
        return tr("Connects %1 to Keldra.").arg(title);
    QString shown = guide_.server;
    // Only the scheme is dropped for display, so a port or a path after the host stays readable.
    shown.remove(QStringLiteral("https://")).remove(QStringLiteral("http://"));
    return tr("Connects %1 to Keldra on %2. Skills are not included.").arg(title, shown);
}

// Gives back one holder for both the toggle and its content, so followScript() hides or shows them
// with a single call. Inside it the two are siblings, which keeps the arrow in view while the
// content is closed.
QWidget* AssistantTerminalSetupView::review()
{
    auto* holder = new QWidget(this);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* content = new QWidget(holder);
    auto* inner = new QVBoxLayout(content);
    inner->setContentsMargins(0, 4, 0, 0);
    inner->setSpacing(4);
    inner->addWidget(line(QString(), tr("The saved script runs only the commands above, and removes itself when it finishes. "
                                        "It does not need your password."), content));
    // The script sits on a rounded card of its own, 8 points in from every side.
    auto* box = new RoundedFill(8, &Palette::quietFill, content);
    box->setObjectName(QStringLiteral("assistant-setup-script-box"));
    auto* padding = new QVBoxLayout(box);
    padding->setContentsMargins(8, 8, 8, 8);
    scriptText_ = PaletteWidgets::text(QStringLiteral("assistant-setup-script"), Fonts::monospaced(11), &Palette::label, box);
    scriptText_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Long commands wrap, so they don't force the settings page wider.
    scriptText_->setWordWrap(true);
    padding->addWidget(scriptText_);
    inner->addWidget(box);
    column->addWidget(assistantDisclosure(QStringLiteral("assistant-setup-review"), tr("Review commands"), *content, holder), 0,
                      Qt::AlignLeft);
    column->addWidget(content);
    return holder;
}

// Places nothing itself: the caller puts both the toggle and the content into a layout, as
// review() does.
QToolButton* assistantDisclosure(const QString& objectName, const QString& title, QWidget& content, QWidget* parent)
{
    auto* disclosure = new DisclosureToggle(title, Fonts::system(12, QFont::DemiBold), &content, parent);
    disclosure->setObjectName(objectName);
    return disclosure;
}

QCoro::Task<void> AssistantTerminalSetupView::saveScript(QString script)
{
    auto saving = save_(std::move(script), assistant_setup_script::fileName(guide_.host));
    const Outcome outcome = co_await Bound(this)(std::move(saving));
    // Reached for a cancelled or failed save as well, so the button can be pressed again.
    saveButton_->setBusy(false);
    showStatus(outcome);
}

// A cancelled save leaves the last outcome shown.
void AssistantTerminalSetupView::showStatus(const Outcome& outcome)
{
    if (outcome.kind == Outcome::Kind::cancelled)
        return;
    const bool saved = outcome.kind == Outcome::Kind::saved;
    status_->setFont(Fonts::system(12, saved ? QFont::DemiBold : QFont::Normal));
    if (saved) {
        status_->setText(tr("Setup script saved"));
        // Takes what follows the last slash: "/tmp/a/setup.sh" is shown as "setup.sh".
        statusDetail_->setText(tr("Run \u201c%1\u201d from your file manager or a terminal to continue. It removes itself after it runs.")
                                   .arg(outcome.text.section(QLatin1Char('/'), -1)));
    } else {
        status_->setText(outcome.text + tr(" The commands above still work: copy them into a terminal."));
        // Emptied as well as hidden, so advice about an earlier saved file doesn't linger after a
        // failure.
        statusDetail_->clear();
    }
    statusDetail_->setVisible(saved);
    statusBlock_->setAccessibleName(saved ? status_->text() + QLatin1Char(' ') + statusDetail_->text() : status_->text());
    statusBlock_->show();
}

} // namespace keldra
