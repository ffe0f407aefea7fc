#pragma once
// The two error lines of the database, both written to log 0.
//
// The first two fields name this code, not the data file: the source name
// "Dbase" and a fixed number for each place that reports, so a line points
// at the check that failed and log tests stay stable. Data-file names and
// line numbers appear only in the parse error line.
//
// Numbers in use: 1001-1029 world words, 1101-1112 unit words, 1201-1208
// spell words, 1301 display names; the loaders and lookups 2001-2209
// (database/file_parsing.h); 2301-2312 visual extents (database/visual_extents.h).
#include <cstdint>

namespace database {

inline constexpr const char16_t* kDatabaseSourceName = u"Dbase";

// "Dbase(<position>): error - "
void writeDatabaseError(int32_t position);

// "Dbase(<position>): error - <file>(<line>) '<token>'"
void writeDatabaseParseError(int32_t position, const char16_t* fileName, int32_t line, const char16_t* token);

}  // namespace database
