#pragma once

#include "core/DefaultsKey.h"

namespace keldra::mac_window_defaults {

// The chat model is one choice for the whole program.
inline const DefaultsKey<QString> selectedChatModel{QStringLiteral("keldra_selected_chat_model"),
                                                    QStringLiteral("gpt-6-sol")};

// Layout choices of the main window and its screens.
// The list column's width in points, as the last resize drag left it.
inline const DefaultsKey<double> splitWidth{QStringLiteral("macSplitWidth"), 300};
inline const DefaultsKey<bool> memorySidebarOpen{QStringLiteral("macMemorySidebarOpen"), true};
inline const DefaultsKey<bool> chatBarMinimized{QStringLiteral("macChatBarMinimized"), false};
inline const DefaultsKey<bool> docChatOpen{QStringLiteral("macDocChatOpen"), false};
// Points.
inline const DefaultsKey<double> docChatWidth{QStringLiteral("macDocChatWidth"), 360};
inline const DefaultsKey<bool> blockPreviewAllTypes{QStringLiteral("macBlockPreviewAllTypes"), false};
inline const DefaultsKey<bool> threadSidebarOpen{QStringLiteral("macThreadSidebarOpen"), true};

} // namespace keldra::mac_window_defaults
