/*
 * Pins down products and powers that stop at UINT64_MAX instead of wrapping, and the check that
 * turns a size beyond the address space limit into std::bad_alloc.
 */
#include "Util/AddressSpace.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <new>

namespace tarn::util {
namespace {

TEST(AddressSpace, SaturatedArithmetic) {
  EXPECT_EQ(saturatedProduct(0, UINT64_MAX), 0u);
  EXPECT_EQ(saturatedProduct(UINT64_MAX, 0), 0u);
  EXPECT_EQ(saturatedProduct(1u << 20, 1u << 20), std::uint64_t{1} << 40);
  EXPECT_EQ(saturatedProduct(std::uint64_t{1} << 32, std::uint64_t{1} << 32), UINT64_MAX);
  EXPECT_EQ(saturatedProduct(UINT64_MAX, 1), UINT64_MAX);
  EXPECT_EQ(saturatedPower(2, 0), 1u);
  EXPECT_EQ(saturatedPower(0, 0), 1u);
  EXPECT_EQ(saturatedPower(0, 5), 0u);
  EXPECT_EQ(saturatedPower(1, 65535), 1u);
  EXPECT_EQ(saturatedPower(3, 4), 81u);
  EXPECT_EQ(saturatedPower(2, 63), std::uint64_t{1} << 63);
  EXPECT_EQ(saturatedPower(2, 64), UINT64_MAX);
  EXPECT_EQ(saturatedPower(2, 65535), UINT64_MAX);
  // 3^40 is about 1.2e19 and still fits below 2^64, about 1.8e19; 3^41 is the first power of 3
  // that does not.
  EXPECT_EQ(saturatedPower(3, 41), UINT64_MAX);
}

// What the limit allows passes; more never can be held and is refused.
TEST(AddressSpace, BeyondTheLimitIsRefused) {
  const std::uint64_t limit = addressSpaceLimit();
  EXPECT_GT(limit, 0u);
  EXPECT_LE(limit, std::uint64_t{1} << 47);
  EXPECT_NO_THROW(requireAddressSpace(0));
  EXPECT_NO_THROW(requireAddressSpace(std::uint64_t{64} << 20));
  EXPECT_NO_THROW(requireAddressSpace(limit));
  // The larger of the two sizes exceeds the limit and also the 64 MiB accepted above, even where
  // the limit is the smaller one.
  EXPECT_THROW(requireAddressSpace(std::max(limit + 1, (std::uint64_t{64} << 20) + 1)), std::bad_alloc);
  EXPECT_THROW(requireAddressSpace(UINT64_MAX), std::bad_alloc);
}

}  // namespace
}  // namespace tarn::util
