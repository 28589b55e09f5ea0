// Runs more than one thread: its test binary carries the ctest label "threads".
// The current program's name as threads share it: a reader never sees half of one name and half
// of another while a writer keeps replacing it, and long names keep their first bytes.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "library/SharedName.h"

using namespace fz;

namespace {

TEST(SharedName, AReaderSeesOnlyWholeNames) {
  const std::string longName(kSharedNameCapacity, 'L');
  const std::string shortName = "Short";
  SharedName name{shortName};
  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (int i = 0; i < 20000; ++i) name.store(i % 2 == 0 ? longName : shortName);
    done = true;
  });
  int torn = 0;
  int reads = 0;
  while (!done) {
    const std::string seen = name.load();
    if (seen != longName && seen != shortName) ++torn;
    ++reads;
  }
  writer.join();
  EXPECT_EQ(torn, 0) << "of " << reads << " reads";
}

TEST(SharedName, KeepsTheFirstBytesOfALongName) {
  const std::string longer(kSharedNameCapacity + 40, 'x');
  SharedName name{"Frizzet"};
  EXPECT_EQ(name.load(), "Frizzet");
  name.store(longer);
  EXPECT_EQ(name.load(), longer.substr(0, kSharedNameCapacity));
  name.store("");
  EXPECT_EQ(name.load(), "");
}

}  // namespace
