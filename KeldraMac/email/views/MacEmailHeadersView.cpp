/*
 * Shows an email's headers as plain rows or as four fields that save themselves. A keystroke goes
 * into texts_, then to the journal if one is set, and starts the wait for a pause; the end of that
 * wait, Return or leaving a field calls save(). sent_ holds, trimmed, what the server is known to
 * have, and unsent typing is whatever differs from it. Someone else may send the journal entry
 * too, so followSender() brings sent_ up to date before an entry is written or a save is sent.
 */
#include "email/views/MacEmailHeadersView.h"

#include "core/AwaitInto.h"
#include "core/Detached.h"
#include "email/EmailHeadersJournal.h"
#include "storage/DraftJournal.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace keldra {

namespace {

using HeaderField = MacEmailHeadersView::Field;
// Loops over the fields use int(field) as an index into arrays of four, so the enum's values must
// stay 0 to 3.
constexpr HeaderField headerFields[] = {HeaderField::subject, HeaderField::to, HeaderField::cc, HeaderField::bcc};

std::optional<QString>& headerEdit(EmailHeaderEdits& edits, HeaderField field)
{
    switch (field) {
    case HeaderField::subject:
        return edits.subject;
    case HeaderField::to:
        return edits.to;
    case HeaderField::cc:
        return edits.cc;
    case HeaderField::bcc:
        break;
    }
    return edits.bcc;
}

// The cast only lets both overloads share one switch; the result is const again, so nothing is
// written through it.
const std::optional<QString>& headerEdit(const EmailHeaderEdits& edits, HeaderField field)
{
    return headerEdit(const_cast<EmailHeaderEdits&>(edits), field);
}

// These names become part of the fields' object names, such as "email-header-cc", and are
// therefore not translated.
const char* headerFieldName(HeaderField field)
{
    switch (field) {
    case HeaderField::subject:
        return "subject";
    case HeaderField::to:
        return "to";
    case HeaderField::cc:
        return "cc";
    case HeaderField::bcc:
        break;
    }
    return "bcc";
}

// One journal entry holds the four fields as typed and as the server held them then.
QString journalText(const QString* texts)
{
    EmailHeaderEdits fields;
    for (const HeaderField field : headerFields)
        headerEdit(fields, field) = texts[int(field)];
    return emailHeadersJournalText(fields);
}

// A header of nothing but spaces counts as absent.
bool headerShown(const std::optional<QString>& value)
{
    return value && !value->trimmed().isEmpty();
}

} // namespace

// adopt() comes before build(), because the fields are created from texts_. The wait begun at the
// end leads to a save() that sends nothing unless something has been typed or restored by then.
MacEmailHeadersView::MacEmailHeadersView(std::optional<AssetEmailHeaders> headers, bool isEditable, Save onSave,
                                         QWidget* parent)
    : QWidget(parent), headers_(std::move(headers)), isEditable_(isEditable), onSave_(std::move(onSave))
{
    // The typing is journaled as it comes: a save waits for the pause, however long the typing.
    typing_.waitForPauseOnly();
    connect(&typing_, &TypingSaveTimer::due, this, [this] {
        typing_.stop();
        detach(this, [this](Bound bound) -> QCoro::Task<void> { co_await bound(save()); }, QStringLiteral("EmailHeaders"));
    });
    setObjectName(QStringLiteral("email-headers"));
    setAttribute(Qt::WA_StyledBackground, false);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 16, 16, 16);
    outer->setSpacing(0);
    // Colours are copied into the widgets when they are made, so a new appearance needs new
    // widgets. The typing survives in texts_.
    connect(&Appearance::shared(), &Appearance::changed, this, [this] { build(); });
    adopt(baselineEdits());
    build();
    saveSoon();
}

MacEmailHeadersView::~MacEmailHeadersView() = default;

QString MacEmailHeadersView::text(Field field) const
{
    return texts_[int(field)];
}

// Missing headers and missing fields become empty strings, so a Cc that goes from absent to blank
// is no change to setHeaders().
EmailHeaderEdits MacEmailHeadersView::baselineEdits() const
{
    const auto trimmed = [](const std::optional<QString>& value) { return value.value_or(QString()).trimmed(); };
    if (!headers_)
        return {QString(), QString(), QString(), QString()};
    return {trimmed(headers_->subject), trimmed(headers_->to), trimmed(headers_->cc), trimmed(headers_->bcc)};
}

void MacEmailHeadersView::adopt(const EmailHeaderEdits& edits)
{
    sent_ = edits;
    // setText() below emits textChanged, which would journal halfway: sent_ is already new while
    // the later fields still hold old text, and these would look like unsent typing. The flag
    // holds that back until all four agree.
    adopting_ = true;
    for (const HeaderField field : headerFields) {
        texts_[int(field)] = headerEdit(edits, field).value_or(QString());
        if (QLineEdit* edit = lineEdit(field); edit && edit->text() != texts_[int(field)])
            edit->setText(texts_[int(field)]);
    }
    adopting_ = false;
    updateBccRow();
    journalTyping();
}

// New values replace the text only if they really changed, no field has the focus and no save is
// running; otherwise what is typed stays.
void MacEmailHeadersView::setHeaders(std::optional<AssetEmailHeaders> headers)
{
    const EmailHeaderEdits before = baselineEdits();
    // The reading page is made wholly from the headers, whereas the editing page builds only its
    // From row from them; adopt() fills the other fields in place.
    const bool rebuild = !isEditable_ || (headers_ ? headers_->from : std::nullopt) != (headers ? headers->from : std::nullopt);
    headers_ = std::move(headers);
    const EmailHeaderEdits after = baselineEdits();
    if (after != before && !focus_ && status_ != Status::saving)
        adopt(after);
    if (rebuild && !focus_)
        build();
}

void MacEmailHeadersView::setEditable(bool editable)
{
    if (editable == isEditable_)
        return;
    isEditable_ = editable;
    // The field that had the focus is deleted by the build() that follows.
    focus_.reset();
    build();
    // This reads the journal only if it was set while the view was read-only; after a first
    // reading it does nothing.
    restoreJournaledTyping();
    saveSoon();
}

void MacEmailHeadersView::setJournal(std::shared_ptr<DraftJournal> journal, QString key)
{
    // The same entry again: it was taken up already, and what is typed here since is newer.
    if (journal == journal_ && key == journalKey_)
        return;
    // The former entry is let go before the members change to the new one.
    takenUp_.reset();
    journal_ = std::move(journal);
    journalKey_ = std::move(key);
    // Until the new entry has been read, journalTyping() must not write, or it would replace the
    // typing kept there.
    journalRead_ = false;
    if (journal_) {
        // The start's sender leaves the entry to these fields from now on.
        journal_->takeUp(journalKey_);
        // The pointer is null and serves only for its deleter, which shared_ptr runs even then. It
        // holds its own journal and key, so the entry is let go on a change of journal and also
        // when this view is destroyed.
        takenUp_ = std::shared_ptr<void>(nullptr, [journal = journal_, key = journalKey_](void*) { journal->letGo(key); });
    }
    restoreJournaledTyping();
}

bool MacEmailHeadersView::hasUnsentTyping() const
{
    for (const HeaderField field : headerFields) {
        if (texts_[int(field)].trimmed() != headerEdit(sent_, field).value_or(QString()))
            return true;
    }
    return false;
}

// Keeps the entry equal to the unsent typing. With "Hi" on the server, typing "Hi there" writes
// that text with "Hi" as its base; typing back to "Hi", or to "Hi" and a space, removes the entry.
void MacEmailHeadersView::journalTyping()
{
    if (!journal_ || !journalRead_)
        return;
    followSender();
    if (!hasUnsentTyping()) {
        journal_->remove(journalKey_);
        journaled_.reset();
        return;
    }
    QString sent[4];
    for (const HeaderField field : headerFields)
        sent[int(field)] = headerEdit(sent_, field).value_or(QString());
    // The exact strings are kept so that followSender() can tell this view's own entry from one
    // changed since.
    journaled_ = Journaled{journalText(texts_), journalText(sent)};
    journal_->write(journalKey_, {journaled_->text, journaled_->base});
}

// Learns from the entry what was saved elsewhere: if it is no longer as last written here, its
// base has moved on or it is gone. Say the entry changed the subject from "A" to "B" and has
// vanished: sent_ becomes "B", so a field still showing "B" has nothing to send, and one now
// showing "C" is compared with "B".
void MacEmailHeadersView::followSender()
{
    if (!journal_ || !journaled_)
        return;
    const std::optional<DraftJournal::Draft> current = journal_->read(journalKey_);
    if (current && current->text == journaled_->text && current->base == journaled_->base)
        return;
    // Gone: the sender saved every field the entry changed.
    const QString settled = current ? current->base
                                    : emailHeadersSettledBase(journaled_->base,
                                                              journaledHeaderChanges(journaled_->text, journaled_->base));
    const EmailHeaderEdits now = emailHeadersFromJournal(settled);
    const EmailHeaderEdits before = emailHeadersFromJournal(journaled_->base);
    // Only fields whose base moved are touched; the others keep what sent_ already says.
    for (const HeaderField field : headerFields) {
        if (headerEdit(now, field) != headerEdit(before, field))
            headerEdit(sent_, field) = headerEdit(now, field).value_or(QString()).trimmed();
    }
    // The entry as found becomes the new point of comparison, or none if it is gone, so the same
    // change is not applied twice.
    journaled_ = current ? std::optional<Journaled>(Journaled{current->text, current->base}) : std::nullopt;
}

// The exchange stands last in the condition: without a journal, or while read-only, journalRead_
// stays false and a later call can still read the entry.
void MacEmailHeadersView::restoreJournaledTyping()
{
    // Read once, when the fields first take typing, also while the start is sending the entry: what
    // is typed here since builds on it, and only the save waits for the sender.
    if (!journal_ || !isEditable_ || std::exchange(journalRead_, true))
        return;
    const std::optional<DraftJournal::Draft> draft = journal_->read(journalKey_);
    if (!draft)
        return;
    // Only the fields changed before the crash come back; the others keep the server's value.
    const EmailHeaderEdits changes = journaledHeaderChanges(draft->text, draft->base);
    // Journaling after the first field would write an entry that lacks the ones not yet restored,
    // and a crash at that moment would lose them.
    adopting_ = true;
    for (const HeaderField field : headerFields) {
        const std::optional<QString>& value = headerEdit(changes, field);
        if (!value)
            continue;
        texts_[int(field)] = *value;
        if (QLineEdit* edit = lineEdit(field))
            edit->setText(*value);
    }
    adopting_ = false;
    updateBccRow();
    // Writes the entry again on top of the current sent_, or removes it if the server already has
    // the same text.
    journalTyping();
    saveSoon();
}

QLineEdit* MacEmailHeadersView::lineEdit(Field field) const
{
    return fields_[int(field)];
}

std::optional<MacEmailHeadersView::Field> MacEmailHeadersView::fieldOf(QObject* object) const
{
    for (const HeaderField field : headerFields) {
        // Fields that are not built are null here, so a null object must not be allowed to match
        // them.
        if (object && object == fields_[int(field)])
            return field;
    }
    return std::nullopt;
}

void MacEmailHeadersView::build()
{
    delete content_;
    // The fields and parts were deleted with content_. Null pointers let lineEdit(),
    // updateBccRow() and renderStatus() see that they are gone, which matters most on the reading
    // page, where none are made.
    for (QLineEdit*& edit : fields_)
        edit = nullptr;
    bccRow_ = statusRow_ = savingPart_ = failedPart_ = nullptr;
    content_ = new QWidget(this);
    auto* layout = new QVBoxLayout(content_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    static_cast<QVBoxLayout*>(this->layout())->addWidget(content_);
    if (isEditable_)
        buildEditing(*layout);
    else
        buildReading(*layout);
    content_->show();
    // A reading page without a single row hides the whole card. It is shown again only inside a
    // parent, because show() on a widget without one would open it as a window.
    const bool shown = isEditable_ || layout->count() > 0;
    if (!shown)
        hide();
    else if (isHidden() && parentWidget())
        show();
    update();
}

QLabel* MacEmailHeadersView::rowLabel(const QString& text, QWidget* parent)
{
    QLabel* label = Labels::plainText(QString(), Fonts::system(12, QFont::Medium), parent);
    label->setText(text);
    // One width for all labels lines the values up in a column.
    label->setFixedWidth(50);
    label->setAlignment(Qt::AlignRight | Qt::AlignTop);
    Labels::setTextColor(*label, Palette::faintInk());
    return label;
}

void MacEmailHeadersView::addValueRow(QVBoxLayout& layout, const QString& label, const QString& value, bool secondary)
{
    auto* row = new QWidget(content_);
    row->setObjectName(QStringLiteral("email-header-row-") + label.toLower());
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    line->addWidget(rowLabel(label, row), 0, Qt::AlignTop);
    QLabel* shown = Labels::plainText(QStringLiteral("email-header-value"), Fonts::system(12), row);
    shown->setText(value);
    shown->setWordWrap(true);
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Labels::setTextColor(*shown, secondary ? Palette::mutedInk() : Palette::bodyInk());
    line->addWidget(shown, 1, Qt::AlignTop);
    layout.addWidget(row);
}

QLineEdit* MacEmailHeadersView::fieldRow(QVBoxLayout& layout, const QString& label, const QString& placeholder, Field field)
{
    auto* row = new QWidget(content_);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    line->addWidget(rowLabel(label, row), 0, Qt::AlignVCenter);
    // The text is given before textChanged is connected, so a rebuild does not count as typing.
    auto* edit = new QLineEdit(texts_[int(field)], row);
    edit->setObjectName(QStringLiteral("email-header-") + QString::fromLatin1(headerFieldName(field)));
    edit->setPlaceholderText(placeholder);
    edit->setAccessibleName(label);
    edit->setFrame(false);
    edit->setFont(Fonts::system(12));
    edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    edit->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    QPalette colors = edit->palette();
    colors.setColor(QPalette::Text, Palette::bodyInk());
    colors.setColor(QPalette::PlaceholderText, Palette::faintInk());
    edit->setPalette(colors);
    // The filter tells this view which field has the focus, which decides on the Bcc row and on
    // saving when a field is left.
    edit->installEventFilter(this);
    // textChanged also fires for setText(), so the changes made by adopt() and the restoring come
    // through here as well; adopting_ keeps those out of the journal.
    connect(edit, &QLineEdit::textChanged, this, [this, field](const QString& value) {
        texts_[int(field)] = value;
        fieldChanged();
    });
    connect(edit, &QLineEdit::returnPressed, this, [this] {
        detach([this] { return save(); }, QStringLiteral("EmailHeaders"));
    });
    line->addWidget(edit, 1);
    fields_[int(field)] = edit;
    layout.addWidget(row);
    return edit;
}

void MacEmailHeadersView::buildEditing(QVBoxLayout& layout)
{
    const QString addresses = tr("Add addresses, separated by commas");
    fieldRow(layout, tr("Subject"), tr("Subject"), Field::subject);
    // The sender is shown between the fields but is not one of them, so it takes no part in
    // saving.
    if (headers_ && headerShown(headers_->from))
        addValueRow(layout, tr("From"), *headers_->from, true);
    fieldRow(layout, tr("To"), addresses, Field::to);
    fieldRow(layout, tr("Cc"), addresses, Field::cc);
    fieldRow(layout, tr("Bcc"), addresses, Field::bcc);
    // The whole row is kept, not just the field, so that the label is hidden along with it.
    bccRow_ = lineEdit(Field::bcc)->parentWidget();

    statusRow_ = new QWidget(content_);
    statusRow_->setObjectName(QStringLiteral("email-headers-status"));
    auto* line = new QHBoxLayout(statusRow_);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    line->addStretch(1);
    savingPart_ = new QWidget(statusRow_);
    auto* saving = new QHBoxLayout(savingPart_);
    saving->setContentsMargins(0, 0, 0, 0);
    saving->setSpacing(6);
    auto* progress = new QProgressBar(savingPart_);
    // An empty range makes the bar a busy indicator without a percentage.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedSize(16, 6);
    saving->addWidget(progress);
    QLabel* savingText = Labels::plainText(QStringLiteral("email-headers-saving"), Fonts::system(11), savingPart_);
    savingText->setText(tr("Saving…"));
    Labels::setTextColor(*savingText, Palette::faintInk());
    saving->addWidget(savingText);
    line->addWidget(savingPart_);
    failedPart_ = new QWidget(statusRow_);
    auto* failed = new QHBoxLayout(failedPart_);
    failed->setContentsMargins(0, 0, 0, 0);
    failed->setSpacing(6);
    QLabel* failure = Labels::plainText(QStringLiteral("email-headers-failure"), Fonts::system(11), failedPart_);
    failure->setText(tr("Couldn't save the headers."));
    Labels::setTextColor(*failure, Palette::red());
    failed->addWidget(failure);
    QPushButton* retry = PaletteWidgets::textButton(QStringLiteral("email-headers-retry"), tr("Retry"),
                                                    Fonts::system(11, QFont::DemiBold), &Palette::accent, failedPart_);
    connect(retry, &QPushButton::clicked, this, [this] { detach([this] { return save(); }, QStringLiteral("EmailHeaders")); });
    failed->addWidget(retry);
    line->addWidget(failedPart_);
    layout.addWidget(statusRow_);
    updateBccRow();
    // New widgets take on the present status, so a rebuild after a failed save still offers Retry.
    renderStatus();
}

void MacEmailHeadersView::buildReading(QVBoxLayout& layout)
{
    if (!headers_)
        return;
    const std::pair<QString, const std::optional<QString>*> rows[] = {
        {tr("Subject"), &headers_->subject}, {tr("From"), &headers_->from}, {tr("To"), &headers_->to},
        {tr("Cc"), &headers_->cc}, {tr("Bcc"), &headers_->bcc},
    };
    for (const auto& [label, value] : rows) {
        if (headerShown(*value))
            addValueRow(layout, label, **value, false);
    }
}

// The focus counts too, so that deleting the last character does not take the row away from under
// the cursor.
void MacEmailHeadersView::updateBccRow()
{
    if (bccRow_)
        bccRow_->setVisible(!texts_[int(Field::bcc)].isEmpty() || focus_ == Field::bcc);
}

void MacEmailHeadersView::renderStatus()
{
    if (!statusRow_)
        return;
    statusRow_->setVisible(status_ != Status::idle);
    savingPart_->setVisible(status_ == Status::saving);
    failedPart_->setVisible(status_ == Status::failed);
}

// The signal is sent only for a real change of status.
void MacEmailHeadersView::setStatus(Status status)
{
    if (status == status_)
        return;
    status_ = status;
    renderStatus();
    emit statusChanged();
}

void MacEmailHeadersView::fieldChanged()
{
    updateBccRow();
    if (!adopting_)
        journalTyping();
    saveSoon();
}

void MacEmailHeadersView::saveSoon()
{
    if (isEditable_)
        typing_.edited(pause);
}

void MacEmailHeadersView::setSleep(Sleep sleep)
{
    typing_.setPause([sleep = std::move(sleep)](std::chrono::milliseconds duration, std::stop_token) { return sleep(duration); });
    // The wait the construction began ran on the former clock: it begins again on this one.
    if (typing_.isWaiting()) {
        typing_.stop();
        typing_.edited(pause);
    }
}

// Sends the changed fields as one request. Nothing leaves while the view is read-only, nothing has
// changed, a save is running or the journal's sender holds the entry.
QCoro::Task<void> MacEmailHeadersView::save()
{
    if (!isEditable_)
        co_return;
    // Only what still differs from what the start's sender saved goes.
    followSender();
    EmailHeaderEdits edits;
    for (const HeaderField field : headerFields) {
        const QString& typed = texts_[int(field)];
        const std::optional<QString>& known = headerEdit(sent_, field);
        // Fields are compared trimmed but sent as typed; one left unset in edits means no change.
        // With "Hi" and "a" known, a subject of "Hi" and a space with a To of "a, b" sends only
        // the To.
        if (!known || typed.trimmed() != *known)
            headerEdit(edits, field) = typed;
    }
    // waitForSender() is asked last because it may register a callback, which is wanted only when
    // there is something to send.
    if (edits == EmailHeaderEdits{} || status_ == Status::saving || waitForSender())
        co_return;
    setStatus(Status::saving);
    if (!onSave_) {
        setStatus(Status::failed);
        co_return;
    }
    const Bound bound(this);
    std::optional<bool> accepted;
    std::exception_ptr failure;
    auto saving = keepingFailure(awaitInto(onSave_(edits), accepted), failure);
    co_await bound(std::move(saving));
    // An exception, a missing answer and a refusal all end as failed. sent_ and the journal entry
    // are left as they were, so Retry finds the same differences again.
    if (failure || !accepted.value_or(false)) {
        setStatus(Status::failed);
        co_return;
    }
    // sent_ takes what was sent, not what the fields show now, since the user may have typed on
    // meanwhile. If "Hi" was saved and the field has become "Hi all", the call to journalTyping()
    // below keeps "Hi all" with "Hi" as its base.
    for (const HeaderField field : headerFields) {
        if (const std::optional<QString>& value = headerEdit(edits, field))
            headerEdit(sent_, field) = value->trimmed();
    }
    journalTyping();
    setStatus(Status::idle);
}

// True means that the save must wait, and that it will be tried again on release. Several saves
// may be asked for in the meantime; the flag lets only the first register a callback, and it is
// cleared before the new save() so that this one can wait again if need be.
bool MacEmailHeadersView::waitForSender()
{
    if (!journal_ || !journal_->isClaimed(journalKey_))
        return false;
    if (!std::exchange(awaitingRelease_, true)) {
        journal_->whenReleased(journalKey_, this, [this] {
            awaitingRelease_ = false;
            detach(this, [this](Bound bound) -> QCoro::Task<void> { co_await bound(save()); }, QStringLiteral("EmailHeaders"));
        });
    }
    return true;
}

bool MacEmailHeadersView::eventFilter(QObject* watched, QEvent* event)
{
    if (const std::optional<Field> field = fieldOf(watched)) {
        if (event->type() == QEvent::FocusIn) {
            focus_ = field;
            // A focused Bcc field counts as in use even when it is empty.
            updateBccRow();
        } else if (event->type() == QEvent::FocusOut && focus_ == field) {
            focus_.reset();
            // Later: hiding the Bcc row inside its own focus change would move the focus again.
            QTimer::singleShot(0, this, [this] { updateBccRow(); });
            // Leaving a field saves at once instead of waiting for the pause in typing.
            detach([this] { return save(); }, QStringLiteral("EmailHeaders"));
        }
    }
    // The event is only watched, not consumed, so the field still handles its own focus change.
    return QWidget::eventFilter(watched, event);
}

void MacEmailHeadersView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // The inset of half a pixel centres the one-pixel border on whole pixels: at a width of 100
    // the line runs along 0.5 and 99.5 and covers 0 to 1 and 99 to 100, so it is neither blurred
    // nor cut off.
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.fillPath(card, Palette::panelBackground());
    painter.setPen(QPen(Palette::border(), 1));
    painter.drawPath(card);
}

} // namespace keldra
