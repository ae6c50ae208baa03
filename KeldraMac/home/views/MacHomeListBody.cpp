#include "home/views/MacHomeListBody.h"

namespace keldra {

MacHomeListBody::MacHomeListBody(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("home-list-body"));
}

} // namespace keldra
