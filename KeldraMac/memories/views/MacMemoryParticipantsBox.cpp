/*
 * Draws and edits the list of people attached to a memory, as a card that folds to a row of
 * badges. The model owns the attendee list: an edit builds a new list, hands it to save(), and the
 * chips change when the model's notice leads back to refresh(). The box itself keeps the typed
 * query, the highlighted suggestion, the editing state and a record of what is drawn, which lets a
 * refresh skip parts that are unchanged. The fold lives in the defaults, so boxes sharing one
 * defaults store fold together. The small widgets at the top take their text when made and are
 * replaced rather than updated.
 */
#include "memories/views/MacMemoryParticipantsBox.h"

#include "app/MacViewEnvironment.h"
#include "auth/AuthState.h"
#include "core/Defaults.h"
#include "core/Detached.h"
#include "memories/ParticipantNames.h"
#include "memories/views/MacParticipantsTextField.h"
#include "people/ContactsStore.h"
#include "recording/MemoryParticipantsEditing.h"
#include "ui/Appearance.h"
#include "ui/Easing.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/LayoutItems.h"
#include "ui/RevealClip.h"
#include "ui/Motion.h"
#include "ui/Palette.h"
#include "ui/ParticipantsFlow.h"
#include "ui/Symbols.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QTextDocument>
#include <QToolButton>
#include <QtMath>
#include <QVBoxLayout>

#include <algorithm>

namespace keldra {

namespace {

// Entries from the model are compared with this text exactly, so it stays outside tr(): a
// translated value would no longer match lists already saved with the English one.
const QString youEntry = QStringLiteral("You");
const QString participantsBoxTag = QStringLiteral("MacMemoryParticipantsBox");

// Tooltips guess at markup: names from contacts and calendars are shown as the text they are.
QString plainTip(const QString& text)
{
    // The result is rich text with the markup characters escaped, so an address in angle brackets
    // stays readable instead of being taken for a tag.
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNoWrap);
}

// Every live box, so that folding one folds the others that share its defaults.
std::vector<QPointer<MacMemoryParticipantsBox>>& liveParticipantsBoxes()
{
    // Built on first use. A box adds itself at the end of its constructor and takes itself out in
    // its destructor; the QPointers turn null for a destroyed box, so readers test each one before
    // using it.
    static std::vector<QPointer<MacMemoryParticipantsBox>> boxes;
    return boxes;
}

// Fills a rounded rectangle and, when a border colour is given, strokes its edge one unit wide.
// The stroke is centred on the path, so callers with a border pass a rectangle inset by half a
// unit. drawPath also fills with the painter's current brush, so the painter has to come without
// one, as a fresh QPainter does. Antialiasing and the border pen stay set on the painter
// afterwards.
void fillRounded(QPainter& painter, const QRectF& rect, qreal radius, const QColor& fill,
                 const std::optional<QColor>& border = std::nullopt)
{
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    painter.fillPath(path, fill);
    if (border) {
        painter.setPen(QPen(*border, 1));
        painter.drawPath(path);
    }
}

// The box's emblem: two people on a slate square.
class ParticipantsBoxIcon : public QWidget {
public:
    explicit ParticipantsBoxIcon(QWidget* parent) : QWidget(parent) { setFixedSize(22, 22); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        fillRounded(painter, QRectF(rect()), 6, Palette::slateTint());
        const QPixmap glyph = Symbols::pixmap(QStringLiteral("person.2"), 10, Palette::slateInk(), devicePixelRatioF());
        // The pixmap is rendered for the screen's pixel ratio, so centring uses its size in
        // logical units: a glyph 12 units wide starts at (22 - 12) / 2 = 5 on any screen.
        const QSizeF size = glyph.deviceIndependentSize();
        painter.drawPixmap(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), glyph);
    }
};

// One person of the folded summary: initials on a circle.
class ParticipantBadge : public QWidget {
public:
    ParticipantBadge(const QString& entry, QWidget* parent)
        : QWidget(parent)
        , initials_(participantInitials(entry))
        , isYou_(entry == youEntry)
    {
        setObjectName(QStringLiteral("memory-participant-badge"));
        setFixedSize(26, 26);
        const QString name = participantDisplayName(entry);
        const std::optional<QString> address = participantEmailAddress(entry);
        // The badge shows initials alone, so the tooltip carries the full name, followed by the
        // address when the entry has one.
        setToolTip(plainTip(address ? name + QStringLiteral(" · ") + *address : name));
        setAccessibleName(name);
    }

    const QString& initials() const { return initials_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(isYou_ ? Palette::orangeTint() : Palette::mutedSurface());
        painter.drawEllipse(QRectF(rect()));
        painter.setPen(isYou_ ? Palette::accent() : Palette::bodyInk());
        painter.setFont(Fonts::system(10, QFont::Bold));
        painter.drawText(rect(), Qt::AlignCenter, initials_);
    }

private:
    QString initials_;
    bool isYou_;
};

// One participant: the name on a capsule, and a button that removes it.
class ParticipantChip : public QWidget {
public:
    ParticipantChip(const QString& entry, std::function<void()> remove, QWidget* parent)
        : QWidget(parent)
        , isYou_(entry == youEntry)
        , name_(Labels::plainText(QStringLiteral("memory-participant-name"), Fonts::system(12, QFont::Medium), this))
    {
        setObjectName(QStringLiteral("memory-participant"));
        const QString name = participantDisplayName(entry);
        setToolTip(plainTip(participantEmailAddress(entry).value_or(name)));
        name_->setText(name);
        Labels::setTextColor(*name_, isYou_ ? Palette::accent() : Palette::bodyInk());
        auto* removeButton = new QToolButton(this);
        removeButton->setObjectName(QStringLiteral("memory-participant-remove"));
        removeButton->setAutoRaise(true);
        // Without focus of its own, the button leaves the caret in the text field when a chip is
        // removed.
        removeButton->setFocusPolicy(Qt::NoFocus);
        removeButton->setCursor(Qt::PointingHandCursor);
        removeButton->setFixedSize(14, 14);
        removeButton->setIconSize(QSize(8, 8));
        removeButton->setIcon(Symbols::icon(QStringLiteral("xmark"), 8, Palette::faintInk()));
        removeButton->setToolTip(plainTip(QStringLiteral("Remove ") + name));
        removeButton->setAccessibleName(QStringLiteral("Remove ") + name);
        removeButton->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
        // The callback is moved into the connection, which has the chip as its context and so ends
        // with it. The chip itself changes no list; it disappears when the box rebuilds its chips.
        connect(removeButton, &QToolButton::clicked, this, std::move(remove));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(8, 3, 4, 3);
        row->setSpacing(4);
        row->addWidget(name_, 0, Qt::AlignVCenter);
        row->addWidget(removeButton, 0, Qt::AlignVCenter);
        // A fixed size keeps the capsule as wide as its name and button, so the flow layout does
        // not stretch it.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Half the height as radius gives fully round ends: a chip 20 units high gets a radius of
        // 10.
        fillRounded(painter, QRectF(rect()), height() / 2.0, isYou_ ? Palette::orangeTint() : Palette::mutedSurface());
    }

private:
    bool isYou_;
    QLabel* name_;
};

// One contact under the field: its name and address, tinted while highlighted.
class ParticipantSuggestionRow : public QAbstractButton {
public:
    ParticipantSuggestionRow(const EmailContact& contact, bool highlighted, QWidget* parent)
        : QAbstractButton(parent)
        , highlighted_(highlighted)
    {
        setObjectName(QStringLiteral("memory-participant-suggestion"));
        // Clicking a row must not take the focus from the field. Once editing ends,
        // refreshSuggestions hides the list, which could happen between the press and the release
        // and lose the click.
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        const QString label = contact.isSelf ? contact.label + QStringLiteral(" (you)") : contact.label;
        setAccessibleName(label);
        auto* name = Labels::plainText(QStringLiteral("memory-participant-suggestion-label"),
                                       Fonts::system(12, QFont::Medium), this);
        name->setText(label);
        Labels::setTextColor(*name, Palette::bodyInk());
        auto* address = Labels::plainText(QStringLiteral("memory-participant-suggestion-address"), Fonts::system(11), this);
        address->setText(contact.id);
        Labels::setTextColor(*address, Palette::faintInk());
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(8, 5, 8, 5);
        row->setSpacing(8);
        row->addWidget(name);
        row->addWidget(address);
        row->addStretch(1);
    }

    bool isHighlighted() const { return highlighted_; }
    QSize sizeHint() const override { return layout()->sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!highlighted_)
            return;
        QPainter painter(this);
        fillRounded(painter, QRectF(rect()), 6, Palette::orangeTint());
    }

private:
    // Fixed for the row's lifetime: when the highlight moves, refreshSuggestions builds new rows
    // instead of changing this flag.
    bool highlighted_;
};

// The suggestions' card under the field.
class ParticipantSuggestionList : public QWidget {
public:
    explicit ParticipantSuggestionList(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The half-unit inset keeps the border inside the widget: for a width of 100 the path runs
        // from 0.5 to 99.5, and the stroke covers 0 to 1 and 99 to 100.
        fillRounded(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, Palette::panelBackground(),
                    Palette::border());
    }
};

// A part made while the box shows is shown with it at once, not on the next turn of the loop.
void addShown(QLayout& layout, QWidget* widget)
{
    layout.addWidget(widget);
    widget->show();
}

} // namespace

// One key serves both kinds of box, notes and others, so folding one kind folds the other too.
// With nothing stored the box is open.
const DefaultsKey<bool>& MacMemoryParticipantsBox::collapsedKey()
{
    static const DefaultsKey<bool> key{QStringLiteral("memoryParticipantsCollapsed"), false};
    return key;
}

// Hands over the addresses of the environment's own members, so the environment must outlive the
// box. The contacts store is left null, which makes the constructor take the shared one.
MacMemoryParticipantsBox::Services MacMemoryParticipantsBox::services(const MacViewEnvironment& environment)
{
    return Services{&environment.defaults, &environment.authState, environment.apiClient(), nullptr};
}

// Builds the parts, lays them out, connects them and fills them last. The field reports editing,
// submit, arrow steps, Escape and deletion through callbacks, while text changes come through its
// signal. Null defaults or contacts fall back to the shared ones; a null authState_ means no
// signed-in address, and a null apiClient_ means contacts are not loaded from here.
MacMemoryParticipantsBox::MacMemoryParticipantsBox(MemoryParticipantsEditing& viewModel, bool isNote, Services services,
                                                   QWidget* parent)
    : QWidget(parent)
    , viewModel_(viewModel)
    , isNote_(isNote)
    , defaults_(services.defaults ? *services.defaults : Defaults::shared())
    , authState_(services.authState)
    , apiClient_(std::move(services.apiClient))
    , contactsStore_(services.contactsStore ? *services.contactsStore : ContactsStore::shared())
    , fold_(new QToolButton(this))
    , icon_(new ParticipantsBoxIcon(this))
    , title_(Labels::plainText(QStringLiteral("memory-participants-title"), Fonts::system(11, QFont::Bold), this))
    , summary_(new QWidget(this))
    , invitees_(new QPushButton(tr("Invitees"), this))
    , error_(Labels::plainText(QStringLiteral("memory-participants-error"), Fonts::system(11, QFont::Medium), this))
    , row_(new QWidget(this))
    , flow_(new ParticipantsFlow(6, true, row_))
    , field_(new MacParticipantsTextField(
          MacParticipantsTextField::Callbacks{
              [this](bool editing) { setEditing(editing); }, [this] { submit(); },
              [this](int step) { moveHighlight(step); }, [this] { return handleEscape(); },
              [this] { return removeLastParticipant(); }},
          focusTick_, row_))
    , rowClip_(new RevealClip(row_, this))
    , suggestionList_(new ParticipantSuggestionList(this))
{
    setObjectName(QStringLiteral("memory-participants"));
    setAccessibleName(isNote_ ? tr("Who") : tr("Participants"));

    fold_->setObjectName(QStringLiteral("memory-participants-toggle"));
    fold_->setAutoRaise(true);
    fold_->setFocusPolicy(Qt::NoFocus);
    fold_->setCursor(Qt::PointingHandCursor);
    fold_->setFixedSize(16, 22);
    fold_->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    QFont titleFont = title_->font();
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    title_->setFont(titleFont);
    title_->setText((isNote_ ? tr("Who") : tr("Participants")).toUpper());
    invitees_->setObjectName(QStringLiteral("memory-participants-add-invitees"));
    invitees_->setFlat(true);
    invitees_->setFocusPolicy(Qt::NoFocus);
    invitees_->setCursor(Qt::PointingHandCursor);
    invitees_->setFont(Fonts::system(11, QFont::DemiBold));
    invitees_->setAccessibleName(tr("Add all invitees"));
    error_->setWordWrap(false);
    field_->setObjectName(QStringLiteral("memory-participants-add"));
    field_->setAccessibleName(tr("Add a participant"));
    field_->setTextMargins(0, 3, 0, 3);
    summary_->setObjectName(QStringLiteral("memory-participants-summary"));
    row_->setObjectName(QStringLiteral("memory-participants-row"));
    suggestionList_->setObjectName(QStringLiteral("memory-participants-suggestions"));

    auto* summaryRow = new QHBoxLayout(summary_);
    summaryRow->setContentsMargins(4, 0, 0, 0);
    summaryRow->setSpacing(4);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(8);
    header->addWidget(fold_);
    header->addWidget(icon_);
    header->addWidget(title_);
    header->addWidget(summary_);
    // The stretch keeps title and summary at the left and pushes the invitees button and the save
    // error to the right edge.
    header->addStretch(1);
    header->addWidget(invitees_);
    header->addWidget(error_);
    // The field sits in the same flow as the chips, so typing continues on the line where the last
    // chip ends.
    flow_->addWidget(field_);
    auto* suggestionColumn = new QVBoxLayout(suggestionList_);
    suggestionColumn->setContentsMargins(4, 4, 4, 4);
    suggestionColumn->setSpacing(0);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    column->addLayout(header);
    column->addWidget(rowClip_);
    column->addWidget(suggestionList_);

    connect(fold_, &QToolButton::clicked, this, &MacMemoryParticipantsBox::toggleCollapsed);
    connect(invitees_, &QPushButton::clicked, this, &MacMemoryParticipantsBox::addAllInvitees);
    connect(field_, &QLineEdit::textChanged, this, &MacMemoryParticipantsBox::setQuery);
    viewModel_.observeAttendees(this, [this] { refresh(); });
    // The user's own contacts also decide which invitees are already present as You.
    connect(&contactsStore_, &ContactsStore::contactsChanged, this, &MacMemoryParticipantsBox::refresh);
    if (authState_)
        connect(authState_, &AuthState::currentUserChanged, this, &MacMemoryParticipantsBox::refresh);
    connect(&Appearance::shared(), &Appearance::changed, this, &MacMemoryParticipantsBox::restyle);
    // Registration is what makes setCollapsed refresh this box, including for its own toggle.
    liveParticipantsBoxes().emplace_back(this);
    // Comes last because it runs the first refresh, which needs each child and the layouts of the
    // summary and the suggestion list to exist.
    restyle();
}

MacMemoryParticipantsBox::~MacMemoryParticipantsBox()
{
    // The field outlives this body: its notices must not reach a box being taken apart.
    field_->setCallbacks({});
    disconnect(field_, nullptr, this, nullptr);
    auto& boxes = liveParticipantsBoxes();
    // Null pointers left by other boxes are swept out together with this box's own entry.
    boxes.erase(std::remove_if(boxes.begin(), boxes.end(),
                               [this](const QPointer<MacMemoryParticipantsBox>& box) { return !box || box == this; }),
                boxes.end());
}

bool MacMemoryParticipantsBox::collapsed() const
{
    // Read from the defaults on each call and not cached, so boxes that share a store cannot
    // disagree about the fold.
    return collapsedKey().read(defaults_);
}

void MacMemoryParticipantsBox::setQuery(const QString& query)
{
    // Typing arrives here through textChanged, and setTextIfChanged below can raise that signal
    // again. The second call finds the same query and stops here, which ends the loop.
    if (query == query_)
        return;
    query_ = query;
    // The highlight is an index into the matches of the old query, so a new query starts again at
    // the first row.
    highlighted_ = 0;
    field_->setTextIfChanged(query_);
    refreshSuggestions();
}

std::set<QString> MacMemoryParticipantsBox::ownAddresses() const
{
    std::optional<QString> email;
    // Nobody signed in leaves the address empty; the store is still asked, since it may know the
    // user's own contacts.
    if (authState_ && authState_->currentUser())
        email = authState_->currentUser()->email;
    return contactsStore_.ownAddresses(email);
}

std::vector<EmailContact> MacMemoryParticipantsBox::suggestions() const
{
    // Computed afresh on each call from the query, the contacts and the current attendees.
    // highlighted_ is an index into this result, so drawing, arrow keys and submit all have to go
    // through this method to mean the same row.
    return participantSuggestions(query_, contactsStore_.contacts(), viewModel_.attendees(), ownAddresses(),
                                  suggestionLimit);
}

QStringList MacMemoryParticipantsBox::missingInvitees() const
{
    // The qualifier is needed: inside the class the plain name finds this member, which takes no
    // arguments, and hides the free function.
    return keldra::missingInvitees(viewModel_.calendarInvitees(), viewModel_.attendees(), ownAddresses());
}

// Adds the highlighted suggestion if there is one, else the typed text if it can be read as an
// entry. The highlight starts at 0, so with two matches on show and no arrow key pressed,
// submitting takes the first match rather than the typed letters. Text that gives no entry stays
// in the field.
void MacMemoryParticipantsBox::submit()
{
    const std::vector<EmailContact> found = suggestions();
    if (highlighted_ >= 0 && highlighted_ < int(found.size())) {
        addParticipant(participantEntry(found[std::size_t(highlighted_)], ownAddresses()));
        return;
    }
    if (const std::optional<QString> entry = participantEntry(query_, ownAddresses()))
        addParticipant(*entry);
}

void MacMemoryParticipantsBox::moveHighlight(int step)
{
    const int count = int(suggestions().size());
    // Must come before the clamp: with no rows its upper bound would be -1, below the lower bound,
    // which std::clamp does not allow.
    if (count == 0)
        return;
    // The highlight stops at the ends and does not wrap: with three rows and row 2 highlighted, a
    // step of 1 gives 3, which is clamped back to 2.
    highlighted_ = std::clamp(highlighted_ + step, 0, count - 1);
    refreshSuggestions();
}

// Clears a started query and returns true; with an empty query it changes nothing and returns
// false, so the field can tell whether Escape was used here.
bool MacMemoryParticipantsBox::handleEscape()
{
    if (query_.isEmpty())
        return false;
    setQuery(QString());
    return true;
}

bool MacMemoryParticipantsBox::removeLastParticipant()
{
    // A copy, because the model's list changes through saveAttendees and not by editing it here.
    // The result is false when there was no one to remove.
    QStringList attendees = viewModel_.attendees();
    if (attendees.isEmpty())
        return false;
    attendees.removeLast();
    save(std::move(attendees));
    return true;
}

void MacMemoryParticipantsBox::addParticipant(const QString& entry)
{
    setQuery(QString());
    // Raised before the duplicate check, so the field is asked to take the focus for the next name
    // even when this entry adds nothing.
    raiseFocusTick();
    const QStringList& attendees = viewModel_.attendees();
    QStringList added = appendingParticipant(entry, attendees);
    // An entry that leaves the list as it was needs no save.
    if (added == attendees)
        return;
    save(std::move(added));
}

void MacMemoryParticipantsBox::removeParticipant(const QString& entry)
{
    QStringList attendees = viewModel_.attendees();
    // Works by text and not by position, so a chip still removes the right person if the list has
    // shifted since it was made. Equal entries go together: removing A from A, B, A leaves B.
    attendees.removeAll(entry);
    save(std::move(attendees));
}

void MacMemoryParticipantsBox::addAllInvitees()
{
    // refreshHeader hides the button while no invitee is missing, so a click normally has someone
    // to add. The new people go after the existing ones, in a single save.
    save(viewModel_.attendees() + missingInvitees());
}

void MacMemoryParticipantsBox::toggleCollapsed()
{
    const bool folding = !collapsed();
    setCollapsed(folding);
    // Half-typed text is dropped on folding, so the field is empty when the box is opened again.
    // Unfolding leaves the query alone.
    if (folding)
        setQuery(QString());
}

// What a click on the card's own surface does: a folded box opens, an open one asks for the focus
// in its field.
void MacMemoryParticipantsBox::activate()
{
    if (collapsed())
        setCollapsed(false);
    else
        raiseFocusTick();
}

void MacMemoryParticipantsBox::setCollapsed(bool collapsed)
{
    // The value is written before the loop because each refresh reads it back through collapsed().
    // This box is in the list too, so its own refresh happens there.
    collapsedKey().write(defaults_, collapsed);
    for (const QPointer<MacMemoryParticipantsBox>& box : liveParticipantsBoxes())
        if (box && &box->defaults_ == &defaults_)
            box->refresh();
}

void MacMemoryParticipantsBox::setEditing(bool editing)
{
    if (editing == isEditing_)
        return;
    isEditing_ = editing;
    // Suggestions show only while the field is being edited, so both the start and the end of
    // editing redraw them.
    refreshSuggestions();
}

void MacMemoryParticipantsBox::raiseFocusTick()
{
    // A rising number rather than a flag, so that a second request for the focus differs from the
    // one before it.
    ++focusTick_;
    field_->setFocusTick(focusTick_);
}

// The model shows the list at once and settles it on its own; the box neither waits for the save
// nor cancels an earlier one.
void MacMemoryParticipantsBox::save(QStringList attendees)
{
    // The model is called right here, before anything is detached. The task can be moved but not
    // copied, so a shared pointer holds it for the closure. The closure keeps the task and not the
    // box, so the save does not depend on the box staying open.
    auto saving = std::make_shared<QCoro::Task<void>>(viewModel_.saveAttendees(std::move(attendees)));
    detach([saving]() -> QCoro::Task<void> { co_await std::move(*saving); }, participantsBoxTag);
}

// Brings all parts in line with the fold, the model and the contacts. It may be called at any time
// and often: chips and suggestions compare with what they last drew and return early when nothing
// changed.
void MacMemoryParticipantsBox::refresh()
{
    const bool folded = collapsed();
    refreshHeader();
    summary_->setVisible(folded);
    if (folded)
        refreshSummary();
    // A box that is not on screen takes its new state with a duration of 0, so it does not appear
    // halfway through a slide.
    rowClip_->setOpen(!folded, isVisible() ? motion::quick : 0, Easing::easeInOut());
    refreshChips();
    refreshSuggestions();
}

void MacMemoryParticipantsBox::refreshHeader()
{
    const bool folded = collapsed();
    const QString foldLabel = folded ? (isNote_ ? tr("Show who") : tr("Show participants"))
                                     : (isNote_ ? tr("Fold who") : tr("Fold participants"));
    fold_->setToolTip(foldLabel);
    fold_->setAccessibleName(foldLabel);
    turnChevron(folded);

    const QStringList missing = missingInvitees();
    QStringList names;
    for (const QString& entry : missing)
        names.append(participantDisplayName(entry));
    invitees_->setToolTip(plainTip(tr("Add all invitees: ") + names.join(QStringLiteral(", "))));
    // The button and the error belong to the header, so both can be seen while the box is folded.
    invitees_->setVisible(!missing.isEmpty());

    const std::optional<QString>& error = viewModel_.attendeesSaveError();
    error_->setText(error.value_or(QString()));
    error_->setVisible(error.has_value());
}

void MacMemoryParticipantsBox::turnChevron(bool folded)
{
    const qreal target = folded ? 0 : 90;
    // Compared with the target and not with the current angle, so a refresh in the middle of a
    // turn does not start the turn again.
    if (target == chevronTarget_)
        return;
    chevronTarget_ = target;
    // A reversed turn starts from where the chevron stands: folding again at 30 degrees turns it
    // from 30 back to 0. A negative angle means it has not been drawn yet, and then it is set
    // without a turn.
    const qreal from = chevronAngle_;
    motion::animate(this, "chevron", from < 0 || !isVisible() ? 0 : motion::quick, Easing::easeInOut(),
                    [this, from, target](qreal progress) {
                        chevronAngle_ = motion::between(from, target, progress);
                        drawChevron();
                    });
}

// Drawn turned into a square canvas, so that the glyph keeps its centre while it turns.
void MacMemoryParticipantsBox::drawChevron()
{
    const qreal ratio = devicePixelRatioF();
    const QPixmap glyph = Symbols::pixmap(QStringLiteral("chevron.right"), 10, Palette::faintInk(), ratio);
    const QSizeF glyphSize = glyph.deviceIndependentSize();
    const qreal side = std::max(glyphSize.width(), glyphSize.height());
    // The canvas is measured in device pixels: a longer glyph side of 10 units at a ratio of 2
    // gives 20 by 20 pixels, still treated as 10 by 10 when painting.
    QPixmap canvas(QSize(qCeil(side * ratio), qCeil(side * ratio)));
    canvas.setDevicePixelRatio(ratio);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // With the origin in the middle of the canvas, the rotation turns the glyph about its own
    // centre, since it is then drawn from minus half its size.
    painter.translate(side / 2, side / 2);
    painter.rotate(chevronAngle_);
    painter.drawPixmap(QPointF(-glyphSize.width() / 2, -glyphSize.height() / 2), glyph);
    // Painting has to be finished before the canvas is handed to the icon.
    painter.end();
    fold_->setIconSize(QSize(qCeil(side), qCeil(side)));
    fold_->setIcon(QIcon(canvas));
}

void MacMemoryParticipantsBox::refreshSummary()
{
    QLayout& row = *summary_->layout();
    discardLayoutItems(row);
    const QStringList& attendees = viewModel_.attendees();
    if (attendees.isEmpty()) {
        QLabel* none = Labels::plainText(QStringLiteral("memory-participants-none"), Fonts::system(12), summary_);
        none->setText(tr("No one added"));
        Labels::setTextColor(*none, Palette::faintInk());
        addShown(row, none);
        return;
    }
    // mid() gives the whole list when it is shorter than the limit.
    for (const QString& entry : attendees.mid(0, badgeLimit))
        addShown(row, new ParticipantBadge(entry, summary_));
    if (attendees.size() > badgeLimit) {
        QLabel* more = Labels::plainText(QStringLiteral("memory-participants-more"), Fonts::system(11, QFont::DemiBold),
                                         summary_);
        // Counts the people without a badge: with two attendees more than badgeLimit, the label
        // reads +2.
        more->setText(QStringLiteral("+%1").arg(attendees.size() - badgeLimit));
        Labels::setTextColor(*more, Palette::faintInk());
        addShown(row, more);
    }
}

void MacMemoryParticipantsBox::refreshChips()
{
    const QStringList& attendees = viewModel_.attendees();
    field_->setPlaceholderText(attendees.isEmpty() ? (isNote_ ? tr("Add who this is about…") : tr("Add who was there…"))
                                                   : tr("Add a person…"));
    // After restyle() shownAttendees_ holds no value, which differs even from an empty list, so
    // the chips are then rebuilt whatever the model holds.
    if (shownAttendees_ == attendees)
        return;
    shownAttendees_ = attendees;
    // The field stays the last child, where it takes the rest of its line.
    // Showing a part lays the row out at once: the chips are shown only once the field is back.
    flow_->removeWidget(field_);
    // The field is already out of the layout, so clearing it takes the old chips and leaves the
    // field alone.
    discardLayoutItems(*flow_);
    QList<QWidget*> chips;
    for (const QString& entry : attendees) {
        // The entry is captured by value: the chip keeps its own text after the model's list has
        // changed.
        chips.append(new ParticipantChip(entry, [this, entry] { removeParticipant(entry); }, row_));
        flow_->addWidget(chips.back());
    }
    flow_->addWidget(field_);
    for (QWidget* chip : chips)
        chip->show();
}

void MacMemoryParticipantsBox::refreshSuggestions()
{
    std::vector<EmailContact> found;
    // While folded or not being edited the list stays empty, which hides the card and clears its
    // rows through the same path as a query without matches.
    if (isEditing_ && !collapsed())
        found = suggestions();
    suggestionList_->setVisible(!found.empty());
    // The highlight is compared as well, because moving it changes the tint of the rows while the
    // contacts stay the same.
    if (shownSuggestions_ == found && shownHighlight_ == highlighted_)
        return;
    shownSuggestions_ = found;
    shownHighlight_ = highlighted_;
    QLayout& column = *suggestionList_->layout();
    discardLayoutItems(column);
    for (std::size_t i = 0; i < found.size(); ++i) {
        auto* row = new ParticipantSuggestionRow(found[i], int(i) == highlighted_, suggestionList_);
        // The entry is worked out when the row is made, so a click adds the contact this row
        // shows, independent of where the highlight is.
        connect(row, &QAbstractButton::clicked, this,
                [this, entry = participantEntry(found[i], ownAddresses())] { addParticipant(entry); });
        addShown(column, row);
    }
}

// Colours are taken when the parts are made: the parts are made again in the new appearance.
void MacMemoryParticipantsBox::restyle()
{
    Labels::setTextColor(*title_, Palette::mutedInk());
    invitees_->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; padding: 0; color: %1; }")
                                 .arg(Palette::mutedInk().name(QColor::HexArgb)));
    invitees_->setIcon(Symbols::icon(QStringLiteral("plus"), 11, Palette::mutedInk()));
    // Before the first turn there is no angle to draw; the refresh below then draws the chevron
    // through turnChevron.
    if (chevronAngle_ >= 0)
        drawChevron();
    Labels::setTextColor(*error_, Palette::accent());
    QPalette colors = field_->palette();
    colors.setColor(QPalette::Text, Palette::bodyInk());
    colors.setColor(QPalette::PlaceholderText, Palette::faintInk());
    // A transparent base lets the card painted by the box show through behind the text.
    colors.setColor(QPalette::Base, Qt::transparent);
    field_->setPalette(colors);
    // Forgetting what was drawn forces refresh() to rebuild chips and suggestions, which would
    // otherwise be kept in their old colours because their contents are the same.
    shownAttendees_.reset();
    shownSuggestions_.reset();
    refresh();
    update();
}

// Asks the store to load the contacts if it needs to. Their arrival reaches the box through
// contactsChanged, which runs refresh(), so nothing is done with the result here.
void MacMemoryParticipantsBox::loadContacts()
{
    if (!apiClient_)
        return;
    // Store and client are captured as values of their own, so the coroutine does not reach
    // through the box for them.
    detach(this, [store = &contactsStore_, client = apiClient_](Bound bound) -> QCoro::Task<void> {
        co_await bound(store->loadIfNeeded(client));
    }, participantsBoxTag);
}

void MacMemoryParticipantsBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    fillRounded(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, Palette::cardBackground(), Palette::border());
}

void MacMemoryParticipantsBox::mousePressEvent(QMouseEvent* event)
{
    // Pressing another button while the left one is held sets this to false, so that gesture no
    // longer counts as a click.
    pressed_ = event->button() == Qt::LeftButton;
    // Accepting the press stops it from going on to the parent widget and makes the box the one
    // that receives the release.
    event->accept();
}

void MacMemoryParticipantsBox::mouseReleaseEvent(QMouseEvent* event)
{
    // A click needs a left press and a left release inside the box; dragging out before letting go
    // cancels it.
    const bool clicked = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    event->accept();
    if (clicked)
        activate();
}

void MacMemoryParticipantsBox::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Show events come each time the box reappears, for instance after a tab switch, but the load
    // is started once per box. Waiting for the first one means a box that is not shown asks for no
    // contacts.
    if (loadStarted_)
        return;
    loadStarted_ = true;
    loadContacts();
}

} // namespace keldra
