/*
 * Reads statements of the form "name" = "text" ; into one shared table with a four-state token
 * loop. A name's first statement creates its entry and a later one adds the second text to it.
 * Errors are shown and the loop goes on, skipping to the next semicolon. The table owns its
 * entries until clearHelpTexts deletes them.
 */
#include "ui/help_texts.h"

#include <string>
#include <string_view>
#include <unordered_map>

#include "core/call_trace.h"
#include "core/error_report.h"
#include "core/game_file_system.h"
#include "core/text_helpers.h"
#include "core/text_stream.h"

namespace ui {

namespace {

// A good statement passes through the states in this order. Skip waits for the semicolon, after
// good statements as well as bad ones.
enum class HelpState { Name, Equals, Text, Skip };

constexpr const char16_t* kInvalidLine = u"Error parsing _help.txt file.  Invalid line %ld";
constexpr const char16_t* kExpectedEquals = u"Error parsing _help.txt file expected '='.  Invalid line %ld";

// Folded as compareNoCase folds: ASCII letters only.
std::u16string asciiFolded(std::u16string_view name) {
  std::u16string out(name);
  for (char16_t& c : out)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  return out;
}

int32_t lineOf(const core::TextStream& stream) { return static_cast<int32_t>(stream.textLineNumber()); }

}  // namespace

core::PtrArray<HelpEntry>& gHelpTexts() {
  static core::PtrArray<HelpEntry> table{16};
  return table;
}

// A linear search from the front, so the lowest index wins; a null name gives -1.
int32_t findHelpEntry(const char16_t* name) {
  if (!name) return -1;
  const auto& table = gHelpTexts();
  for (uint32_t i = 0; i < table.count; ++i) {
    if (core::equalNoCase(table.items[i]->name.c_str(), name)) return static_cast<int32_t>(i);
  }
  return -1;
}

void loadHelpFile() {
  core::recordCall("loadHelpFile");  // the game start's order of steps
  core::TextStream* stream = core::gGameFileSystem().openHelpFile(u"_help.txt");
  if (!stream) {
    core::showErrorBox(u"Unable to find help file");
    return;
  }
  stream->beginTokens(nullptr, 0);
  auto& table = gHelpTexts();
  // The first entry of each name, as findHelpEntry finds it.
  std::unordered_map<std::u16string, HelpEntry*> byName;
  // Entries from an earlier load take part too, so a repeated load adds to them. emplace keeps the
  // entry already present, which leaves the first of two equal names in the map.
  for (uint32_t i = 0; i < table.count; ++i) byName.emplace(asciiFolded(table.items[i]->name), table.items[i]);
  HelpState state = HelpState::Name;
  HelpEntry* current = nullptr;
  char16_t token[core::TextStream::kTokenUnits];
  uint32_t type = 0;
  int32_t id = -1;
  while (stream->nextToken(&type, &id, token, core::TextStream::kTokenUnits)) {
    // The quote flag is asked for words alone; a symbol never counts as quoted.
    const bool quoted = type == core::kTokenWord && stream->lastTokenQuoted();
    switch (state) {
      case HelpState::Name:
        if (quoted) {
          // Names are looked up by their folded spelling: a file of many
          // entries would otherwise compare each name with all before it.
          HelpEntry*& entry = byName[asciiFolded(token)];
          if (!entry) {
            entry = new HelpEntry();
            entry->name = token;
            core::appendToPtrArray(table, entry);
          }
          current = entry;
          state = HelpState::Equals;
        } else {
          core::showErrorBox(kInvalidLine, lineOf(*stream));
          state = HelpState::Skip;
        }
        break;
      case HelpState::Equals:
        if (type == core::kTokenSymbol && token[0] == u'=' && token[1] == 0) {
          state = HelpState::Text;
        } else {
          // A wrong symbol gets the message about the missing '=', any other token the general
          // one.
          core::showErrorBox(type == core::kTokenSymbol ? kExpectedEquals : kInvalidLine, lineOf(*stream));
          state = HelpState::Skip;
        }
        break;
      case HelpState::Text:
        if (quoted && current) {
          // hasText decides the slot: the first text of a name goes to text, the second to
          // secondText, and a third replaces the second.
          if (!current->hasText) {
            current->text = token;
            current->hasText = 1;
          } else {
            current->secondText = token;
            current->hasSecondText = 1;
          }
        } else {
          core::showErrorBox(kInvalidLine, lineOf(*stream));
        }
        state = HelpState::Skip;
        break;
      case HelpState::Skip:
        if (token[0] == u';') {
          state = HelpState::Name;
        } else {
          // Each token before the semicolon is reported, so one broken statement can show several
          // errors.
          core::showErrorBox(kInvalidLine, lineOf(*stream));
        }
        break;
    }
  }
  stream->closeFileStream();
}

void clearHelpTexts() {
  core::recordCall("clearHelpTexts");
  auto& table = gHelpTexts();
  // The entries go before the storage, because the array holds the sole list of their addresses.
  // Indexes from findHelpEntry end here.
  for (uint32_t i = 0; i < table.count; ++i) delete table.items[i];
  core::freeArrayStorage(table);
}

}  // namespace ui
