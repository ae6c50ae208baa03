/*
 * Shows a memory's share texts and link in a small window and carries out what its buttons offer.
 * All texts come in with the constructor and are held until the window goes, so nothing here loads
 * data. Copy and Open in Browser act and close at once; saving goes through a file chooser and
 * closes only after the file was written, so a failed save leaves the window open with its error.
 * Colours are set once at the end of construction and again on every appearance change.
 */
#include "memories/views/MacMemoryShareDialog.h"

#include "memories/MemoryShareActions.h"
#include "ui/Appearance.h"
#include "ui/ExternalLinks.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/Palette.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSaveFile>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace keldra {

namespace {

QPushButton* shareDialogButton(const QString& title, const char* name, QWidget* parent)
{
    auto* button = new QPushButton(title, parent);
    button->setObjectName(QString::fromLatin1(name));
    // Push buttons inside a QDialog are auto-default unless told otherwise, and Return would then
    // press one of them, such as Copy.
    button->setAutoDefault(false);
    return button;
}

} // namespace

MacMemoryShareDialog::MacMemoryShareDialog(MacMemoryShareHelper::Content content, Pasteboard& pasteboard, QWidget* parent)
    : QDialog(parent)
    , content_(std::move(content))
    , pasteboard_(pasteboard)
{
    setObjectName(QStringLiteral("memory-share-dialog"));
    setWindowTitle(tr("Share"));
    auto* layout = new QVBoxLayout(this);
    // The window follows its lines: the save error comes under a title that may wrap.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    title_ = Labels::plainText(QStringLiteral("memory-share-title"), Fonts::system(15, QFont::DemiBold), this);
    title_->setText(content_.title);
    title_->setWordWrap(true);
    link_ = Labels::plainText(QStringLiteral("memory-share-link"), Fonts::system(12), this);
    // Fully encoded, so the text a user selects here can be pasted as a valid URL even when the
    // link holds spaces or non-ASCII characters.
    link_->setText(content_.linkURL.toString(QUrl::FullyEncoded));
    link_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    status_ = Labels::plainText(QStringLiteral("memory-share-status"), Fonts::system(12), this);
    // A hidden label takes no room in the layout, so there is no gap under the buttons until
    // saveMarkdown() shows the line.
    status_->hide();
    auto* buttons = new QHBoxLayout;
    QPushButton* copy = shareDialogButton(tr("Copy"), "memory-share-copy", this);
    QPushButton* save = shareDialogButton(tr("Save as Markdown\u2026"), "memory-share-save", this);
    QPushButton* open = shareDialogButton(tr("Open in Browser"), "memory-share-open", this);
    QPushButton* done = shareDialogButton(tr("Done"), "memory-share-done", this);
    buttons->addWidget(copy);
    buttons->addWidget(save);
    buttons->addWidget(open);
    buttons->addStretch();
    buttons->addWidget(done);
    layout->addWidget(title_);
    layout->addWidget(link_);
    layout->addLayout(buttons);
    layout->addWidget(status_);
    connect(copy, &QPushButton::clicked, this, [this] {
        MacMemoryShareHelper::copyRichText(content_.summaryMarkdown, pasteboard_);
        accept();
    });
    connect(save, &QPushButton::clicked, this, &MacMemoryShareDialog::chooseFileAndSave);
    connect(open, &QPushButton::clicked, this, [this] {
        ExternalLinks::open(content_.linkURL);
        accept();
    });
    connect(done, &QPushButton::clicked, this, &QDialog::reject);
    connect(&Appearance::shared(), &Appearance::changed, this, &MacMemoryShareDialog::restyle);
    restyle();
}

void MacMemoryShareDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Palette::panelBackground());
}

void MacMemoryShareDialog::restyle()
{
    Labels::setTextColor(*title_, Palette::primaryText());
    Labels::setTextColor(*link_, Palette::secondaryText());
    Labels::setTextColor(*status_, Palette::red());
    update();
}

QString MacMemoryShareDialog::suggestedFileName(const QString& title)
{
    QString name;
    // Trimming comes first, so "  Q3/Q4 plan " gives "Q3-Q4 plan.md", and a line break inside the
    // title becomes "-". An empty title gives "Memory.md"; a leading dot, which would hide the
    // file, is covered by the same prefix: ".notes" gives "Memory.notes.md".
    for (const QChar c : title.trimmed())
        name += c == u'/' || c == u'\\' || c.category() == QChar::Other_Control ? u'-' : c;
    if (name.isEmpty() || name.startsWith(u'.'))
        name.prepend(QStringLiteral("Memory"));
    return name + QStringLiteral(".md");
}

bool MacMemoryShareDialog::saveMarkdown(const QString& path)
{
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and puts it in place only in commit(). When an earlier
    // step fails, commit() is skipped and a file already at the path keeps its old contents.
    const bool saved = file.open(QIODevice::WriteOnly) && file.write(content_.summaryMarkdown.toUtf8()) >= 0 && file.commit();
    status_->setText(saved ? QString() : tr("Couldn't save the file."));
    status_->setVisible(!saved);
    return saved;
}

void MacMemoryShareDialog::chooseFileAndSave()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString path = QFileDialog::getSaveFileName(this, tr("Save as Markdown"),
                                                      QDir(folder).filePath(suggestedFileName(content_.title)),
                                                      tr("Markdown (*.md)"));
    // An empty path means the chooser was cancelled: the window stays open and no error is shown.
    if (!path.isEmpty() && saveMarkdown(path))
        accept();
}

} // namespace keldra
