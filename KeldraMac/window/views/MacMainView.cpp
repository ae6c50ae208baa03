#include "window/views/MacMainView.h"

namespace keldra {

MacMainView::MacMainView(AppState&, AuthState&, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("main-view"));
}

} // namespace keldra
