/*
 * Builds a button whose open state is fixed at construction: a click leaves open_ alone and only
 * hands the opposite value to the owner's callback.
 */
#include "ui/DisclosureButton.h"

#include "ui/Appearance.h"
#include "ui/ButtonAccessible.h"
#include "ui/Labels.h"
#include "ui/Symbols.h"

namespace keldra {

DisclosureButton::DisclosureButton(const QString& objectName, const QString& title, const Look& look, bool isOpen,
                                   std::function<void(bool open)> setOpen, QWidget* parent)
    : QPushButton(parent)
    , open_(isOpen)
{
    // The static initialiser runs describe() once, however many toggles are made.
    [[maybe_unused]] static const bool described = (ButtonAccessible::describe(staticMetaObject), true);
    setObjectName(objectName);
    setText(Labels::menuText(title));
    setAccessibleName(title);
    setFont(look.font);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    PaletteWidgets::drawAsText(*this, look.title);
    // Copies look, as the lambda runs again on later appearance changes, and asks for the chevron
    // colour anew each time.
    const auto paintChevron = [this, look] {
        setIcon(Symbols::icon(open_ ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"), look.chevronSize,
                              look.chevron()));
    };
    paintChevron();
    connect(&Appearance::shared(), &Appearance::changed, this, paintChevron);
    // Told on the next turn: the owner makes this toggle anew in answer.
    connect(
        this, &QPushButton::clicked, this,
        [this, setOpen = std::move(setOpen)] {
            // Calling an empty std::function throws, so a toggle without a callback ignores its
            // clicks.
            if (setOpen)
                setOpen(!open_);
        },
        Qt::QueuedConnection);
}

} // namespace keldra
