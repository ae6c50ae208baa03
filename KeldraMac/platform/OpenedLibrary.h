#pragma once

#include <QString>
#include <QtGlobal>

#include <dlfcn.h>

#include <optional>

namespace keldra {

// The functions a library opened on first use offers, taken once for the rest of the process by
// `open` (from any thread: a function-local static); none when the library or a function is missing.
template <class Functions, std::optional<Functions> (*open)()>
const Functions* openedOnce()
{
    static const std::optional<Functions> functions = open();
    return functions ? &*functions : nullptr;
}

// The same for a library the program cannot do without where it uses it: where it cannot be opened
// the program stops with a message naming it, as the loader would have at start had it been linked.
template <class Functions, std::optional<Functions> (*open)()>
const Functions& requiredOnce(const char* soname)
{
    const Functions* functions = openedOnce<Functions, open>();
    if (!functions)
        qFatal("The library %s could not be opened or lacks a function this program uses.", soname);
    return *functions;
}

// Takes one function from the library's symbol; false when the library has none of that name.
template <class Pointer>
bool takeFunction(Pointer& function, void* symbol)
{
    function = reinterpret_cast<Pointer>(symbol);
    return function != nullptr;
}

// Opens the library by its soname and takes each function `resolve` names through `take(pointer,
// name)`; none when the library is missing or `resolve` reports a function it lacks. The library
// stays open for the rest of the process, as a linked one would.
template <class Functions, class Resolve>
std::optional<Functions> openFunctions(const char* soname, Resolve resolve)
{
    void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return std::nullopt;
    Functions functions;
    const auto take = [handle](auto& function, const char* name) { return takeFunction(function, dlsym(handle, name)); };
    if (!resolve(functions, take))
        return std::nullopt;
    return functions;
}

// The path of a shared library of ours, in lib/keldra beside the program's own folder (one folder
// below the build root in a build), as the program, the tests and the benchmarks all find it.
QString ownLibraryPath(const char* fileName);

// Opens a shared library of ours and finds the one table of entries it exports under `symbol`; none
// where either is missing, after a warning line of `failure` followed by the loader's reason. The
// library stays open for the rest of the process: the code it hands out must outlive every use.
const void* openOwnEntries(const QString& path, const char* symbol, const QString& failure);

} // namespace keldra
