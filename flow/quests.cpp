/*
 * Parses quest definitions into heap records and then serves lookups and state changes on them.
 * Each record is stored under a numeric handle, and a second map leads from a name to that handle,
 * so both tables must be filled and cleared together. The parser is a state machine fed one token
 * at a time, with nested reads for texts and script blocks. At run time a forward change of state
 * may pass one of the record's compiled scripts to the script manager. The script interface at the
 * end forwards to the same shared table.
 */
#include "flow/quests.h"

#include "core/error_report.h"
#include "core/game_file_system.h"
#include "flow/script_file_reader.h"
#include "flow/stories.h"
#include "ui/journal_screen.h"

namespace flow {

namespace {

constexpr uint32_t kQuestBuckets = 811;
// Raised before use, so the first quest gets 1 and 0 stays invalid. Clearing the quests does not
// reset it, so a handle kept from before a reload finds no record instead of a different quest.
uint32_t gLastQuestHandle = 0;

constexpr const char16_t* kGeneral = u"Error parsing _quests.txt file.  Invalid line %ld";

// The state runs from quest to name to brace to entries, and a "}" leads back to quest. quest_ is
// the record being filled, or null while entries are read without storing them.
class QuestFileParser {
 public:
  QuestFileParser(ScriptTokenSource& tokens, QuestTable& table) : reader_(tokens, kGeneral), table_(table) {}

  void parse() {
    ScriptToken token;
    while (reader_.next(token)) {
      switch (state_) {
        case State::kQuest:
          if (token.isKeyword(kWordQuest)) state_ = State::kName;
          else recoverAtQuestLevel(u"Error parsing _quests.txt file expected 'quest'.  Invalid line %ld", token);
          break;
        case State::kName: name(token); break;
        case State::kBrace:
          if (token.isKeyword(kWordBraceOpen)) state_ = State::kEntries;
          else recoverAtQuestLevel(u"Error parsing _quests.txt file expected '{'.  Invalid line %ld", token);
          break;
        case State::kEntries: entry(token); break;
      }
    }
  }

 private:
  enum class State { kQuest, kName, kBrace, kEntries };

  // After the skip, entries follow but change no quest.
  void recoverAtQuestLevel(const char16_t* message, const ScriptToken& offending) {
    reader_.error(message);
    // With no quest set, the following entries are still parsed and their errors reported, until a
    // "}" returns the parser to the quest level.
    quest_ = nullptr;
    reader_.skipPast(offending);
    state_ = State::kEntries;
  }

  void name(const ScriptToken& token) {
    if (!isScriptText(token)) {
      recoverAtQuestLevel(u"Error parsing _quests.txt file expected quest name.  Invalid line %ld", token);
      return;
    }
    uintptr_t existing = 0;
    // The first definition of a name stays. The skip reports each token up to the next ";", and
    // the rest of the duplicate is read without effect.
    if (core::findInStringMap(table_.names, token.text.c_str(), existing)) {
      reader_.error(u"Error parsing _quests.txt, quest '%s' already defined.  Invalid line %ld", token.text);
      quest_ = nullptr;
      reader_.skipToSemicolon();
      state_ = State::kEntries;
      return;
    }
    // The table owns this record, and freeQuestRecords deletes it. It enters both tables before
    // its body is read, so a name lookup finds the quest while its own scripts compile, but not
    // yet the quests defined further down.
    auto* record = new QuestRecord;
    record->name = token.text;
    record->handle = ++gLastQuestHandle;
    core::hashTableInsert(table_.records, record->handle, record);
    core::insertIntoStringMap(table_.names, record->name.c_str(), static_cast<uintptr_t>(record->handle));
    quest_ = record;
    state_ = State::kBrace;
  }

  void entry(const ScriptToken& token) {
    std::u16string text;
    if (token.isKeyword(kWordBraceClose)) {
      quest_ = nullptr;
      state_ = State::kQuest;
    } else if (token.isKeyword(kWordTitle) || token.isKeyword(kWordTask)) {
      const bool title = token.isKeyword(kWordTitle);
      if (!reader_.readAssignedText(u"Error parsing _quests.txt file expected '='.  Invalid line %ld",
                                    title ? u"Error parsing _quests.txt file expected title text.  Invalid line %ld"
                                          : u"Error parsing _quests.txt file expected Task text.  Invalid line %ld",
                                    text))
        return;
      // The text is stored before the ";" is looked for, so a stray token after it is reported but
      // does not undo the entry. A repeated title or task replaces the earlier one.
      if (quest_ && title) quest_->title = text;
      if (quest_ && !title) {
        quest_->task = text;
        quest_->hasTask = true;
      }
      reader_.skipToSemicolon();
    } else if (token.isKeyword(kWordGive) || token.isKeyword(kWordReward) || token.isKeyword(kWordComplete)) {
      QuestRecord* quest = quest_;
      ScriptStream stream;
      // The block is read even when there is no quest to fill; otherwise its "}" would be taken
      // for the end of the quest.
      if (!block(stream) || !quest) return;
      if (token.isKeyword(kWordGive)) quest->giveScript = std::move(stream);
      else if (token.isKeyword(kWordReward)) quest->rewardScript = std::move(stream);
      else quest->completeScript = std::move(stream);
    } else {
      reader_.generalError();
      reader_.skipPast(token);
    }
  }

  // False when the file ends inside the block.
  bool block(ScriptStream& out) {
    core::ByteBuffer buffer(256);
    ScriptToken token;
    if (!reader_.next(token)) return false;
    // A missing "{" is reported and reading goes on after a ";" as if the block were open, so the
    // statements up to "}" still compile.
    if (!token.isKeyword(kWordBraceOpen)) {
      reader_.generalError();
      if (!token.isKeyword(kWordSemicolon) && !reader_.skipToSemicolon()) return false;
    }
    while (reader_.next(token)) {
      if (token.isKeyword(kWordBraceClose)) {
        // One end mark closes the whole block, and the statements before it follow each other
        // directly. An empty block therefore gives a stream holding just this mark.
        core::writeByteBufferU16(buffer, kTokenEnd);
        out = takeScriptStream(buffer);
        return true;
      }
      reader_.compileStatement(buffer, token);
    }
    return false;
  }

  ScriptFileReader reader_;
  QuestTable& table_;
  State state_ = State::kQuest;
  QuestRecord* quest_ = nullptr;
};

void freeQuestRecords(QuestTable& table) {
  // The walk's position is kept in the table, so nothing inside the loop may start another walk
  // over it. The entries still point at the deleted records afterwards, so the caller must clear
  // or destroy the table at once.
  for (core::HashTableCursor* c = core::hashTableFirst(table.records); c; c = core::hashTableNext(table.records))
    delete reinterpret_cast<QuestRecord*>(c->iterNode->value);
  core::endHashTableIteration(table.records);
}

}  // namespace

QuestTable::QuestTable() {
  records.bucketCount = kQuestBuckets;
  names.exact = 0;
  // Set before the allocation below, which is given nothing but the map.
  names.bucketCount = core::kStringMapBuckets;
  core::allocateStringMapBuckets(names);
}

QuestTable::~QuestTable() { freeQuestRecords(*this); }

QuestTable& gQuestTable() {
  static QuestTable table;
  return table;
}

void clearQuests() {
  QuestTable& table = gQuestTable();
  // Records go first, while the table can still be walked to reach them. Pointers from
  // questByHandle are invalid after this.
  freeQuestRecords(table);
  core::hashTableClear(table.records, true);
  core::clearStringMap(table.names, true);
}

void compileQuests(ScriptTokenSource& tokens) { QuestFileParser(tokens, gQuestTable()).parse(); }

void loadQuests() {
  clearQuests();
  core::TextStream* stream = core::gGameFileSystem().openScriptFile(u"_quests.txt");
  if (!stream) {
    core::showErrorBox(u"Unable to find quest file");
    return;
  }
  TextStreamTokens tokens(*stream);
  compileQuests(tokens);
  stream->closeFileStream();
}

QuestRecord* questByHandle(int32_t handle) {
  if (handle <= 0) return nullptr;
  return core::hashTableGetPointer<QuestRecord>(gQuestTable().records, static_cast<uint32_t>(handle));
}

int32_t questHandleByName(const char16_t* name) {
  uintptr_t handle = 0;
  if (!name || !core::findInStringMap(gQuestTable().names, name, handle)) return -1;
  return static_cast<int32_t>(handle);
}

void setQuestState(int32_t handle, uint32_t state) {
  QuestRecord* quest = questByHandle(handle);
  // States may be skipped: going from 1 straight to 4 runs only the complete script, and a later
  // request for 3 is ignored because it is lower.
  if (!quest || state <= quest->state) return;
  // Stored before the script runs, so a script that sets the same state on its own quest returns
  // early instead of starting itself again.
  quest->state = state;
  const ScriptStream* script = state == 3   ? &quest->giveScript
                               : state == 4 ? &quest->completeScript
                               : state == 5 ? &quest->rewardScript
                                            : nullptr;
  if (!script || !script->data) return;
  ScriptRunFlags flags;
  gScriptManager().runScript(handle, -1, -1, script->data.get(), script->size, flags);
}

// Only the state goes back. Task text added by appendQuestTask stays, and handles remain valid.
void resetQuests() {
  core::HashTable& records = gQuestTable().records;
  for (core::HashTableCursor* c = core::hashTableFirst(records); c; c = core::hashTableNext(records))
    reinterpret_cast<QuestRecord*>(c->iterNode->value)->state = 1;
  core::endHashTableIteration(records);
}

void appendQuestTask(int32_t handle, const char16_t* text) {
  QuestRecord* quest = questByHandle(handle);
  if (!quest || !text) return;
  // Joined without a separator, so the caller's text must bring its own space or line break.
  quest->task += text;
  quest->hasTask = true;
}

int32_t TableScriptQuests::findQuest(const char16_t* name) { return questHandleByName(name); }
int32_t TableScriptQuests::findStory(const char16_t* name) { return storyHandleByName(name); }
int32_t TableScriptQuests::questState(int32_t quest) {
  const QuestRecord* record = questByHandle(quest);
  return record ? static_cast<int32_t>(record->state) : -1;
}
void TableScriptQuests::setQuestState(int32_t quest, int32_t state) {
  // The test must come before the cast: -1 would turn into 4294967295 and pass the forward-only
  // check as a very high state.
  if (state > 0) flow::setQuestState(quest, static_cast<uint32_t>(state));
}
void TableScriptQuests::appendQuestTask(int32_t quest, const char16_t* text) {
  // The qualifier picks the free function; without it the call would find this method again and
  // recurse without end.
  flow::appendQuestTask(quest, text);
  ui::markQuestListChanged(quest);
}
void TableScriptQuests::addQuestToPanel(int32_t quest) { ui::addQuestToPanel(quest); }

TableScriptQuests& tableScriptQuests() {
  static TableScriptQuests quests;
  return quests;
}

}  // namespace flow
