/*
 * Checks the listings drawn from a signature, which is a sequence of declarations made of a
 * symbol, its argument sorts and its result sort. Some listings keep declaration order and
 * repetitions, while signatureSorts sorts and removes duplicates by the sort type's own order.
 * symbolLookup turns a signature into a function that answers with an optional entry.
 */
#include "Util/Signature.hpp"

#include <gtest/gtest.h>

#include <compare>
#include <ostream>
#include <string>

using namespace tarn::util;

namespace {

using Sig = SortedSignature<std::string, std::string>;
using Entry = std::pair<std::vector<std::string>, std::string>;
using Strings = std::vector<std::string>;

// Sort names ordered downwards.
struct DownName {
  std::string v;
  DownName() = default;
  // Left implicit so that plain string literals can stand for sorts in the braced declarations.
  DownName(const char* s) : v(s) {}
  friend std::weak_ordering operator<=>(const DownName& a, const DownName& b) {
    return std::weak_ordering(b.v <=> a.v);
  }
  friend bool operator==(const DownName&, const DownName&) = default;
  friend std::ostream& operator<<(std::ostream& os, const DownName& d) { return os << d.v; }
};

TEST(Signature, EmptySignature) {
  const Sig sig;
  EXPECT_TRUE(signatureEntries(sig).empty());
  EXPECT_TRUE(allSorts(sig).empty());
  EXPECT_TRUE(signatureSorts(sig).empty());
  EXPECT_TRUE(arities(sig).empty());
  EXPECT_EQ(symbolLookup(sig)("f"), std::nullopt);
}

TEST(Signature, ListingsFollowTheSignatureOrder) {
  const Sig sig{{"f", {"s", "t"}, "u"}, {"a", {}, "s"}};
  EXPECT_EQ(signatureEntries(sig),
            (std::vector<std::pair<std::string, Entry>>{{"f", {{"s", "t"}, "u"}}, {"a", {{}, "s"}}}));
  // Each declaration gives its result sort first and then its arguments: f adds u, s, t and a adds
  // s, repetitions kept.
  EXPECT_EQ(allSorts(sig), (Strings{"u", "s", "t", "s"}));
  EXPECT_EQ(signatureSorts(sig), (Strings{"s", "t", "u"}));
  // Sorts in their own order: here downwards.
  const SortedSignature<std::string, DownName> down{{"f", {DownName("s"), DownName("t")}, "u"}, {"a", {}, "s"}};
  EXPECT_EQ(signatureSorts(down), (std::vector<DownName>{"u", "t", "s"}));
  EXPECT_EQ(arities(sig), (std::vector<std::pair<std::string, int>>{{"f", 2}, {"a", 0}}));
  EXPECT_EQ(symbolLookup(sig)("a"), (Entry{{}, "s"}));
  EXPECT_EQ(symbolLookup(sig)("g"), std::nullopt);
}

TEST(Signature, RepeatedDeclarations) {
  const Sig sig{{"c", {}, "s"}, {"c", {"s"}, "s"}};
  // Both declarations of c stay in the listings, with arities 0 and 1; the lookup has to settle
  // for one.
  EXPECT_EQ(arities(sig), (std::vector<std::pair<std::string, int>>{{"c", 0}, {"c", 1}}));
  EXPECT_EQ(symbolLookup(sig)("c"), (Entry{{"s"}, "s"}));  // the last declaration wins
  EXPECT_EQ(signatureEntries(sig).size(), 2u);
  EXPECT_EQ(signatureSorts(Sig{{"a", {}, "s"}, {"f", {"s", "s"}, "s"}, {"g", {"s"}, "s"}}), (Strings{"s"}));
}

TEST(SymbolDecl, StructuralOrder) {
  using D = SymbolDecl<std::string, std::string>;
  // In each pair the later fields are equal or point the other way, so the result shows which
  // field decides: the symbol, then the argument sorts with a proper prefix first, then the result
  // sort.
  EXPECT_LT((D{"a", {"z"}, "z"}), (D{"b", {}, "a"}));
  EXPECT_LT((D{"f", {"s"}, "z"}), (D{"f", {"s", "a"}, "a"}));
  EXPECT_LT((D{"f", {"s"}, "a"}), (D{"f", {"s"}, "b"}));
}

}  // namespace
