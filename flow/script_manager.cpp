/*
 * Interprets compiled token streams and keeps track of runs that pause on a sound. runScript walks
 * the tokens of a clause body, evaluateCondition reads the operand form used by clause conditions
 * and by the if token, and both hand builtin ids to executeBuiltin, which calls the services. A
 * waiting builtin stores the position behind its arguments in a WaitingRecord and ends the run;
 * advance later has resumeWaits continue the body from there. currentUnit is shared state that
 * must be set before a run, because wait records and the notify builtin take their unit from it.
 */
#include "flow/script_manager.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "flow/script_language.h"
#include "flow/script_services.h"

namespace flow {

// Reads a stream without ever passing its end: a short read marks the
// reader failed and gives 0.
struct ScriptManager::Reader {
  const uint8_t* data;
  uint32_t size;
  uint32_t pos;
  bool failed = false;

  // The test of pos against size is needed as well: with pos beyond size the unsigned subtraction
  // would wrap to a huge count and pass.
  bool has(uint32_t n) const { return !failed && size - pos >= n && pos <= size; }
  uint16_t u16() {
    if (!has(2)) return fail(), 0;
    uint16_t v;
    // Copied with memcpy because a value can start at any byte offset, for example right after a
    // u8 argument.
    std::memcpy(&v, data + pos, 2);
    pos += 2;
    return v;
  }
  uint32_t u32() {
    if (!has(4)) return fail(), 0;
    uint32_t v;
    std::memcpy(&v, data + pos, 4);
    pos += 4;
    return v;
  }
  float f32() {
    const uint32_t bits = u32();
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
  }
  uint8_t u8() {
    if (!has(1)) return fail(), 0;
    return data[pos++];
  }
  // A text is a 16-bit count followed by that many 16-bit units, without a terminator: three
  // characters take 2 + 6 = 8 bytes. The count is checked against the rest of the stream before
  // the string is sized.
  std::u16string text() {
    const uint16_t count = u16();
    std::u16string out;
    if (failed || !has(2u * count)) {
      fail();
      return out;
    }
    out.resize(count);
    std::memcpy(out.data(), data + pos, 2u * count);
    pos += 2u * count;
    return out;
  }
  void fail() { failed = true; }
};

namespace {

struct Operand {
  bool isFloat = false;
  int32_t integer = 0;
  float real = 0.0f;
  float asFloat() const { return isFloat ? real : static_cast<float>(integer); }
};

// One float operand is enough to compare both as floats. Equality then allows a difference below
// kScriptEpsilon, an absolute bound, so for two values of 1 or more it amounts to exact equality.
bool compare(uint16_t op, const Operand& a, const Operand& b) {
  if (a.isFloat || b.isFloat) {
    const float x = a.asFloat(), y = b.asFloat();
    switch (op) {
      case 32: return std::fabs(x - y) < kScriptEpsilon;
      case 33: return std::fabs(x - y) > kScriptEpsilon;
      case 34: return x < y;
      case 35: return x <= y;
      case 36: return x > y;
      case 37: return x >= y;
      default: return false;
    }
  }
  const int32_t x = a.integer, y = b.integer;
  switch (op) {
    case 32: return x == y;
    case 33: return x != y;
    case 34: return x < y;
    case 35: return x <= y;
    case 36: return x > y;
    case 37: return x >= y;
    default: return false;
  }
}

// "<prefix><n><suffix>" in place, with no allocation and no printf.
struct Formatted {
  // The longest text built here is 12 + 11 + 18 = 41 units plus the terminator, for an experience
  // amount of -2147483648. Nothing checks the bound, so longer prefixes or suffixes must be
  // measured against it.
  char16_t text[96];
  Formatted(const char* prefix, long value, const char* suffix) {
    int n = 0;
    for (const char* p = prefix; *p; ++p) text[n++] = static_cast<unsigned char>(*p);
    char digits[24];
    int d = 0;
    // Negated as unsigned, since the smallest long has no positive counterpart and negating it as
    // signed would overflow.
    unsigned long magnitude = value < 0 ? 0ul - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    // The loop runs at least once so that 0 gives a digit. Digits come out lowest first: 120 is
    // stored as 0, 2, 1 and copied back in reverse.
    do {
      digits[d++] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude);
    if (value < 0) text[n++] = u'-';
    while (d) text[n++] = static_cast<unsigned char>(digits[--d]);
    for (const char* p = suffix; *p; ++p) text[n++] = static_cast<unsigned char>(*p);
    text[n] = 0;
  }
};

}  // namespace

// clear() calls scriptSounds() for each sound still held, so an installed sound service must
// outlive the manager, or the manager must be cleared before the service goes.
ScriptManager::~ScriptManager() { clear(); }

ScriptManager& gScriptManager() {
  static ScriptManager manager;
  return manager;
}

UnitScript* ScriptManager::findScript(int32_t handle) const {
  return core::hashTableGetPointer<UnitScript>(scripts, static_cast<uint32_t>(handle));
}

// The table holds a raw pointer from here on, and eraseScript is what deletes it. The key is read
// first because release() empties the unique_ptr; the script must not be null.
void ScriptManager::addScript(std::unique_ptr<UnitScript> script) {
  const uint32_t key = static_cast<uint32_t>(script->handle);
  core::hashTableInsert(scripts, key, script.release());
}

bool ScriptManager::eraseScript(int32_t handle) {
  UnitScript* script = findScript(handle);
  if (!script) return false;
  core::hashTableRemove(scripts, static_cast<uint32_t>(handle));
  delete script;
  return true;
}

bool ScriptManager::isWaiting(int32_t scriptHandle, int32_t unitId) const {
  for (const WaitingRecord& record : waiting) {
    if (record.scriptHandle == scriptHandle && record.unitId == unitId) return true;
  }
  return false;
}

void ScriptManager::dropWaits(int32_t scriptHandle, int32_t unitId) {
  for (size_t i = 0; i < waiting.size();) {
    if (waiting[i].scriptHandle == scriptHandle && waiting[i].unitId == unitId) {
      if (waiting[i].soundHandle >= 0) scriptSounds().releaseSound(waiting[i].soundHandle);
      // The next record moves into slot i, so i advances only when nothing was erased.
      waiting.erase(waiting.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
}

void ScriptManager::clear() {
  for (;;) {
    core::HashTableCursor* cursor = core::hashTableFirst(scripts);
    if (!cursor || !cursor->iterNode) {
      core::endHashTableIteration(scripts);
      break;
    }
    // The key is copied and the iteration ended before the erase, which takes away the very node
    // the cursor stands on. Each round therefore starts again at the first entry.
    const uint32_t key = cursor->iterNode->key;
    core::endHashTableIteration(scripts);
    eraseScript(static_cast<int32_t>(key));
  }
  for (const WaitingRecord& record : waiting) {
    if (record.soundHandle >= 0) scriptSounds().releaseSound(record.soundHandle);
  }
  for (int32_t sound : playSounds) scriptSounds().releaseSound(sound);
  waiting.clear();
  playSounds.clear();
  currentUnit = -1;
  countdown = kWaitCheckSeconds;
}

// Runs one builtin whose id has already been read. Arguments are read in full before a service is
// asked for anything, so a short stream causes no half-done action and the reader otherwise stands
// on the next token.
int32_t ScriptManager::executeBuiltin(int32_t quest, int32_t scriptHandle, int32_t clauseIndex, uint16_t id,
                                      Reader& reader, ScriptRunFlags& flags) {
  ScriptWorld& world = scriptWorld();
  ScriptQuests& quests = scriptQuests();
  auto questArgument = [&]() -> int32_t {
    const uint32_t handle = reader.u32();
    // In a run without a quest this yields kNoQuest, which questState answers with -1 like any
    // handle that names no quest.
    return handle == kThisQuest ? quest : static_cast<int32_t>(handle);
  };
  auto wait = [&](const std::u16string& sound) {
    WaitingRecord record;
    record.scriptHandle = scriptHandle;
    record.clauseIndex = clauseIndex;
    // The reader is already behind the sound name, so the run resumes at the following token.
    // runCondition reads a different stream, where the position would mean nothing in the clause
    // body; its waits are marked as not resumable.
    record.resumePosition = inCondition_ ? kNoResume : reader.pos;
    record.unitId = currentUnit;
    record.waitingOnSound = 1;
    // A sound that cannot be played leaves -1 in the record, which resumeWaits treats as ended at
    // its next check.
    record.soundHandle = scriptSounds().playSound(sound.c_str(), 1.0f);
    waiting.push_back(record);
    flags.wait = 1;
  };
  switch (id) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6: {
      const int32_t q = questArgument();
      if (reader.failed || quests.questState(q) < 0) return 0;  // no quest record: nothing happens
      // For these six builtins the id itself is the new state.
      quests.setQuestState(q, id);
      return 1;
    }
    case 7:
    case 8:
    case 9:
    case 10:
    case 11: {
      const int32_t q = questArgument();
      if (reader.failed) return 0;
      // Ids 7..11 ask for states 2..6: id 9 gives 1 only when the quest is in state 4. An unknown
      // quest has state -1 and matches none of them.
      return quests.questState(q) == id - 5 ? 1 : 0;
    }
    case 12:
    case 13:
    case 14:
    case 15: {
      const int32_t n = static_cast<int32_t>(reader.u32());
      if (reader.failed) return 0;
      const int32_t player = world.playerUnitId();
      if (id == 12) {
        world.sendExperience(player, n);
        world.showText(Formatted("You recieve ", n, " experience points").text);
      } else if (id == 13) {
        world.addMasteryPoints(player, n);
      } else if (id == 14) {
        world.addTalentPoints(player, n);
      } else {
        scriptInventory().addGold(player, n);
        world.showText(Formatted("You recieve ", n, " gold").text);
      }
      return 0;
    }
    case 16: {
      // The unit type is a 16-bit argument, unlike the 32-bit amounts above; reading the wrong
      // width would shift all tokens after it.
      const uint16_t type = reader.u16();
      if (!reader.failed) world.giveUnit(type, world.playerUnitId());
      return 0;
    }
    case 17:
      world.rejuvenate(world.playerUnitId());
      world.showText(u"You feel rejuvenated!");
      return 0;
    case 18: {
      const int32_t q = questArgument();
      const std::u16string text = reader.text();
      if (reader.failed || quests.questState(q) < 0) return 0;
      quests.appendQuestTask(q, text.c_str());
      return 0;
    }
    // The text has to be read even though it is not used, or its bytes would be taken for tokens.
    case 19:
    case 27: reader.text(); return 0;
    case 20: {
      const int32_t q = questArgument();
      if (reader.failed || quests.questState(q) < 0) return 0;
      quests.setQuestState(q, 3);
      quests.addQuestToPanel(q);
      return 0;
    }
    case 21: {
      // The state byte is consumed before the unit is looked at, so the stream stays in step when
      // no unit is current.
      const uint8_t state = reader.u8();
      if (!reader.failed && currentUnit != -1) world.setNotifyState(currentUnit, state);
      return 0;
    }
    case 22: return 0;
    case 23:
      reader.text();
      if (!reader.failed) flags.wait = 1;
      return 0;
    case 24: {
      const std::u16string sound = reader.text();
      if (reader.failed) return 0;
      const int32_t handle = scriptSounds().playSound(sound.c_str(), 1.0f);
      // Only sounds that really play are kept; resumeWaits releases them once they end. The run
      // goes on without waiting for them.
      if (handle >= 0) playSounds.push_back(handle);
      return 0;
    }
    case 25: {
      const std::u16string sound = reader.text();
      if (!reader.failed) wait(sound);
      return 0;
    }
    case 26: {
      const std::u16string a = reader.text();
      // Both names are read before the draw, so the recorded resume position lies behind the
      // second one whichever sound is chosen.
      const std::u16string b = reader.text();
      if (reader.failed) return 0;
      wait(world.scriptDraw() < 0.5f ? a : b);
      return 0;
    }
    case 28:
    case 29: {
      const std::u16string zone = reader.text();
      if (reader.failed) return 0;
      // Id 28 asks for the dead monsters and id 29 for the live ones.
      return world.zoneMonsterCount(zone.c_str(), id == 28);
    }
    default: return 0;
  }
}

// The return value tells whether the stream was well formed, and holds carries the answer. The
// tokens 40, 5, 36, 40, 3, 0xFFFF mean 5 > 3 and set holds to true, leaving the reader just behind
// the end mark. On failure holds is not written.
bool ScriptManager::evaluateCondition(int32_t quest, int32_t scriptHandle, int32_t clauseIndex, Reader& reader,
                                      ScriptRunFlags& flags, bool& holds) {
  auto operand = [&](Operand& out) {
    const uint16_t token = reader.u16();
    if (reader.failed) return false;
    if (token == kTokenIntegerLiteral) {
      out.integer = static_cast<int32_t>(reader.u32());
    } else if (token == kTokenFloatLiteral) {
      out.isFloat = true;
      out.real = reader.f32();
    } else if (token >= 1 && token <= 29) {
      ScriptRunFlags inner;
      const uint32_t from = reader.pos;
      out.integer = executeBuiltin(quest, scriptHandle, clauseIndex, token, reader, inner);
      // The observer gets the argument bytes alone: from was taken after the builtin's id had been
      // read.
      if (observer && !reader.failed) observer->builtinRan(token, reader.data + from, reader.pos - from, out.integer);
      if (inner.wait) flags.wait = 1;
    } else {
      return false;
    }
    return !reader.failed;
  };
  Operand left;
  if (!operand(left)) return false;
  const uint16_t next = reader.u16();
  if (reader.failed) return false;
  if (next == kTokenEnd) {
    // Without a comparison any nonzero result holds, a negative one included.
    holds = left.isFloat ? std::fabs(left.real) > kScriptEpsilon : left.integer != 0;
    return true;
  }
  Operand right;
  if (!operand(right)) return false;
  if (reader.u16() != kTokenEnd || reader.failed) return false;
  // A token outside 32..37 in the operator's place makes the condition false but is not an error,
  // so a surrounding script continues.
  holds = next >= kTokenCompareEqual && next <= kTokenCompareLast && compare(next, left, right);
  return true;
}

int32_t ScriptManager::runCondition(int32_t scriptHandle, int32_t clauseIndex, const uint8_t* stream, uint32_t size) {
  Reader reader{stream, size, 0};
  ScriptRunFlags flags;
  bool holds = false;
  // Set only around this evaluation, so that a builtin that waits leaves a record with kNoResume.
  // The local flags are dropped: waiting does not change the answer.
  inCondition_ = true;
  const bool ok = stream && evaluateCondition(kNoQuest, scriptHandle, clauseIndex, reader, flags, holds);
  inCondition_ = false;
  return ok && holds ? 1 : 0;
}

// A malformed stream, or one that runs out before an end or return token, gives 0 whatever earlier
// builtins returned. Actions already taken are not undone.
int32_t ScriptManager::runScript(int32_t quest, int32_t scriptHandle, int32_t clauseIndex, const uint8_t* stream,
                                 uint32_t size, ScriptRunFlags& flags, uint32_t start) {
  // Cleared on every entry, so the caller sees the flags of this run only, also after a resume.
  flags = ScriptRunFlags{};
  if (!stream || start > size) return 0;
  Reader reader{stream, size, start};
  int32_t result = 0;
  for (;;) {
    const uint16_t token = reader.u16();
    if (reader.failed) return 0;
    if (token >= 1 && token <= 29) {
      const uint32_t from = reader.pos;
      result = executeBuiltin(quest, scriptHandle, clauseIndex, token, reader, flags);
      if (reader.failed) return 0;
      // Reported before the wait test, so a builtin that pauses the run is seen too.
      if (observer) observer->builtinRan(token, stream + from, reader.pos - from, result);
      if (flags.wait) return result;
    } else if (token == kTokenRetire) {
      // Retiring does not stop the run; the tokens behind it are still executed, and the caller
      // acts on the flag.
      flags.retire = 1;
    } else if (token == kTokenReturn) {
      flags.returned = 1;
      return result;
    } else if (token == kTokenEnd) {
      return result;
    } else if (token == kTokenIf) {
      // The 16-bit value is the body's length: a false condition jumps it.
      const uint16_t bodyLength = reader.u16();
      bool holds = false;
      if (!evaluateCondition(quest, scriptHandle, clauseIndex, reader, flags, holds)) return 0;
      if (flags.wait) return result;
      if (!holds) {
        // The length counts from behind the condition's end mark: with the reader at 30 and a body
        // of 12 bytes the run goes on at 42. A true condition simply falls through into the body,
        // which needs no end mark of its own.
        if (!reader.has(bodyLength)) return 0;
        reader.pos += bodyLength;
      }
    } else {
      return 0;
    }
  }
}

void ScriptManager::resumeWaits() {
  // Runs may add records: only those present now are looked at.
  std::vector<WaitingRecord> due;
  for (size_t i = 0; i < waiting.size();) {
    const WaitingRecord& record = waiting[i];
    if (record.soundHandle < 0 || scriptSounds().soundEnded(record.soundHandle)) {
      // Copied before the erase, because record refers into the vector.
      due.push_back(record);
      waiting.erase(waiting.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
  for (const WaitingRecord& record : due) {
    // Released before the checks below, so the sound is let go even when its script has been
    // erased meanwhile.
    if (record.soundHandle >= 0) scriptSounds().releaseSound(record.soundHandle);
    UnitScript* script = findScript(record.scriptHandle);
    if (!script || record.resumePosition == kNoResume || record.clauseIndex < 0 ||
        static_cast<size_t>(record.clauseIndex) >= script->clauses.size())
      continue;
    ScriptClause& clause = *script->clauses[static_cast<size_t>(record.clauseIndex)];
    // The resumed body must act on the unit that started the wait, and the caller's unit is put
    // back afterwards.
    const int32_t saved = currentUnit;
    currentUnit = record.unitId;
    ScriptRunFlags flags;
    runScript(kNoQuest, record.scriptHandle, record.clauseIndex, clause.body.data.get(), clause.body.size, flags,
              record.resumePosition);
    if (flags.retire) clause.retired = 1;
    currentUnit = saved;
  }
  for (size_t i = 0; i < playSounds.size();) {
    if (scriptSounds().soundEnded(playSounds[i])) {
      scriptSounds().releaseSound(playSounds[i]);
      playSounds.erase(playSounds.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
}

void ScriptManager::advance(float seconds) {
  // Written as a negated test so that NaN is turned away as well.
  if (!(seconds > 0.0f)) return;
  countdown -= seconds;
  // A long step makes several checks and keeps the remainder: 5 seconds on a countdown of 2 give
  // -3, then -1 and 1 after two checks.
  while (countdown <= 0.0f) {
    countdown += kWaitCheckSeconds;
    resumeWaits();
  }
}

}  // namespace flow
