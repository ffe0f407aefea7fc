#pragma once
// What a run showed, in the forms the tests compare: the debugger output as
// lines, the boxes as their texts, and whether texts come in a given order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/system/headless_system.h"

namespace testing_support {

// The debugger output one line an entry, without the line ends (CR LF or LF).
std::vector<std::string> debugLines(const platform::HeadlessSystem& system);
// The debugger output as one text with LF line ends.
std::string debugText(const platform::HeadlessSystem& system);

// The texts of the boxes shown so far, in order.
std::vector<std::string> boxTexts(const platform::HeadlessSystem& system);

// Success when every text occurs in `all`, each after the end of the one
// before; the failure names the first text out of place.
testing::AssertionResult inThisOrder(const std::string& all, const std::vector<std::string>& texts);

}  // namespace testing_support
