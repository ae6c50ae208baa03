/*
 * Turns formulas into drawable pictures without blocking the main thread. A lookup answers from
 * the finished pictures, then from kept SVG, and otherwise records the formula as pending and
 * queues it for the typesetting thread. The result comes back as a queued call to the main thread,
 * which alone touches the maps, and a short timer gathers several results into one signal. Callers
 * then look the formula up again to get its picture.
 */
#include "ui/MathsPictures.h"

#include "platform/MathsLibrary.h"

#include <QColor>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QSvgRenderer>

#include <utility>

namespace keldra {

namespace {

// Pictures kept; past this the oldest go and are typeset again when asked for.
constexpr std::size_t keptPictures = 4000;
// The typesetter's SVG kept by TeX and style, in characters, for the same formula in another size or
// colour (the other appearance): drawn from it at once, where typesetting again would show the
// source meanwhile.
constexpr qsizetype keptSvgCharacters = 16 * 1024 * 1024;
constexpr auto resolvedDelay = std::chrono::milliseconds(100);

MathsPictures* sharedPictures = nullptr;

// Runs on the typesetting thread for new formulas and on the main thread for those drawn from kept
// SVG. Null when the SVG cannot be read.
std::shared_ptr<const MathsPicture> drawnPicture(const QString& svg, const MathsKey& key)
{
    QString coloured = svg;
    // The kept SVG names no fixed colour here, so one copy serves every colour. The hex name drops
    // the alpha, which is carried as the picture's opacity instead.
    coloured.replace(QLatin1String("currentColor"), QColor(key.color).name(QColor::HexRgb));
    auto renderer = std::make_unique<QSvgRenderer>(coloured.toUtf8());
    if (!renderer->isValid())
        return nullptr;
    // The typesetter's units are thousandths of an em, its baseline at y = 0.
    const QRectF box = renderer->viewBoxF();
    // With an em of 16 pixels the scale is 0.016: a view box 2000 wide and 1000 high with its top
    // at -750 gives a picture of 32 by 16, with an ascent of 12 and a depth of 4.
    const qreal scale = key.em / 1000;
    auto picture = std::make_shared<MathsPicture>();
    picture->size = box.size() * scale;
    picture->ascent = -box.top() * scale;
    picture->opacity = qAlpha(key.color) / 255.0;
    // A QObject can only be moved away by the thread it lives in, so this happens here, before the
    // picture is handed over.
    renderer->moveToThread(QCoreApplication::instance()->thread());
    picture->renderer = std::move(renderer);
    return picture;
}

MathsLookup pictured(const TypesetFormula& formula, const MathsKey& key)
{
    if (!formula.error.isEmpty())
        return {MathsLookup::State::failed, nullptr, formula.error};
    if (auto picture = drawnPicture(formula.svg, key))
        return {MathsLookup::State::ready, std::move(picture), {}};
    return {MathsLookup::State::failed, nullptr,
        QCoreApplication::translate("MathsPictures", "The typeset formula could not be drawn.")};
}

} // namespace

// Lives on the typesetting thread: the engine runs on the thread that made it.
class MathsWorker {
public:
    TypesetFormula typeset(const MathsKey& key)
    {
        // Made at the first formula rather than in a constructor, because the worker object itself
        // is created on the main thread.
        if (!typesetter_)
            typesetter_ = makeMathsTypesetter();
        return typesetter_->typeset(key.tex, key.display);
    }

    void release() { typesetter_.reset(); }

private:
    std::unique_ptr<MathsTypesetter> typesetter_;
};

void MathsPicture::draw(QPainter& painter, const QRectF& rect) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Multiplied, so that an opacity the painter already has still counts.
    painter.setOpacity(painter.opacity() * opacity);
    renderer->render(&painter, rect);
    painter.restore();
}

bool MathsKey::operator==(const MathsKey& other) const
{
    // Sizes count alike to a 64th of a pixel, as they are hashed.
    return display == other.display && color == other.color && qRound(em * 64) == qRound(other.em * 64)
           && tex == other.tex;
}

size_t qHash(const MathsKey& key, size_t seed)
{
    // Must round the em just as the comparison does, or equal keys could hash apart: 16 and 16.005
    // both become 1024 and are one formula.
    return qHashMulti(seed, key.tex, key.display, qRound(key.em * 64), key.color);
}

MathsPictures& MathsPictures::shared()
{
    if (!sharedPictures)
        sharedPictures = new MathsPictures(QCoreApplication::instance());
    return *sharedPictures;
}

bool MathsPictures::started()
{
    return sharedPictures != nullptr;
}

MathsPictures::MathsPictures(QObject* parent)
    : QObject(parent)
    , threadContext_(new QObject)
    , worker_(std::make_unique<MathsWorker>())
    , svgs_(keptSvgCharacters)
{
    thread_.setObjectName(QStringLiteral("Maths typesetting"));
    threadContext_->moveToThread(&thread_);
    // The engine goes on its own thread, which tells it has finished from there.
    connect(&thread_, &QThread::finished, threadContext_, [worker = worker_.get()] { worker->release(); },
            Qt::DirectConnection);
    resolvedLater_.setSingleShot(true);
    resolvedLater_.setInterval(resolvedDelay);
    connect(&resolvedLater_, &QTimer::timeout, this, &MathsPictures::resolved);
    thread_.start(QThread::LowPriority);
}

MathsPictures::~MathsPictures()
{
    // The order matters: the queued jobs and the finished handler use the worker by bare pointer,
    // so the thread has to end before the members go. The context object lives in that thread and
    // is deleted once nothing runs there. A formula being typeset is waited for.
    thread_.quit();
    thread_.wait();
    delete threadContext_;
    if (sharedPictures == this)
        sharedPictures = nullptr;
}

qreal MathsPictures::emPixels(qreal pointSize)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // 12 points make 16 pixels at 96 dots per inch and 12 at 72.
    return pointSize * (screen ? screen->logicalDotsPerInchY() : 96.0) / 72.0;
}

MathsLookup MathsPictures::find(const MathsKey& key)
{
    if (const auto found = known_.constFind(key); found != known_.cend())
        return *found;
    // Not remembered, as the answer costs nothing to make again and would only take a place among
    // the kept pictures.
    if (key.tex.size() > longestTypeset) {
        MathsLookup tooLong{MathsLookup::State::failed, nullptr,
            tr("Too long to typeset: %1 characters, at most %2.").arg(key.tex.size()).arg(longestTypeset)};
        return tooLong;
    }
    if (const TypesetFormula* formula = svgs_.object({key.tex, key.display})) {
        remember(key, pictured(*formula, key));
        return known_.value(key);
    }
    // Recorded as pending before the job is queued, so that asking again meanwhile finds the entry
    // and does not typeset the formula twice.
    remember(key, {});
    QMetaObject::invokeMethod(threadContext_, [this, worker = worker_.get(), key] {
        TypesetFormula formula = worker->typeset(key);
        MathsLookup lookup = pictured(formula, key);
        QMetaObject::invokeMethod(this, [this, key, formula = std::move(formula), lookup = std::move(lookup)]() mutable {
            deliver(key, std::move(formula), std::move(lookup));
        }, Qt::QueuedConnection);
    }, Qt::QueuedConnection);
    return {};
}

// The key must not be known yet, or it would stand in the order twice; find calls this only after
// a miss.
void MathsPictures::remember(const MathsKey& key, MathsLookup lookup)
{
    known_.insert(key, std::move(lookup));
    order_.push_back(key);
    forgetOldest();
}

bool MathsPictures::isPending(const MathsKey& key) const
{
    const auto found = known_.constFind(key);
    return found != known_.cend() && found->state == MathsLookup::State::pending;
}

void MathsPictures::deliver(const MathsKey& key, TypesetFormula formula, MathsLookup lookup)
{
    if (formula.error.isEmpty()) {
        // Read before the formula is moved from. The cache owns the new object and may drop it at
        // once if it costs more than the whole limit.
        const qsizetype cost = formula.svg.size();
        svgs_.insert({key.tex, key.display}, new TypesetFormula(std::move(formula)), cost);
    }
    const auto found = known_.find(key);
    if (found == known_.end())
        return;
    *found = std::move(lookup);
    // A running timer is not restarted: results at 0, 40 and 90 ms share the signal at 100 ms,
    // whereas restarting would put it off for as long as formulas kept arriving.
    if (!resolvedLater_.isActive())
        resolvedLater_.start();
}

void MathsPictures::forgetOldest()
{
    // A pending formula at the front also holds back the newer ones behind it, so the count can
    // pass the limit until a later remember trims it.
    while (order_.size() > keptPictures) {
        const auto found = known_.constFind(order_.front());
        // One still being typeset stays until it is done.
        if (found != known_.cend() && found->state == MathsLookup::State::pending)
            break;
        known_.remove(order_.front());
        order_.pop_front();
    }
}

} // namespace keldra
