/*
 * Turns a text file into tokens. beginTokens indexes the parser's keyword table and empties the
 * line; nextToken then walks cursor through line, has readNextLine refill it whenever the
 * terminator is reached, and asks findKeyword about words and symbols. The expect and read methods
 * fetch their tokens through nextToken and check what came, so a refused token is consumed as
 * well. When a token reaches the end of a split line, skipTokenRest picks up from the flags
 * nextToken left. The format functions build error text from the stream's path and line number.
 */
#include "core/text_stream.h"

#include <cstdarg>
#include <cstdint>
#include <cstdlib>

#include "core/error_report.h"
#include "core/format_string.h"
#include "core/text_helpers.h"

namespace core {

namespace {

bool isSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f'; }
bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool isLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool isHexLetter(char16_t c) { return (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }
bool isWordChar(char16_t c) { return isLetter(c) || isDigit(c) || c == u'_'; }
char16_t fold(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

void copyCut(char16_t* out, uint32_t max, const char16_t* from, size_t n) {
  if (!out || max == 0) return;
  if (n > max - 1) n = max - 1;
  for (size_t i = 0; i < n; ++i) out[i] = from[i];
  out[n] = 0;
}

}  // namespace

int32_t decimalTextToInt(const char16_t* text) {
  if (!text) return 0;
  const char16_t* p = text;
  while (isSpace(*p)) ++p;
  bool negative = false;
  if (*p == u'-' || *p == u'+') negative = *p++ == u'-';
  int64_t value = 0;
  for (; isDigit(*p); ++p) {
    value = value * 10 + (*p - u'0');
    // Clamping after every digit keeps the 64-bit value from overflowing however long the text is.
    // The limit is 2147483648, one above INT32_MAX, so that the negated value is still exactly
    // INT32_MIN.
    if (value > int64_t(INT32_MAX) + 1) value = int64_t(INT32_MAX) + 1;  // saturated below
  }
  if (negative) value = -value;
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

float decimalTextToFloat(const char16_t* text) {
  if (!text) return 0.0f;
  // Only the decimal form converts: no hexadecimal, "inf" or "nan".
  char narrow[128];
  size_t n = 0;
  const char16_t* p = text;
  while (isSpace(*p)) ++p;
  auto take = [&](char16_t c) {
    if (n + 1 < sizeof narrow) narrow[n++] = static_cast<char>(c);
  };
  if (*p == u'-' || *p == u'+') take(*p++);
  for (; isDigit(*p); ++p) take(*p);
  if (*p == u'.') {
    take(*p++);
    for (; isDigit(*p); ++p) take(*p);
  }
  if ((*p == u'e' || *p == u'E') && (isDigit(p[1]) || ((p[1] == u'-' || p[1] == u'+') && isDigit(p[2])))) {
    take(*p++);
    if (*p == u'-' || *p == u'+') take(*p++);
    for (; isDigit(*p); ++p) take(*p);
  }
  narrow[n] = 0;
  return static_cast<float>(std::strtod(narrow, nullptr));
}

// The cursor stands on the empty line's terminator, which makes the first nextToken read from the
// file.
TextStream::TextStream() : cursor(line) {}

namespace {
uint32_t foldedHash(const char16_t* text, uint32_t length) {
  uint32_t h = 2166136261u;
  for (uint32_t i = 0; i < length; ++i) h = (h ^ fold(text[i])) * 16777619u;
  return h;
}
}  // namespace

void TextStream::indexKeywords() {
  indexed_ = false;
  for (uint16_t& slot : keywordIndex_) slot = 0;
  // At most half the slots may fill, 256 of 512, so every probe loop meets an empty slot and ends.
  // A larger table leaves indexed_ false and findKeyword scans it.
  if (keywordCount == 0 || keywordCount > kIndexSlots / 2) return;
  for (uint32_t k = 0; k < keywordCount; ++k) {
    const char16_t* word = keywordTable[k].word;
    if (!word) continue;
    const uint32_t length = static_cast<uint32_t>(textLength(word));
    uint32_t slot = foldedHash(word, length) & (kIndexSlots - 1);
    bool taken = false;
    while (keywordIndex_[slot]) {
      if (equalNoCase(keywordTable[keywordIndex_[slot] - 1].word, word)) {
        taken = true;  // an earlier entry of the same word wins
        break;
      }
      slot = (slot + 1) & (kIndexSlots - 1);
    }
    if (!taken) keywordIndex_[slot] = static_cast<uint16_t>(k + 1);
  }
  indexed_ = true;
}

// The table is kept by pointer and must outlive the reading. The file is not rewound; only the
// buffered line is dropped, so the next token comes from the next line read.
void TextStream::beginTokens(const KeywordEntry* table, uint32_t count) {
  keywordTable = table;
  keywordCount = table ? count : 0;
  indexKeywords();
  line[0] = 0;
  cursor = line;
  started = 1;
  lineNumber = 0;
  lineSplit_ = tokenRunsOn_ = quotedRunsOn_ = false;
}

bool TextStream::readNextLine() {
  line[0] = 0;
  cursor = line;
  if (!readFileStreamLine(line, kLineUnits)) {
    line[0] = 0;
    return false;
  }
  ++lineNumber;
  size_t n = textLength(line);
  // Must be judged before the trim below removes the newline. A full buffer of 1023 units ending
  // in a newline is a whole line; without one, the line is taken to go on in the next read.
  lineSplit_ = n == kLineUnits - 1 && line[n - 1] != u'\n';
  while (n > 0 && isSpace(line[n - 1])) --n;
  line[n] = 0;
  return true;
}

// The text lies inside the line and has no terminator of its own, hence the length. Ids must fit a
// non-negative int32_t, since nextToken takes a negative result as no keyword.
int32_t TextStream::findKeyword(const char16_t* text, uint32_t length) const {
  if (indexed_) {
    for (uint32_t slot = foldedHash(text, length) & (kIndexSlots - 1); keywordIndex_[slot];
         slot = (slot + 1) & (kIndexSlots - 1)) {
      const KeywordEntry& entry = keywordTable[keywordIndex_[slot] - 1];
      uint32_t i = 0;
      while (i < length && entry.word[i] && fold(entry.word[i]) == fold(text[i])) ++i;
      // Both must end together, or "end" would match an entry "endif".
      if (i == length && entry.word[i] == 0) return static_cast<int32_t>(entry.id);
    }
    return -1;
  }
  for (uint32_t k = 0; k < keywordCount; ++k) {
    const char16_t* word = keywordTable[k].word;
    if (!word) continue;
    uint32_t i = 0;
    while (i < length && word[i] && fold(word[i]) == fold(text[i])) ++i;
    if (i == length && word[i] == 0) return static_cast<int32_t>(keywordTable[k].id);
  }
  return -1;
}

bool TextStream::restOfTextLine(uint32_t* type, int32_t* id, char16_t* text, uint32_t max) {
  if (type) *type = 0;
  if (id) *id = 0;
  if (!text || max == 0) {
    cursor += textLength(cursor);
    return true;
  }
  copyCut(text, max, cursor, textLength(cursor));
  cursor += textLength(cursor);
  for (char16_t* p = text; *p; ++p) {
    if (p[0] == u'/' && p[1] == u'/') {
      *p = 0;
      break;
    }
  }
  return true;
}

bool TextStream::skipTokenRest() {
  if (!tokenRunsOn_) return false;
  const bool quoted = quotedRunsOn_;
  tokenRunsOn_ = quotedRunsOn_ = false;
  // An unclosed string always reports a rest, even if no further line can be read; for a word or
  // number the next piece decides.
  bool rest = quoted;
  while (lineSplit_ && readNextLine()) {
    char16_t* p = cursor;
    if (quoted) {
      while (*p && *p != u'"') ++p;
      if (*p) {
        cursor = p + 1;
        return true;
      }
    } else {
      while (isWordChar(*p) || *p == u'.') ++p;
      // A word can end exactly where the buffer did. If the next piece then begins with a blank,
      // nothing is consumed and the result is false unless an earlier piece held more.
      if (p == cursor) return rest;  // the token ended with the line
      rest = true;
      if (*p) {
        cursor = p;
        return true;
      }
    }
    cursor = p;
  }
  return rest;
}

bool TextStream::nextToken(uint32_t* type, int32_t* id, char16_t* text, uint32_t max) {
  if (type) *type = kTokenWord;
  if (id) *id = -1;
  if (text && max) text[0] = 0;
  tokenRunsOn_ = quotedRunsOn_ = lastQuoted_ = false;

  bool inComment = false;
  for (;;) {
    const char16_t c = *cursor;
    if (c == 0) {
      if (!readNextLine()) return false;
      continue;
    }
    if (inComment) {
      if (c == u'*' && cursor[1] == u'/') {
        cursor += 2;
        inComment = false;
      } else {
        ++cursor;
      }
      continue;
    }
    if (isSpace(c)) {
      ++cursor;
    } else if (c == u'/' && cursor[1] == u'/') {
      cursor += textLength(cursor);
    } else if (c == u'/' && cursor[1] == u'*') {
      cursor += 2;
      inComment = true;
    } else {
      break;
    }
  }

  const char16_t* start = cursor;
  const char16_t first = *cursor;
  uint32_t kind;
  // A "-" always starts a number here, so it is never looked up in the keyword table.
  if (isDigit(first) || first == u'-') {
    bool point = false, hex = false;
    const char16_t* p = cursor + 1;
    for (;; ++p) {
      const char16_t c = *p;
      if (isDigit(c)) continue;
      // One point at most: "1.2.3" comes out as float 1.2, symbol ".", integer 3.
      if (c == u'.' && !point && !hex) {
        point = true;
        continue;
      }
      if ((c == u'x' || c == u'X') && !point) {
        hex = true;
        continue;
      }
      if (hex && isHexLetter(c)) continue;
      break;
    }
    cursor = const_cast<char16_t*>(p);
    kind = point ? kTokenFloat : hex ? kTokenHex : kTokenInteger;
    copyCut(text, max, start, cursor - start);
  } else if (isLetter(first) || first == u'_') {
    const char16_t* p = cursor + 1;
    while (isWordChar(*p)) ++p;
    cursor = const_cast<char16_t*>(p);
    // Looked up from the line, not from the caller's copy, so a small max cannot hide a keyword.
    const int32_t keyword = findKeyword(start, static_cast<uint32_t>(cursor - start));
    kind = keyword >= 0 ? kTokenKeyword : kTokenWord;
    if (id) *id = keyword;
    copyCut(text, max, start, cursor - start);
  } else if (first == u'"') {
    // No lookup in this branch: a quoted keyword stays a plain word with id -1.
    lastQuoted_ = true;
    const char16_t* p = cursor + 1;
    while (*p && *p != u'"') ++p;
    copyCut(text, max, cursor + 1, p - (cursor + 1));
    quotedRunsOn_ = *p == 0 && lineSplit_;
    cursor = const_cast<char16_t*>(*p ? p + 1 : p);
    kind = kTokenWord;
  } else {
    const bool pair = (first == u'=' || first == u'!' || first == u'>' || first == u'<') && cursor[1] == u'=';
    cursor += pair ? 2 : 1;
    const int32_t keyword = findKeyword(start, static_cast<uint32_t>(cursor - start));
    kind = keyword >= 0 ? kTokenKeyword : kTokenSymbol;
    if (id) *id = keyword;
    copyCut(text, max, start, cursor - start);
  }
  if (type) *type = kind;
  // A keyword may be a symbol such as "{", so the type alone does not rule symbols out; the first
  // unit does. A string counts only if its closing quote is missing.
  tokenRunsOn_ =
      kind != kTokenSymbol && *cursor == 0 && lineSplit_ && (quotedRunsOn_ || isWordChar(first) || first == u'-');
  return true;
}

bool TextStream::expectToken(int32_t id) {
  char16_t token[kTokenUnits];
  uint32_t type = 0;
  int32_t got = -1;
  return nextToken(&type, &got, token, kTokenUnits) && got == id;
}

// A quoted string passes too, as its type is also kTokenWord.
bool TextStream::expectWord(const char16_t* word) {
  char16_t token[kTokenUnits];
  uint32_t type = 0;
  int32_t id = -1;
  return nextToken(&type, &id, token, kTokenUnits) && type == kTokenWord && equalNoCase(token, word);
}

bool TextStream::readTokenInt(int32_t* value) {
  char16_t token[kTokenUnits];
  uint32_t type = 0;
  int32_t id = -1;
  const bool ok = nextToken(&type, &id, token, kTokenUnits) && type == kTokenInteger;
  if (value) *value = ok ? decimalTextToInt(token) : 0;
  return ok;
}

bool TextStream::readTokenInteger(int32_t* value) { return readTokenInt(value); }

bool TextStream::readTokenString(char16_t* text, uint32_t max) {
  // Straight into the caller's buffer: its size, not the typed readers'
  // buffer, is what bounds the text.
  uint32_t type = 0;
  int32_t id = -1;
  const bool ok = nextToken(&type, &id, text, max) && type == kTokenWord;
  // nextToken has already copied the text of a refused token here.
  if (!ok && text && max) text[0] = 0;
  return ok;
}

bool TextStream::readTokenFloat(float* value) {
  char16_t token[kTokenUnits];
  uint32_t type = 0;
  int32_t id = -1;
  const bool ok = nextToken(&type, &id, token, kTokenUnits) && type == kTokenFloat;
  if (value) *value = ok ? decimalTextToFloat(token) : 0.0f;
  return ok;
}

// Components are stored as they arrive: if the second token is refused, xyz[0] is already changed.
bool TextStream::readTokenVector3(float* xyz) {
  for (int i = 0; i < 3; ++i) {
    char16_t token[kTokenUnits];
    uint32_t type = 0;
    int32_t id = -1;
    if (!nextToken(&type, &id, token, kTokenUnits) || (type != kTokenFloat && type != kTokenInteger)) return false;
    if (xyz) xyz[i] = decimalTextToFloat(token);
  }
  return true;
}

// Stricter than readTokenVector3: "1 0 0 1" is refused at its first token for want of a point.
bool TextStream::readTokenVector4(float* xyzw) {
  for (int i = 0; i < 4; ++i) {
    char16_t token[kTokenUnits];
    uint32_t type = 0;
    int32_t id = -1;
    if (!nextToken(&type, &id, token, kTokenUnits) || type != kTokenFloat) return false;
    if (xyzw) xyzw[i] = decimalTextToFloat(token);
  }
  return true;
}

namespace {
// The message follows the prefix only if a unit besides the terminator is left, so a long path can
// use up the whole buffer. The callers start and end args.
void formatErrorV(const TextStream& stream, char16_t* out, uint32_t size, const char16_t* format, va_list args) {
  if (!out || size == 0) return;
  const size_t n = formatString(out, size, u"%s(%ld): error - ", stream.filePath(), stream.textLineNumber());
  if (n + 1 < size) formatStringV(out + n, size - n, format, args);
}
}  // namespace

void formatTextStreamError(const TextStream& stream, char16_t* out, uint32_t size, const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  formatErrorV(stream, out, size, format, args);
  va_end(args);
}

void showTextStreamError(const TextStream& stream, const char16_t* format, ...) {
  char16_t text[2048];
  va_list args;
  va_start(args, format);
  formatErrorV(stream, text, 2048, format, args);
  va_end(args);
  // Passed as an argument, not as the format, because the text may hold percent signs from the
  // path or message.
  core::showErrorBox(u"%s", text);
}

}  // namespace core
