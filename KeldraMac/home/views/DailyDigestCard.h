#pragma once

#include "home/DailyDigestCardModel.h"

#include <QAbstractButton>

namespace keldra {

// Today's daily digest on top of the home list, drawn as the digest row. It loads the digest each
// time it comes on screen, takes no room until a digest has loaded, and opens it on a click. A button
// to assistive technology, named by its title and described by what it shows.
class DailyDigestCard : public QAbstractButton {
    Q_OBJECT

public:
    DailyDigestCard(DailyDigestCardModel::Load load, DailyDigestCardModel::Open onOpen,
        DailyDigestCardModel::Loaded onLoaded, Defaults& defaults, QWidget* parent = nullptr);

    DailyDigestCardModel& model() { return model_; }
    // Whether the active tab shows a digest; decided by the home list.
    void setSelected(bool selected);
    // Another account signed in: the previous one's digest goes, and the new one's loads if shown.
    void reload();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void describe();

    DailyDigestCardModel model_;
    bool selected_ = false;
};

} // namespace keldra
