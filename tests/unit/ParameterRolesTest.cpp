// The roles of every parameter, against index ranges written out here: the formats and the
// library read the roles alone, so a role set on the wrong parameter would make a port an output,
// a control momentary or a load overwrite what it must keep.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>

#include "params/DeviceParameters.h"
#include "params/ParameterTable.h"

using namespace fz;

namespace {

struct IndexRange {
  int32_t first;
  int32_t last;
};

bool within(int32_t index, std::initializer_list<IndexRange> ranges) {
  for (const IndexRange& range : ranges) {
    if (index >= range.first && index <= range.last) return true;
  }
  return false;
}

// Bank 9, Program 10, the triggers 11 to 14, the status values 16 to 18, the Mutes 185 to 195 and
// the Dice 196 to 206.
constexpr IndexRange kTriggers = {11, 14};
constexpr IndexRange kStatus = {16, 18};
constexpr IndexRange kMutes = {185, 195};
constexpr IndexRange kDice = {196, 206};

TEST(ParameterRoles, EachParameterCarriesItsRoles) {
  ParameterTable table;
  buildParameterTable(table);
  ASSERT_EQ(table.count(), 911);
  for (int32_t i = 0; i < table.count(); ++i) {
    const Parameter& p = table.descriptor(i);
    EXPECT_EQ(p.output, within(i, {kStatus})) << i << " " << p.name;
    EXPECT_EQ(p.automatable, !within(i, {kStatus})) << i << " " << p.name;
    EXPECT_EQ(p.momentary, within(i, {kTriggers, kDice})) << i << " " << p.name;
    EXPECT_EQ(p.keptOnLoad, within(i, {{9, 10}, kTriggers, kStatus, kMutes, kDice})) << i << " " << p.name;
  }
}

}  // namespace
