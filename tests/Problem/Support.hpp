// Helpers for running the problem-file parsers on a text named f.trs.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "Problem/Parse.hpp"
#include "Problem/Reader.hpp"
#include "Util/Parser.hpp"

namespace problem_test {

using tarn::util::State;

template <class T>
struct Run {
  bool ok = false;
  bool consumed = false;
  T value{};
  std::string error;  // rendered
  std::string rest;   // unread input
};

// Runs p on the UTF-8 text; the source name is f.trs.
template <class P>
auto run(P&& p, const std::string& text) {
  using T = tarn::util::ValueOf<P>;
  tarn::util::Input input(tarn::problem::decodeProblemText(text), "f.trs");
  State s = input.start();
  auto r = p(s);
  Run<T> out;
  out.ok = r.ok();
  out.consumed = r.consumed;
  if (r.ok()) out.value = std::move(*r.value);
  out.error = tarn::util::showParseError(r.error);
  out.rest = tarn::util::encodeUtf8(s.rest());
  return out;
}

inline tarn::util::STerm V(const char* n) { return tarn::util::STerm::Var(n); }
inline tarn::util::STerm F(const char* f, std::vector<tarn::util::STerm> as = {}) {
  return tarn::util::STerm::Fun(f, std::move(as));
}
inline tarn::problem::SDecl D(const char* f, std::vector<std::string> args, const char* res) {
  return tarn::problem::SDecl{f, std::move(args), res};
}

// Whole-file parse of a text named f.trs.
inline std::variant<std::vector<tarn::problem::SProblem>, tarn::util::ParseError> parseFile(const std::string& text) {
  return tarn::problem::parseProblemBytes(text, "f.trs");
}

}  // namespace problem_test
