// scriptrun --game <folder> [--scripts <folder>] [--seed <n>] <commands>
//
// Compiles and runs scripts over the game folder's database, in a world of
// one room with a warrior (unit 1, the player) and a probe object (unit 2)
// whose scripts the world files become. Each argument after the options is
// a command; "-" reads further commands from standard input, one a line:
//   compile <call>      bytes=<hex> | fail
//   world <file>        a world script of the probe (no default clauses)
//   player <file>       a player script of the probe
//                       script <h> clauses=<n>, then per clause
//                       clause <i> cond=<hex>|default body=<hex>
//   stream <hex>        runs a stream; run <h> runs a unit script for the probe:
//                       call <name>(<args>) -> <result> for each builtin,
//                       a line for each effect, then
//                       end result=<r> retire=<0|1> return=<0|1> wait=<0|1>
//   advance <seconds>   game time in 0.25 s steps; each sound lasts 1 s
//   remove              the probe's scripts go: scripts=<n> scripted=<n>
//   quests <file>       reads a quest file: quest <handle> <name> state=<s> each
//   stories <file>      reads a story file: story <handle> <name> each, start=<h>
//   state <quest> <n>   sets a quest's state: its calls, then its quest line
//   story               starts the starting story: its calls, hud "<title>"
//   hook <name>         runs the room hook of that name: hook <index>|none
//   frames <n> [paused] n frames of the trigger lists (none run while paused),
//                       a line for each effect
//   clock <seconds> <step>  runs the weather clock, notice "<text>" each, then
//                       hour= day= phase= month= season= year= state= countdown=
//   date, sky           the calendar line and the sky as notices
//   weather <state> <r> <climate> [indoors]  one roll with the draw r:
//                       state <a> -> <b> notice "<text>"|none
// Files are found as the game finds them, or in --scripts. Every error box
// is a line "error <text>". Hex is lower case, two digits a byte.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/error_report.h"
#include "core/game_file_system.h"
#include "core/random_channels.h"
#include "core/text_stream.h"
#include "database/dbase.h"
#include "flow/quests.h"
#include "flow/room_hooks.h"
#include "flow/script_language.h"
#include "flow/script_manager.h"
#include "flow/script_services.h"
#include "flow/stories.h"
#include "flow/trigger_lists.h"
#include "flow/weather_clock.h"
#include "flow/world_files.h"
#include "platform/system/headless_system.h"
#include "platform/system/utf8.h"
#include "world/seams/world_seams.h"

namespace {

// The handle ToolWorld, ToolTriggers and ToolWeather all give out as the player's unit, so script,
// trigger and weather code agree on who the player is.
constexpr int32_t kWarrior = 1;
// The owner of each file compiled by world and player. The run and remove commands must pass this
// same handle.
constexpr int32_t kProbe = 2;

// Each byte takes two digits plus the closing zero, hence the three characters. The leading zero
// is kept, so bytes 1 and 255 give "01ff", which the stream command can read back. A size of 0
// gives an empty string and leaves data unread.
std::string hex(const uint8_t* data, uint32_t size) {
  std::string out;
  char digits[3];
  for (uint32_t i = 0; i < size; ++i) {
    std::snprintf(digits, sizeof digits, "%02x", data[i]);
    out += digits;
  }
  return out;
}

// Null text prints as an empty string, so callers need no check of their own.
std::string utf8(const char16_t* text) { return platform::utf16ToUtf8(text ? text : u""); }

// Appends to out without clearing it, so the caller must empty it first. An odd length fails
// before anything is added, but a bad digit leaves the pairs before it in out. Empty text succeeds
// with no bytes.
bool unhex(const std::string& text, std::vector<uint8_t>& out) {
  if (text.size() % 2) return false;
  for (size_t i = 0; i < text.size(); i += 2) {
    char* end = nullptr;
    const std::string pair = text.substr(i, 2);
    const long value = std::strtol(pair.c_str(), &end, 16);
    // strtol stops at the first character it cannot use: for "4g" end points at the g, not at the
    // closing zero, and the pair is refused.
    if (*end) return false;
    out.push_back(static_cast<uint8_t>(value));
  }
  return true;
}

// Effects wait until their builtin's call line is written.
std::vector<std::string> gPending;

// Writes the queued lines in the order they arose. Code that prints straight to std::cout calls
// this first when the effects belong above its line, or afterwards, as CallPrinter does, when they
// belong below.
void flush() {
  for (const std::string& text : gPending) std::cout << text << '\n';
  gPending.clear();
}

// Stands in for the world, the sounds and the inventory with one object, which main registers
// three times. Effects become queued text lines instead of changes to a world; the state it does
// keep is the time, the sounds' end times and the list of scripted units.
class ToolWorld : public flow::ScriptWorld, public flow::ScriptSounds, public flow::ScriptInventory {
 public:
  // Game time in seconds. The advance command alone moves it, so no playing sound runs out during
  // other commands.
  float now = 0.0f;
  // Sound handle to the game time at which that sound ends; releasing a sound drops its entry.
  std::map<int32_t, float> soundEnds;
  // A unit stands here once for each addScriptedUnit call, so duplicates are possible and count in
  // the total that remove prints.
  std::vector<int32_t> scripted;
  int32_t lastSound = 0;

  static void line(const std::string& text) { gPending.push_back(text); }
  int32_t playerUnitId() override { return kWarrior; }
  void sendExperience(int32_t unit, int32_t points) override {
    line("message 70 unit=" + std::to_string(unit) + " points=" + std::to_string(points));
  }
  void showText(const char16_t* text) override { line("text \"" + utf8(text) + "\""); }
  void addMasteryPoints(int32_t unit, int32_t n) override {
    line("mastery unit=" + std::to_string(unit) + " +" + std::to_string(n));
  }
  void addTalentPoints(int32_t unit, int32_t n) override {
    line("talent unit=" + std::to_string(unit) + " +" + std::to_string(n));
  }
  void giveUnit(int32_t type, int32_t holder) override {
    line("giveunit type=" + std::to_string(type) + " holder=" + std::to_string(holder));
  }
  void rejuvenate(int32_t unit) override { line("rejuvenate unit=" + std::to_string(unit)); }
  void setNotifyState(int32_t unit, uint8_t state) override {
    line("notify unit=" + std::to_string(unit) + " state=" + std::to_string(state));
  }
  void addScriptedUnit(int32_t unit) override { scripted.push_back(unit); }
  // Takes out one entry, so a unit added twice needs two removals. The return must follow the
  // erase at once, because erase invalidates the iterator the loop would go on using. A unit not
  // in the list changes nothing.
  void removeScriptedUnit(int32_t unit) override {
    for (auto it = scripted.begin(); it != scripted.end(); ++it) {
      if (*it == unit) {
        scripted.erase(it);
        return;
      }
    }
  }
  int32_t playSound(const char16_t* name, float) override {
    // The handle is raised before use, so the first sound is 1 and no handle comes twice. A sound
    // started at 0.5 ends at 1.5, whatever the file of that name holds.
    soundEnds[++lastSound] = now + 1.0f;
    line("play \"" + utf8(name) + "\" sound=" + std::to_string(lastSound));
    return lastSound;
  }
  bool soundEnded(int32_t handle) override {
    const auto found = soundEnds.find(handle);
    // An unknown or released handle counts as ended, so a wait on it can finish. With <=, a sound
    // started at 0 has ended once four steps of 0.25 bring the time to exactly 1.
    return found == soundEnds.end() || found->second <= now;
  }
  // Releases come between builtins, never inside one.
  void releaseSound(int32_t handle) override {
    soundEnds.erase(handle);
    line("release sound=" + std::to_string(handle));
    flush();
  }
  void addGold(int32_t, int32_t amount) override { line("gold +" + std::to_string(amount)); }
};

// The frame's time for the trigger lists and the clock, set by the commands.
float gFrameDelta = 0.0f;

// Text and experience go on to the registered script world, so they print just as they do when a
// script causes them. That world must therefore be set before triggers run. The other effects are
// queued directly through the static ToolWorld::line.
class ToolTriggers : public flow::TriggerWorld {
 public:
  float frameDelta() override { return gFrameDelta; }
  int32_t playerUnitId() override { return kWarrior; }
  void showText(const char16_t* text) override { flow::scriptWorld().showText(text); }
  void sendExperience(int32_t unit, int32_t points) override { flow::scriptWorld().sendExperience(unit, points); }
  void foundSecret(int32_t unit, bool countArea) override {
    ToolWorld::line("audible 36 unit=" + std::to_string(unit) + (countArea ? " secrets+1" : ""));
  }
  void closeGate() override { ToolWorld::line("closeGate \"basementWestHall\""); }
};

// The probe's room is outdoors unless a command says otherwise.
class ToolWeather : public flow::WeatherWorld {
 public:
  int32_t roomType = flow::kOutdoorRoomType;
  // A copy of the latest notice, kept apart from the queue so that the weather command can put it
  // on its own result line.
  std::string lastNotice;
  float frameDelta() override { return gFrameDelta; }
  int32_t playerUnitId() override { return kWarrior; }
  int32_t playerRoomType() override { return roomType; }
  bool announceHour(int32_t) override { return true; }
  void addNotice(const char16_t* text) override {
    lastNotice = utf8(text);
    ToolWorld::line("notice \"" + lastNotice + "\"");
  }
  void reapplyReverb() override {}
  // Fixed handles keep the two sets apart without loading any sound. Playing and stopping them
  // leaves no line in the output.
  int32_t createThreatSet() override { return 1; }
  int32_t createRainSet() override { return 2; }
  void playSet(int32_t) override {}
  void stopSet(int32_t) override {}
  void releaseSet(int32_t& set) override { set = -1; }
  render::Visual* createEffect(const char16_t*) override { return nullptr; }
  void releaseEffect(render::Visual*& effect) override { effect = nullptr; }
};

// Catches the announcements, such as a story's title, and queues them with the other effects, so
// they keep their place among the calls around them.
class ToolSeams : public world::WorldSeams {
 public:
  void addHudAnnouncement(const char16_t* text) override { ToolWorld::line("hud \"" + utf8(text) + "\""); }
};

// The flush comes first so that the calls a state change set off stand above the quest's line.
void printQuest(const flow::QuestRecord& quest) {
  flush();
  std::cout << "quest " << quest.handle << ' ' << utf8(quest.name.c_str()) << " state=" << quest.state << '\n';
}

// The hash table's order is no use for output that is to be compared, so the records are sorted by
// handle. Record must be the type the table really stores, since the cast checks nothing. The
// pointers still belong to the table and are good until it is cleared.
template <class Record>
std::vector<const Record*> recordsByHandle(core::HashTable& table) {
  std::vector<const Record*> out;
  for (core::HashTableCursor* c = core::hashTableFirst(table); c; c = core::hashTableNext(table))
    out.push_back(reinterpret_cast<const Record*>(c->iterNode->value));
  // hashTableNext is given the table and no cursor, so the table itself keeps the place in the
  // walk, and the walk has to be closed here.
  core::endHashTableIteration(table);
  std::sort(out.begin(), out.end(), [](const Record* a, const Record* b) { return a->handle < b->handle; });
  return out;
}

// Turns the raw argument bytes of a builtin back into text, guided by the argument codes in
// kScriptBuiltins. The widths read here must match the encoding: one wrong width shifts every
// argument after it.
class CallPrinter : public flow::BuiltinObserver {
 public:
  void builtinRan(uint16_t id, const uint8_t* data, uint32_t size, int32_t result) override {
    const flow::ScriptBuiltin* builtin = nullptr;
    for (const flow::ScriptBuiltin& b : flow::kScriptBuiltins) {
      // An id found nowhere in the table leaves builtin null; the call then prints as "?" with no
      // arguments, but its result and effects still appear.
      if (b.id == id) builtin = &b;
    }
    std::string args;
    uint32_t pos = 0;
    for (int i = 0; builtin && i < 4; ++i) {
      const int32_t code = builtin->arguments[i];
      if (code == flow::kArgNone || code == flow::kArgNoMore) break;
      if (i) args += ", ";
      // Reads n bytes, lowest first, and moves pos past them: 2c 01 gives 44 + 256 = 300. Bytes
      // beyond size count as zero, so data that is cut short is not read past its end.
      auto take = [&](uint32_t n) {
        uint32_t value = 0;
        for (uint32_t b = 0; b < n && pos + b < size; ++b) value |= static_cast<uint32_t>(data[pos + b]) << (8 * b);
        pos += n;
        return value;
      };
      if (code == flow::kArgString || code == flow::kArgZone) {
        // A string is a 16-bit count followed by that many 16-bit units: 02 00 48 00 69 00 prints
        // as "Hi".
        const uint32_t count = take(2);
        std::u16string text;
        for (uint32_t c = 0; c < count; ++c) text.push_back(static_cast<char16_t>(take(2)));
        args += "\"" + platform::utf16ToUtf8(text) + "\"";
      } else if (code == flow::kArgFloat) {
        const uint32_t bits = take(4);
        float value;
        // Copies the four bytes as they are, since a cast would convert the number instead of
        // reading its bits. %g then prints 2.0 as 2 and 1.5 as 1.5.
        std::memcpy(&value, &bits, 4);
        char text[32];
        std::snprintf(text, sizeof text, "%g", value);
        args += text;
      } else if (code == flow::kArgNotifyState) {
        args += std::to_string(take(1));
      } else if (code == flow::kArgUnitType) {
        args += std::to_string(take(2));
      } else {
        // Every other code is taken as four bytes and shown signed, so ff ff ff ff prints as -1.
        args += std::to_string(static_cast<int32_t>(take(4)));
      }
    }
    // This line goes straight out while the builtin's effects are still queued; the flush after it
    // puts them underneath their call.
    std::cout << "call " << (builtin ? utf8(builtin->name) : "?") << "(" << args << ") -> " << result << '\n';
    flush();
  }
};

class ErrorLines : public core::ErrorReporter {
 public:
  void showReport(const char16_t* text) override {
    // Effects queued before the error are written first, so the output keeps the order in which
    // things happened.
    flush();
    std::cout << "error " << utf8(text) << '\n';
  }
};

void printEnd(int32_t result, const flow::ScriptRunFlags& flags) {
  flush();
  std::cout << "end result=" << result << " retire=" << int(flags.retire) << " return=" << int(flags.returned)
            << " wait=" << int(flags.wait) << '\n';
}

// A handle that finds no script prints nothing. After a missing file the handle is still -1, and
// the error line then stands alone.
void printScript(int32_t handle) {
  flush();
  const flow::UnitScript* script = flow::gScriptManager().findScript(handle);
  if (!script) return;
  std::cout << "script " << handle << " clauses=" << script->clauses.size() << '\n';
  for (size_t i = 0; i < script->clauses.size(); ++i) {
    const flow::ScriptClause& clause = *script->clauses[i];
    // A clause without a condition prints the word default, which tells it apart from one whose
    // condition has no bytes and prints nothing after cond=.
    std::cout << "clause " << i
              << " cond=" << (clause.hasCondition ? hex(clause.condition.data.get(), clause.condition.size) : "default")
              << " body=" << hex(clause.body.data.get(), clause.body.size) << '\n';
  }
}

int usage() {
  std::fprintf(stderr, "usage: scriptrun --game <folder> [--scripts <folder>] [--seed <n>] <commands>\n");
  return 2;
}

}  // namespace

// Gathers all the commands before running any, then runs them in order over shared state, so later
// ones see the scripts, quests and time that earlier ones left. Returns 0, 1 if a stream was not
// hex or a command was unknown, or 2 if no game folder was given or the setup failed.
int main(int argc, char** argv) {
  std::string game, scripts;
  long seed = 1;
  std::vector<std::string> commands;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    // An option counts only with a value after it. A closing "--seed" with none falls through to
    // the commands and is reported there as unknown.
    if ((option == "--game" || option == "--scripts" || option == "--seed") && i + 1 < argc) {
      const std::string value = argv[++i];
      if (option == "--game") game = value;
      else if (option == "--scripts") scripts = value;
      else seed = std::strtol(value.c_str(), nullptr, 10);
    } else if (option == "-") {
      // The lines from standard input take the place of the "-": commands given before it run
      // first and those after it run last.
      for (std::string line; std::getline(std::cin, line);) commands.push_back(line);
    } else {
      commands.push_back(option);
    }
  }
  if (game.empty()) return usage();

  platform::HeadlessSystem system;
  std::error_code error;
  const std::filesystem::path scratch = std::filesystem::temp_directory_path(error) / "scriptrun";
  // With the error argument these calls report failure instead of throwing, and a folder that
  // already exists is no error.
  std::filesystem::create_directories(scratch, error);
  // Both paths must be set before the game's file system is asked for folders: the program appears
  // to sit in the game folder, while user files go to a scratch folder under the temporary
  // directory.
  system.moduleFileName = platform::utf8ToUtf16((std::filesystem::path(game) / "velmorrow").string());
  system.documentsFolder = platform::utf8ToUtf16(scratch.string());
  system.install();
  if (!core::gGameFileSystem().findUserFolder(u"Velmorrow") || !database::gDatabase().loadDatabase()) {
    std::fprintf(stderr, "scriptrun: the database of %s did not load\n", game.c_str());
    return 2;
  }
  system.debugOutput.clear();
  // Ten channels get neighbouring seeds: with seed 1, channel 0 gets 1 and channel 9 gets 10. The
  // same seed thus gives the same draws on the next run.
  for (uint32_t channel = 0; channel < 10; ++channel)
    core::gRandomChannels().initRandomChannel(channel, static_cast<uint32_t>(seed + channel), 0, 0);

  ToolWorld world;
  CallPrinter printer;
  ErrorLines errors;
  flow::setScriptWorld(&world);
  flow::setScriptSounds(&world);
  flow::setScriptInventory(&world);
  core::setErrorReporter(&errors);
  flow::ScriptManager& manager = flow::gScriptManager();
  manager.observer = &printer;
  std::vector<int32_t> probeScripts;
  std::vector<uint8_t> stream;  // a run stream stays alive for its waits
  ToolTriggers triggers;
  ToolWeather weather;
  ToolSeams seams;
  flow::setTriggerWorld(&triggers);
  flow::setWeatherWorld(&weather);
  world::setWorldSeams(&seams);
  flow::setScriptQuests(&flow::tableScriptQuests());
  // Reads a script file from --scripts or as the game does; false when missing.
  auto readScriptFile = [&](const std::string& name, auto&& compile) {
    if (!scripts.empty()) {
      std::ifstream file(std::filesystem::path(scripts) / name, std::ios::binary);
      // An empty name, or one with ".." anywhere in it, even as in "a..b", is treated just like a
      // missing file.
      if (!file || name.empty() || name.find("..") != std::string::npos) return false;
      const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
      flow::ScriptTextTokens tokens(text.data(), text.size(), platform::utf8ToUtf16(name).c_str());
      // The compile step runs while text is still in scope, so it does not matter whether tokens
      // keeps the pointer it was given.
      compile(tokens);
      return true;
    }
    core::TextStream* opened = core::gGameFileSystem().openScriptFile(platform::utf8ToUtf16(name).c_str());
    if (!opened) return false;
    flow::TextStreamTokens tokens(*opened);
    compile(tokens);
    // Closed only after compiling, because the tokens are read from the open stream.
    opened->closeFileStream();
    return true;
  };

  int status = 0;
  for (const std::string& line : commands) {
    std::istringstream in(line);
    std::string command;
    // Blank lines and lines starting with # are skipped, so command lists can hold notes.
    if (!(in >> command) || command[0] == '#') continue;
    std::string rest;
    std::getline(in, rest);
    // Drops just the one space after the command. Spaces further on stay, so file names may
    // contain them.
    if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
    if (command == "compile") {
      flow::ScriptTextTokens tokens(rest.data(), rest.size(), u"compile");
      flow::ScriptToken first;
      core::ByteBuffer buffer(256);
      // compileBuiltinCall wants the first token already read. An empty argument yields none, and
      // the command prints fail without compiling.
      const bool ok = tokens.next(first) && flow::compileBuiltinCall(buffer, tokens, first);
      flush();
      std::cout << (ok ? "bytes=" + hex(buffer.data, buffer.size) : std::string("fail")) << '\n';
    } else if (command == "world" || command == "player") {
      // The one difference between the two commands: a player script may have default clauses.
      const bool allowDefault = command == "player";
      const std::u16string name = platform::utf8ToUtf16(rest);
      // Stays -1 when the file is missing, which keeps it out of the list that remove works
      // through.
      int32_t handle = -1;
      if (scripts.empty()) {
        handle = flow::readWorldFile(kProbe, name.c_str(), allowDefault);
      } else {
        const std::filesystem::path path = std::filesystem::path(scripts) / rest;
        std::ifstream file(path, std::ios::binary);
        if (!file || rest.empty() || rest.find("..") != std::string::npos) {
          core::showErrorBox(u"Unable to find world file");
        } else {
          const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
          flow::ScriptTextTokens tokens(text.data(), text.size(), name.c_str());
          handle = flow::compileWorldFile(kProbe, name.c_str(), tokens, allowDefault);
        }
      }
      flush();
      if (handle != -1) probeScripts.push_back(handle);
      printScript(handle);
    } else if (command == "stream") {
      // unhex appends, so the bytes of the last stream, or the part of a bad one that was read,
      // must go first.
      stream.clear();
      if (!unhex(rest, stream)) {
        std::fprintf(stderr, "scriptrun: not hex: %s\n", rest.c_str());
        status = 1;
        continue;
      }
      flow::ScriptRunFlags flags;
      const int32_t result =
          manager.runScript(flow::kNoQuest, -1, -1, stream.data(), static_cast<uint32_t>(stream.size()), flags);
      printEnd(result, flags);
    } else if (command == "run") {
      flow::ScriptRunFlags flags;
      const int32_t result = flow::runUnitScript(kProbe, std::atoi(rest.c_str()), &flags);
      printEnd(result, flags);
    } else if (command == "advance") {
      const float seconds = std::strtof(rest.c_str(), nullptr);
      // The margin of half a step rounds to whole steps: 1 second gives four, 0.3 gives one and
      // 0.1 gives none.
      for (float done = 0.0f; done + 0.125f < seconds; done += 0.25f) {
        // The time moves before the manager runs, so a sound that ends in this step is already
        // seen as ended by scripts waiting on it.
        world.now += 0.25f;
        manager.advance(0.25f);
      }
      flush();
    } else if (command == "remove") {
      for (int32_t& handle : probeScripts) flow::removeUnitScript(kProbe, handle);
      probeScripts.clear();
      flush();
      std::cout << "scripts=" << manager.scripts.count << " scripted=" << world.scripted.size() << '\n';
    } else if (command == "quests") {
      // The table is emptied before the file is looked for, so a missing file gives the error line
      // and no quests from an earlier one.
      flow::clearQuests();
      if (!readScriptFile(rest, [](flow::ScriptTokenSource& t) { flow::compileQuests(t); }))
        core::showErrorBox(u"Unable to find quest file");
      for (const flow::QuestRecord* quest : recordsByHandle<flow::QuestRecord>(flow::gQuestTable().records))
        printQuest(*quest);
    } else if (command == "stories") {
      flow::clearStories();
      if (!readScriptFile(rest, [](flow::ScriptTokenSource& t) { flow::compileStories(t); }))
        core::showErrorBox(u"Unable to find story file");
      // Runs on the newly read stories, so start= shows the starting story as it stands after the
      // reset.
      flow::resetStories();
      flush();
      for (const flow::StoryRecord* story : recordsByHandle<flow::StoryRecord>(flow::gStoryTable().records))
        std::cout << "story " << story->handle << ' ' << utf8(story->name.c_str()) << '\n';
      std::cout << "start=" << flow::gStoryTable().startingStory << '\n';
    } else if (command == "state") {
      std::istringstream words(rest);
      std::string name;
      uint32_t state = 0;
      // Words are split at spaces, so a quest name with a space cannot be given here. A missing
      // number leaves the state at 0.
      words >> name >> state;
      const int32_t handle = flow::questHandleByName(platform::utf8ToUtf16(name).c_str());
      flow::setQuestState(handle, state);
      // The record is looked up after the change, so the line shows the state the quest really
      // ended in.
      if (const flow::QuestRecord* quest = flow::questByHandle(handle)) printQuest(*quest);
      else std::cout << "quest none\n";
    } else if (command == "story") {
      flow::startStory();
      flush();
    } else if (command == "hook") {
      // A negative index means no hook has that name. It still goes through runRoomHook, and the
      // line then says none.
      const int32_t index = flow::findRoomHook(platform::utf8ToUtf16(rest).c_str());
      flow::runRoomHook(index);
      flush();
      std::cout << "hook " << (index < 0 ? std::string("none") : std::to_string(index)) << '\n';
    } else if (command == "frames") {
      std::istringstream words(rest);
      int count = 0;
      std::string paused;
      words >> count >> paused;
      gFrameDelta = 1.0f / 60.0f;
      for (int k = 0; k < count; ++k) {
        // Paused frames are counted off without touching the lists, so no list time passes.
        // Unpaused, 60 frames make one second.
        if (paused != "paused") flow::updateTriggerLists();
      }
      flush();
    } else if (command == "clock") {
      std::istringstream words(rest);
      float seconds = 0.0f, step = 0.0f;
      words >> seconds >> step;
      // A step of zero or less would never reach the end, so the clock is then shown as it stands;
      // clock with no numbers does the same.
      if (step > 0.0f) {
        gFrameDelta = step;
        // Half a step of margin rounds to the nearest count and absorbs float error: 10 seconds in
        // steps of 3 gives three updates, 9 seconds in all.
        for (float done = 0.0f; done + step * 0.5f < seconds; done += step) flow::updateWeatherClock();
      }
      const flow::WeatherClock& clock = flow::gWeatherClock();
      flush();
      std::cout << "hour=" << clock.hour << " day=" << clock.day << " phase=" << clock.moonPhase
                << " month=" << clock.month << " season=" << clock.season << " year=" << clock.year
                << " state=" << clock.weatherState << " countdown=" << clock.changeCountdown << '\n';
    } else if (command == "date") {
      // The text arrives through addNotice and waits in the queue until the flush.
      flow::describeCalendar(nullptr, 0);
      flush();
    } else if (command == "sky") {
      flow::describeSky(nullptr, 0);
      flush();
    } else if (command == "weather") {
      std::istringstream words(rest);
      int32_t state = 0, climate = 0;
      float r = 0.0f;
      std::string indoors;
      words >> state >> r >> climate >> indoors;
      flow::WeatherClock& clock = flow::gWeatherClock();
      // These values go into the shared clock and stay there, so a later clock command carries on
      // from them.
      clock.weatherState = state;
      clock.climate = climate;
      clock.outdoors = indoors == "indoors" ? 0 : 1;
      weather.lastNotice.clear();
      // Indoors no roll is made, so the line shows the same state twice and no notice.
      if (indoors != "indoors") flow::changeWeather(r);
      // Dropped, not flushed: the notice already appears on the line below through lastNotice and
      // would otherwise print twice.
      gPending.clear();
      std::cout << "state " << state << " -> " << clock.weatherState << " notice "
                << (weather.lastNotice.empty() ? std::string("none") : "\"" + weather.lastNotice + "\"") << '\n';
    } else {
      // A bad command does not stop the run. The message goes to stderr, which keeps stdout to
      // results, and the exit status becomes 1.
      std::fprintf(stderr, "scriptrun: unknown command: %s\n", line.c_str());
      status = 1;
    }
  }
  flush();
  // The observer, trigger and weather worlds, seams and error reporter are locals of main, so the
  // pointers to them are dropped before it returns. The lists and tables are emptied while their
  // worlds are still set, and the reporter goes last so that errors raised on the way still print.
  manager.observer = nullptr;
  flow::resetTriggerLists();
  flow::clearStories();
  flow::clearQuests();
  flow::setTriggerWorld(nullptr);
  flow::setWeatherWorld(nullptr);
  flow::setScriptQuests(nullptr);
  world::setWorldSeams(nullptr);
  manager.clear();
  core::setErrorReporter(nullptr);
  return status;
}
