#pragma once

#include "threads/ThreadStatusPresenter.h"
#include "ui/Color.h"

#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace keldra {

// The "Next steps" section of a Thread: the status reading with its kind badge, next step and the
// timeline entries it rests on, plus refresh, hide and show. It keeps no state and does nothing
// itself: every act goes to a callback of the owner, which passes new fields back to redraw.
class ThreadStatusCardView : public QWidget {
    Q_OBJECT

public:
    struct Fields {
        ThreadStatusPresenter::Presentation presentation;
        // Brings the timeline entry with this id into view.
        std::function<void(const QString&)> onSelectEvidence;
        std::function<void()> onDismiss; // empty: no "Hide status" item
        std::function<void()> onRestore; // empty: no "Show status" button
        std::function<void()> onRefresh; // empty: no refresh control at all
        bool isRefreshing = false;
        bool isOutOfDate = false; // newer mail exists that the status has not read
        std::optional<QString> errorMessage;
        bool isOpen = true;
        std::function<void()> onToggle; // present: a collapsible header is drawn
    };

    struct BadgeColors {
        Color text;
        Color background;
    };

    explicit ThreadStatusCardView(Fields fields, QWidget* parent = nullptr);

    const Fields& fields() const { return fields_; }
    // Redraws from the new fields. Safe to call from inside one of the callbacks.
    void setFields(Fields fields);

    static BadgeColors badgeColors(ThreadStatusPresenter::Kind kind);

    // Folded, nothing under the heading wraps: the height is the layout's own.
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

private:
    // The steps fold or unfold when they were open or folded before.
    void rebuild(bool wasOpen);
    QWidget* makeHeading(QWidget* parent) const;
    QWidget* makeCard(QWidget* parent) const;
    void addHiddenStatus(QWidget* card) const;
    void addVisibleStatus(QWidget* card) const;
    QWidget* makeTopRow(QWidget* parent) const;
    QWidget* makeEvidenceStrip(QWidget* parent) const;

    Fields fields_;
    QVBoxLayout* column_ = nullptr;
    QWidget* content_ = nullptr;
};

} // namespace keldra
