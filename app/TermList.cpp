/*
 * Positions run through lead_, the counted variables and trail_, and TermStream fills such a list
 * from its generator only as far as asked.
 */
#include "TermList.hpp"

#include <string>

namespace tarn::app {

Term generatedVariable(std::size_t i) { return Term::Var("x" + std::to_string(i)); }

Term TermList::at(std::size_t i) const {
  if (isVariable(i)) return generatedVariable(i - lead_.size());
  return stored(i);
}

void TermList::push_back(Term t) {
  if (vars_ > 0) trail_.push_back(std::move(t));
  else lead_.push_back(std::move(t));
}

void TermList::append(const TermList& more) {
  // Appending c, x0, x1, d to a, b gives lead a, b, c, two variables and trail d; trail_ is empty
  // while vars_ is 0, so replacing it loses nothing.
  if (more.vars_ > 0 && vars_ == 0) {
    lead_.insert(lead_.end(), more.lead_.begin(), more.lead_.end());
    vars_ = more.vars_;
    trail_ = more.trail_;
    return;
  }
  // A list holds one stretch of variables; the second one is spelt out.
  for (std::size_t i = 0; i < more.size(); ++i) push_back(more.at(i));
}

std::vector<Term> TermList::toVector() const {
  std::vector<Term> out;
  out.reserve(size());
  for (std::size_t i = 0; i < size(); ++i) out.push_back(at(i));
  return out;
}

bool TermStream::has(std::size_t i) {
  while (gen_ && list_.size() <= i) {
    if (auto t = gen_()) {
      list_.push_back(std::move(*t));
    } else {
      gen_ = nullptr;
    }
  }
  return i < list_.size();
}

const TermList& TermStream::all() {
  while (gen_) has(list_.size());
  return list_;
}

}  // namespace tarn::app
