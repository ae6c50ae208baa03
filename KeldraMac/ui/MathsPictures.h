#pragma once

#include "platform/MathsEntries.h"
#include "ui/MathsKey.h"

#include <QCache>
#include <QHash>
#include <QObject>
#include <QRectF>
#include <QString>
#include <QThread>
#include <QTimer>

#include <deque>
#include <memory>

class QPainter;
class QSvgRenderer;

namespace keldra {

// A typeset formula as vectors, its top left at the origin and its baseline `ascent` below it.
// Made on the typesetting thread and then handed to the main thread, which alone draws it.
struct MathsPicture {
    std::unique_ptr<QSvgRenderer> renderer;
    QSizeF size;
    qreal ascent = 0;
    qreal opacity = 1;

    qreal depth() const { return size.height() - ascent; }
    // Drawn into the rectangle, which keeps the picture's proportions.
    void draw(QPainter& painter, const QRectF& rect) const;
};

// What is known of a formula: its picture once ready, or why it cannot be typeset.
struct MathsLookup {
    enum class State { pending, ready, failed };
    State state = State::pending;
    std::shared_ptr<const MathsPicture> picture;
    QString error;
};

class MathsWorker;

// Typesets formulas on a thread of its own, which starts with the first formula asked for and opens
// the maths library there, and keeps each formula's picture, and its SVG for the same formula in
// another size or colour. Main thread only.
class MathsPictures : public QObject {
    Q_OBJECT

public:
    // Formulas longer than this are shown as their source: the typesetter takes about a
    // millisecond a character, and one formula would hold up every other for seconds.
    static constexpr qsizetype longestTypeset = 2000;

    // Made with the first call; lives as long as the application.
    static MathsPictures& shared();
    // Whether anything has asked for a formula yet.
    static bool started();

    ~MathsPictures() override;

    // What is known now; a formula not asked for before is typeset from now on.
    MathsLookup find(const MathsKey& key);
    bool isPending(const MathsKey& key) const;

    // The size of an em in pixels for a font of the point size, as the text around it is laid out.
    static qreal emPixels(qreal pointSize);

signals:
    // Some formulas asked for are ready or failed: told once for the pictures that came in a short
    // while, so that a view holding many is written again once rather than for each.
    void resolved();

private:
    explicit MathsPictures(QObject* parent);
    void remember(const MathsKey& key, MathsLookup lookup);
    void deliver(const MathsKey& key, TypesetFormula formula, MathsLookup lookup);
    void forgetOldest();

    QThread thread_;
    QObject* threadContext_;
    std::unique_ptr<MathsWorker> worker_;
    QHash<MathsKey, MathsLookup> known_;
    QCache<std::pair<QString, bool>, TypesetFormula> svgs_;
    std::deque<MathsKey> order_;
    QTimer resolvedLater_;
};

} // namespace keldra
