#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>

class QMimeData;
class QWidget;

namespace keldra {

class ImportCoordinator;

// Accepts files dropped anywhere on a view and hands them to the import coordinator; while a
// drag of files is over the view, a highlight lies over it. Only local files are taken.
class ImportFileDropModifier : public QObject {
    Q_OBJECT

public:
    ImportFileDropModifier(QWidget* content, ImportCoordinator& coordinator);

    bool isTargeted() const { return isTargeted_; }
    QWidget* overlay() const { return overlay_; }
    // The local files a drag carries; empty when it carries none.
    static QList<QUrl> droppedFiles(const QMimeData& data);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setTargeted(bool targeted);

    QPointer<QWidget> content_;
    ImportCoordinator& coordinator_;
    QWidget* overlay_;
    bool isTargeted_ = false;
};

} // namespace keldra
