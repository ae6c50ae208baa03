#pragma once

// A table of a library's functions from a list macro `LIST(X)` that names each of them once:
//   struct Functions { LIST(KELDRA_FUNCTION_POINTER) };     one pointer a function, of its own type
//   openFunctions<Functions>(soname, KELDRA_TAKE_FUNCTIONS(LIST))   every one taken from the library

#define KELDRA_FUNCTION_POINTER(name) decltype(&::name) name = nullptr;

#define KELDRA_TAKE_FUNCTION(name) complete = take(functions.name, #name) && complete;

// Takes every function of the list, so that a missing one is reported along with the rest.
#define KELDRA_TAKE_FUNCTIONS(LIST)            \
    [](auto& functions, auto take) {           \
        bool complete = true;                  \
        LIST(KELDRA_TAKE_FUNCTION)             \
        return complete;                       \
    }
