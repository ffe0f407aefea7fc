// The hooks are read from the environment at each call, under their names.
#include "platform/system/environment_hooks.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

using platform::EnvironmentHook;

namespace {

// Sets a variable for one test and puts the old value back.
class ScopedVariable {
 public:
  // A null value removes the variable for the guard's lifetime. The name is kept as a pointer, not
  // copied, so it must outlive the guard; the tests pass string literals.
  ScopedVariable(const char* name, const char* value) : name_(name) {
    // The old text is copied before setenv or unsetenv runs, because either may invalidate the
    // pointer that getenv returned.
    if (const char* old = getenv(name)) old_ = old, had_ = true;
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  // Guards that nest on one name must end in reverse order, which block scope gives, or an inner
  // value would be put back last.
  ~ScopedVariable() {
    if (had_) setenv(name_, old_.c_str(), 1);
    else unsetenv(name_);
  }

 private:
  const char* name_;
  std::string old_;
  // Tells a variable that was set to an empty string from one that was absent; old_ is empty in
  // both cases.
  bool had_ = false;
};

TEST(EnvironmentHooks, EachHookIsReadUnderItsNameWhenAsked) {
  const struct {
    EnvironmentHook hook;
    const char* name;
  } hooks[] = {{EnvironmentHook::NonInteractive, "VELMORROW_NONINTERACTIVE"},
               {EnvironmentHook::BoxAnswers, "VELMORROW_BOX_ANSWERS"},
               {EnvironmentHook::Events, "VELMORROW_EVENTS"},
               {EnvironmentHook::AudioCapture, "VELMORROW_AUDIO_CAPTURE"},
               {EnvironmentHook::Capture, "VELMORROW_CAPTURE"},
               {EnvironmentHook::DeviceLoss, "VELMORROW_DEVICE_LOSS"},
               {EnvironmentHook::Screenshot, "VELMORROW_SCREENSHOT"},
               {EnvironmentHook::FrameStep, "VELMORROW_FRAME_STEP"},
               {EnvironmentHook::Seed, "VELMORROW_SEED"}};
  for (const auto& h : hooks) {
    EXPECT_STREQ(platform::environmentHookName(h.hook), h.name);
    {
      // The text comes back raw, so "12:x" is returned even for hooks whose own parsers would
      // refuse it. The inner block ends this guard before the next one removes the variable.
      ScopedVariable set(h.name, "12:x");
      EXPECT_EQ(platform::environmentHook(h.hook), "12:x") << h.name;
    }
    ScopedVariable unset(h.name, nullptr);
    // An absent variable reads as an empty string, so callers of environmentHook see no difference
    // between the two.
    EXPECT_EQ(platform::environmentHook(h.hook), "") << h.name;
  }
}

TEST(EnvironmentHooks, ANonInteractiveRunIsAnyValueButEmptyAndZero) {
  const struct {
    const char* value;
    bool nonInteractive;
  } cases[] = {{nullptr, false}, {"", false}, {"0", false}, {"1", true}, {"yes", true}};
  for (const auto& c : cases) {
    // The guard is made anew in each round, which works only because the hook reads the
    // environment at every call and keeps nothing from the round before.
    ScopedVariable set("VELMORROW_NONINTERACTIVE", c.value);
    EXPECT_EQ(platform::nonInteractiveRun(), c.nonInteractive) << (c.value ? c.value : "(unset)");
  }
}

TEST(EnvironmentHooks, ScreenshotRequestsNameTheirFramesAndKind) {
  // A bare number and a bmp suffix are requests that are not JPEG, jpg is a JPEG request, and
  // 14:png is refused as a whole. Frame 12 is named twice, as 12:jpg and as 0012, and must still
  // be answered as JPEG.
  ScopedVariable set("VELMORROW_SCREENSHOT", "10,12:jpg,x,14:png,,-3,16:bmp,0012");
  const struct {
    uint32_t frame;
    bool requested;
    bool jpeg;
  } cases[] = {{10, true, false},  {12, true, true},  {14, false, false}, {16, true, false},
               {11, false, false}, {0, false, false}, {3, false, false}};
  for (const auto& c : cases) {
    bool jpeg = !c.jpeg;  // to see it written
    EXPECT_EQ(platform::screenshotRequestedAt(c.frame, &jpeg), c.requested) << c.frame;
    // The kind is compared only for requested frames; what a refusal leaves in the flag is not
    // pinned down.
    if (c.requested) {
      EXPECT_EQ(jpeg, c.jpeg) << c.frame;
    }
  }
  ScopedVariable unset("VELMORROW_SCREENSHOT", nullptr);
  // With nothing requested, a null kind pointer is accepted.
  EXPECT_FALSE(platform::screenshotRequestedAt(10, nullptr));
}

// An item is a frame, a colon and a path. In the malformed list, frame 0, a missing path, a
// missing frame, a sign and a letter each cost only their own item. The ten-digit 1234567890 is
// refused too, although it would fit in 32 bits, so the frame's length is limited and not just its
// value.
TEST(EnvironmentHooks, CaptureRequestsAreAListOfFramesAndFilesAndTheSingleFormStillWorks) {
  const struct {
    const char* value;
    std::vector<std::pair<uint32_t, std::string>> requests;
  } cases[] = {
      {nullptr, {}},
      {"20:/tmp/a.png", {{20, "/tmp/a.png"}}},
      {"20:a.png,140:/tmp/b c.png", {{20, "a.png"}, {140, "/tmp/b c.png"}}},
      // The path keeps every colon after the first; the same frame may be asked twice.
      {"5:x:y.png,5:z.png", {{5, "x:y.png"}, {5, "z.png"}}},
      // Malformed items are skipped, the rest kept.
      {"0:zero.png,7,:no.png,8:,-3:neg.png,x1:bad.png,1234567890:long.png,,9:ok.png", {{9, "ok.png"}}},
  };
  for (const auto& c : cases) {
    ScopedVariable set("VELMORROW_CAPTURE", c.value);
    std::vector<std::pair<uint32_t, std::string>> got;
    // Copied into pairs so that the whole list, its order and its repeats are compared at once.
    for (const auto& r : platform::captureRequests()) got.emplace_back(r.frame, r.path);
    EXPECT_EQ(got, c.requests) << (c.value ? c.value : "(unset)");
  }
}

// Screen ids run from 0 to 31: 40:0 and 40:31 are taken, 10:32 and 10:-1 are not. Of the long
// malformed list only 20:13 survives, and stray commas around 50:22 do no harm.
TEST(EnvironmentHooks, OpenScreenItemsNeedAFrameAboveZeroAndAnIdOfAScreen) {
  const struct {
    const char* value;
    std::vector<std::pair<uint32_t, int32_t>> requests;
  } cases[] = {
      {nullptr, {}},
      {"", {}},
      {"30:20", {{30, 20}}},
      {"30:20,40:0,40:31", {{30, 20}, {40, 0}, {40, 31}}},
      {"0:4,10:32,10:-1,x:4,10:,:4,10,10:4a,20:13", {{20, 13}}},
      {",,50:22,", {{50, 22}}},
  };
  for (const auto& c : cases) {
    ScopedVariable set("VELMORROW_OPEN_SCREEN", c.value);
    std::vector<std::pair<uint32_t, int32_t>> got;
    for (const auto& r : platform::openScreenRequests()) got.emplace_back(r.frame, r.screen);
    EXPECT_EQ(got, c.requests) << (c.value ? c.value : "(unset)");
  }
}

// The count's edges are 1 and 100, with 0 and 101 refused. The item 5:a:2 is taken, so the parser
// asks only for a non-empty unit type and does not look the name up.
TEST(EnvironmentHooks, SpawnItemsNeedAFrameAboveZeroAUnitTypeAndACountOf1To100) {
  using Request = std::tuple<uint32_t, std::string, uint32_t>;
  const struct {
    const char* value;
    std::vector<Request> requests;
  } cases[] = {
      {nullptr, {}},
      {"", {}},
      {"2:kSkeletonSword:10", {{2, "kSkeletonSword", 10}}},
      {"2:kGolemRock:1,30:kSpiderDungeon:100", {{2, "kGolemRock", 1}, {30, "kSpiderDungeon", 100}}},
      {"0:kGolemRock:1,2:kGolemRock:0,2:kGolemRock:101,2::3,2:kGolemRock,2:kGolemRock:x,x:kGolemRock:1,5:a:2",
       {{5, "a", 2}}},
  };
  for (const auto& c : cases) {
    ScopedVariable set("VELMORROW_SPAWN", c.value);
    std::vector<Request> got;
    for (const auto& r : platform::spawnRequests()) got.emplace_back(r.frame, r.unitType, r.count);
    EXPECT_EQ(got, c.requests) << (c.value ? c.value : "(unset)");
  }
}

// 0 means off. Text after the number refuses the whole value, so "0.1s" is off and not 0.1, and
// "inf" and "nan" are off although the C library's number parsers accept them.
TEST(EnvironmentHooks, AFrameStepIsAPositiveFiniteNumberOfSecondsElseOff) {
  const struct {
    const char* value;
    float seconds;
  } cases[] = {{nullptr, 0.0f}, {"", 0.0f},    {"0.0625", 0.0625f}, {"1", 1.0f},   {"2e-2", 0.02f}, {"0", 0.0f},
               {"-0.5", 0.0f},  {"abc", 0.0f}, {"0.1s", 0.0f},      {"inf", 0.0f}, {"nan", 0.0f},   {" 0.5x", 0.0f}};
  for (const auto& c : cases) {
    ScopedVariable set("VELMORROW_FRAME_STEP", c.value);
    EXPECT_FLOAT_EQ(platform::frameStepSeconds(), c.seconds) << (c.value ? c.value : "(unset)");
  }
}

// 4294967295 is the largest 32-bit value and 4294967296 is one past it. "0" is a real seed, which
// is why the result is a flag and not a special seed value. A leading space, a sign or a trailing
// letter refuses the text.
TEST(EnvironmentHooks, ASeedIsAWholeNumberThatFitsIn32BitsElseTheClockSeeds) {
  const struct {
    const char* value;
    bool fixed;
    uint32_t seed;
  } cases[] = {{nullptr, false, 0},
               {"", false, 0},
               {"0", true, 0},
               {"12345", true, 12345},
               {"4294967295", true, 4294967295u},
               {"4294967296", false, 0},
               {"-1", false, 0},
               {"12a", false, 0},
               {" 7", false, 0},
               {"99999999999", false, 0}};
  for (const auto& c : cases) {
    ScopedVariable set("VELMORROW_SEED", c.value);
    // 77 marks the output as untouched: a refused value must leave the caller's seed alone.
    uint32_t seed = 77;
    EXPECT_EQ(platform::fixedRandomSeed(&seed), c.fixed) << (c.value ? c.value : "(unset)");
    EXPECT_EQ(seed, c.fixed ? c.seed : 77u) << (c.value ? c.value : "(unset)");
  }
}

// The first colon ends the frame count, so "1:a:b.wav" gives the path "a:b.wav". A count of 0, a
// missing half, a sign, a letter or a number too large for 32 bits refuses the request.
TEST(EnvironmentHooks, AnAudioCaptureNamesItsFrameCountAndFile) {
  const struct {
    const char* value;
    bool wanted;
    uint32_t frames;
    const char* path;
  } cases[] = {{nullptr, false, 0, ""},
               {"", false, 0, ""},
               {"30:/tmp/mix.wav", true, 30, "/tmp/mix.wav"},
               {"1:a:b.wav", true, 1, "a:b.wav"},
               {"0:/tmp/mix.wav", false, 0, ""},
               {"30:", false, 0, ""},
               {":/tmp/mix.wav", false, 0, ""},
               {"-3:/tmp/mix.wav", false, 0, ""},
               {"3x:/tmp/mix.wav", false, 0, ""},
               {"9999999999:/tmp/mix.wav", false, 0, ""}};
  for (const auto& c : cases) {
    ScopedVariable set("VELMORROW_AUDIO_CAPTURE", c.value);
    uint32_t frames = 0;
    std::string path;
    EXPECT_EQ(platform::audioCaptureRequest(&frames, &path), c.wanted) << (c.value ? c.value : "(unset)");
    // After a refusal both outputs must still read 0 and empty, the values they started with.
    EXPECT_EQ(frames, c.frames);
    EXPECT_EQ(path, c.path);
  }
}

}  // namespace
