#include "maths/JsMathsTypesetter.h"

#include <QCoreApplication>
#include <QFile>
#include <QLoggingCategory>

#include <cstring>

namespace keldra {

namespace {

QLoggingCategory::CategoryFilter previousFilter = nullptr;

// The engine's compiler warns of every function the bundle uses before its declaration (hoisting
// the bundler relies on): hundreds of lines about code that runs as written.
void quietScriptCompiler(QLoggingCategory* category)
{
    if (previousFilter)
        previousFilter(category);
    if (std::strcmp(category->categoryName(), "qt.qml.compiler") == 0)
        category->setEnabled(QtWarningMsg, false);
}

QString readScript(const QString& path, QString& failure)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        failure = QCoreApplication::translate("MathsLibrary", "The maths typesetter's script %1 cannot be read: %2")
                      .arg(path, file.errorString());
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

} // namespace

JsMathsTypesetter::JsMathsTypesetter(const QString& scriptPath)
{
    static const bool quieted = [] {
        previousFilter = QLoggingCategory::installFilter(quietScriptCompiler);
        return true;
    }();
    Q_UNUSED(quieted);
    const QString script = readScript(scriptPath, failure_);
    if (!failure_.isEmpty())
        return;
    // The bundle reaches its global object by the standard name, which this engine lacks.
    engine_.globalObject().setProperty(QStringLiteral("globalThis"), engine_.globalObject());
    const QJSValue result = engine_.evaluate(script, scriptPath);
    typeset_ = engine_.globalObject().property(QStringLiteral("keldraTypeset"));
    if (result.isError() || !typeset_.isCallable())
        failure_ = QCoreApplication::translate("MathsLibrary", "The maths typesetter's script does not run: %1")
                       .arg(result.toString());
}

TypesetFormula JsMathsTypesetter::typeset(const QString& tex, bool display)
{
    if (!failure_.isEmpty())
        return {{}, failure_};
    const QJSValue result = typeset_.call({QJSValue(tex), QJSValue(display)});
    if (result.isError())
        return {{}, result.toString()};
    const QJSValue error = result.property(QStringLiteral("error"));
    if (!error.isUndefined())
        return {{}, error.toString()};
    return {result.property(QStringLiteral("svg")).toString(), {}};
}

} // namespace keldra
