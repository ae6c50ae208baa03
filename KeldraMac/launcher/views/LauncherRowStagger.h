#pragma once

#include <QHash>
#include <QObject>
#include <QString>

class QVariantAnimation;
class QWidget;

namespace keldra {

// The entrance of a mode's rows and tiles as the mode opens. During the first 0.45 s each element
// that appears fades in and rises 6 points over 0.2 s with an ease-out, starting 14 ms after the
// element before it (at most 112 ms late). Elements that appear later, or when the user asks for
// less motion, show at once. One clock drives every element, so ending it ends every entrance.
class LauncherRowStagger : public QObject {
    Q_OBJECT

public:
    static constexpr int openingMilliseconds = 450;
    static constexpr int entranceMilliseconds = 200;
    static constexpr int stepMilliseconds = 14;
    static constexpr int lastDelayedIndex = 8;
    static constexpr qreal rise = 6;

    struct Look {
        qreal opacity = 1;
        // Downwards, in points.
        qreal offset = 0;
    };

    static int delay(int index);
    // An element's look the given time after it appeared at a position of its list.
    static Look lookAt(int sinceAppearing, int index);

    explicit LauncherRowStagger(QObject* parent);

    // Opens again: the elements that appear from now on enter as at the first opening.
    void restart();
    bool isOpening() const;
    // The element's look now; the first call for a key is the element's appearance.
    Look look(const QString& key, int index);
    // Draws the widget with its entrance while it runs.
    void enter(QWidget& element, const QString& key, int index);

signals:
    // The clock moved while an element was entering.
    void stepped();

private:
    int now() const;

    QVariantAnimation* clock_;
    // The clock's time when each element appeared.
    QHash<QString, int> appeared_;
    int lastEnd_ = -1;
};

} // namespace keldra
