// <coroutine> for every toolchain the game builds with. The web toolchain's standard library
// predates it and keeps coroutines in <experimental/coroutine>, which its compiler still accepts
// (cmake/web.cmake silences the compiler's note that this support is on its way out), so the
// names the engine uses are brought into std from there. Include this instead of <coroutine>.
#pragma once

#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using experimental::coroutine_handle;
using experimental::coroutine_traits;
using experimental::noop_coroutine;
using experimental::noop_coroutine_handle;
using experimental::suspend_always;
using experimental::suspend_never;
}  // namespace std
#endif
