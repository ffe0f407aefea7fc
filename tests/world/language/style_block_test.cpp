// The style block: which list a value joins, lookups by code, and the room
// hooks its hook values run.
#include "world/language/style_block.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/call_trace.h"
#include "world/language/room_hook_runner.h"

namespace {

world::ParamValue* intValue(uint32_t code, int32_t v) {
  auto* value = new world::ParamValue;
  value->code = code;
  world::setParamInt(*value, v);
  return value;
}

TEST(StyleBlock, HookAndHelpValuesKeepTheirOwnLists) {
  world::StyleBlock block;
  EXPECT_EQ(block.tag, -1);
  block.addStyleParam(intValue(13, 4));
  block.addStyleParam(intValue(46, 1));
  block.addStyleParam(intValue(47, 3));
  block.addStyleParam(intValue(13, 9));
  block.addStyleParam(intValue(46, 0));
  EXPECT_EQ(block.params.count, 2u);
  EXPECT_EQ(block.listedParams46.count, 2u);
  EXPECT_EQ(block.listedParams47.count, 1u);

  ASSERT_NE(block.findStyleParam(13), nullptr);
  EXPECT_EQ(block.findStyleParam(13)->paramInt(), 4) << "the first of that code";
  EXPECT_EQ(block.findStyleParam(46), nullptr) << "hook values are not style values";
  EXPECT_EQ(block.findStyleParam(12), nullptr);
}

TEST(StyleBlock, ListedHooksGoToTheRunnerInTheirOrder) {
  static std::vector<int32_t> ran;
  ran.clear();
  world::setRoomHookRunner([](int32_t index) { ran.push_back(index); });
  world::StyleBlock block;
  for (int32_t hook : {2, 0, 2, 7, -1}) block.addStyleParam(intValue(46, hook));
  block.runListedHooks();
  world::setRoomHookRunner(nullptr);
  block.runListedHooks();  // no runner: nothing runs
  EXPECT_EQ(ran, (std::vector<int32_t>{2, 0, 2, 7, -1}));
}

TEST(StyleBlock, OwnsWhatItHolds) {
  // Values with texts and choices, placements with lists of their own and
  // controls all go with the block; the sanitizer build checks the frees.
  auto block = std::make_unique<world::StyleBlock>();
  auto* text = new world::ParamValue;
  world::setParamString(*text, u"stone");
  block->addStyleParam(text);
  auto* list = new world::ParamValue;
  auto* choice = new world::ParamChoice;
  world::setChoiceString(*choice, u"a", 1.0f);
  world::addParamChoice(*list, choice);
  block->addStyleParam(list);
  auto* entry = new world::PlacementEntry;
  static int marker;
  core::appendToPtrArray(entry->list, static_cast<void*>(&marker));
  core::appendToPtrArray(block->placements, entry);
  core::appendToArray(block->controls, world::ControlTriple{1, 2, -1});
  EXPECT_EQ(block->params.count, 2u);
  EXPECT_EQ(block->placements.items[0]->list.count, 1u);
  block.reset();
}

}  // namespace
