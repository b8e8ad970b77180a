// Libraries loaded when first needed instead of with the program. A shared library linked in is
// loaded, with every library under it, by every process before main; one that a run rarely
// uses (HTTP, the desktop's notification bus) costs a headless run more than the rest of its
// start, so its users open it on first use through these two calls. Only desktop builds use
// them: a web page cannot load system libraries.
#pragma once

#include <dlfcn.h>

#include <initializer_list>
#include <string>

namespace sr {

// The first of `names` that loads, left loaded until the process ends; null, with `error`
// saying why (naming `what`), when none does.
[[nodiscard]] inline void* OpenLibrary(std::initializer_list<const char*> names, const char* what,
                                       std::string& error) {
    for (const char* name : names)
        if (void* library = ::dlopen(name, RTLD_NOW | RTLD_LOCAL)) return library;
    const char* why = ::dlerror();
    error = std::string(what) + " could not be loaded: " + (why ? why : "not found");
    return nullptr;
}

// Points `out` at the library's entry point `name` (declared with the type of the function it
// stands for); false when the library lacks it.
template <class F>
[[nodiscard]] bool FindEntry(void* library, const char* name, F& out) {
    out = reinterpret_cast<F>(::dlsym(library, name));
    return out != nullptr;
}

}  // namespace sr
