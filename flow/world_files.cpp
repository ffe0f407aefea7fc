/*
 * Turns the text of a world file into clauses, each a compiled condition and body, and later runs
 * those clauses for a unit. The parser takes one token at a time and is either at file level or
 * inside a body; both write into one buffer, whose bytes move to the clause when a condition or a
 * body ends. A bad statement is reported and skipped, so a file with errors still yields a script
 * and a handle. At run time the clauses are tried in file order, and the handle links the unit,
 * the stored script and its waits.
 */
#include "flow/world_files.h"

#include <memory>
#include <string>
#include <vector>

#include "core/error_report.h"
#include "core/game_file_system.h"
#include "flow/script_manager.h"
#include "flow/script_services.h"
#include "units/unit.h"

namespace flow {

namespace {

// Raised before use, so the first handle is 1 and -1 stays free to mean no script.
int32_t gLastHandle = 0;

// Moves the bytes out of the buffer. A body that follows a condition starts without a reset, so it
// relies on the buffer being empty after this.
ScriptStream takeStream(core::ByteBuffer& buffer) {
  ScriptStream stream;
  stream.data = core::takeByteBufferData(buffer, &stream.size);
  return stream;
}

// 0 means the token is no comparison, which compileCondition takes as a syntax error.
uint16_t comparisonToken(const ScriptToken& token) {
  if (token.type != core::kTokenKeyword) return 0;
  switch (token.id) {
    case kWordEqual: return 32;
    case kWordNotEqual: return 33;
    case kWordLess: return 34;
    case kWordLessEqual: return 35;
    case kWordGreater: return 36;
    case kWordGreaterEqual: return 37;
    default: return 0;
  }
}

class WorldFileParser {
 public:
  WorldFileParser(ScriptTokenSource& tokens, const char16_t* fileName, UnitScript& script, bool defaultAllowed)
      : tokens_(tokens), fileName_(fileName), script_(script), defaultAllowed_(defaultAllowed) {}

  void parse() {
    ScriptToken token;
    while (tokens_.next(token)) {
      if (inBody_) bodyToken(token);
      else fileToken(token);
    }
  }

 private:
  struct Nested {
    // Offset of the 16-bit length written after the if token; bodyStart is the offset just past
    // the condition, where the counted bytes begin.
    uint32_t placeholder;
    uint32_t bodyStart;
  };

  void parseError() {
    core::showErrorBox(u"Error parsing %s file.  Invalid line %ld", fileName_, static_cast<long>(tokens_.line()));
  }

  // Skips to the next ";" (each skipped token reported), then goes on with
  // statements; from file level they form a body for the clause opened last.
  void recover(bool fileLevel) {
    ScriptToken token;
    while (tokens_.next(token)) {
      if (token.isKeyword(kWordSemicolon)) {
        if (fileLevel) {
          resetBuffer();
          // With no clause yet the target is null: the body is still parsed up to its brace, then
          // its bytes are dropped.
          target_ = script_.clauses.empty() ? nullptr : script_.clauses.back().get();
          inBody_ = true;
        }
        return;
      }
      parseError();
    }
  }

  // The nested entries are offsets into the buffer, so the two must be cleared together.
  void resetBuffer() {
    buffer_.size = 0;
    nested_.clear();
  }

  // operand [comparison operand] ")": written with the closing 0xFFFF.
  bool compileCondition() {
    ScriptToken token;
    // Operands and comparison are written in source order: (3 < 5) gives the integer token and 3,
    // then 34, the integer token and 5, and the end token, 16 bytes in all. After the second
    // operand only the closing bracket is accepted.
    for (int operand = 0; operand < 2; ++operand) {
      if (!tokens_.next(token) || !compileOperand(token)) return false;
      if (!tokens_.next(token)) return false;
      if (token.isKeyword(kWordClose)) break;
      const uint16_t comparison = operand == 0 ? comparisonToken(token) : 0;
      if (!comparison) return false;
      core::writeByteBufferU16(buffer_, comparison);
      if (operand == 1) return false;
    }
    if (!token.isKeyword(kWordClose)) return false;
    core::writeByteBufferU16(buffer_, kTokenEnd);
    return true;
  }

  bool compileOperand(const ScriptToken& token) {
    if (token.type == core::kTokenInteger) return writeLiteral(token, false);
    if (token.type == core::kTokenFloat) return writeLiteral(token, true);
    if (token.type == core::kTokenWord) return compileBuiltinCall(buffer_, tokens_, token);
    return false;
  }

  // The text is parsed before anything is written, so a bad number adds no bytes. Both kinds take
  // a 16-bit token and four bytes of value.
  bool writeLiteral(const ScriptToken& token, bool isFloat) {
    if (isFloat) {
      float value = 0.0f;
      if (!parseScriptFloat(token.text, value)) return false;
      core::writeByteBufferU16(buffer_, kTokenFloatLiteral);
      core::writeByteBufferFloat(buffer_, value);
    } else {
      int32_t value = 0;
      if (!parseScriptInteger(token.text, value)) return false;
      core::writeByteBufferU16(buffer_, kTokenIntegerLiteral);
      core::writeByteBufferU32(buffer_, static_cast<uint32_t>(value));
    }
    return true;
  }

  void fileToken(const ScriptToken& token) {
    ScriptToken next;
    if (token.isKeyword(kWordIf)) {
      // The clause is added before its condition is checked, so a broken one keeps its place in
      // the list and the body found by recover has a clause to go to.
      script_.clauses.push_back(std::make_unique<ScriptClause>());
      ScriptClause& clause = *script_.clauses.back();
      clause.hasCondition = true;
      target_ = &clause;
      resetBuffer();
      const bool ok = tokens_.next(next) && next.isKeyword(kWordOpen) && compileCondition();
      // Drops a half-written condition, so that the next line leaves just the end token in it.
      if (!ok) buffer_.size = 0;
      if (buffer_.size == 0) core::writeByteBufferU16(buffer_, kTokenEnd);  // never holds
      clause.condition = takeStream(buffer_);
      if (ok && tokens_.next(next) && next.isKeyword(kWordBraceOpen)) {
        inBody_ = true;
        return;
      }
    } else if (token.isKeyword(kWordDefault)) {
      if (!defaultAllowed_) {
        core::showErrorBox(u"Error '%s' has invalid default clause.  Invalid line %ld", fileName_,
                           static_cast<long>(tokens_.line()));
        recover(true);
        return;
      }
      script_.clauses.push_back(std::make_unique<ScriptClause>());
      target_ = script_.clauses.back().get();
      resetBuffer();
      if (tokens_.next(next) && next.isKeyword(kWordBraceOpen)) {
        inBody_ = true;
        return;
      }
    }
    parseError();
    recover(true);
  }

  void bodyToken(const ScriptToken& token) {
    // Remembered so that a failed statement can be cut off again, whatever part of it was already
    // written.
    const uint32_t start = buffer_.size;
    ScriptToken next;
    if (token.isKeyword(kWordBraceClose)) {
      if (!nested_.empty()) {
        const Nested nested = nested_.back();
        nested_.pop_back();
        // Counts only the bytes after the condition: a body starting at offset 20 and ending at 50
        // stores 30. The slot has 16 bits, hence the limit of 65535.
        const uint32_t length = buffer_.size - nested.bodyStart;
        if (length > 0xFFFF) {
          buffer_.size = nested.placeholder - 2;  // a body too long to jump goes whole
          parseError();
          return;
        }
        core::patchByteBufferU16(buffer_, nested.placeholder, static_cast<uint16_t>(length));
        return;
      }
      // No nested block is open, so this brace ends the clause's own body and the parser returns
      // to file level.
      core::writeByteBufferU16(buffer_, kTokenEnd);
      if (target_) target_->body = takeStream(buffer_);
      resetBuffer();
      inBody_ = false;
      return;
    }
    bool ok = false;
    if (token.isKeyword(kWordIf)) {
      core::writeByteBufferU16(buffer_, kTokenIf);
      const uint32_t placeholder = buffer_.size;
      // The length is not known until the closing brace, so a zero holds its place and is patched
      // then.
      core::writeByteBufferU16(buffer_, 0);
      ok = tokens_.next(next) && next.isKeyword(kWordOpen) && compileCondition() && tokens_.next(next) &&
           next.isKeyword(kWordBraceOpen);
      // Pushed only once the opening brace is read; a failed if must leave no entry, as its bytes
      // are cut off below.
      if (ok) nested_.push_back({placeholder, buffer_.size});
    } else if (token.type == core::kTokenWord) {
      ok = compileBuiltinCall(buffer_, tokens_, token) && tokens_.next(next) && next.isKeyword(kWordSemicolon);
    }
    if (ok) return;
    buffer_.size = start;  // the failed statement leaves no bytes
    parseError();
    // The ";" that ended the failure ends the statement too.
    if (!next.isKeyword(kWordSemicolon)) recover(false);
  }

  ScriptTokenSource& tokens_;
  const char16_t* fileName_;
  UnitScript& script_;
  bool defaultAllowed_;
  bool inBody_ = false;
  ScriptClause* target_ = nullptr;
  core::ByteBuffer buffer_{256};
  std::vector<Nested> nested_;
};

}  // namespace

int32_t lastScriptHandle() { return gLastHandle; }

int32_t compileWorldFile(int32_t unitId, const char16_t* fileName, ScriptTokenSource& tokens, bool defaultAllowed) {
  auto script = std::make_unique<UnitScript>();
  script->handle = ++gLastHandle;
  // The manager takes the pointer, but the object itself does not move, so the parser can go on
  // filling it through this reference.
  UnitScript& record = *script;
  gScriptManager().addScript(std::move(script));
  WorldFileParser(tokens, fileName ? fileName : u"", record, defaultAllowed).parse();
  // A unit id of -1 compiles the script without listing any unit as scripted.
  if (unitId != -1) scriptWorld().addScriptedUnit(unitId);
  return record.handle;
}

int32_t readWorldFile(int32_t unitId, const char16_t* fileName, bool defaultAllowed) {
  // A null or empty name ends in the same error as a file that cannot be opened.
  core::TextStream* stream = fileName && *fileName ? core::gGameFileSystem().openScriptFile(fileName) : nullptr;
  if (!stream) {
    core::showErrorBox(u"Unable to find world file");
    return -1;
  }
  TextStreamTokens tokens(*stream);
  const int32_t handle = compileWorldFile(unitId, fileName, tokens, defaultAllowed);
  // The token source reads from the stream, so it is closed only after the whole file is compiled.
  stream->closeFileStream();
  return handle;
}

int32_t runUnitScript(int32_t unitId, int32_t scriptHandle, ScriptRunFlags* gathered) {
  ScriptManager& manager = gScriptManager();
  // A unit still waiting in this script starts no new pass and gets 0.
  if (manager.isWaiting(scriptHandle, unitId)) return 0;
  UnitScript* script = manager.findScript(scriptHandle);
  if (!script) return 0;
  manager.currentUnit = unitId;
  int32_t result = 0;
  bool ran = false;
  for (size_t i = 0; i < script->clauses.size(); ++i) {
    ScriptClause& clause = *script->clauses[i];
    // The mark lives in the script, not in the pass, so a retired clause is skipped in later runs
    // too.
    if (clause.retired) continue;
    const int32_t index = static_cast<int32_t>(i);
    if (!clause.hasCondition) {
      // A clause without a condition runs only if no earlier one ran in this pass; otherwise the
      // walk ends here and later clauses are not tried.
      if (ran) break;
    } else {
      // The result is overwritten by conditions as well as bodies: if a body gives 5 and the next
      // condition then fails, and nothing else runs, the function returns 0.
      result = manager.runCondition(scriptHandle, index, clause.condition.data.get(), clause.condition.size);
      if (result == 0) continue;
    }
    ScriptRunFlags flags;
    result = manager.runScript(kNoQuest, scriptHandle, index, clause.body.data.get(), clause.body.size, flags);
    if (flags.retire) clause.retired = 1;
    if (gathered) {
      gathered->retire |= flags.retire;
      gathered->returned |= flags.returned;
      gathered->wait |= flags.wait;
    }
    ran = true;
    // Only the returned flag ends the pass; otherwise the following clauses are still tried.
    if (flags.returned) break;
  }
  manager.currentUnit = -1;
  return result;
}

int32_t runPlayerScript(const units::Unit& unit) {
  return unit.scripts.playerScript != -1 ? runUnitScript(unit.unitId, unit.scripts.playerScript) : 0;
}

int32_t runWorldScript(const units::Unit& unit) {
  return unit.scripts.worldScript != -1 ? runUnitScript(unit.unitId, unit.scripts.worldScript) : 0;
}

void removeUnitScript(int32_t unitId, int32_t& scriptHandle) {
  ScriptManager& manager = gScriptManager();
  // An unknown handle is left as it is, and the unit stays listed as scripted.
  if (scriptHandle == -1 || !manager.findScript(scriptHandle)) return;
  manager.dropWaits(scriptHandle, unitId);
  manager.eraseScript(scriptHandle);
  scriptHandle = -1;
  if (unitId != -1) scriptWorld().removeScriptedUnit(unitId);
}

}  // namespace flow
