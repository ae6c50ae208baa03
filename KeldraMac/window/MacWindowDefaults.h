#pragma once

#include "core/DefaultsKey.h"

namespace keldra::mac_window_defaults {

// The chat model is one choice for the whole program.
inline const DefaultsKey<QString> selectedChatModel{QStringLiteral("keldra_selected_chat_model"),
                                                    QStringLiteral("gpt-6-sol")};

// Layout choices of the screens in the main window.
inline const DefaultsKey<bool> memorySidebarOpen{QStringLiteral("macMemorySidebarOpen"), true};
inline const DefaultsKey<bool> chatBarMinimized{QStringLiteral("macChatBarMinimized"), false};
inline const DefaultsKey<bool> docChatOpen{QStringLiteral("macDocChatOpen"), false};
// Points.
inline const DefaultsKey<double> docChatWidth{QStringLiteral("macDocChatWidth"), 360};
inline const DefaultsKey<bool> blockPreviewAllTypes{QStringLiteral("macBlockPreviewAllTypes"), false};
inline const DefaultsKey<bool> threadSidebarOpen{QStringLiteral("macThreadSidebarOpen"), true};

} // namespace keldra::mac_window_defaults
