/*
 * Writes the database's error lines through the shared log, selecting log 0 anew in each call so
 * that the line does not depend on what was selected before.
 */
#include "database/database_errors.h"

#include "core/log.h"

namespace database {

void writeDatabaseError(int32_t position) {
  auto& log = core::gLog();
  log.selectLog(0);
  log.logWrite(u"%s(%ld): error - ", kDatabaseSourceName, position);
}

void writeDatabaseParseError(int32_t position, const char16_t* fileName, int32_t line, const char16_t* token) {
  auto& log = core::gLog();
  log.selectLog(0);
  log.logWrite(u"%s(%ld): error - %s(%ld) '%s'", kDatabaseSourceName, position, fileName ? fileName : u"", line,
               token ? token : u"");
}

}  // namespace database
