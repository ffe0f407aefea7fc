/*
 * Compiles the story file into records and tracks which story is the starting and the current one.
 * The parser switches between two levels: item handles tokens outside a story and entry those
 * inside its braces, where statements gather in one buffer that the closing brace turns into the
 * start script. Records are found by handle, and a second map leads from name to handle. The
 * parser checks names through the global table while storing into the one it was given, so both
 * must be the same table. After loading, resetStories gives the stories their initial states.
 */
#include "flow/stories.h"

#include "core/error_report.h"
#include "core/game_file_system.h"
#include "flow/script_file_reader.h"

namespace flow {

namespace {

constexpr uint32_t kStoryBuckets = 811;
// Not set back by clearStories, so a handle kept from before a reload does not match a new story.
// It is raised before use: the first handle is 1, and 0 stays free to mean none.
uint32_t gLastStoryHandle = 0;

constexpr const char16_t* kGeneral = u"Error parsing _story.txt file.  Invalid line %ld";

class StoryFileParser {
 public:
  StoryFileParser(ScriptTokenSource& tokens, StoryTable& table) : reader_(tokens, kGeneral), table_(table) {}

  void parse() {
    ScriptToken token;
    while (reader_.next(token)) {
      if (inStory_) entry(token);
      else item(token);
    }
    // Checked only after the last token, since the start line may stand anywhere behind the story
    // it names.
    if (table_.startingStory == -1)
      core::showErrorBox(u"Error: no starting story defined.  Bad things are guaranteed to occur");
  }

 private:
  // The skip ends in the entries of a story, though maybe of none.
  void skipIntoEntries() {
    // With no story set, the following entries are still parsed, so their errors are reported, but
    // the compiled result is dropped at the closing brace.
    story_ = nullptr;
    reader_.skipToSemicolon();
    beginEntries();
  }

  void beginEntries() {
    inStory_ = true;
    // Drops tokens left by a story that did not reach its closing brace.
    buffer_.size = 0;
  }

  void item(const ScriptToken& token) {
    ScriptToken next;
    if (token.isKeyword(kWordStart)) {
      // A false return means the tokens ran out; the parse loop then ends as well.
      if (!reader_.next(next)) return;
      if (!next.isKeyword(kWordAssign)) {
        reader_.generalError();
        if (!next.isKeyword(kWordSemicolon)) skipIntoEntries();
        else beginEntries();
        return;
      }
      if (!reader_.next(next)) return;
      if (!isScriptText(next)) {
        reader_.generalError();
        return;
      }
      // The name is looked up right away, so the start line finds only stories defined above it.
      const int32_t handle = storyHandleByName(next.text.c_str());
      if (handle != -1) {
        table_.startingStory = table_.currentStory = handle;
      } else {
        core::showErrorBox(u"Error _story.txt(%ld): starting story '%s' not found", static_cast<long>(line()),
                           next.text.c_str());
      }
      if (reader_.next(next) && !next.isKeyword(kWordSemicolon)) reader_.generalError();
    } else if (token.isKeyword(kWordStory)) {
      if (!reader_.next(next)) return;
      if (!isScriptText(next)) {
        reader_.generalError();
        return;
      }
      // Tested before a record is made, so the first story of a name stays as it is and the
      // entries of the second are discarded.
      if (storyHandleByName(next.text.c_str()) != -1) {
        core::showErrorBox(u"Error parsing(%ld): story '%s' already defined", static_cast<long>(line()),
                           next.text.c_str());
        skipIntoEntries();
        return;
      }
      auto* record = new StoryRecord;
      record->handle = ++gLastStoryHandle;
      record->name = next.text;
      // From here the table owns the record, which therefore stays, without title or script, even
      // if the opening brace is missing.
      core::hashTableInsert(table_.records, record->handle, record);
      core::insertIntoStringMap(table_.names, record->name.c_str(), static_cast<uintptr_t>(record->handle));
      if (!reader_.next(next)) return;
      if (!next.isKeyword(kWordBraceOpen)) {
        reader_.generalError();
        return;
      }
      story_ = record;
      beginEntries();
    } else {
      reader_.error(u"Error parsing _story.txt file expected 'Story'.  Invalid line %ld");
      story_ = nullptr;
      reader_.skipPast(token);
      beginEntries();
    }
  }

  void entry(const ScriptToken& token) {
    if (token.isKeyword(kWordBraceClose)) {
      // The interpreter needs this mark to finish normally. A story without statements gets a
      // stream of just these two bytes.
      core::writeByteBufferU16(buffer_, kTokenEnd);
      ScriptStream stream = takeScriptStream(buffer_);
      if (story_) story_->startScript = std::move(stream);
      story_ = nullptr;
      inStory_ = false;
    } else if (token.isKeyword(kWordTitle)) {
      std::u16string text;
      // The text is read even when no story is set, to keep the tokens in step.
      if (!reader_.readAssignedText(u"Error parsing _story.txt file expected '='.  Invalid line %ld",
                                    u"Error parsing _story.txt file expected title text.  Invalid line %ld", text))
        return;
      if (story_) story_->title = text;
      reader_.skipToSemicolon();
    } else if (isScriptText(token)) {
      reader_.compileStatement(buffer_, token);
    } else {
      reader_.generalError();
      reader_.skipPast(token);
    }
  }

  uint32_t line() { return reader_.tokens().line(); }

  ScriptFileReader reader_;
  StoryTable& table_;
  bool inStory_ = false;
  StoryRecord* story_ = nullptr;
  core::ByteBuffer buffer_{256};
};

// Deletes the records but leaves their pointers in the table, so the table must be cleared or
// destroyed right after.
void freeStoryRecords(StoryTable& table) {
  for (core::HashTableCursor* c = core::hashTableFirst(table.records); c; c = core::hashTableNext(table.records))
    delete reinterpret_cast<StoryRecord*>(c->iterNode->value);
  core::endHashTableIteration(table.records);
}

}  // namespace

StoryTable::StoryTable() {
  records.bucketCount = kStoryBuckets;
  // The name map has to be set up and its buckets allocated before the first story is inserted or
  // looked up.
  names.exact = 0;
  names.bucketCount = core::kStringMapBuckets;
  core::allocateStringMapBuckets(names);
}

StoryTable::~StoryTable() { freeStoryRecords(*this); }

StoryTable& gStoryTable() {
  static StoryTable table;
  return table;
}

void clearStories() {
  StoryTable& table = gStoryTable();
  freeStoryRecords(table);
  core::hashTableClear(table.records, true);
  core::clearStringMap(table.names, true);
  table.startingStory = table.currentStory = -1;
}

void compileStories(ScriptTokenSource& tokens) { StoryFileParser(tokens, gStoryTable()).parse(); }

void loadStories() {
  // Cleared before the file is opened, so a missing file leaves an empty table and not the former
  // stories.
  clearStories();
  core::TextStream* stream = core::gGameFileSystem().openScriptFile(u"_story.txt");
  if (!stream) {
    core::showErrorBox(u"Unable to find story file");
    return;
  }
  TextStreamTokens tokens(*stream);
  compileStories(tokens);
  stream->closeFileStream();
}

StoryRecord* storyByHandle(int32_t handle) {
  // Covers the -1 that stands for no story, which would otherwise be cast to a large key.
  if (handle <= 0) return nullptr;
  return core::hashTableGetPointer<StoryRecord>(gStoryTable().records, static_cast<uint32_t>(handle));
}

int32_t storyHandleByName(const char16_t* name) {
  uintptr_t handle = 0;
  if (!name || !core::findInStringMap(gStoryTable().names, name, handle)) return -1;
  return static_cast<int32_t>(handle);
}

void resetStories() {
  StoryTable& table = gStoryTable();
  for (core::HashTableCursor* c = core::hashTableFirst(table.records); c; c = core::hashTableNext(table.records))
    reinterpret_cast<StoryRecord*>(c->iterNode->value)->state = 1;
  core::endHashTableIteration(table.records);
  table.currentStory = table.startingStory;
  // Without a starting story the lookup gives null and all stories stay in state 1.
  if (StoryRecord* story = storyByHandle(table.currentStory)) story->state = 2;
}

}  // namespace flow
