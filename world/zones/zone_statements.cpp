#include "world/zones/zone_statements.h"

#include "world/language/keyword_table.h"

namespace world {

void skipZoneStatement(TokenReader& reader) {
  while (reader.next()) {
    if (reader.isKeyword(kKwSemicolon)) return;
  }
}

void skipZoneSection(TokenReader& reader) {
  int32_t depth = 0;
  while (reader.next()) {
    if (reader.isKeyword(kKwOpenBrace)) {
      ++depth;
    } else if (reader.isKeyword(kKwCloseBrace)) {
      if (--depth <= 0) return;
    } else if (depth == 0 && reader.isKeyword(kKwSemicolon)) {
      return;
    }
  }
}

}  // namespace world
