#include "imports/views/ImportFileDropModifier.h"

#include "imports/ImportCoordinator.h"
#include "ui/DroppedFiles.h"
#include "ui/Palette.h"

#include <QDragEnterEvent>
#include <QDropEvent>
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
        fill.setAlphaF(0.08f);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(4, 4, -4, -4), 10, 10);
        painter.fillPath(shape, fill);
        painter.setPen(QPen(Palette::accent(), 2, Qt::DashLine));
        painter.drawPath(shape);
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
    overlay_->setGeometry(content_->rect());
    overlay_->setVisible(targeted);
    overlay_->raise();
}

bool ImportFileDropModifier::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != content_)
        return false;
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto* drag = static_cast<QDragEnterEvent*>(event);
        if (droppedFiles(*drag->mimeData()).isEmpty())
            return false;
        drag->acceptProposedAction();
        setTargeted(true);
        return true;
    }
    case QEvent::DragLeave:
        setTargeted(false);
        return false;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        setTargeted(false);
        const QList<QUrl> files = droppedFiles(*drop->mimeData());
        if (files.isEmpty())
            return false;
        drop->acceptProposedAction();
        coordinator_.importFiles(files, std::nullopt);
        return true;
    }
    default:
        return false;
    }
}

} // namespace keldra
