// The class of fixed systems the decision handles exactly: linear,
// variable-separated rules over a signature that gives every symbol one
// arity (Util/RuleClass.hpp). A problem file outside it stops the run when it
// is read, with a one-line message naming the file and the offending rule or
// symbol, before any decision could refuse it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Problem/Packed.hpp"
#include "Problem/Type.hpp"
#include "Util/RankedSignature.hpp"
#include "Util/RuleClass.hpp"
#include "Util/Term.hpp"

namespace tarn::problem {

// Flat text of a term and a rule, as in f(x,g(y)) -> y.
using util::ruleText;
using util::termText;

// The first reason, if any, why the records of the file at path fall outside
// the class: a symbol given two arities by the file's signatures; a rule with
// a variable twice in one side, or a variable on both sides; a rule using a
// symbol its system's signature lacks, or with another number of arguments
// than the declared one. Empty when the records are inside the class.
std::string problemClassViolation(const std::string& path, const std::vector<PackedProblem>& problems);

// True when some rule of the records has a variable on its right-hand side
// or a variable as its left-hand side. Such rules leave the left-linear,
// right-ground class for which one fresh constant stands for all variables,
// so the property keywords need the counts of the lv option.
bool hasOpenRules(const std::vector<PackedProblem>& problems);

// Stops the run (FatalError) with problemClassViolation's message, if any.
void checkProblemClass(const std::string& path, const std::vector<PackedProblem>& problems);

// The working signature is the signature option's pairs followed by the
// symbols of the problem files (files in operand order). Stops the run when
// it gives one symbol two different arities.
void checkWorkingSignature(const util::RankedSignature& optionSignature,
                           const std::vector<std::pair<std::string, std::vector<SProblem>>>& files);
void checkWorkingSignature(const util::RankedSignature& optionSignature,
                           const std::vector<std::pair<std::string, std::vector<PackedProblem>>>& files);

}  // namespace tarn::problem
