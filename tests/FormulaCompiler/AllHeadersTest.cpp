// Every header of the library in one translation unit: two headers that
// declare one name in one namespace (the two formula areas share
// tarn::formula) stop the build here. The test keeps the list complete.
#include "FormulaCompiler/ClosedParts.hpp"
#include "FormulaCompiler/ClosedPartsWalk-inl.hpp"
#include "FormulaCompiler/ClosedPartsWalk.hpp"
#include "FormulaCompiler/CriticalPairs.hpp"
#include "FormulaCompiler/Data.hpp"
#include "FormulaCompiler/Decision.hpp"
#include "FormulaCompiler/DecisionInternal.hpp"
#include "FormulaCompiler/FormulaCompiler-inl.hpp"
#include "FormulaCompiler/FormulaCompiler.hpp"
#include "FormulaCompiler/NodeFold.hpp"
#include "FormulaCompiler/OrderFree.hpp"
#include "FormulaCompiler/Passes.hpp"
#include "FormulaCompiler/RelationCompiler-inl.hpp"
#include "FormulaCompiler/RelationCompiler.hpp"
#include "FormulaCompiler/Simplify.hpp"
#include "FormulaLanguage/Lexer.hpp"
#include "FormulaLanguage/Notation.hpp"
#include "FormulaLanguage/Parse.hpp"
#include "FormulaLanguage/Properties.hpp"
#include "FormulaLanguage/Relation.hpp"
#include "FormulaLanguage/StructuralText.hpp"
#include "FormulaLanguage/Type.hpp"
#include "GTT/Compose-inl.hpp"
#include "GTT/Compose.hpp"
#include "GTT/Pairs-inl.hpp"
#include "GTT/Pairs.hpp"
#include "GTT/RootStep-inl.hpp"
#include "GTT/RootStep.hpp"
#include "GTT/Trancl-inl.hpp"
#include "GTT/Trancl.hpp"
#include "GTT/Transform-inl.hpp"
#include "GTT/Transform.hpp"
#include "GTT/Type.hpp"
#include "Problem/Check.hpp"
#include "Problem/Direct.hpp"
#include "Problem/Packed.hpp"
#include "Problem/Parse.hpp"
#include "Problem/Reader.hpp"
#include "Problem/Type.hpp"
#include "RRn/Compose-inl.hpp"
#include "RRn/Compose.hpp"
#include "RRn/Difference-inl.hpp"
#include "RRn/Difference.hpp"
#include "RRn/GTT-inl.hpp"
#include "RRn/GTT.hpp"
#include "RRn/Internal-inl.hpp"
#include "RRn/Internal.hpp"
#include "RRn/Lift-inl.hpp"
#include "RRn/Lift.hpp"
#include "RRn/Modes.hpp"
#include "RRn/Parallel-inl.hpp"
#include "RRn/Parallel.hpp"
#include "RRn/Project-inl.hpp"
#include "RRn/Project.hpp"
#include "RRn/TupleAutomata.hpp"
#include "RRn/Type.hpp"
#include "TA/Collapse-inl.hpp"
#include "TA/Collapse.hpp"
#include "TA/Det-inl.hpp"
#include "TA/Det.hpp"
#include "TA/Minimize-inl.hpp"
#include "TA/Minimize.hpp"
#include "TA/NormalForm-inl.hpp"
#include "TA/NormalForm.hpp"
#include "TA/Normalize-inl.hpp"
#include "TA/Normalize.hpp"
#include "TA/Product-inl.hpp"
#include "TA/Product.hpp"
#include "TA/ProductiveProduct-inl.hpp"
#include "TA/ProductiveProduct.hpp"
#include "TA/Quotient-inl.hpp"
#include "TA/Quotient.hpp"
#include "TA/Reachability-inl.hpp"
#include "TA/Reachability.hpp"
#include "TA/Renumber-inl.hpp"
#include "TA/Renumber.hpp"
#include "TA/Subset-inl.hpp"
#include "TA/Subset.hpp"
#include "TA/Term-inl.hpp"
#include "TA/Term.hpp"
#include "TA/Type.hpp"
#include "TA/Union-inl.hpp"
#include "TA/Union.hpp"
#include "Util/AddressSpace.hpp"
#include "Util/Check.hpp"
#include "Util/Cxx20.hpp"
#include "Util/DecisionSymbol.hpp"
#include "Util/Doc.hpp"
#include "Util/Error.hpp"
#include "Util/Odometer.hpp"
#include "Util/OpenTerms.hpp"
#include "Util/Order.hpp"
#include "Util/Parser.hpp"
#include "Util/Pretty.hpp"
#include "Util/RankedSignature.hpp"
#include "Util/RuleClass.hpp"
#include "Util/Sanitizers.hpp"
#include "Util/Saturate.hpp"
#include "Util/Set.hpp"
#include "Util/Signature.hpp"
#include "Util/Term.hpp"
#include "Util/Trancl.hpp"
#include "Util/Triple.hpp"
#include "Util/Unicode.hpp"
#include "Util/Utf8.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// The test reads its own source as text and compares the include lines with the headers found on
// disk. A header added under src without an include here therefore fails at run time, while
// clashes between included headers already fail at compile time.
TEST(LibraryHeaders, EveryHeaderIsIncludedTogether) {
  // __FILE__ is the path as the compiler was given it, so a relative one resolves against the
  // directory the test runs in.
  const fs::path self(__FILE__);
  // The three parent steps drop the file name, FormulaCompiler and tests:
  // /r/tests/FormulaCompiler/AllHeadersTest.cpp gives /r, and then /r/src. Moving this file to
  // another depth means changing their number.
  const fs::path src = self.parent_path().parent_path().parent_path() / "src";
  // If the source cannot be opened, the text stays empty and each header counts as missing, so the
  // test fails instead of passing unnoticed.
  std::ifstream in(self);
  std::stringstream text;
  text << in.rdbuf();
  // This has to be an ASSERT, since the directory iterator below throws when src does not exist.
  // The streamed path shows where the test looked.
  ASSERT_TRUE(fs::is_directory(src)) << src;
  // Names are gathered first and reported together, and the set sorts them because the directory
  // walk has no specified order.
  std::set<std::string> missing;
  int headers = 0;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    // The extension is what follows the last dot, so Compose-inl.hpp counts as a header too, while
    // .cpp and .inc files are skipped.
    if (entry.path().extension() != ".hpp") continue;
    ++headers;
    // The generic form uses forward slashes on any platform, which is how the includes are
    // written, as in GTT/Compose.hpp.
    const std::string name = entry.path().lexically_relative(src).generic_string();
    // Both quotes are part of the search, so the whole path has to match and a longer path ending
    // in the same name does not count. The literal on this line cannot match itself, because its
    // quotes are escaped in the source.
    if (text.str().find("#include \"" + name + "\"") == std::string::npos) missing.insert(name);
  }
  // An src without headers would leave the missing set empty and let the next check pass, so at
  // least one header must have been seen.
  EXPECT_GT(headers, 0);
  // Comparing with an empty set, rather than testing for emptiness, makes a failure print the
  // missing names.
  EXPECT_EQ(missing, std::set<std::string>{});
}

}  // namespace
