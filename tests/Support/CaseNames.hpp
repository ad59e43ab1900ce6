// Names of the instances of value-parametrised tests, made from the cases'
// own descriptions, so that the test list shows what each instance checks
// and a failing one can be run again by that name.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace tarn::support {

// description as a test name: its ASCII letters and digits, each run of other
// characters between them one underscore ("a->b is one name" is
// "a_b_is_one_name"). Two cases whose descriptions differ only in those
// characters get one name, and the test program stops at its start with a
// message that names it.
inline std::string caseName(std::string_view description) {
  const auto isWordChar = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  };
  std::string name;
  bool gap = false;
  for (const char c : description) {
    if (!isWordChar(c)) {
      gap = true;
      continue;
    }
    if (gap && !name.empty()) name += '_';
    gap = false;
    name += c;
  }
  return name;
}

// The name generator of INSTANTIATE_TEST_SUITE_P for cases that describe
// themselves in a member `what`.
struct ByWhat {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return caseName(info.param.what);
  }
};

}  // namespace tarn::support
