#pragma once

#include <QWidget>

namespace keldra {

// The code folders connected to the program, at the top of the Setup page. No folder can be
// connected yet, so the list is always empty.
class CodebaseSettingsView : public QWidget {
    Q_OBJECT

public:
    explicit CodebaseSettingsView(QWidget* parent = nullptr);
};

} // namespace keldra
