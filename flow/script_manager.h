#pragma once
// The one owner of compiled unit scripts and runner of token streams: the
// interpreter, the builtins and the records a wait leaves behind.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/hash_table.h"

namespace flow {

// An owned compiled stream.
struct ScriptStream {
  std::unique_ptr<uint8_t[]> data;
  uint32_t size = 0;
};

struct ScriptClause {
  uint8_t retired = 0;
  bool hasCondition = false;  // a default clause has none
  ScriptStream condition;
  ScriptStream body;
};

struct UnitScript {
  int32_t handle = -1;
  std::vector<std::unique_ptr<ScriptClause>> clauses;
};

inline constexpr uint32_t kNoResume = 0xFFFFFFFFu;

struct WaitingRecord {
  int32_t scriptHandle = -1;
  int32_t clauseIndex = -1;
  uint32_t resumePosition = kNoResume;  // in the clause's body
  int32_t unitId = -1;
  uint8_t waitingOnSound = 0;
  int32_t soundHandle = -1;
  uint8_t finished = 0;
};

struct ScriptRunFlags {
  uint8_t retire = 0;
  uint8_t returned = 0;
  uint8_t wait = 0;
};

// The quest a quest script belongs to, where "this" names it; -1 none.
inline constexpr int32_t kNoQuest = -1;
inline constexpr float kWaitCheckSeconds = 2.0f;
inline constexpr float kScriptEpsilon = 1.1920929e-7f;

// Told of every builtin run, with its argument bytes (tools and traces).
class BuiltinObserver {
 public:
  virtual ~BuiltinObserver() = default;
  virtual void builtinRan(uint16_t id, const uint8_t* arguments, uint32_t size, int32_t result) = 0;
};

class ScriptManager {
 public:
  float countdown = kWaitCheckSeconds;
  int32_t currentUnit = -1;
  core::HashTable scripts;  // UnitScript* by handle
  std::vector<int32_t> playSounds;
  std::vector<WaitingRecord> waiting;

  ScriptManager() = default;
  ScriptManager(const ScriptManager&) = delete;
  ScriptManager& operator=(const ScriptManager&) = delete;
  ~ScriptManager();

  // Runs the stream from `start`; the result of the last builtin called (0 none).
  int32_t runScript(int32_t quest, int32_t scriptHandle, int32_t clauseIndex, const uint8_t* stream, uint32_t size,
                    ScriptRunFlags& flags, uint32_t start = 0);
  // A clause condition stream (operand [comparison operand] 0xFFFF): 1 when it holds.
  int32_t runCondition(int32_t scriptHandle, int32_t clauseIndex, const uint8_t* stream, uint32_t size);

  UnitScript* findScript(int32_t handle) const;
  void addScript(std::unique_ptr<UnitScript> script);
  // Takes the script out of the table and frees it; false when not registered.
  bool eraseScript(int32_t handle);
  bool isWaiting(int32_t scriptHandle, int32_t unitId) const;
  // Drops the unit's waiting records and releases their sounds.
  void dropWaits(int32_t scriptHandle, int32_t unitId);

  // Game time passes: every 2.0 s records whose sound ended run on and go,
  // and ended `play` sounds are released.
  void advance(float seconds);
  // Frees every script, record and sound (program exit and tests).
  void clear();

  BuiltinObserver* observer = nullptr;

 private:
  struct Reader;
  int32_t executeBuiltin(int32_t quest, int32_t scriptHandle, int32_t clauseIndex, uint16_t id, Reader& reader,
                         ScriptRunFlags& flags);
  bool evaluateCondition(int32_t quest, int32_t scriptHandle, int32_t clauseIndex, Reader& reader,
                         ScriptRunFlags& flags, bool& holds);
  void resumeWaits();

  bool inCondition_ = false;
};

ScriptManager& gScriptManager();

}  // namespace flow
