#pragma once
// The message trace: with VELMORROW_MESSAGE_TRACE=<file> every record an
// endpoint builds is appended to the file as one line,
//   <frame> client|server type=<t> size=<s> sub=<b> sender=<8 hex digits>
//   seq=<n> time=<f> payload=<hex of bytes 16..size-1>
// The file is emptied when the program first opens it and stays open for
// the whole run; game resets do not touch it.
#include <cstdint>
#include <cstdio>
#include <string>

namespace flow {

enum class MessageSide { kClient, kServer };

// The line of one record, without its newline.
std::string messageTraceLine(uint32_t frame, MessageSide side, const uint8_t* record);

// Opens the file the environment names, once; later calls change nothing.
void openMessageTraceFromEnvironment();
// Opens (emptying) the given file in place of any trace; an empty path
// closes the trace. False when the file cannot be opened.
bool openMessageTrace(const char* path);
void closeMessageTrace();
bool messageTraceOpen();
// Appends the record's line when a trace is open.
void traceMessage(MessageSide side, const uint8_t* record);

}  // namespace flow
