/*
 * Turns dungeon.txt into registry records, one token at a time. The loop in readDungeonTxt is a
 * state machine for zones and for the starting and attract-mode choices, while area, locale and
 * culture statements go to parse functions that pull their own tokens from the same reader. Names
 * are resolved as they are read, so a locale must be declared above the choice that uses it. Most
 * errors are reported and reading goes on at a later token; a repeated zone name ends it.
 */
#include "world/registry/dungeon_txt.h"

#include <cmath>

#include "core/error_report.h"
#include "core/game_file_system.h"
#include "core/text_stream.h"
#include "database/world_vocabulary.h"
#include "world/language/keyword_table.h"
#include "world/registry/dungeon_registry.h"

namespace world {

namespace {

constexpr char16_t kInvalidLine[] = u"Error parsing dungeon.txt file.  Invalid line %ld";

int32_t lineOf(const TokenReader& reader) { return static_cast<int32_t>(reader.stream.textLineNumber()); }

// Reports one of the file's own message forms: the line, then the token's text.
void report(const TokenReader& reader, const char16_t* format) {
  // Both arguments are passed for every form. A form without "%s", such as the one for an invalid
  // area name, leaves the token's text unused.
  core::showErrorBox(format, lineOf(reader), reader.text);
}

// What readDungeonTxt expects of the next token. kSkip follows a finished statement as well as a
// refused one: it lasts until the semicolon, and the next statement then starts in kTop.
enum class State {
  kTop,
  kZoneName,
  kZoneFile,
  kZoneDisplay,
  kExpectEquals,
  kChoice,
  kExpectOpen,
  kEntry,
  kAfterEntry,
  kWeight,
  kAfterWeight,
  kSkip,
};

ParamChoice* newLocaleChoice(int32_t localeIndex) {
  auto* choice = new ParamChoice;
  // The weight 1 stands for "none given", which closeChoiceList relies on to tell an unweighted
  // list from a weighted one.
  setChoiceInt(*choice, localeIndex, 1.0f);
  return choice;
}

// A random list is closed: without given weights (or with all of them 1)
// every entry gets an equal share; given weights stay as written, and a
// total above 1 is reported. A total below 1 is legal: a draw takes the
// weights in proportion.
void closeChoiceList(const TokenReader& reader, core::PtrArray<ParamChoice>& list) {
  const uint32_t n = list.count;
  // A single entry keeps its weight as written, since there is nothing to share it with.
  if (n < 2) return;
  bool allOne = true;
  float sum = 0.0f;
  for (uint32_t k = 0; k < n; ++k) {
    const float w = list.items[k]->weight;
    if (std::fabs(w - 1.0f) > kParamEpsilon) allOne = false;
    sum += w;
  }
  if (allOne) {
    // Three entries without weights arrive as 1, 1, 1 and leave as one third each.
    for (uint32_t k = 0; k < n; ++k) list.items[k]->weight = 1.0f / static_cast<float>(n);
  } else if (sum - 1.0f > kParamEpsilon) {
    // The weights are not changed by the report. An entry without a weight still counts as 1 in a
    // mixed list, so "a, b(0.5)" adds up to 1.5 and is reported, while "a(0.5), b(0.3)" passes
    // with 0.8.
    core::showErrorBox(u"Error dungeon.txt(%ld).  Random percentage total exceeds 1.0", lineOf(reader));
  }
}

// The three statement parsers share their last steps: a file, a display
// name and the ";". Returns false on the first token refused.
bool readStatementEnd(TokenReader& reader, std::u16string* file, std::u16string* display, const char16_t* badFile,
                      const char16_t* badDisplay) {
  // The end of the file also gives false here, without a message from this function.
  if (!reader.next()) return false;
  if (!reader.isWord()) {
    // The area parser passes a message and stops at the refused token. The locale and culture
    // parsers pass null and take the path below.
    if (badFile) {
      report(reader, badFile);
      return false;
    }
    // A locale or culture without a file waits for the end of its statement.
    core::showErrorBox(kInvalidLine, lineOf(reader));
    // The semicolon is consumed here, so the caller's next token begins a new statement. When the
    // refused token is itself the semicolon, the loop does not run and the following statement is
    // left untouched.
    while (!reader.isKeyword(kKwSemicolon)) {
      if (!reader.next()) break;
    }
    return false;
  }
  setRecordText(*file, reader.text);
  if (!reader.next()) return false;
  if (!reader.isWord()) {
    report(reader, badDisplay);
    return false;
  }
  setRecordText(*display, reader.text);
  if (!reader.next()) return false;
  if (!reader.isKeyword(kKwSemicolon)) {
    core::showErrorBox(kInvalidLine, lineOf(reader));
    return false;
  }
  return true;
}

}  // namespace

bool parseAreaStatement(TokenReader& reader) {
  if (!reader.next()) return false;
  if (!reader.isWord()) {
    report(reader, u"dungeon.txt(%ld): invalid area name");
    return false;
  }
  // The name is checked before a record is made, so a refused duplicate adds nothing to the list
  // and the first declaration keeps its index.
  if (findAreaIndex(reader.text) >= 0) {
    report(reader, u"dungeon.txt(%ld): area '%s' already defined");
    return false;
  }
  auto* area = new AreaRecord;
  // The registry owns the record from here on. If a later token is refused, the area stays in the
  // list with the fields read so far, and its name can still be found.
  core::appendToPtrArray(gDungeonRegistry().areas, area);
  area->name = reader.text;
  area->kindFlags = static_cast<uint32_t>(database::areaFromName(reader.text));
  return readStatementEnd(reader, &area->levelFile, &area->displayName, u"dungeon.txt(%ld): invalid filename",
                          u"dungeon.txt(%ld): invalid display name");
}

bool parseLocaleStatement(TokenReader& reader) {
  if (!reader.next()) return false;
  if (!reader.isWord()) {
    core::showErrorBox(kInvalidLine, lineOf(reader));
    return false;
  }
  if (findLocaleIndex(reader.text) >= 0) {
    report(reader, u"dungeon.txt(%ld).  Error - Locale '%s' already defined");
    return false;
  }
  auto* locale = new LocaleRecord;
  core::appendToPtrArray(gDungeonRegistry().locales, locale);
  locale->name = reader.text;
  return readStatementEnd(reader, &locale->descriptionFile, &locale->displayName, nullptr,
                          u"dungeon.txt(%ld): invalid display name");
}

bool parseCultureStatement(TokenReader& reader) {
  if (!reader.next()) return false;
  if (!reader.isWord()) {
    core::showErrorBox(kInvalidLine, lineOf(reader));
    return false;
  }
  // Only the names are compared here: the culture files are read later, at
  // the first lookup of each culture.
  if (findCultureRecordIndex(reader.text) >= 0) {
    report(reader, u"dungeon.txt(%ld).  Error - culture '%s' already defined");
    return false;
  }
  auto* culture = new CultureRecord;
  core::appendToPtrArray(gDungeonRegistry().cultures, culture);
  setRecordText(culture->name, reader.text);
  return readStatementEnd(reader, &culture->cultureFile, &culture->displayName, nullptr,
                          u"dungeon.txt(%ld): invalid display name");
}

bool readDungeonTxt() {
  core::TextStream* stream = core::gGameFileSystem().openDungeonFile(u"dungeon.txt");
  if (!stream) return false;
  beginLevelTokens(*stream);
  TokenReader reader(*stream, u"dungeon.txt");
  auto& registry = gDungeonRegistry();

  State state = State::kTop;
  DungeonDefinition* zone = nullptr;
  // Each choice statement points this at its own list before an entry is read, so the entry states
  // can serve both kinds.
  core::PtrArray<ParamChoice>* list = &registry.startingChoices;
  ParamChoice* pending = nullptr;
  bool result = true;

  // Hands the waiting choice over to the list. Clearing the pointer makes a second call do nothing
  // and keeps skip() from deleting a choice the list now owns.
  auto appendPending = [&] {
    if (pending) core::appendToPtrArray(*list, pending);
    pending = nullptr;
  };
  // Drops a choice that has not reached a list and waits for the semicolon. Finished statements
  // use it too; nothing is pending then, so just the state changes.
  auto skip = [&] {
    delete pending;
    pending = nullptr;
    state = State::kSkip;
  };

  while (result && reader.next()) {
    switch (state) {
      case State::kTop:
        if (reader.isKeyword(kKwZone)) {
          // The count before the append is the position the zone is about to take, which keeps
          // zoneIndex equal to its place in the list.
          zone = new DungeonDefinition(registry.zones.count);
          core::appendToPtrArray(registry.zones, zone);
          state = State::kZoneName;
        } else if (reader.isKeyword(kKwArea)) {
          // The result is not used, and a refused statement resumes at its next token. For a
          // duplicate area with a file and display name, the file name arrives in kTop as an
          // unknown entry, the display name is reported in kSkip, and the semicolon ends the
          // statement.
          parseAreaStatement(reader);
        } else if (reader.isKeyword(kKwLocale)) {
          parseLocaleStatement(reader);
        } else if (reader.isKeyword(kKwCulture)) {
          parseCultureStatement(reader);
        } else if (reader.isKeyword(kKwStartingZone)) {
          list = &registry.startingChoices;
          state = State::kExpectEquals;
        } else if (reader.isKeyword(kKwAttractMode)) {
          list = &registry.attractChoices;
          state = State::kExpectEquals;
        } else if (!reader.isKeyword(kKwSemicolon)) {
          report(reader, u"dungeon.txt(%ld): error - unknown dungeon entry: '%s'");
          skip();
        }
        break;

      case State::kZoneName:
        if (!reader.isWord()) {
          report(reader, u"dungeon.txt(%ld): error - invalid dungeon name: '%s'");
          // The new zone is already in the list, but its name is still empty and the lookup passes
          // over it, so a match means an earlier zone.
          skip();
        } else if (findZoneIndex(reader.text) >= 0) {
          report(reader, u"dungeon.txt(%ld): error - dungeon '%s' already defined");
          result = false;
        } else {
          setRecordText(zone->name, reader.text);
          state = State::kZoneFile;
        }
        break;

      case State::kZoneFile:
        if (!reader.isWord()) {
          report(reader, u"dungeon.txt(%ld): error - invalid dungeon zone name: '%s'");
          skip();
        } else {
          setRecordText(zone->fileName, reader.text);
          state = State::kZoneDisplay;
        }
        break;

      case State::kZoneDisplay:
        if (!reader.isWord()) {
          report(reader, u"dungeon.txt(%ld): error - invalid dungeon zone name: '%s'");
        } else {
          setRecordText(zone->displayName, reader.text);
        }
        skip();
        break;

      case State::kExpectEquals:
        if (reader.isKeyword(kKwEquals)) {
          state = State::kChoice;
        } else {
          report(reader, u"dungeon.txt(%ld): error - expected '=': '%s'");
          skip();
        }
        break;

      case State::kChoice:
        if (reader.isKeyword(kKwRandom)) {
          state = State::kExpectOpen;
        } else if (reader.isWord()) {
          const int32_t locale = findLocaleIndex(reader.text);
          if (locale < 0) {
            report(reader, u"dungeon.txt(%ld): error - zone not defined: '%s'");
          } else {
            // A single choice bypasses closeChoiceList and keeps the weight 1.
            core::appendToPtrArray(*list, newLocaleChoice(locale));
          }
          skip();
        } else {
          report(reader, u"dungeon.txt(%ld): error - invalid startingZone assignment: '%s'");
          skip();
        }
        break;

      case State::kExpectOpen:
        if (reader.isKeyword(kKwOpenParen)) {
          state = State::kEntry;
        } else {
          report(reader, u"dungeon.txt(%ld): error - invalid starting zone: '%s'");
          skip();
        }
        break;

      case State::kEntry:
        if (!reader.isWord()) {
          report(reader, u"dungeon.txt(%ld): error - invalid starting zone: '%s'");
          skip();
        } else if (const int32_t locale = findLocaleIndex(reader.text); locale < 0) {
          report(reader, u"dungeon.txt(%ld): error - unknown zone: '%s'");
          skip();
        } else {
          pending = newLocaleChoice(locale);
          state = State::kAfterEntry;
        }
        break;

      case State::kAfterEntry:
        // In "random (a(0.3), b)", a is appended as soon as its weight is read, so this comma
        // finds nothing pending and just moves on to b. The closing parenthesis then appends b and
        // closes the list.
        if (reader.isKeyword(kKwComma)) {
          appendPending();
          state = State::kEntry;
        } else if (reader.isKeyword(kKwOpenParen)) {
          state = State::kWeight;
        } else if (reader.isKeyword(kKwCloseParen)) {
          appendPending();
          closeChoiceList(reader, *list);
          state = State::kSkip;
        } else {
          report(reader, u"dungeon.txt(%ld): error - invalid random entry: '%s'");
          skip();
        }
        break;

      case State::kWeight:
        // A second weight after an entry has nothing left to weigh.
        if (reader.isNumber() && pending) {
          // The sign is dropped, so -0.25 is stored as 0.25.
          setChoiceWeight(*pending, std::fabs(reader.number()));
          appendPending();
          state = State::kAfterWeight;
        } else {
          core::showErrorBox(kInvalidLine, lineOf(reader));
          skip();
        }
        break;

      case State::kAfterWeight:
        if (reader.isKeyword(kKwCloseParen)) {
          // The same state follows an entry with or without a weight. Here the choice has been
          // appended already, and the null pending pointer is what tells the two apart.
          state = State::kAfterEntry;
        } else {
          core::showErrorBox(kInvalidLine, lineOf(reader));
          skip();
        }
        break;

      case State::kSkip:
        if (reader.isKeyword(kKwSemicolon)) {
          state = State::kTop;
        } else {
          // Each token ahead of the semicolon gets its own message, so one broken statement can
          // show several.
          core::showErrorBox(kInvalidLine, lineOf(reader));
        }
        break;
    }
  }
  // A file that ends inside a list, right after an entry's name, leaves a choice that no list
  // owns.
  delete pending;
  stream->closeFileStream();
  return result;
}

}  // namespace world
