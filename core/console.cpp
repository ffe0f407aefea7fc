/*
 * Turns a line of text into a call of a command's handler: the name is looked up in the command
 * table without regard to case, the bracketed list is parsed against the declared types, and the
 * handler runs once the counts agree. executeConsoleLine drives this and, when validating, stops
 * short of the call and hands the values back. Console files feed their lines through the same
 * path, the game's file before the user's, so the user's lines act last. The table is shared
 * state: the registered commands unless another table has been set.
 */
#include "core/console.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <limits>

#include "core/console_commands.h"
#include "core/console_file.h"
#include "core/error_report.h"
#include "core/format_string.h"
#include "core/text_helpers.h"

namespace core {

namespace {

constexpr size_t kTextMax = 1024;  // names, strings and numbers: at most 1023 units

// A view, not a copy: the array behind it must stay alive for as long as the table is set.
std::span<const ConsoleCommand> activeTable;
bool tableSet = false;

bool isBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f'; }

const char16_t* skipBlanks(const char16_t* p) {
  while (isBlank(*p)) ++p;
  return p;
}

// A message for the caller's buffer when there is one, else the error box.
void report(char16_t* buffer, size_t size, const char16_t* format, ...) {
  char16_t text[2048];
  va_list args;
  va_start(args, format);
  if (buffer && size > 0) {
    formatStringV(buffer, size, format, args);
  } else {
    formatStringV(text, 2048, format, args);
    // Goes in as an argument of "%s", so a percent sign in the finished text is not read as a
    // format again.
    core::showErrorBox(u"%s", text);
  }
  va_end(args);
}

// The first match in table order wins, so of two commands with the same name the earlier one
// answers. Entries with a null name are passed over.
const ConsoleCommand* findCommand(const char16_t* name) {
  for (const ConsoleCommand& c : consoleCommandTable()) {
    if (c.name && equalNoCase(c.name, name)) return &c;
  }
  return nullptr;
}

// Decimal, an optional leading "-", stopping at the first other unit (so
// "12.7" is 12); out of range saturates.
int32_t decimalInteger(const char16_t* text) {
  const char16_t* p = text;
  const bool negative = *p == u'-';
  if (negative) ++p;
  int64_t value = 0;
  for (; *p >= u'0' && *p <= u'9'; ++p) {
    value = value * 10 + (*p - u'0');
    // Past 2^32 the value is already beyond both int32 limits, and more digits could overflow the
    // 64-bit sum. "99999999999" stops at 9999999999 and comes out as 2147483647.
    if (value > int64_t{1} << 32) break;
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

// The longest leading decimal number of digits and one point ("1.2.3" is 1.2).
float decimalFloat(const char16_t* text, size_t length) {
  char narrow[kTextMax];
  size_t n = 0;
  for (; n < length && n + 1 < kTextMax; ++n) narrow[n] = static_cast<char>(text[n]);
  double value = 0.0;
  const auto result = std::from_chars(narrow, narrow + n, value, std::chars_format::fixed);
  // from_chars leaves value as it was on a range error, so the result and its sign are set by
  // hand. Text without a number, such as a lone "-", gives 0.
  if (result.ec == std::errc::result_out_of_range) value = (n > 0 && narrow[0] == '-') ? -HUGE_VAL : HUGE_VAL;
  else if (result.ec != std::errc()) value = 0.0;
  return static_cast<float>(value);
}

}  // namespace

std::span<const ConsoleCommand> consoleCommandTable() { return tableSet ? activeTable : programConsoleCommands(); }

// An empty table does not mean "no commands": it switches back to the registered ones.
std::span<const ConsoleCommand> setConsoleCommandTable(std::span<const ConsoleCommand> table) {
  const std::span<const ConsoleCommand> previous = consoleCommandTable();
  activeTable = table;
  tableSet = !table.empty();
  return previous;
}

// Counts the types before the end marker: integer, float, end gives 2. A list with no end marker
// counts as full, and kConsoleNone after the first place is reported and makes the whole count 0.
uint32_t countDeclaredParams(const uint32_t* types) {
  if (types[0] == kConsoleNone) return 0;
  for (uint32_t i = 0; i < kConsoleMaxParams; ++i) {
    if (types[i] == kConsoleEnd) return i;
    if (types[i] == kConsoleNone) {
      core::showErrorBox(u"Error - void can only be used as the first parameter");
      return 0;
    }
  }
  return kConsoleMaxParams;
}

// Walks from the opening bracket to the closing one, taking each value's expected type from the
// command. On failure outCount is not written and params may hold the values parsed so far, so the
// caller has to clear them. Text after the closing bracket is not looked at.
bool parseConsoleParams(const char16_t* text, const char16_t* line, ConsoleParam* params, uint32_t* outCount,
                        const ConsoleCommand& command, uint32_t maxParams) {
  if (*text != u'(') {
    core::showErrorBox(u"Error parsing <%s>", line);
    return false;
  }
  const char16_t* p = text + 1;
  uint32_t count = 0;
  char16_t value[kTextMax];
  for (;;) {
    p = skipBlanks(p);
    if (*p == 0) {
      core::showErrorBox(u"Error - exceeded max parameter count: %ld, %s", count, line);
      return false;
    }
    // Tested before the closing bracket, yet a full list still passes: the bracket right after its
    // last value is taken at the foot of the loop.
    if (count >= maxParams) {
      core::showErrorBox(u"Error - exceeded max parameter count: %s", line);
      return false;
    }
    if (*p == u')') break;
    // One value too many meets the declared list's end marker here, which is not a value type, so
    // it is refused before anything is stored for it.
    const uint32_t type = count < kConsoleMaxParams ? command.paramTypes[count] : kConsoleNone;
    if (type != kConsoleInteger && type != kConsoleFloat && type != kConsoleString) {
      core::showErrorBox(u"Error - unexpected or too many parameters %ld: %s", count, line);
      return false;
    }
    ConsoleParam& param = params[count];
    size_t n = 0;
    if (*p == u'"') {
      if (type != kConsoleString) {
        core::showErrorBox(u"Error - expected a string for parameter %ld: %s", count, line);
        return false;
      }
      ++p;
      while (*p && *p != u'"' && n + 1 < kTextMax) {
        if (*p == u'\\') {
          ++p;
          if (*p == 0) break;  // a backslash at the very end escapes nothing
          // An escaped t is a tab and any other escaped unit stands for itself, which is how a
          // quote gets into a string without ending it.
          value[n++] = *p == u't' ? u'\t' : *p;
          ++p;
        } else {
          value[n++] = *p++;
        }
      }
      // A string that the line ends before its closing quote gets through here; the top of the
      // loop then refuses the line for want of a closing bracket.
      if (*p == u'"') ++p;
      param.type = kConsoleString;
      param.text.assign(value, n);
    } else {
      if (type != kConsoleInteger && type != kConsoleFloat) {
        core::showErrorBox(u"Error - expected a float or int for parameter %ld: %s", count, line);
        return false;
      }
      // A unit that is no digit, point or minus is not consumed, so the same spot is tried for the
      // next parameter until the types run out. For one declared integer, "(abc)" stores 0 and
      // then fails at parameter 1.
      if (*p == u'-') value[n++] = *p++;
      while (((*p >= u'0' && *p <= u'9') || *p == u'.') && n + 1 < kTextMax) value[n++] = *p++;
      value[n] = 0;
      param.type = static_cast<uint8_t>(type);
      if (type == kConsoleInteger) param.intValue = decimalInteger(value);
      else param.floatValue = decimalFloat(value, n);
    }
    ++count;
    p = skipBlanks(p);
    // The closing bracket may follow a comma, so "(1,)" has one parameter.
    if (*p == u',') {
      ++p;
      continue;
    }
    if (*p == u')') break;
    // Anything else starts the next parameter: commas are optional.
  }
  *outCount = count;
  return true;
}

// Returns whether the line was accepted; a command without a handler still counts as accepted.
// Blank lines and comments give false with no message. outCommand is set for accepted lines only,
// outCount only when validating, and outParams must have room for kConsoleMaxParams entries, as
// all of them are cleared.
bool executeConsoleLine(const char16_t* line, char16_t* errorBuffer, size_t errorSize,
                        const ConsoleCommand** outCommand, bool validate, uint32_t* outCount, ConsoleParam* outParams) {
  if (errorBuffer && errorSize > 0) errorBuffer[0] = 0;
  if (outCommand) *outCommand = nullptr;
  if (outCount) *outCount = 0;
  if (!line) return false;
  if (line[0] == u'/' && line[1] == u'/') return false;
  const char16_t* p = skipBlanks(line);
  if (*p == 0) return false;

  // The name ends at a blank or an opening bracket, so "name(1)" and "name (1)" look up the same
  // command.
  char16_t name[kTextMax];
  size_t n = 0;
  while (*p && !isBlank(*p) && *p != u'(' && n + 1 < kTextMax) name[n++] = *p++;
  name[n] = 0;
  const ConsoleCommand* command = findCommand(name);
  if (!command) {
    report(errorBuffer, errorSize, u"Error - console function <%s> not found", name);
    return false;
  }

  ConsoleParam local[kConsoleMaxParams];
  ConsoleParam* params = (validate && outParams) ? outParams : local;
  // Clearing every entry keeps values of an earlier line from showing up beyond this line's count.
  for (uint32_t i = 0; i < kConsoleMaxParams; ++i) params[i].clear();

  const char16_t* rest = skipBlanks(p);
  // A command that declares no parameters may be written without brackets. Its handler then gets
  // null, where "name()" gives it an array with a count of 0, so it must not read params at that
  // count.
  if (*rest == 0) {
    if (countDeclaredParams(command->paramTypes) != 0) {
      report(errorBuffer, errorSize, u"Error - expected a parameter list for %s", line);
      return false;
    }
    if (outCommand) *outCommand = command;
    if (!validate && command->handler) command->handler(nullptr, 0);
    return true;
  }

  uint32_t count = 0;
  bool matched = parseConsoleParams(rest, line, params, &count, *command, kConsoleMaxParams);
  // Parsing has refused values beyond the declared types; a list that closes too early is caught
  // here.
  if (matched && count != countDeclaredParams(command->paramTypes)) {
    report(errorBuffer, errorSize, u"Error - incorrect number of parameters for %s", line);
    matched = false;
  }
  if (!matched) {
    // Nothing half-parsed stays with the caller.
    for (uint32_t i = 0; i < kConsoleMaxParams; ++i) params[i].clear();
    return false;
  }
  if (outCommand) *outCommand = command;
  if (validate) {
    if (outCount) *outCount = count;
    return true;
  }
  if (command->handler) command->handler(params, count);
  for (uint32_t i = 0; i < kConsoleMaxParams; ++i) params[i].clear();
  return true;
}

// Each line runs for its effect and its result is ignored, so one bad line does not stop the rest.
// With no buffer passed, errors go to the error box.
bool readConsoleFile(ConsoleLineReader& reader) {
  char16_t line[kTextMax];
  while (reader.readLine(line, kTextMax)) {
    size_t n = textLength(line);
    // Removes a line feed left by the reader, so that a blank line comes out empty and messages
    // quote the line without a break.
    while (n > 0 && (line[n - 1] == u'\r' || line[n - 1] == u'\n' || line[n - 1] == u' ' || line[n - 1] == u'\t')) {
      line[--n] = 0;
    }
    if (n == 0) continue;
    if (line[0] == u'/' && line[1] == u'/') continue;
    executeConsoleLine(line, nullptr, 0, nullptr, false, nullptr);
  }
  return true;
}

// The game's file is required and the user's is optional: false means the game's file did not
// open, and the user's is then not tried.
bool runConsoleFile(const char16_t* fileName) {
  std::unique_ptr<ConsoleLineReader> game = openGameConsoleFile(fileName);
  if (!game) return false;
  readConsoleFile(*game);
  // Destroys the reader, and so closes the game's file, before the user's file is opened.
  game.reset();
  if (std::unique_ptr<ConsoleLineReader> user = openUserConsoleFile(fileName)) readConsoleFile(*user);
  return true;
}

}  // namespace core
