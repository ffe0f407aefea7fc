#include "ui/help_texts.h"

#include "core/call_trace.h"
#include "core/error_report.h"
#include "core/game_file_system.h"
#include "core/text_helpers.h"
#include "core/text_stream.h"

namespace ui {

namespace {

enum class HelpState { Name, Equals, Text, Skip };

constexpr const char16_t* kInvalidLine = u"Error parsing _help.txt file.  Invalid line %ld";
constexpr const char16_t* kExpectedEquals = u"Error parsing _help.txt file expected '='.  Invalid line %ld";

int32_t lineOf(const core::TextStream& stream) { return static_cast<int32_t>(stream.textLineNumber()); }

}  // namespace

core::PtrArray<HelpEntry>& gHelpTexts() {
  static core::PtrArray<HelpEntry> table{16};
  return table;
}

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
  HelpState state = HelpState::Name;
  HelpEntry* current = nullptr;
  char16_t token[core::TextStream::kTokenUnits];
  uint32_t type = 0;
  int32_t id = -1;
  while (stream->nextToken(&type, &id, token, core::TextStream::kTokenUnits)) {
    const bool quoted = type == core::kTokenWord && stream->lastTokenQuoted();
    switch (state) {
      case HelpState::Name:
        if (quoted) {
          const int32_t found = findHelpEntry(token);
          if (found >= 0) {
            current = table.items[found];
          } else {
            current = new HelpEntry();
            current->name = token;
            core::appendToPtrArray(table, current);
          }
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
          core::showErrorBox(type == core::kTokenSymbol ? kExpectedEquals : kInvalidLine, lineOf(*stream));
          state = HelpState::Skip;
        }
        break;
      case HelpState::Text:
        if (quoted && current) {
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
  for (uint32_t i = 0; i < table.count; ++i) delete table.items[i];
  core::freeArrayStorage(table);
}

}  // namespace ui
