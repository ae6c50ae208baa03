#include "profile/views/SuccessPatternLinksView.h"

#include "profile/views/SuccessPatternFocusView.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/PlainButton.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace keldra {

SuccessPatternLinksView::SuccessPatternLinksView(std::vector<APIAppliedPattern> applied,
                                                 std::shared_ptr<APIClient> client, OpenThread onOpenThread,
                                                 QWidget* parent)
    : QWidget(parent), applied_(std::move(applied)), client_(std::move(client)), onOpenThread_(std::move(onOpenThread))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    setVisible(!applied_.empty());
    for (const APIAppliedPattern& pattern : applied_) {
        auto* row = new PlainButton(this);
        row->setObjectName(QStringLiteral("success-pattern-link"));
        row->setCursor(Qt::PointingHandCursor);
        row->setAccessibleName(QStringLiteral("Based on your Success Pattern · ") + pattern.explanation);
        // The line wraps at the stack's width instead of keeping to its own natural size.
        QSizePolicy wrapping(QSizePolicy::Preferred, QSizePolicy::Preferred);
        wrapping.setHeightForWidth(true);
        row->setSizePolicy(wrapping);
        auto* line = new QLabel;
        line->setTextFormat(Qt::RichText);
        line->setWordWrap(true);
        line->setFont(Fonts::system(12));
        line->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->setContent(line);
        connect(row, &QAbstractButton::clicked, this, [this, pattern] { open(pattern); });
        column->addWidget(row);
    }
    connect(&Appearance::shared(), &Appearance::changed, this, &SuccessPatternLinksView::render);
    render();
}

void SuccessPatternLinksView::render()
{
    const QList<PlainButton*> rows = findChildren<PlainButton*>(QString(), Qt::FindDirectChildrenOnly);
    for (qsizetype i = 0; i < rows.size() && i < qsizetype(applied_.size()); ++i)
        if (auto* line = qobject_cast<QLabel*>(rows[i]->content()))
            // The explanation comes from the backend: escaped, so it can only ever read as text.
            line->setText(QStringLiteral("<span style=\"color:%1;font-weight:500\">Based on your Success Pattern</span>"
                                         "<span style=\"color:%2\"> · %3</span>")
                              .arg(Palette::accent().name(), Palette::mutedInk().name(),
                                   applied_[std::size_t(i)].explanation.toHtmlEscaped()));
}

SuccessPatternFocusView* SuccessPatternLinksView::opened() const
{
    return opened_;
}

void SuccessPatternLinksView::open(const APIAppliedPattern& pattern)
{
    if (opened_)
        return;
    // The sheet belongs to the window, so that a redraw of the screen under it leaves it open; each
    // opening starts from a fresh sheet, and with it a fresh model.
    auto sheetRef = std::make_shared<QPointer<SuccessPatternFocusView>>();
    auto* sheet = new SuccessPatternFocusView(
        pattern.patternId, client_,
        [sheetRef, callback = onOpenThread_](const QString& threadId) {
            if (SuccessPatternFocusView* shown = *sheetRef)
                shown->close();
            // The host may replace the screen this link sits on: it runs once the sheet's click is over.
            QTimer::singleShot(0, QCoreApplication::instance(), [callback, threadId] {
                if (callback)
                    callback(threadId);
            });
        },
        window());
    *sheetRef = sheet;
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    opened_ = sheet;
    connect(sheet, &QDialog::finished, this, [this] { opened_ = nullptr; });
    sheet->open();
}

} // namespace keldra
