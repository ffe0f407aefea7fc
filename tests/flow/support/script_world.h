/*
 * Connects the script code to a world that only takes notes. ScriptTest puts one
 * RecordingScriptWorld into three global service slots, for the world, the sounds and the
 * inventory, adds an error reporter of its own, and takes them out again after the test. What a
 * script does through these services lands in one log in the order of the calls, which the tests
 * compare as text. A subclass with its own SetUp or TearDown has to call the ones here.
 */
#pragma once
// A recording world for the scripts: every effect a line in `log`, sounds
// that play until a test ends them, errors kept as text, and helpers that
// compile calls and world files from text.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "core/byte_buffer.h"
#include "core/error_report.h"
#include "flow/script_language.h"
#include "flow/script_manager.h"
#include "flow/script_services.h"
#include "flow/world_files.h"
#include "platform/system/utf8.h"
#include "tests/flow/message_world.h"

namespace flow_testing {

inline std::string hexBytes(const uint8_t* data, uint32_t size) { return hexOf(data, 0, size); }

// A null text is logged as an empty one.
inline std::string utf8(const char16_t* text) { return platform::utf16ToUtf8(text ? text : u""); }

// One object serves three interfaces, so that messages, sounds and gold keep their order in a
// single log.
class RecordingScriptWorld : public flow::ScriptWorld, public flow::ScriptSounds, public flow::ScriptInventory {
 public:
  // Not owned; line() uses it without a null test, so it has to be set before the first effect.
  std::vector<std::string>* log = nullptr;
  int32_t player = 7;
  // Below one half, so playChoose2 takes its first sound unless a test changes the draw.
  float draw = 0.25f;
  std::set<int32_t> playing;  // sounds not yet ended
  std::vector<int32_t> scripted;
  // Counted up before use, so the first handle is 1.
  int32_t lastSound = 0;

  void line(const std::string& text) { log->push_back(text); }
  int32_t playerUnitId() override { return player; }
  void sendExperience(int32_t unit, int32_t points) override {
    line("message 70 unit=" + std::to_string(unit) + " points=" + std::to_string(points));
  }
  void showText(const char16_t* text) override { line("text \"" + utf8(text) + "\""); }
  void addMasteryPoints(int32_t, int32_t n) override { line("mastery +" + std::to_string(n)); }
  void addTalentPoints(int32_t, int32_t n) override { line("talent +" + std::to_string(n)); }
  void giveUnit(int32_t type, int32_t holder) override {
    line("giveunit type=" + std::to_string(type) + " holder=" + std::to_string(holder));
  }
  void rejuvenate(int32_t) override { line("rejuvenate"); }
  void setNotifyState(int32_t unit, uint8_t state) override {
    line("notify unit=" + std::to_string(unit) + " state=" + std::to_string(state));
  }
  // "keep" is the one zone there is, spelled exactly so; other names give -1, which a script can
  // tell from a count of 0.
  int32_t zoneMonsterCount(const char16_t* zone, bool dead) override {
    if (utf8(zone) != "keep") return -1;
    return dead ? 2 : 5;
  }
  void addScriptedUnit(int32_t unit) override { scripted.push_back(unit); }
  void removeScriptedUnit(int32_t unit) override {
    // Takes out the first match only and returns at once, because erase() makes the iterator
    // invalid.
    for (auto it = scripted.begin(); it != scripted.end(); ++it) {
      if (*it == unit) {
        scripted.erase(it);
        return;
      }
    }
  }
  float scriptDraw() override { return draw; }
  int32_t playSound(const char16_t* name, float volume) override {
    // to_string gives six decimals, "1.000000", and the first three characters are kept. This cuts
    // and does not round: 0.75 would show as "0.7".
    line("play \"" + utf8(name) + "\" volume=" + std::to_string(volume).substr(0, 3));
    playing.insert(++lastSound);
    return lastSound;
  }
  bool soundEnded(int32_t handle) override { return playing.count(handle) == 0; }
  // The line is written even if the sound has already ended, so a release stays visible after a
  // test has emptied `playing`.
  void releaseSound(int32_t handle) override {
    playing.erase(handle);
    line("release " + std::to_string(handle));
  }
  void addGold(int32_t, int32_t amount) override { line("gold +" + std::to_string(amount)); }
};

class ErrorCapture : public core::ErrorReporter {
 public:
  std::vector<std::string> errors;
  void showReport(const char16_t* text) override { errors.push_back(utf8(text)); }
};

class ScriptTest : public testing::Test {
 protected:
  void SetUp() override {
    world_.log = &log_;
    flow::setScriptWorld(&world_);
    flow::setScriptSounds(&world_);
    flow::setScriptInventory(&world_);
    // The reporter from before the test is remembered, so that TearDown can put it back.
    previous_ = core::setErrorReporter(&errors_);
  }
  void TearDown() override {
    // Comes first, while the services and the log are still in place for whatever the clearing
    // calls.
    flow::gScriptManager().clear();
    core::setErrorReporter(previous_);
    flow::setScriptWorld(nullptr);
    flow::setScriptSounds(nullptr);
    flow::setScriptInventory(nullptr);
  }

  // The bytes of one call compiled from text, or "fail".
  static std::string compile(const std::string& text) {
    flow::ScriptTextTokens tokens(text.data(), text.size(), u"call");
    flow::ScriptToken first;
    core::ByteBuffer buffer(256);
    // The name is read here and handed over separately; the call is then read from the same
    // source, beginning at its "(".
    if (!tokens.next(first) || !flow::compileBuiltinCall(buffer, tokens, first)) {
      // A failed call that left bytes gives "fail+" and those bytes, so a test that expects plain
      // "fail" shows what stayed behind.
      return buffer.size ? "fail+" + hexBytes(buffer.data, buffer.size) : "fail";
    }
    return hexBytes(buffer.data, buffer.size);
  }

  static std::vector<uint8_t> bytes(const std::string& hex) {
    std::vector<uint8_t> out;
    // Comparing i + 1 keeps an empty string from wrapping below zero; an odd last digit is
    // dropped.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
      out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
  }

  int32_t worldFile(const std::string& text, bool defaultAllowed, int32_t unit = 5) {
    flow::ScriptTextTokens tokens(text.data(), text.size(), u"test.wld");
    return flow::compileWorldFile(unit, u"test.wld", tokens, defaultAllowed);
  }

  // The result of the lookup is not tested, so the handle must be that of an existing script.
  static flow::UnitScript& script(int32_t handle) { return *flow::gScriptManager().findScript(handle); }
  static std::string body(int32_t handle, size_t clause) {
    const flow::ScriptClause& c = *script(handle).clauses.at(clause);
    return hexBytes(c.body.data.get(), c.body.size);
  }
  // A clause without a condition gives "default", which cannot be mistaken for hex digits.
  static std::string condition(int32_t handle, size_t clause) {
    const flow::ScriptClause& c = *script(handle).clauses.at(clause);
    return c.hasCondition ? hexBytes(c.condition.data.get(), c.condition.size) : "default";
  }

  std::vector<std::string> log_;
  RecordingScriptWorld world_;
  ErrorCapture errors_;
  core::ErrorReporter* previous_ = nullptr;
};

}  // namespace flow_testing
