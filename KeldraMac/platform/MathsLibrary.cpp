#include "platform/MathsLibrary.h"

#include "platform/OpenedLibrary.h"

#include <QCoreApplication>

namespace keldra {

namespace {

const MathsEntries* mathsEntries()
{
    // The static keeps the first outcome, a null included, so a failed opening is not tried again
    // in this process.
    static const auto* const entries = static_cast<const MathsEntries*>(openOwnEntries(
        ownLibraryPath(KELDRA_MATHS_LIBRARY_FILE), mathsEntriesSymbol,
        QStringLiteral("[MathsLibrary] No maths can be typeset: ")));
    return entries;
}

class UnavailableTypesetter final : public MathsTypesetter {
public:
    TypesetFormula typeset(const QString&, bool) override
    {
        return {{}, QCoreApplication::translate("MathsLibrary", "The maths typesetter could not be loaded.")};
    }
};

} // namespace

std::unique_ptr<MathsTypesetter> makeMathsTypesetter()
{
    if (const MathsEntries* entries = mathsEntries())
        return entries->makeTypesetter(ownLibraryPath(KELDRA_MATHS_SCRIPT_FILE));
    return std::make_unique<UnavailableTypesetter>();
}

} // namespace keldra
