/*
 * Fills quest records from tokens with two layers of step machines. The outer one handles the
 * name, the instigator and the closing brace, and hands the reader to a block parser at each
 * description, quest or caveat keyword. The block parsers differ only in a table of lists, which
 * one shared loop interprets. Each record is attached to its owner before it is read, so a section
 * cut short keeps what was read up to then.
 */
#include "world/zones/quest_section_parser.h"

#include <span>

#include "world/language/keyword_table.h"

namespace world {

namespace {

constexpr const char16_t* kInvalidBlock = u"invalid quest description section";

enum class Items { kWords, kZonePairs, kUnitPairs };

// One list of a quest block and where its items go.
struct QuestList {
  int32_t keyword;
  // Selects the destination: kWords appends to words, the two pair kinds append to pairs. The
  // pointer for the other kind may stay null because it is not used.
  Items items;
  std::vector<std::u16string>* words = nullptr;
  std::vector<QuestNamedWord>* pairs = nullptr;
  const char16_t* expected = kInvalidBlock;  // the report for a token that is no item
  // Compared only when flag is set, so the -1 of a list without a flag never meets a token.
  int32_t flagKeyword = -1;                  // a keyword that sets the block's flag
  uint8_t* flag = nullptr;
  bool mayCloseAtOnce = false;  // "}" in place of "{": an empty list
};

bool parseQuestBlock(TokenReader& reader, std::span<const QuestList> lists) {
  enum class Step { kOpen, kBlock, kListOpen, kItems, kEquals, kNamed, kSkip };
  Step step = Step::kOpen;
  const QuestList* list = nullptr;
  // Every error waits for a ";" (the wrong token may be it), then the block goes on.
  auto fail = [&](const char16_t* message) {
    reader.error(message);
    // Recovery goes back to the block, not to the list that was open. In a verb list, a bad token
    // reports, the ";" resumes at kBlock, and a "}" right after it ends the whole block.
    step = reader.isKeyword(kKwSemicolon) ? Step::kBlock : Step::kSkip;
  };
  while (reader.next()) {
    switch (step) {
      case Step::kOpen:
        if (reader.isKeyword(kKwOpenBrace)) {
          step = Step::kBlock;
        } else {
          fail(kInvalidBlock);
        }
        break;
      case Step::kBlock:
        if (reader.isKeyword(kKwCloseBrace)) return true;
        // Cleared first, so a token that matches no row is reported instead of being read with the
        // previous list's rules.
        list = nullptr;
        for (const QuestList& candidate : lists) {
          if (reader.isKeyword(candidate.keyword)) list = &candidate;
        }
        if (list) {
          step = Step::kListOpen;
        } else {
          fail(kInvalidBlock);
        }
        break;
      case Step::kListOpen:
        if (reader.isKeyword(kKwOpenBrace)) {
          step = Step::kItems;
        } else if (list->mayCloseAtOnce && reader.isKeyword(kKwCloseBrace)) {
          // The "}" stands for the whole empty list here, so the block stays open and needs its
          // own "}" later.
          step = Step::kBlock;
        } else {
          fail(kInvalidBlock);
        }
        break;
      case Step::kItems:
        if (reader.isKeyword(kKwCloseBrace)) {
          step = Step::kBlock;
        } else if (list->flag && reader.isKeyword(list->flagKeyword)) {
          *list->flag = 1;
        } else if (!reader.isWord()) {
          fail(list->expected);
        } else if (list->items == Items::kWords) {
          list->words->emplace_back(reader.text);
        } else {
          // The pair is stored before its "=" is seen. If the rest of the pair fails, the word
          // stays in the list with index -1.
          list->pairs->push_back({reader.text, -1});
          step = Step::kEquals;
        }
        break;
      case Step::kEquals:
        if (reader.isKeyword(kKwEquals)) {
          step = Step::kNamed;
        } else {
          fail(u"expected '='");
        }
        break;
      case Step::kNamed:
        if (!reader.isWord()) {
          fail(list->items == Items::kZonePairs ? u"expected dungeon name" : u"expected unit name");
          break;
        }
        if (list->items == Items::kZonePairs) {
          // back() is the pair pushed in kItems, as nothing is appended between the two steps. An
          // unknown zone leaves -1 without a report, while an unknown unit is reported; both go on
          // with the next item.
          setQuestDungeon(list->pairs->back(), reader.text);
        } else if (!setQuestSubjectType(list->pairs->back(), reader.text)) {
          reader.error(u"invalid unit '%s'", reader.text);
        }
        step = Step::kItems;
        break;
      case Step::kSkip:
        if (reader.isKeyword(kKwSemicolon)) {
          step = Step::kBlock;
        } else {
          reader.invalidLine();
        }
        break;
    }
  }
  return true;
}

}  // namespace

bool parseQuestDescription(TokenReader& reader, QuestSection& quest) {
  // The table below points into this new record, so nothing may be appended to quest.descriptions
  // until the block is read: a reallocation would leave those pointers dangling. The phrase and
  // caveat parsers depend on the same rule.
  QuestDescription& d = quest.descriptions.emplace_back();
  const QuestList lists[] = {
      {kKwSubject, Items::kZonePairs, nullptr, &d.subjects, kInvalidBlock, kKwNoDescription, &d.noDescription},
      {kKwVerb, Items::kWords, &d.verbs, nullptr, u"expected verb"},
      {kKwObject, Items::kWords, &d.objects, nullptr, u"expected object"},
      {kKwPreposition, Items::kWords, &d.prepositions, nullptr, u"expected preposition", -1, nullptr, true},
  };
  return parseQuestBlock(reader, lists);
}

bool parseQuestPhrase(TokenReader& reader, QuestSection& quest) {
  QuestPhrase& p = quest.phrases.emplace_back();
  // The flag keyword belongs to the verb list here, whereas a description takes its flag in the
  // subject list.
  const QuestList lists[] = {
      {kKwVerb, Items::kWords, &p.verbs, nullptr, u"expected verb", kKwNoQuest, &p.noQuest},
      {kKwObject, Items::kUnitPairs, nullptr, &p.objects, u"expected object"},
      {kKwPreposition, Items::kWords, &p.prepositions, nullptr, u"expected preposition", -1, nullptr, true},
  };
  return parseQuestBlock(reader, lists);
}

bool parseQuestCaveat(TokenReader& reader, QuestSection& quest) {
  QuestCaveat& c = quest.caveats.emplace_back();
  // There is no preposition row, so that keyword is an error in a caveat.
  const QuestList lists[] = {
      {kKwVerb, Items::kWords, &c.verbs, nullptr, u"expected verb", kKwNoCaveat, &c.noCaveat},
      {kKwObject, Items::kUnitPairs, nullptr, &c.objects, u"expected object"},
  };
  return parseQuestBlock(reader, lists);
}

bool parseQuestSection(TokenReader& reader, DungeonDefinition& zone) {
  auto* quest = new QuestSection;
  // From here the zone owns the section, and freeQuestSections deletes it.
  core::appendToPtrArray(zone.questSections, quest);
  enum class Step { kName, kOpen, kBody, kInstigatorEquals, kInstigator, kSemicolon };
  Step step = Step::kName;
  auto fail = [&](const char16_t* message) {
    reader.error(message);
    // An error in the name or at the opening brace also resumes in the body after the ";", without
    // asking for the "{" again.
    step = reader.isKeyword(kKwSemicolon) ? Step::kBody : Step::kSemicolon;
  };
  while (reader.next()) {
    switch (step) {
      case Step::kName:
        if (reader.isWord()) {
          quest->name = reader.text;
          step = Step::kOpen;
        } else {
          fail(u"invalid quest name");
        }
        break;
      case Step::kOpen:
        if (reader.isKeyword(kKwOpenBrace)) {
          step = Step::kBody;
        } else {
          fail(u"expected '{'");
        }
        break;
      case Step::kBody:
        if (reader.isKeyword(kKwCloseBrace)) return true;
        if (reader.isKeyword(kKwInstigator)) {
          step = Step::kInstigatorEquals;
        } else if (reader.isKeyword(kKwDescription)) {
          // The block parser consumes its own "}", so the step stays kBody and the next token
          // starts a new statement.
          parseQuestDescription(reader, *quest);
        } else if (reader.isKeyword(kKwQuest)) {
          parseQuestPhrase(reader, *quest);
        } else if (reader.isKeyword(kKwCaveat)) {
          parseQuestCaveat(reader, *quest);
        } else {
          fail(u"invalid quest section");
        }
        break;
      case Step::kInstigatorEquals:
        if (reader.isKeyword(kKwEquals)) {
          step = Step::kInstigator;
        } else {
          fail(u"invalid quest instigator");
        }
        break;
      case Step::kInstigator:
        if (!reader.isWord()) {
          fail(u"invalid quest instigator");
          break;
        }
        // An unknown name is reported as a place statement reports one; the instigator stays -1.
        if (!setQuestInstigator(*quest, reader.text)) reader.error(u"invalid unit '%s'", reader.text);
        // Known or not, the name is followed by the same wait for ";". A later instigator
        // statement overwrites an earlier one, with -1 if its unit is unknown.
        step = Step::kSemicolon;
        break;
      case Step::kSemicolon:
        if (reader.isKeyword(kKwSemicolon)) {
          step = Step::kBody;
        } else {
          reader.invalidLine();
        }
        break;
    }
  }
  return true;
}

}  // namespace world
