#pragma once
// A fixture for suites that run the real client windowed: one virtual display for the whole
// suite (starting Xvfb per test would cost more than many of the tests), and every test
// skips, saying why, when there is none.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "processes.hpp"

namespace hw::test {

// `Base` is ::testing::Test, or ::testing::TestWithParam<...> for a parameterised suite.
template <class Base = ::testing::Test>
class OnDisplay : public Base {
 protected:
  static void SetUpTestSuite() { display_ = new VirtualDisplay(); }
  static void TearDownTestSuite() {
    delete display_;
    display_ = nullptr;
  }
  void SetUp() override {
    if (display_->display().empty()) GTEST_SKIP() << display_->why_not();
  }
  // The environment of a windowed child: the suite's display.
  static std::map<std::string, std::string> display_env() { return {{"DISPLAY", display_->display()}}; }

  inline static VirtualDisplay* display_ = nullptr;
};

}  // namespace hw::test
