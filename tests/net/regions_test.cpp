#include "net/regions.hpp"

#include <gtest/gtest.h>

namespace hw::net {
namespace {

TEST(Regions, SettingsFileMapsCodesToAddresses) {
  auto t = RegionTable::parse("# servers\neu = 10.0.0.1:6000\n  asia=10.0.0.2   # comment\n\n");
  ASSERT_TRUE(t) << t.error();
  EXPECT_EQ(t->find("eu"), (ServerAddress{"10.0.0.1", 6000}));
  EXPECT_EQ(t->find("asia"), (ServerAddress{"10.0.0.2", kDefaultPort}));
  EXPECT_FALSE(t->find("us"));
}

TEST(Regions, BadLinesNameTheirLine) {
  for (const char* text : {"eu 10.0.0.1", "eu = 10.0.0.1:70000", "= 1.2.3.4", "eu = :5"}) {
    auto t = RegionTable::parse(std::string("ok = 1.2.3.4\n") + text);
    ASSERT_FALSE(t) << text;
    EXPECT_NE(t.error().find("line 2"), std::string::npos) << t.error();
  }
}

TEST(Regions, DefaultTableServesTheFourDesignCodesOnLoopback) {
  auto t = RegionTable::loopback_default();
  for (const char* r : {"eu", "ru", "us", "asia"})
    EXPECT_EQ(t.find(r), (ServerAddress{"127.0.0.1", kDefaultPort})) << r;
}

}  // namespace
}  // namespace hw::net
