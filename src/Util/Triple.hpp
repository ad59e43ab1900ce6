// Selectors of the components of a triple.
#pragma once

#include "Util/Cxx20.hpp"

#include <tuple>

namespace tarn::util {

template <class A, class B, class C>
const A& fst3(const std::tuple<A, B, C>& t) {
  return std::get<0>(t);
}
template <class A, class B, class C>
const B& snd3(const std::tuple<A, B, C>& t) {
  return std::get<1>(t);
}
template <class A, class B, class C>
const C& thd3(const std::tuple<A, B, C>& t) {
  return std::get<2>(t);
}

}  // namespace tarn::util
