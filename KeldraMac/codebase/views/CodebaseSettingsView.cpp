#include "codebase/views/CodebaseSettingsView.h"

#include "core/PlatformWords.h"
#include "settings/views/MacSettingsCard.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"

#include <QLabel>
#include <QVBoxLayout>

namespace keldra {

namespace {

QLabel* codebaseDetail(const QString& objectName, const QString& text, QWidget* parent)
{
    return PaletteWidgets::paragraph(objectName, text, Fonts::system(12), &Palette::secondaryText, parent);
}

} // namespace

CodebaseSettingsView::CodebaseSettingsView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("settings.codebases"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* connections = new MacSettingsCard(QStringLiteral("CONNECTED CODEBASES"), this);
    connections->content().addWidget(codebaseDetail(
        QStringLiteral("settings.codebases.empty"),
        QStringLiteral("None yet. Choose a folder from a plan step, under Codebase."), connections));
    connections->content().addWidget(codebaseDetail(
        QStringLiteral("settings.codebases.local"),
        PlatformWords::local(QStringLiteral("These are kept on this Mac only. Their locations are never sent to Keldra.")), connections));
    column->addWidget(connections);
}

} // namespace keldra
