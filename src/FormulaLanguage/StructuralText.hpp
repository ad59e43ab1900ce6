// Structural text form of formula-model values: the constructor's name, then
// its fields ("FNot (FExists (FRR2 R2Eq 0 1))"). A constructor with fields is
// parenthesised at precedence 11 or more (the precedence of a field), never at
// 0 (top level, list element, tuple component); field-less constructors never
// are. Lists are "[a,b]", tuples "(a,b)", negative integers "(-3)" above 6.
//
//   writePrec(d, x, s)   text of x at precedence d, followed by s
//   toText(x)            writePrec(0, x, "")
//   writeList(xs, s)     "[" elements at precedence 0 "," ... "]", then s
//   appendPrec(out, d, x) appends the text of x to out (no copies; the others
//                        are built on it)
//
// Deep values are written with an explicit stack.
#pragma once

#include <string>
#include <vector>

#include "FormulaLanguage/Type.hpp"

namespace tarn::formula {

void appendInt(std::string& out, int d, Int n);
void appendPrec(std::string& out, int d, const Trs& x);
void appendPrec(std::string& out, int d, Pos_step x);
void appendPrec(std::string& out, int d, Ext_step x);
void appendPrec(std::string& out, int d, const GTT_rel& x);
void appendPrec(std::string& out, int d, const RR1_rel& x);
void appendPrec(std::string& out, int d, const RR2_rel& x);
void appendPrec(std::string& out, int d, const Formula& x);
void appendPrec(std::string& out, int d, const Info& x);
void appendPrec(std::string& out, int d, Equivalence x);
void appendPrec(std::string& out, int d, const Inference& x);
void appendPrec(std::string& out, int d, Claim x);
void appendPrec(std::string& out, int d, const Certificate& x);
// A step is a tuple: the same text at every precedence.
void appendPrec(std::string& out, int d, const ProofStep& x);

// Integer text: decimal, "(" ")" around a negative number when d > 6.
std::string writeInt(int d, Int n, const std::string& s);

// List text with an element writer w(element, following) -> text.
template <class T, class W>
std::string writeListWith(W&& w, const std::vector<T>& xs, const std::string& s) {
  std::string out = "[";
  for (std::size_t i = 0; i < xs.size(); ++i) {
    if (i > 0) out += ',';
    out += w(xs[i], std::string());
  }
  out += ']';
  out += s;
  return out;
}

template <class T>
void appendList(std::string& out, const std::vector<T>& xs) {
  out += '[';
  for (std::size_t i = 0; i < xs.size(); ++i) {
    if (i > 0) out += ',';
    appendPrec(out, 0, xs[i]);
  }
  out += ']';
}

template <class T>
std::string writePrec(int d, const T& x, const std::string& s) requires requires(std::string& o) {
  appendPrec(o, d, x);
}
{
  std::string out;
  appendPrec(out, d, x);
  out += s;
  return out;
}

template <class T>
std::string toText(const T& x) requires requires(std::string& o) {
  appendPrec(o, 0, x);
}
{
  std::string out;
  appendPrec(out, 0, x);
  return out;
}

template <class T>
std::string writeList(const std::vector<T>& xs, const std::string& s) requires requires(std::string& o) {
  appendPrec(o, 0, xs[0]);
}
{
  std::string out;
  appendList(out, xs);
  out += s;
  return out;
}

// Tuple text of a step (the only tuples): "(" number "," inference ","
// formula "," sizes ")", then s.
std::string writeTuple(const ProofStep& step, const std::string& s);

}  // namespace tarn::formula
