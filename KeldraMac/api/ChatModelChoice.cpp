/*
 * Resolves the chat model id on each call: the stored choice, or the default when none is stored,
 * goes through the alias table. The stored value is not rewritten.
 */
#include "api/ChatModelChoice.h"

#include "core/Defaults.h"

namespace keldra::chat_model_choice {

const std::map<QString, QString>& legacyAliases()
{
    static const std::map<QString, QString> aliases{
        {QStringLiteral("claude-haiku-4-6-20260414"), QStringLiteral("claude-haiku-4-5")},
        {QStringLiteral("claude-haiku-4-6"), QStringLiteral("claude-haiku-4-5")},
        {QStringLiteral("claude-sonnet-4-6-20260414"), QStringLiteral("claude-sonnet-4-6")},
    };
    return aliases;
}

QString defaultId()
{
    return QStringLiteral("gpt-6-sol");
}

QString currentId(const QString& id)
{
    const auto& aliases = legacyAliases();
    const auto alias = aliases.find(id);
    // One lookup, not a chain: an alias must point straight at a current id, since the replacement
    // is not looked up again.
    return alias == aliases.end() ? id : alias->second;
}

QString chosenId()
{
    return currentId(Defaults::shared().string(QStringLiteral("keldra_selected_chat_model")).value_or(defaultId()));
}

} // namespace keldra::chat_model_choice
