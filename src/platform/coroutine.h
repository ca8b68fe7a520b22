#pragma once
// C++20 coroutines' library side. The browser toolchain's standard library
// still keeps it under experimental/; its compiler finds it through std all
// the same, so the rest of the code names std:: everywhere.
#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
