#pragma once
// The C++20 coroutine library. A standard library without <coroutine> (the browser build's
// libc++ of clang 14) ships it only as <experimental/coroutine>; its names are brought into std
// there, so code can say std::coroutine_handle everywhere.
#if !__has_include(<coroutine>)
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::noop_coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#else
#include <coroutine>
#endif
