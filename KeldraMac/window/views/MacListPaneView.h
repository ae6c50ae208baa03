#pragma once

#include "core/MacSection.h"
#include "app/MacViewEnvironment.h"

#include <QPointer>
#include <QWidget>

#include <map>

namespace keldra {


// The middle column: the list of the current section over an area that drags the window. A list
// is built the first time its section is shown and then kept, hidden while another section is
// current, so that coming back finds it as it was left. The sections opened from home share the
// home list. The lists come from the screen registry that the features fill.
class MacListPaneView : public QWidget {
    Q_OBJECT

public:
    explicit MacListPaneView(const MacViewEnvironment& env, QWidget* parent = nullptr);

    // The section whose list shows for a section.
    static MacSection listSection(MacSection section);
    // The list built for a section, if it is mounted.
    QWidget* list(MacSection section) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* makeList(MacSection section);
    void mountLoaded();
    void showVisible();

    MacViewEnvironment env_;
    std::map<MacSection, QPointer<QWidget>> lists_;
};

} // namespace keldra
