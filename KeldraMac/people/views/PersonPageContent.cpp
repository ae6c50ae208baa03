/*
 * Turns the state of a person page into a flat list of string keys and makes the widget for a key
 * when the column asks for it. currentKeys() writes the keys, rowFor() reads them back, and the
 * two must agree on the prefixes and their order. Model signals lead through scheduleRefresh() to
 * a new key list. Going the other way, e-mail rows coming into view and the Retry buttons call the
 * model, while clicks on rows go out through the actions.
 */
#include "people/views/PersonPageContent.h"

#include "app/ContextPackDefinition.h"
#include "core/Detached.h"
#include "core/ServerDate.h"
#include "memories/MemoryTypeStyle.h"
#include "memories/ParticipantNames.h"
#include "people/PersonDetailViewModel.h"
#include "search/views/SearchRow.h"
#include "ui/AccessibilityHiding.h"
#include "ui/AccessibleHeading.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/LineLimitedLabel.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"
#include "ui/Symbols.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace keldra {

namespace {

using EmailsKind = PersonDetailViewModel::EmailsState::Kind;

// Keys are built by joining these pieces from left to right; a failed Threads section with the
// message "Offline" gives "problem:sections:thread:Offline", and rowFor() takes the pieces off in
// the same order.
const QString identityKey = QStringLiteral("identity");
const QString headerPrefix = QStringLiteral("header:");
const QString threadPrefix = QStringLiteral("thread:");
const QString memoryPrefix = QStringLiteral("memory:");
const QString emailPrefix = QStringLiteral("email:");
// Waiting, empty and problem lines: "line:<kind>:<text>".
const QString waitingPrefix = QStringLiteral("waiting:");
const QString emptyPrefix = QStringLiteral("empty:");
const QString problemPrefix = QStringLiteral("problem:");
const QString moreSpinnerKey = QStringLiteral("emails-more");
// Which retry a problem line offers: the sections, the first page, the next page, or none.
const QString retrySections = QStringLiteral("sections:");
const QString retryFirstPage = QStringLiteral("first:");
const QString retryNextPage = QStringLiteral("next:");
// rowFor() takes this as the remaining case and cuts off its length unchecked, so a problem key
// has to carry one of these four.
const QString retryNone = QStringLiteral("none:");

// The 52-point disc of the person's initials.
class InitialsDisc : public QWidget {
public:
    InitialsDisc(QString initials, QWidget* parent) : QWidget(parent), initials_(std::move(initials))
    {
        setFixedSize(52, 52);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::orangeTint());
        painter.drawEllipse(rect());
        // Text is drawn with the pen too, so the one switched off for a disc without an outline
        // has to be set again before the initials.
        painter.setPen(Palette::accent());
        painter.setFont(Fonts::system(18, QFont::Bold));
        painter.drawText(rect(), Qt::AlignCenter, initials_);
    }

private:
    QString initials_;
};

// Makes a row with the usual margins and hands its layout back through the reference, overwriting
// what the caller passed in. The layout belongs to the row.
QWidget* insetRow(QWidget* parent, QBoxLayout*& layout)
{
    auto* row = new QWidget(parent);
    layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 8, 16, 8);
    layout->setSpacing(8);
    return row;
}

QWidget* sectionHeader(const QString& title, QWidget* parent)
{
    QLabel* label = PaletteWidgets::text(QStringLiteral("person-section-header"), Fonts::system(12, QFont::DemiBold),
                                         Palette::faintInk, parent);
    label->setText(title.toUpper());
    label->setAccessibleName(title);
    accessibility::markHeading(label);
    label->setContentsMargins(16, 12, 16, 4);
    return label;
}

QWidget* waitingLine(const QString& text, QWidget* parent)
{
    QBoxLayout* layout = nullptr;
    QWidget* row = insetRow(parent, layout);
    row->setObjectName(QStringLiteral("person-waiting"));
    layout->addWidget(PaletteWidgets::spinner(Palette::faintInk, 12, row));
    QLabel* label = PaletteWidgets::text(QStringLiteral("person-waiting-text"), Fonts::system(13), Palette::faintInk, row);
    label->setText(text);
    layout->addWidget(label, 1);
    return row;
}

QWidget* emptyLine(const QString& text, QWidget* parent)
{
    QLabel* label = PaletteWidgets::text(QStringLiteral("person-empty"), Fonts::system(13), Palette::faintInk, parent);
    label->setText(text);
    label->setAccessibleName(text);
    label->setWordWrap(true);
    label->setContentsMargins(16, 8, 16, 8);
    return label;
}

// Empty parts are left out so that no stray separator shows: sender "Ann" with snippet "Hello"
// gives "Ann · Hello", without a snippet just "Ann", and with neither an empty string.
QString emailSubtitle(const EmailSearchItem& email)
{
    QStringList parts;
    for (const QString& part : {email.from, email.snippet}) {
        if (!part.isEmpty())
            parts.append(part);
    }
    return parts.join(QStringLiteral(" · "));
}

QString memorySymbol(MemoryType type)
{
    const ContextPackDefinition* pack = memory_type::contextPack(type);
    return pack ? pack->symbol : QStringLiteral("note.text");
}

// Adds the keys of one section: a single line while loading or after a failure, else one key per
// item, or the empty line when there are none. T needs an id that can be appended to a QString.
template <class T>
void addSectionKeys(QStringList& keys, const PersonDetailViewModel::Section<std::vector<T>>& section,
                    const QString& waiting, const QString& empty, const QString& rowPrefix)
{
    using State = PersonDetailViewModel::SectionState;
    switch (section.state) {
    case State::loading:
        keys.append(waitingPrefix + waiting);
        return;
    case State::failed:
        // rowPrefix keeps the keys apart when both sections fail with the same message: without it
        // "problem:sections:Offline" would occur twice and the line under Memories would vanish as
        // a duplicate.
        keys.append(problemPrefix + retrySections + rowPrefix + section.message);
        return;
    case State::loaded:
        if (section.value.empty())
            keys.append(emptyPrefix + rowPrefix + empty);
        for (const T& item : section.value)
            keys.append(rowPrefix + item.id);
        return;
    }
}

} // namespace

// Only a reference to the model is kept. The row factory given to the base captures this before
// model_ and actions_ are set, so it must not run until they are.
PersonPageContent::PersonPageContent(PersonDetailViewModel& model, Actions actions, QWidget* parent)
    : LazyColumn([this](const QString& key, QWidget* rowParent) { return rowFor(key, rowParent); }, parent)
    , model_(model)
    , actions_(std::move(actions))
{
    setObjectName(QStringLiteral("person-page"));
    setMaximumColumnWidth(columnWidth);
    setColumnMargins(QMargins(0, 0, 0, 80));
    setSpacing(0);
    // The page's own surface behind the column, in either appearance.
    viewport()->setAutoFillBackground(true);
    const auto paintSurface = [this] {
        QPalette palette = viewport()->palette();
        palette.setColor(QPalette::Window, Palette::pageBackground());
        viewport()->setPalette(palette);
    };
    paintSurface();
    connect(&Appearance::shared(), &Appearance::changed, this, paintSurface);
    const auto refresh = [this] { scheduleRefresh(); };
    for (auto signal : {&PersonDetailViewModel::threadsChanged, &PersonDetailViewModel::memoriesChanged,
                        &PersonDetailViewModel::emailsChanged, &PersonDetailViewModel::emailsStateChanged,
                        &PersonDetailViewModel::isLoadingMoreEmailsChanged, &PersonDetailViewModel::threadLinksChanged,
                        &PersonDetailViewModel::moreEmailsProblemChanged})
        connect(&model_, signal, this, refresh);
    connect(this, &LazyColumn::rowCameIntoView, this, &PersonPageContent::emailRowCameIntoView);
    // Comes last, so that rows are made with model_ and actions_ set and those reported as coming
    // into view find the connection above in place.
    setKeys(currentKeys());
}

// Passes an e-mail row coming into view on to the model, which decides whether it is near enough
// to the end to fetch the next page. The deferred call holds a copy of the item, as the list may
// change before it runs.
void PersonPageContent::emailRowCameIntoView(const QString& key)
{
    if (!key.startsWith(emailPrefix))
        return;
    // Takes the id out of the key: "email:m7" followed by a line break and "t3" gives "m7". An id
    // must therefore hold no line break.
    const QString id = key.mid(emailPrefix.size()).section(QLatin1Char('\n'), 0, 0);
    const auto& emails = model_.emails();
    const auto email = std::find_if(emails.begin(), emails.end(), [&id](const EmailSearchItem& e) { return e.id() == id; });
    if (email == emails.end())
        return;
    // Not while the column is making rows: the next page changes the keys.
    QTimer::singleShot(0, &model_, [this, item = *email] { model_.emailRowAppeared(item); });
}

// Gathers the changes of one turn of the event loop into one rebuild: three signals in a row start
// one timer, and the keys are read when it fires, after all three changes.
void PersonPageContent::scheduleRefresh()
{
    if (std::exchange(refreshPending_, true))
        return;
    QTimer::singleShot(0, this, [this] {
        // Cleared before setKeys(), so that a change signalled during the rebuild schedules
        // another one instead of being lost.
        refreshPending_ = false;
        setKeys(currentKeys());
    });
}

// Lists the whole page from top to bottom: identity, Threads, Memories, Emails. Each section has
// its header even while waiting or empty. The list is made anew from the model each time, so
// nothing has to be kept in step.
QStringList PersonPageContent::currentKeys() const
{
    QStringList keys{identityKey, headerPrefix + tr("Threads")};
    addSectionKeys(keys, model_.threads(), tr("Looking for Threads…"), tr("No Threads yet."), threadPrefix);
    keys.append(headerPrefix + tr("Memories"));
    addSectionKeys(keys, model_.memories(), tr("Looking for Memories…"), tr("No Memories yet."), memoryPrefix);
    keys.append(headerPrefix + tr("Emails"));
    const auto& state = model_.emailsState();
    switch (state.kind) {
    case EmailsKind::loading:
        keys.append(waitingPrefix + tr("Looking through Gmail…"));
        break;
    case EmailsKind::noGmail:
        keys.append(emptyPrefix + emailPrefix + tr("Gmail isn't connected, so emails can't be shown."));
        break;
    case EmailsKind::failed:
        keys.append(problemPrefix + (state.retryable ? retryFirstPage : retryNone) + state.message);
        break;
    case EmailsKind::ready:
        if (model_.emails().empty())
            keys.append(emptyPrefix + emailPrefix + tr("No emails with this person."));
        for (const EmailSearchItem& email : model_.emails()) {
            const auto link = model_.threadLinks().find(email.gmailThreadId);
            // A link that arrives later makes the row again, with its line.
            keys.append(emailPrefix + email.id() + QLatin1Char('\n')
                        + (link != model_.threadLinks().end() ? link->second.id : QString()));
        }
        // The spinner goes before an earlier problem, so a running retry hides its message. With
        // no e-mails neither line is added.
        if (!model_.emails().empty() && model_.isLoadingMoreEmails())
            keys.append(moreSpinnerKey);
        else if (!model_.emails().empty() && model_.moreEmailsProblem())
            keys.append(problemPrefix + retryNextPage + *model_.moreEmailsProblem());
        break;
    }
    // Leaves the first of equal keys in its place: an e-mail that came with two pages shows once.
    keys.removeDuplicates();
    return keys;
}

// Reads a key back into a widget, testing one prefix after another. None of them begins another,
// so the order matters only at the end, where whatever is left is taken for an e-mail row; a new
// kind of key needs its test before that.
QWidget* PersonPageContent::rowFor(const QString& key, QWidget* parent)
{
    if (key == identityKey)
        return identity(parent);
    if (key.startsWith(headerPrefix))
        return sectionHeader(key.mid(headerPrefix.size()), parent);
    if (key.startsWith(waitingPrefix))
        return waitingLine(key.mid(waitingPrefix.size()), parent);
    if (key.startsWith(emptyPrefix)) {
        const QString rest = key.mid(emptyPrefix.size());
        // From "empty:thread:No Threads yet." rest is "thread:No Threads yet."; the first colon is
        // at 6, so the text starts at 7. Later colons stay in the text.
        return emptyLine(rest.mid(rest.indexOf(QLatin1Char(':')) + 1), parent);
    }
    if (key.startsWith(problemPrefix)) {
        const QString rest = key.mid(problemPrefix.size());
        if (rest.startsWith(retrySections)) {
            const QString message = rest.mid(retrySections.size());
            return retryLine(message.mid(message.indexOf(QLatin1Char(':')) + 1), [this] { retryInteractions(); }, parent);
        }
        if (rest.startsWith(retryFirstPage))
            return retryLine(rest.mid(retryFirstPage.size()), [this] {
                model_.setEmailsLoading();
                detach(&model_, [this](Bound bound) -> QCoro::Task<void> {
                    auto loading = model_.loadEmails();
                    co_await bound(std::move(loading));
                }, QStringLiteral("person page e-mails"));
            }, parent);
        if (rest.startsWith(retryNextPage))
            return retryLine(rest.mid(retryNextPage.size()), [this] {
                detach(&model_, [this](Bound bound) -> QCoro::Task<void> {
                    auto loading = model_.loadMoreEmails();
                    co_await bound(std::move(loading));
                }, QStringLiteral("person page e-mails"));
            }, parent);
        return retryLine(rest.mid(retryNone.size()), {}, parent);
    }
    if (key == moreSpinnerKey) {
        auto* row = new QWidget(parent);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 12, 0, 12);
        layout->addWidget(PaletteWidgets::spinner(Palette::faintInk, 18, row), 0, Qt::AlignCenter);
        row->setObjectName(QStringLiteral("person-more-spinner"));
        return row;
    }
    if (key.startsWith(threadPrefix)) {
        const QString id = key.mid(threadPrefix.size());
        const auto& threads = model_.threads().value;
        const auto thread = std::find_if(threads.begin(), threads.end(), [&id](const PersonThread& t) { return t.id == id; });
        auto* row = new SearchRow(QStringLiteral("text.bubble"), thread->subject, thread->summary.value_or(QString()),
                                  thread->updatedAt, parent);
        row->setObjectName(QStringLiteral("person-thread"));
        // Captures the id by value, as a reload may replace the list the item was found in before
        // anyone clicks.
        connect(row, &QAbstractButton::clicked, this, [this, id] { actions_.openThread(id); });
        return row;
    }
    if (key.startsWith(memoryPrefix)) {
        const QString id = key.mid(memoryPrefix.size());
        const auto& memories = model_.memories().value;
        const auto memory = std::find_if(memories.begin(), memories.end(), [&id](const MemoryItem& m) { return m.id == id; });
        auto* row = new SearchRow(memorySymbol(memory->type), memory->title, memory->snippet, memory->updatedAt, parent);
        row->setObjectName(QStringLiteral("person-memory"));
        connect(row, &QAbstractButton::clicked, this, [this, id] { actions_.openMemory(id); });
        return row;
    }
    return emailRow(key.mid(emailPrefix.size()).section(QLatin1Char('\n'), 0, 0), parent);
}

QWidget* PersonPageContent::identity(QWidget* parent) const
{
    const Person& person = model_.person();
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("person-identity"));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(16, 12, 16, 8);
    layout->setSpacing(8);
    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    top->addWidget(new InitialsDisc(participantInitials(person.displayName()), box));
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    const auto limited = [box](const QString& objectName, int lines, const QFont& font, PaletteWidgets::Role colour,
                               const QString& text) {
        auto* label = new LineLimitedLabel(lines, box);
        label->setObjectName(objectName);
        label->setFont(font);
        PaletteWidgets::followTextColour(*label, colour);
        label->setFullText(text);
        return label;
    };
    names->addWidget(limited(QStringLiteral("person-name"), 2, Fonts::named(QStringLiteral("Charter-Bold"), 22),
                             Palette::primaryText, person.displayName()));
    names->addWidget(limited(QStringLiteral("person-address"), 1, Fonts::system(13), Palette::mutedInk, person.id));
    top->addLayout(names, 1);
    layout->addLayout(top);
    QString accessible = person.displayName() + QStringLiteral(", ") + person.id;
    // The line starts from the second address: of three, the second and third are listed. A single
    // address gives no line, nor does an empty list, which also keeps begin() + 1 within range.
    if (person.addresses.size() > 1) {
        QStringList others(person.addresses.begin() + 1, person.addresses.end());
        QLabel* also = PaletteWidgets::text(QStringLiteral("person-also"), Fonts::system(12), Palette::faintInk, box);
        also->setText(tr("Also: ") + others.join(QStringLiteral(", ")));
        also->setWordWrap(true);
        layout->addWidget(also);
        accessible += QStringLiteral(", ") + also->text();
    }
    // The name sums up the block: display name, id, then the further addresses if there are some.
    // The parts are direct children of box, so the loop below reaches each.
    box->setAccessibleName(accessible);
    // One element reads the person: its parts would say it all again.
    for (QWidget* part : box->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        accessibility::setHidden(part, true);
    return box;
}

// An e-mail row is a box of one or two lines: the e-mail itself and, when its conversation is
// linked, a button to the Thread. The button stands below the row's widget, not inside it, so a
// click opens one or the other.
QWidget* PersonPageContent::emailRow(const QString& emailId, QWidget* parent)
{
    const auto& emails = model_.emails();
    const auto email = std::find_if(emails.begin(), emails.end(), [&emailId](const EmailSearchItem& e) { return e.id() == emailId; });
    // A copy, because the click handler keeps it while the model may replace or extend its list.
    const EmailSearchItem item = *email;
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* row = new SearchRow(QStringLiteral("envelope"), item.subject.isEmpty() ? tr("(no subject)") : item.subject,
                              emailSubtitle(item), parseServerDate(item.date), box);
    row->setObjectName(QStringLiteral("person-email"));
    connect(row, &QAbstractButton::clicked, this, [this, item] { actions_.openEmail(item); });
    layout->addWidget(row);
    const auto link = model_.threadLinks().find(item.gmailThreadId);
    if (link != model_.threadLinks().end()) {
        const PersonThreadLink thread = link->second;
        QPushButton* button = PaletteWidgets::textButton(QStringLiteral("person-email-thread"), tr("In Thread: ") + thread.subject,
                                                         Fonts::system(12, QFont::Medium), Palette::accent, box);
        button->setIcon(Symbols::icon(QStringLiteral("text.bubble"), 12, Palette::accent()));
        connect(button, &QPushButton::clicked, this, [this, thread] { actions_.openThread(thread.id); });
        auto* line = new QHBoxLayout;
        line->setContentsMargins(60, 0, 16, 4);
        line->addWidget(button, 0, Qt::AlignLeft);
        layout->addLayout(line);
    }
    return box;
}

QWidget* PersonPageContent::retryLine(const QString& message, std::function<void()> retry, QWidget* parent)
{
    QBoxLayout* layout = nullptr;
    QWidget* row = insetRow(parent, layout);
    row->setObjectName(QStringLiteral("person-problem"));
    layout->addWidget(PaletteWidgets::symbol(QStringLiteral("exclamationmark.circle"), 13, Palette::accent, row));
    QLabel* text = PaletteWidgets::text(QStringLiteral("person-problem-text"), Fonts::system(13), Palette::mutedInk, row);
    text->setText(message);
    text->setAccessibleName(message);
    text->setWordWrap(true);
    layout->addWidget(text, 1);
    // False for an empty function, as rowFor() passes for a failure that is not retryable: the
    // line then shows the message alone.
    if (retry) {
        QPushButton* button = PaletteWidgets::textButton(QStringLiteral("person-retry"), tr("Retry"),
                                                         Fonts::system(13, QFont::DemiBold), Palette::accent, row);
        connect(button, &QPushButton::clicked, this, std::move(retry));
        layout->addWidget(button);
    }
    return row;
}

// Threads and Memories are reloaded together, so Retry on either line fetches both again; both
// fall back to waiting lines meanwhile, even if only one showed a problem.
void PersonPageContent::retryInteractions()
{
    detach(&model_, [this](Bound bound) -> QCoro::Task<void> {
        auto loading = model_.reloadInteractions();
        co_await bound(std::move(loading));
    }, QStringLiteral("person page"));
}

} // namespace keldra
