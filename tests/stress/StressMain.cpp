// The stress binary runs with a decimal comma in the process's number formatting when the system
// has such a locale (the test set-up generates de_DE.UTF-8), so that a number the plug-in reads
// or writes in the process's locale shows as a finding.

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>

int main(int argc, char** argv) {
  const char* locale = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  std::printf("stress tests: LC_NUMERIC is %s\n", locale != nullptr ? locale : "C (de_DE.UTF-8 is missing)");
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
