/*
 * Builds the row once and lets render() copy the model's state into it, so the row keeps no
 * setting of its own. A flip goes to the model through a detached task, and the model's changed
 * signal leads back to render(). Appearance changes run the same slot, since the text colours are
 * written onto the labels as fixed values.
 */
#include "profile/views/SuccessPatternsToggleRow.h"

#include "core/Detached.h"
#include "profile/SuccessPatternsSettingModel.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/MacToggleRow.h"
#include "ui/Palette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace keldra {

SuccessPatternsToggleRow::SuccessPatternsToggleRow(SuccessPatternsSettingModel& model, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , switch_(new MacSwitch(this))
    , title_(Labels::plainText(QString(), Fonts::system(15, QFont::Medium), this))
    , explanation_(Labels::plainText(QString(), Fonts::system(13), this))
    , note_(Labels::plainText(QString(), Fonts::system(12), this))
    , failure_(Labels::plainText(QString(), Fonts::system(12), this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* row = new QHBoxLayout;
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    title_->setText(QStringLiteral("Success Patterns"));
    explanation_->setText(QStringLiteral("Find patterns in your work and use them to guide your agent. You review each one "
                                         "on your Profile before your agent uses it."));
    explanation_->setWordWrap(true);
    texts->addWidget(title_);
    texts->addWidget(explanation_);
    row->addLayout(texts, 1);
    row->addWidget(switch_, 0, Qt::AlignVCenter);
    column->addLayout(row);
    note_->setWordWrap(true);
    column->addWidget(note_);
    column->addWidget(failure_);
    switch_->setAccessibleName(title_->text());
    connect(switch_, &QAbstractButton::toggled, this, [this](bool on) {
        // The task captures the model and not this row, so a save can go on after the row is gone;
        // the model itself must outlive the task.
        detach([&model = model_, on]() { return model.setEnabled(on); }, QStringLiteral("SuccessPatterns"));
        // An ignored flip shows the model's value again.
        render();
    });
    connect(&model_, &SuccessPatternsSettingModel::changed, this, &SuccessPatternsToggleRow::render);
    connect(&Appearance::shared(), &Appearance::changed, this, &SuccessPatternsToggleRow::render);
    render();
}

void SuccessPatternsToggleRow::render()
{
    {
        // setChecked() emits toggled when the value changes, which would send the model's own
        // value back to it as a new request. The inner scope ends the blocking as soon as the
        // switch is set.
        const QSignalBlocker quiet(switch_);
        switch_->setChecked(model_.enabled());
    }
    switch_->setEnabled(model_.loaded() && !model_.saving());
    Labels::setTextColor(*title_, Palette::primaryText());
    Labels::setTextColor(*explanation_, Palette::mutedInk());
    Labels::setTextColor(*note_, Palette::mutedInk());
    QColor red = Palette::red();
    // Sets the alpha to 0.8 outright, whatever alpha the palette's red has.
    red.setAlphaF(0.8);
    Labels::setTextColor(*failure_, red);
    note_->setText(model_.note().value_or(QString()));
    // Hidden when there is no note, so the column leaves no gap for an empty line.
    note_->setVisible(model_.note().has_value());
    failure_->setText(model_.failure().value_or(QString()));
    failure_->setVisible(model_.failure().has_value());
}

} // namespace keldra
