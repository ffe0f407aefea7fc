#pragma once
// What a unit asks of the scripts: its type's world files compiled, its
// player script run, both released with it. The scripts live above the unit
// layer; the application installs them. The default compiles nothing and
// records each run as "runUnitScript script=<h> unit=<id>".
#include <cstdint>

namespace units {

class UnitScriptHooks {
 public:
  virtual ~UnitScriptHooks();
  // The script handle of the world file for the unit; -1 none.
  virtual int32_t compileUnitScript(const char16_t* fileName, int32_t unitId, bool defaultAllowed);
  virtual void runUnitScript(int32_t handle, int32_t unitId);
  // Sets the handle to -1.
  virtual void releaseUnitScript(int32_t& handle, int32_t unitId);
};

UnitScriptHooks& unitScriptHooks();
// Null restores the default; the caller keeps ownership.
void setUnitScriptHooks(UnitScriptHooks* hooks);

}  // namespace units
