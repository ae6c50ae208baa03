#pragma once

#include "ui/MacPillTabBarBase.h"

#include <QString>

#include <algorithm>
#include <concepts>

namespace keldra {

// A segmented control of capsule pills for any tab type: each tab has a text and maybe a symbol.
// It keeps no state: a click calls select with the tab and the owner passes the new selection
// back. A selection that is not among the tabs marks no pill.
template <std::equality_comparable Tab>
class MacPillTabBar : public MacPillTabBarBase {
public:
    MacPillTabBar(std::vector<Tab> tabs, const Tab& selection, const std::function<QString(const Tab&)>& label,
                  const std::function<std::optional<QString>(const Tab&)>& icon, std::function<void(const Tab&)> select,
                  QWidget* parent = nullptr)
        : MacPillTabBarBase(pills(tabs, label, icon), indexOf(tabs, selection),
              [tabs, select = std::move(select)](std::size_t index) {
                  if (select)
                      select(tabs[index]);
              },
              parent)
        , tabs_(std::move(tabs))
    {
    }

    void setSelection(const Tab& selection, int milliseconds = 0)
    {
        setSelectedIndex(indexOf(tabs_, selection), milliseconds);
    }

private:
    static std::vector<Pill> pills(const std::vector<Tab>& tabs, const std::function<QString(const Tab&)>& label,
                                   const std::function<std::optional<QString>(const Tab&)>& icon)
    {
        std::vector<Pill> result;
        for (const Tab& tab : tabs)
            result.push_back({label(tab), icon ? icon(tab) : std::nullopt});
        return result;
    }

    static std::optional<std::size_t> indexOf(const std::vector<Tab>& tabs, const Tab& tab)
    {
        const auto found = std::find(tabs.begin(), tabs.end(), tab);
        return found == tabs.end() ? std::nullopt : std::optional(std::size_t(found - tabs.begin()));
    }

    std::vector<Tab> tabs_;
};

} // namespace keldra
