#pragma once
// World files: the guarded clauses of a unit type's world and player
// scripts, compiled into unit scripts the script manager owns.
#include <cstdint>

#include "flow/script_language.h"
#include "flow/script_manager.h"

namespace units {
class Unit;
}

namespace flow {

// Compiles the world file from the "Scripts" folder; the new script handle,
// or -1 when the file cannot be found.
int32_t readWorldFile(int32_t unitId, const char16_t* fileName, bool defaultAllowed);
// The same over tokens already opened; `fileName` names the file in errors.
int32_t compileWorldFile(int32_t unitId, const char16_t* fileName, ScriptTokenSource& tokens, bool defaultAllowed);

// Runs the unit script's clauses for the unit; the result of the last stream run.
// With `flags`, the flags of every body run are gathered there.
int32_t runUnitScript(int32_t unitId, int32_t scriptHandle, ScriptRunFlags* flags = nullptr);
int32_t runPlayerScript(const units::Unit& unit);
int32_t runWorldScript(const units::Unit& unit);
// Frees the script, drops the unit's waits on it and sets the handle to -1.
void removeUnitScript(int32_t unitId, int32_t& scriptHandle);

// The last script handle given out.
int32_t lastScriptHandle();

}  // namespace flow
