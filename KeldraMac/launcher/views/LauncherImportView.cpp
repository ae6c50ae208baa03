#include "launcher/views/LauncherImportView.h"

#include "launcher/LauncherController.h"
#include "launcher/views/LauncherCreateItem.h"
#include "launcher/views/LauncherHighlight.h"
#include "launcher/views/LauncherMotion.h"
#include "launcher/views/LauncherRowStagger.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace keldra {

const std::vector<LauncherImportKind>& LauncherImportKind::all()
{
    static const std::vector<LauncherImportKind> kinds{
        {ImportMenuChoice::audio, QStringLiteral("Recording"), QStringLiteral("An audio file, transcribed into a memory"),
         QStringLiteral("waveform"), QStringLiteral("audio")},
        {ImportMenuChoice::notes, QStringLiteral("Notes"), QStringLiteral("Markdown or text, kept as written"),
         QStringLiteral("note.text"), QStringLiteral("notes")},
        {ImportMenuChoice::transcript, QStringLiteral("Transcription"),
         QStringLiteral("VTT or SRT with its timing and speakers"), QStringLiteral("captions.bubble"), QStringLiteral("transcript")},
        {ImportMenuChoice::document, QStringLiteral("Document"), QStringLiteral("PDF or Word; Keldra reads its text"),
         QStringLiteral("doc.richtext"), QStringLiteral("document")},
        {ImportMenuChoice::notebook, QStringLiteral("Jupyter notebook"),
         QStringLiteral("An .ipynb file, as a notebook with its outputs"), QStringLiteral("chart.xyaxis.line"),
         QStringLiteral("notebook")},
    };
    return kinds;
}

std::vector<LauncherImportKind> LauncherImportKind::filtered(const QString& query)
{
    const QString key = query.trimmed().toLower();
    if (key.isEmpty())
        return all();
    std::vector<LauncherImportKind> matching;
    for (const LauncherImportKind& kind : all()) {
        if ((kind.title + u' ' + kind.subtitle).toLower().contains(key))
            matching.push_back(kind);
    }
    return matching;
}

LauncherImportView::LauncherImportView(LauncherController& launcher, QWidget* parent)
    : LauncherModeView(parent)
    , launcher_(launcher)
    , field_(launcher_parts::field(QStringLiteral("launcher-import-field"), QStringLiteral("Import…"), QStringLiteral("Import"), this))
    , stagger_(new LauncherRowStagger(this))
    , list_(new QWidget(this))
    , rows_(new QVBoxLayout(list_))
    , highlight_(new LauncherHighlight(10, list_))
    , noMatch_(launcher_parts::noMatchLine(this))
{
    setObjectName(QStringLiteral("launcher-import"));
    setAccessibleName(QStringLiteral("Import"));
    QWidget* headerRow =
        launcher_parts::headerRow(this, modeButton(launcher_, LauncherMode::importFile, this), field_);
    rows_->setContentsMargins(8, 8, 8, 8);
    rows_->setSpacing(2);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(headerRow);
    layout->addWidget(launcher_parts::divider(this));
    layout->addWidget(list_);
    layout->addWidget(noMatch_);
    connect(field_, &QLineEdit::textChanged, this, [this] {
        selectedIndex_ = 0;
        render();
    });
    render();
}

void LauncherImportView::render()
{
    rowButtons_.clear();
    launcher_parts::clear(*rows_);
    const std::vector<LauncherImportKind> kinds = LauncherImportKind::filtered(field_->text());
    for (int i = 0; i < int(kinds.size()); ++i) {
        const LauncherImportKind& kind = kinds[size_t(i)];
        QPushButton* row = Labels::plainButton(QStringLiteral("launcher-import-") + kind.idSuffix,
                                               kind.title + QStringLiteral("   ") + kind.subtitle, Fonts::system(13), this);
        row->setAccessibleName(kind.title + QStringLiteral(", ") + kind.subtitle);
        row->setIcon(Symbols::icon(kind.icon, 16, Palette::accent()));
        row->setIconSize(QSize(18, 18));
        row->setFixedHeight(44);
        row->setCheckable(true);
        row->setChecked(i == selectedIndex_);
        row->setFocusPolicy(Qt::NoFocus);
        row->setCursor(Qt::PointingHandCursor);
        // The selection's wash slides behind the rows.
        row->setStyleSheet(QStringLiteral("QPushButton { text-align: left; border: none; border-radius: 10px; padding: 0 12px; color: %1; background: transparent; }")
                               .arg(Palette::strongText().name()));
        const ImportMenuChoice choice = kind.choice;
        connect(row, &QPushButton::clicked, this, [this, choice] { launcher_.perform(launcher_action::ImportFile{choice}); });
        rows_->addWidget(row);
        rowButtons_.push_back(row);
        // Shown now, not on the layout's next turn, so the list's height counts it.
        row->show();
        stagger_->enter(*row, kind.idSuffix, i);
    }
    noMatch_->setText(QStringLiteral("Nothing called \"") + field_->text() + QStringLiteral("\""));
    noMatch_->setVisible(kinds.empty());
    showSelection(nullptr);
    const bool resized = shownCount_ >= 0 && shownCount_ != int(kinds.size());
    shownCount_ = int(kinds.size());
    LauncherMotion::resize(*list_, kinds.empty() ? 0 : list_->sizeHint().height(),
                           resized ? LauncherMotion::chosen(LauncherMotion::listSpring()) : nullptr,
                           [this] { emit heightChanged(); });
}

void LauncherImportView::openSelected()
{
    const std::vector<LauncherImportKind> kinds = LauncherImportKind::filtered(field_->text());
    if (selectedIndex_ >= 0 && selectedIndex_ < int(kinds.size()))
        launcher_.perform(launcher_action::ImportFile{kinds[size_t(selectedIndex_)].choice});
}

bool LauncherImportView::handleKey(QKeyEvent& event)
{
    const int count = int(LauncherImportKind::filtered(field_->text()).size());
    if (event.key() != Qt::Key_Up && event.key() != Qt::Key_Down)
        return closeOrOpen(event, launcher_, [this] { openSelected(); });
    if (count > 0) {
        const int step = event.key() == Qt::Key_Up ? -1 : 1;
        selectedIndex_ = std::clamp(selectedIndex_ + step, 0, count - 1);
        showSelection(LauncherMotion::chosen(LauncherMotion::selectionSpring()));
    }
    return true;
}

void LauncherImportView::showSelection(const LauncherAnimation* animation)
{
    highlight_->select(rowButtons_, selectedIndex_, animation);
}

void LauncherImportView::focusField()
{
    field_->setFocus();
}

LauncherSignInView::LauncherSignInView(LauncherController& launcher, QWidget* parent)
    : LauncherModeView(parent), launcher_(launcher)
{
    setObjectName(QStringLiteral("launcher-sign-in"));
    setAccessibleName(QStringLiteral("Sign in to Keldra"));
    QPushButton* row = Labels::plainButton(QStringLiteral("launcher-sign-in-button"), QStringLiteral("Sign in to Keldra"),
                                           Fonts::named(QStringLiteral("Charter-Roman"), 16), this);
    row->setIcon(Symbols::icon(QStringLiteral("person.crop.circle"), 18, Palette::accent()));
    row->setIconSize(QSize(20, 20));
    row->setFixedHeight(56);
    row->setCursor(Qt::PointingHandCursor);
    row->setStyleSheet(QStringLiteral("QPushButton { text-align: left; border: none; padding: 0 16px; color: %1; }")
                           .arg(Palette::strongText().name()));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 16, 0);
    layout->addWidget(row);
    layout->addStretch();
    layout->addWidget(launcher_parts::keyCap(QStringLiteral("⏎"), this));
    setFocusPolicy(Qt::StrongFocus);
    connect(row, &QPushButton::clicked, this, &LauncherSignInView::signIn);
}

void LauncherSignInView::signIn()
{
    launcher_.handOff();
}

bool LauncherSignInView::handleKey(QKeyEvent& event)
{
    return closeOrOpen(event, launcher_, [this] { signIn(); });
}

void LauncherSignInView::focusField()
{
    setFocus();
}

} // namespace keldra
