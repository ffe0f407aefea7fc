/*
 * Holds the script hooks that units call through one global pointer, which starts at a built-in
 * default, so callers get a usable object before the application installs its own and after it
 * passes null.
 */
#include "units/unit_script_hooks.h"

#include "core/call_trace.h"

namespace units {

namespace {
UnitScriptHooks gDefaultHooks;
UnitScriptHooks* gHooks = &gDefaultHooks;
}  // namespace

UnitScriptHooks::~UnitScriptHooks() = default;
int32_t UnitScriptHooks::compileUnitScript(const char16_t*, int32_t, bool) { return -1; }
void UnitScriptHooks::runUnitScript(int32_t handle, int32_t unitId) {
  core::recordCallf("runUnitScript script=%d unit=%d", handle, unitId);
}
void UnitScriptHooks::releaseUnitScript(int32_t& handle, int32_t) { handle = -1; }

UnitScriptHooks& unitScriptHooks() { return *gHooks; }
void setUnitScriptHooks(UnitScriptHooks* hooks) { gHooks = hooks ? hooks : &gDefaultHooks; }

}  // namespace units
