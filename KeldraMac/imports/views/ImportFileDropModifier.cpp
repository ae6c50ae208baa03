/*
 * Turns file drags over a widget into imports. An event filter on the content widget watches its
 * drag events: a drag that carries local files is accepted as a copy and shows the highlight,
 * leaving hides it, and a drop hides it and passes the files to the coordinator. Drags without
 * local files and unrelated events go on to the content's own handlers. The modifier and its
 * highlight are both children of the content widget and so end with it.
 */
#include "imports/views/ImportFileDropModifier.h"

#include "imports/ImportCoordinator.h"
#include "ui/DroppedFiles.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QIcon>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace keldra {

namespace {

// The highlight over the view while files are dragged over it; it takes no input.
class ImportDropHighlight : public QWidget {
public:
    explicit ImportDropHighlight(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("import-drop-highlight"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = Palette::accent();
        fill.setAlphaF(0.06f);
        QPainterPath shape;
        // The border is centred on this path and reaches 1 point outside it, so the inset of 4
        // keeps it clear of the widget's edge.
        shape.addRoundedRect(QRectF(rect()).adjusted(4, 4, -4, -4), 12, 12);
        // The page background goes first: the accent at 6 percent opacity would alone leave the
        // content showing through the label.
        painter.fillPath(shape, Palette::pageBackground());
        painter.fillPath(shape, fill);
        // Dashes of 6 and gaps of 4 points, in units of the 2-point line.
        QPen border(Palette::accent(), 2, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
        border.setDashPattern({3, 2});
        painter.setPen(border);
        painter.drawPath(shape);
        const QString label = QStringLiteral("Drop to import");
        const QFont font = Fonts::system(13, QFont::DemiBold);
        const QIcon symbol = Symbols::icon(QStringLiteral("plus.circle.fill"), 13, Palette::accent());
        const int textWidth = QFontMetrics(font).horizontalAdvance(label);
        // The symbol takes 16 and the gap 4 before the text: a label 90 wide gives a box 110 wide
        // that starts 55 left of the centre.
        const QRect centre(rect().center().x() - (textWidth + 20) / 2, rect().center().y() - 8, textWidth + 20, 16);
        symbol.paint(&painter, QRect(centre.left(), centre.top(), 16, 16));
        painter.setFont(font);
        painter.setPen(Palette::accent());
        painter.drawText(centre.adjusted(20, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, label);
    }
};

} // namespace

ImportFileDropModifier::ImportFileDropModifier(QWidget* content, ImportCoordinator& coordinator)
    : QObject(content)
    , content_(content)
    , coordinator_(coordinator)
    , overlay_(new ImportDropHighlight(content))
{
    content->setAcceptDrops(true);
    content->installEventFilter(this);
}

// A file dragged twice in one drag is imported once.
QList<QUrl> ImportFileDropModifier::droppedFiles(const QMimeData& data)
{
    QList<QUrl> files;
    for (const QUrl& url : droppedLocalFiles(data)) {
        if (!files.contains(url))
            files << url;
    }
    return files;
}

void ImportFileDropModifier::setTargeted(bool targeted)
{
    isTargeted_ = targeted;
    // The highlight is in no layout, so it takes the content's current size here; raising it puts
    // it above children added later.
    overlay_->setGeometry(content_->rect());
    overlay_->setVisible(targeted);
    overlay_->raise();
}

bool ImportFileDropModifier::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != content_)
        return false;
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // Files are copied in, whatever the source proposes (a file manager proposes a move with
        // Shift held); a drag without files is left to the content, which refuses it.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (droppedFiles(*drag->mimeData()).isEmpty())
            return false;
        drag->setDropAction(Qt::CopyAction);
        drag->accept();
        // The enter already put the highlight up; a move only renews the acceptance.
        if (event->type() == QEvent::DragEnter)
            setTargeted(true);
        return true;
    }
    case QEvent::DragLeave:
        setTargeted(false);
        return false;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        // A drop arrives in place of a leave event, so the highlight has to go here, before the
        // early return.
        setTargeted(false);
        const QList<QUrl> files = droppedFiles(*drop->mimeData());
        if (files.isEmpty())
            return false;
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        coordinator_.importFiles(files, std::nullopt);
        return true;
    }
    default:
        return false;
    }
}

} // namespace keldra
