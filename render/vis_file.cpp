/*
 * Turns a visual definition into a live visual in two layers. VisWords cuts the stream into words,
 * and VisParser feeds them to a small state machine that moves between the top level, a model
 * block, a decal block and an animation block. The visual statement creates the instance through
 * the manager and stores it in the caller's holder; later statements configure that instance.
 * Replace pairs read before it wait in the parser until it exists. The parser's destructor frees
 * whatever was not handed over, whichever way parsing ends.
 */
#include "render/vis_file.h"

#include <cstdlib>

#include "core/error_report.h"
#include "core/file_stream.h"
#include "core/text_helpers.h"
#include "render/model.h"
#include "render/texture_manager.h"
#include "render/visual_manager.h"

namespace render {

namespace {

// One unit more than the longest line, for the terminator.
constexpr uint32_t kUnits = kVisLineUnits + 1;

constexpr char16_t kKeywordError[] = u"invalid .vis file keyword <%s> ";
constexpr char16_t kBraceError[] = u"Expected '{' in .vis file not <%s>";
constexpr char16_t kWithError[] = u"Expected 'with' in .vis file not <%s>";
constexpr char16_t kVisualError[] = u"Failed to load visual <%s> ";
constexpr char16_t kFractionError[] = u"negative animation tag percentage found in .vis file <%s> ";

bool isSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f'; }

// The file's words, line by line. A line longer than the buffer is cut: the
// rest of it is read and dropped.
class VisWords {
 public:
  explicit VisWords(core::FileStream* stream) : stream_(stream) {}

  // The next word, or null at the end of the file. The text stays valid
  // until the next call.
  const char16_t* next() {
    for (;;) {
      if (!haveLine_ && !readLine()) return nullptr;
      while (line_[at_] && isSpace(line_[at_])) ++at_;
      const char16_t c = line_[at_];
      // Comments are recognised only where a word would start: "a //b" ends after a, but "a//b" is
      // a single word.
      if (!c || (c == u'/' && line_[at_ + 1] == u'/')) {
        haveLine_ = false;
        continue;
      }
      if (c == u'(') {  // a word of its own, which says nothing
        ++at_;
        continue;
      }
      // No bound check is needed: a word comes from one line, and word_ is as large as line_.
      size_t n = 0;
      // A quoted word may hold spaces, brackets and slashes. Without a closing quote it runs to
      // the end of the line, and a pair of quotes with nothing between gives an empty word, not
      // null.
      if (c == u'"') {
        ++at_;
        while (line_[at_] && line_[at_] != u'"') word_[n++] = line_[at_++];
        if (line_[at_] == u'"') ++at_;
      } else {
        while (line_[at_] && !isSpace(line_[at_]) && line_[at_] != u'(') word_[n++] = line_[at_++];
      }
      word_[n] = 0;
      return word_;
    }
  }

 private:
  bool readLine() {
    if (!stream_ || !stream_->readFileStreamLine(line_, kUnits)) return false;
    size_t length = core::textLength(line_);
    // A full buffer that does not end in a newline means the line was cut. Of 1500 characters the
    // first 1024 stay in line_, and the other 476 go through scratch_ and are dropped, so they are
    // not read as a new line.
    if (length == kVisLineUnits && line_[length - 1] != u'\n') {
      while (char16_t* rest = stream_->readFileStreamLine(scratch_, kUnits)) {
        const size_t n = core::textLength(rest);
        if (n < kVisLineUnits || rest[n - 1] == u'\n') break;
      }
    }
    while (length > 0 && (line_[length - 1] == u'\r' || line_[length - 1] == u'\n' || line_[length - 1] == u' ' ||
                          line_[length - 1] == u'\t')) {
      line_[--length] = 0;
    }
    at_ = 0;
    haveLine_ = true;
    return true;
  }

  core::FileStream* stream_;
  char16_t line_[kUnits] = {};
  char16_t scratch_[kUnits] = {};
  char16_t word_[kUnits] = {};
  size_t at_ = 0;
  bool haveLine_ = false;
};

bool is(const char16_t* word, const char16_t* keyword) { return core::equalNoCase(word, keyword); }

// A number as the C reader takes it: what does not parse reads as 0.
float numberOf(const char16_t* word) {
  // Room for 63 characters. A non-ASCII character becomes '?', which ends the number where it
  // stands.
  char text[64];
  size_t n = 0;
  for (; word[n] && n + 1 < sizeof text; ++n) text[n] = word[n] < 0x80 ? static_cast<char>(word[n]) : '?';
  text[n] = 0;
  return std::strtof(text, nullptr);
}

char16_t* copyOf(const char16_t* text) {
  const size_t n = core::textLength(text);
  auto* copy = new char16_t[n + 1];
  core::copyText(copy, n + 1, text);
  return copy;
}

class VisParser {
 public:
  VisParser(VisualManager& manager, VisualRef* ref, core::FileStream* stream, int32_t valueB, int32_t valueA,
            bool animated, bool player, bool structureOnly, int32_t parameterA, int32_t parameterB)
      : manager_(manager),
        ref_(ref),
        words_(stream),
        valueB_(valueB),
        valueA_(valueA),
        animated_(animated),
        player_(player),
        structureOnly_(structureOnly),
        parameterA_(parameterA),
        parameterB_(parameterB) {}

  // Frees the pairs no visual took over and the texture of a decal left open, for instance when
  // the file ends inside its block.
  ~VisParser() {
    freeReplaceList(pending_);
    dropDecal();
  }

  // False means a fatal error that was already shown. Running out of words counts as success at
  // any point, even inside a block or between a keyword and its argument.
  bool parse() {
    enum class State { kTop, kModel, kDecal, kAnimation } state = State::kTop;
    while (const char16_t* word = words_.next()) {
      switch (state) {
        case State::kTop: {
          // Each top-level word starts from defaults, so the distance of one animation block does
          // not carry over into the next.
          slot_ = -1;
          moveDistance_ = 1.0f;
          loop_ = true;
          dropDecal();
          const int32_t slot = animationSlotFromKeyword(word);
          if (is(word, u"model")) {
            const char16_t* brace = words_.next();
            if (!brace) return true;
            if (is(brace, u"{")) state = State::kModel;
          } else if (slot >= 0) {
            slot_ = slot;
            const char16_t* brace = words_.next();
            if (!brace) return true;
            if (is(brace, u"{")) {
              state = State::kAnimation;
            } else {
              // Unlike fatal, this only reports; reading goes on at the top level with the next
              // word.
              core::showErrorBox(kBraceError, brace);
            }
          } else {
            return fatal(kKeywordError, word);
          }
          break;
        }
        case State::kModel: {
          if (is(word, u"visual")) {
            const char16_t* kindWord = words_.next();
            if (!kindWord) return true;
            // kBaseVisual serves as "no keyword matched", since a file cannot ask for that kind.
            int32_t kind = kBaseVisual;
            if (is(kindWord, u"mesh")) kind = kMeshVisual;
            if (is(kindWord, u"engine")) kind = kPillarVisual;
            if (is(kindWord, u"particle")) kind = kParticleSystem;
            if (kind == kBaseVisual) return fatal(kKeywordError, kindWord);
            const char16_t* name = words_.next();
            if (!name) return true;
            if (!createVisual(kind, name)) return false;
          } else if (is(word, u"replace")) {
            const char16_t* from = words_.next();
            if (!from) return true;
            // The first text must be copied because the following next() calls overwrite the word
            // buffer.
            char16_t fromText[kUnits];
            core::copyText(fromText, kUnits, from);
            const char16_t* with = words_.next();
            if (!with) return true;
            if (!is(with, u"with")) return fatal(kWithError, with);
            const char16_t* to = words_.next();
            if (!to) return true;
            if (!structureOnly_) {
              auto* pair = new ReplacePair{copyOf(fromText), copyOf(to)};
              // A replace line may stand before or after the visual statement; early pairs wait in
              // pending_ until createVisual moves them.
              core::appendToPtrArray(ref_->visual ? ref_->visual->replaces : pending_, pair);
            }
          } else if (is(word, u"attachment")) {
            if (!words_.next() || !words_.next()) return true;
          } else if (is(word, u"decal")) {
            // Before the visual exists "decal" only takes the next word with it.
            const char16_t* brace = words_.next();
            if (!brace) return true;
            if (ref_->visual && is(brace, u"{")) state = State::kDecal;
          } else if (is(word, u"}")) {
            state = State::kTop;
          } else {
            return fatal(kKeywordError, word);
          }
          break;
        }
        case State::kDecal: {
          int32_t type = 0;
          if (is(word, u"floor")) type = 1;
          if (is(word, u"ceiling")) type = 2;
          if (is(word, u"back")) type = 3;
          if (type) {
            const char16_t* texture = words_.next();
            if (!texture) return true;
            // A second texture line in the same block replaces the first, whose handle would
            // otherwise be lost.
            releaseTexture(&decal_.texture);
            decal_.type = type;
            decal_.texture = acquireTexture(texture, 0, 0);
          } else if (is(word, u"translate")) {
            for (float& v : decal_.offset) {
              const char16_t* number = words_.next();
              if (!number) return true;
              v = numberOf(number);
            }
          } else {
            // Any word not handled above ends the block. The decal is kept only if that word is
            // the closing brace, a texture line was read and the full visual is being built.
            if (is(word, u"}") && decal_.type != 0 && !structureOnly_) {
              core::appendToArray(ref_->visual->decals, decal_);
              decal_ = Decal{};  // the visual owns the texture now
            }
            dropDecal();
            state = State::kModel;
          }
          break;
        }
        case State::kAnimation: {
          // Null when no visual was created before this block, so the block is still read for its
          // syntax but changes nothing.
          Visual* visual = ref_->visual;
          if (is(word, u"animation")) {
            const char16_t* file = words_.next();
            if (!file) return true;
            if (visual) visual->setVisualAnimationFile(slot_, file);
          } else if (is(word, u"MovementDistance")) {
            const char16_t* number = words_.next();
            if (!number) return true;
            if (!structureOnly_ && visual) {
              // The distance is remembered because noLoop sends it again: after "MovementDistance
              // 2.5" noLoop passes 2.5, on its own it passes the default 1.0.
              moveDistance_ = numberOf(number);
              if (animated_ && slot_ >= 0) visual->setVisualMoveDistance(slot_, moveDistance_);
            }
          } else if (is(word, u"noLoop")) {
            loop_ = false;
            if (animated_ && slot_ >= 0 && !structureOnly_ && visual) {
              visual->setVisualMoveDistance(slot_, moveDistance_);
              visual->setVisualAnimationLoop(slot_, false);
            }
          } else if (is(word, u"event")) {
            const char16_t* name = words_.next();
            if (!name) return true;
            const int32_t event = animationEventFromName(name);
            if (event < 0) return fatal(kKeywordError, name);
            const char16_t* number = words_.next();
            if (!number) return true;
            const float fraction = numberOf(number);
            // Written as a negated range test so that NaN, which fails both comparisons, is
            // refused as well: 0.5 passes, 1.2 and -0.1 end the parse.
            if (!(fraction >= 0.0f && fraction <= 1.0f)) return fatal(kFractionError, number);
            if (!structureOnly_ && visual) visual->setVisualAnimationMarker(slot_, event, fraction);
          } else if (is(word, u"}")) {
            state = State::kTop;
          } else {
            return fatal(kKeywordError, word);
          }
          break;
        }
      }
    }
    return true;
  }

 private:
  bool fatal(const char16_t* format, const char16_t* word) {
    core::showErrorBox(format, word);
    return false;
  }

  // Often runs with no texture held, so it relies on releaseTexture accepting the handle -1.
  void dropDecal() {
    releaseTexture(&decal_.texture);
    decal_ = Decal{};
  }

  bool createVisual(int32_t kind, const char16_t* word) {
    char16_t name[kUnits];
    const char16_t* from = word[0] == u'"' ? word + 1 : word;
    core::copyText(name, kUnits, from);
    const size_t n = core::textLength(name);
    // A closing quote is still there when the word did not open with one: rock" becomes rock.
    if (n > 0 && name[n - 1] == u'"') name[n - 1] = 0;
    // Not an error: the flag tells the holder's owner that an engine was skipped, and parsing
    // continues.
    if (kind == kPillarVisual && structureOnly_) {
      ref_->engineLeftOut = true;
      return true;
    }

    // Created before the old visual is released, so a failure leaves the holder as it was.
    Visual* visual = manager_.createEffectInstance(parameterA_, parameterB_, kind, name);
    if (!visual) return fatal(kVisualError, name);
    // A second visual statement replaces the first, which nothing else could reach.
    manager_.releaseEffectInstance(&ref_->visual);
    ref_->visual = visual;
    if (kind == kParticleSystem) return true;
    if (kind == kMeshVisual) {
      if (structureOnly_) return true;
      // Only positive values override; zero or less keeps what the instance was created with.
      if (valueB_ > 0) visual->valueB = static_cast<uint16_t>(valueB_);
      if (valueA_ > 0) visual->valueA = static_cast<uint16_t>(valueA_);
      visual->animated = animated_ ? 1 : 0;
      visual->player = player_ ? 1 : 0;
    }
    for (uint32_t i = 0; i < pending_.count; ++i) core::appendToPtrArray(visual->replaces, pending_.items[i]);
    // The visual owns the pairs now; clearing the count keeps the destructor from freeing them a
    // second time.
    pending_.count = 0;
    return true;
  }

  VisualManager& manager_;
  VisualRef* ref_;
  VisWords words_;
  const int32_t valueB_, valueA_;
  const bool animated_, player_, structureOnly_;
  const int32_t parameterA_, parameterB_;
  int32_t slot_ = -1;
  float moveDistance_ = 1.0f;
  bool loop_ = true;
  Decal decal_;
  ReplaceList pending_{16};
};

}  // namespace

// A null holder or stream gives false without an error box.
bool parseVisFile(VisualManager& manager, VisualRef* ref, core::FileStream* stream, int32_t, int32_t valueB,
                  int32_t valueA, bool animated, int32_t, bool player, bool structureOnly, int32_t parameterA,
                  int32_t parameterB) {
  if (!ref || !stream) return false;
  VisParser parser(manager, ref, stream, valueB, valueA, animated, player, structureOnly, parameterA, parameterB);
  return parser.parse();
}

}  // namespace render
