#pragma once
// An array of zeros whose pages are touched only where it is used: a large
// calloc comes as fresh pages from the system, where a vector writes every
// zero. For a table looked up sparsely by its key.

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>

namespace lunker {

struct FreeBytes {
  void operator()(void* bytes) const { std::free(bytes); }
};

template <class T>
using ZeroedArray = std::unique_ptr<T[], FreeBytes>;

template <class T>
ZeroedArray<T> Zeroed(std::size_t count) {
  static_assert(std::is_trivial_v<T>, "zero bytes must be a value of it");
  void* bytes = std::calloc(count, sizeof(T));
  if (bytes == nullptr) throw std::bad_alloc();
  return ZeroedArray<T>(static_cast<T*>(bytes));
}

}  // namespace lunker
