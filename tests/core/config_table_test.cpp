#include "core/config_table.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/system/headless_system.h"

using core::ConfigTable;

TEST(ConfigTable, HasTheKeysWithTheirDefaults) {
  ConfigTable t;
  ASSERT_EQ(t.count(), 96u);
  for (uint32_t i = 0; i < t.count(); ++i) EXPECT_EQ(t.entry(i).id, i);
  EXPECT_EQ(std::u16string(t.entry(cfg::k3rdPersonCamera).name), u"3rdPersonCamera");
  EXPECT_EQ(t.getConfigInt(cfg::kWidth), 1280);
  EXPECT_EQ(t.getConfigInt(cfg::kD3DFormat), 22);
  EXPECT_FLOAT_EQ(t.getConfigFloat(cfg::kMouseSensitivity), 1.0f);
  EXPECT_EQ(t.getConfigString(cfg::kGameGuid), nullptr);
  EXPECT_EQ(std::u16string(t.getConfigString(cfg::kServerIPAddress)), u"0.0.0.0");
  EXPECT_TRUE(t.entry(cfg::kGameGuid).persist);
  EXPECT_FALSE(t.entry(cfg::kForceLogWrite).persist);
  EXPECT_EQ(std::u16string(t.entry(cfg::kCameraRotateRight).name), u"CameraRotateRight");
}

TEST(ConfigTable, SettersKeepTypesAndDefaults) {
  ConfigTable t;
  t.setConfigInt(cfg::kWidth, 800);
  EXPECT_EQ(t.getConfigInt(cfg::kWidth), 800);
  t.setConfigFloat(cfg::kWidth, 2.0f);  // wrong type: ignored
  t.setConfigInt(500, 1);               // outside the table: ignored
  EXPECT_EQ(t.getConfigInt(cfg::kWidth), 800);
  t.resetConfigToDefault(cfg::kWidth);
  EXPECT_EQ(t.getConfigInt(cfg::kWidth), 1280);
  t.setConfigString(cfg::kServerIPAddress, u"");
  EXPECT_EQ(t.getConfigString(cfg::kServerIPAddress), nullptr) << "an empty text leaves no value, not the default";
  t.setConfigStringNarrow(cfg::kLocaleStart, "crypt");
  EXPECT_EQ(std::u16string(t.getConfigString(cfg::kLocaleStart)), u"crypt");
  EXPECT_EQ(t.configIdFromName(u"WIDTH"), static_cast<int32_t>(cfg::kWidth));
  EXPECT_EQ(t.configIdFromName(u"nothing"), -1);
  t.setConfigIntByName(u"window", 1);
  EXPECT_EQ(t.getConfigInt(cfg::kWindow), 1);

  ConfigTable copy;
  copy.copyConfigTable(t);
  EXPECT_EQ(copy.getConfigInt(cfg::kWindow), 1);
  EXPECT_EQ(std::u16string(copy.getConfigString(cfg::kLocaleStart)), u"crypt");
  EXPECT_FALSE(copy.entry(cfg::kPlayerRun).isDefault) << "every copied record loses its default state";
  t.freeConfigStrings();
  EXPECT_EQ(t.getConfigString(cfg::kLocaleStart), nullptr);
}

TEST(ConfigTable, CommandLineWordsAndTheirErrors) {
  platform::HeadlessSystem s;
  s.install();
  ConfigTable t;
  ASSERT_TRUE(t.loadConfig("Width=800 window=1 MouseSensitivity=2.5 GameGuid=abc bogus NoKey=3  Height=x", nullptr));
  EXPECT_EQ(t.getConfigInt(cfg::kWidth), 800);
  EXPECT_EQ(t.getConfigInt(cfg::kWindow), 1);
  EXPECT_FLOAT_EQ(t.getConfigFloat(cfg::kMouseSensitivity), 2.5f);
  EXPECT_EQ(std::u16string(t.getConfigString(cfg::kGameGuid)), u"abc");
  EXPECT_EQ(t.getConfigInt(cfg::kHeight), 0) << "a value that is not a number converts to 0";
  ASSERT_EQ(s.boxes.size(), 3u);
  EXPECT_EQ(s.boxes[0].text, u"Error - malformed command-line config <bogus>");
  EXPECT_EQ(s.boxes[1].text, u"Error - config <NoKey> not found in table");
  EXPECT_EQ(s.boxes[2].text, u"Error - malformed command-line config <>") << "two blanks give an empty word";
}
