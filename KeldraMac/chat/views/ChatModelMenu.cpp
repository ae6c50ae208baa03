/*
 * Draws the menu's small icons and rebuilds its entries from a list of models. fill() walks a
 * fixed provider list, so the headings keep their order whatever the order of the models, while
 * models under one heading stay in the order given.
 */
#include "chat/views/ChatModelMenu.h"

#include "ui/Labels.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"

#include <QCoreApplication>
#include <QMenu>
#include <QPainter>
#include <QPixmap>

namespace keldra::chat_model_menu {

QIcon choiceIcon(bool chosen)
{
    return Symbols::icon(chosen ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"), 14,
                         chosen ? Palette::accent() : Palette::mutedInk());
}

QIcon badge(const QString& provider)
{
    // These two colours stay for every provider not named below, an unknown one included.
    QColor from = Palette::accent();
    QColor to = Palette::shared()[22].current();
    if (provider == QLatin1String("anthropic")) {
        from = QColor(0xF9, 0x73, 0x16);
        to = QColor(0xDC, 0x26, 0x26);
    }
    else if (provider == QLatin1String("google")) {
        from = QColor(0x22, 0xC5, 0x5E);
        to = QColor(0x0D, 0x94, 0x88);
    }
    // 20 pixels at ratio 2 make a badge of 10 by 10 logical units, the units used by the gradient
    // and the circle below.
    QPixmap badge(20, 20);
    badge.setDevicePixelRatio(2);
    badge.fill(Qt::transparent);
    QPainter painter(&badge);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(QPointF(0, 0), QPointF(10, 10));
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(QRectF(0, 0, 10, 10));
    return QIcon(badge);
}

void fill(QMenu& menu, const std::vector<ChatModel>& models, const QString& currentId,
          std::function<void(const QString&)> choose)
{
    menu.clear();
    // The macro only marks the heading for translation; translate() looks it up under the same
    // context at each filling.
    const std::pair<const char*, QString> providers[] = {{QT_TRANSLATE_NOOP("ChatModelMenu", "OpenAI"), QStringLiteral("openai")},
                                                         {QT_TRANSLATE_NOOP("ChatModelMenu", "Anthropic"), QStringLiteral("anthropic")},
                                                         {QT_TRANSLATE_NOOP("ChatModelMenu", "Google"), QStringLiteral("google")}};
    for (const auto& [heading, provider] : providers) {
        menu.addSection(QCoreApplication::translate("ChatModelMenu", heading));
        for (const ChatModel& model : models) {
            if (model.provider != provider)
                continue;
            QAction* item = menu.addAction(choiceIcon(model.id == currentId), Labels::menuText(model.name));
            item->setIconVisibleInMenu(true);
            item->setData(model.id);
            // The callback and the id are captured by copy, since both parameters are gone by the
            // time an entry is triggered.
            QObject::connect(item, &QAction::triggered, &menu, [choose, id = model.id] { choose(id); });
        }
    }
}

} // namespace keldra::chat_model_menu
