/*
 * Formats message records as text lines and writes them to one process-wide file, which is null
 * while tracing is off. Opening goes through openMessageTrace, whether the path comes from the
 * caller or the environment.
 */
#include "flow/message_trace.h"

#include <cstdio>
#include <string>

#include "flow/game_message.h"
#include "flow/message_clock.h"
#include "platform/system/environment_hooks.h"

namespace flow {

namespace {
std::FILE* gTrace = nullptr;
bool gEnvironmentRead = false;
}  // namespace

std::string messageTraceLine(uint32_t frame, MessageSide side, const uint8_t* record) {
  // The cast only satisfies the GameMessage constructor; nothing here writes to the record.
  GameMessage m(const_cast<uint8_t*>(record));
  char head[160];
  std::snprintf(head, sizeof head, "%u %s type=%u size=%u sub=%u sender=%08x seq=%u time=%f payload=", frame,
                side == MessageSide::kClient ? "client" : "server", m.type(), m.size(), m.subValue(), m.sender(),
                m.sequence(), static_cast<double>(m.time()));
  std::string line = head;
  static constexpr char kHex[] = "0123456789abcdef";
  // Two digits per byte, high half first: 0x4F gives "4f". A size of kHeaderSize or less gives an
  // empty payload.
  for (uint32_t i = kHeaderSize; i < m.size(); ++i) {
    line += kHex[record[i] >> 4];
    line += kHex[record[i] & 15];
  }
  return line;
}

void openMessageTraceFromEnvironment() {
  if (gEnvironmentRead) return;
  // Set before the attempt, so a failed open is not tried again.
  gEnvironmentRead = true;
  const std::string path = platform::environmentHook(platform::EnvironmentHook::MessageTrace);
  if (!path.empty() && !openMessageTrace(path.c_str())) {
    std::fprintf(stderr, "VELMORROW_MESSAGE_TRACE: cannot write %s\n", path.c_str());
  }
}

bool openMessageTrace(const char* path) {
  // The old trace is closed first, so a failed open leaves tracing off.
  closeMessageTrace();
  if (!path || !*path) return true;
  gTrace = std::fopen(path, "w");
  return gTrace != nullptr;
}

void closeMessageTrace() {
  if (gTrace) std::fclose(gTrace);
  gTrace = nullptr;
}

bool messageTraceOpen() { return gTrace != nullptr; }

void traceMessage(MessageSide side, const uint8_t* record) {
  if (!gTrace) return;
  const std::string line = messageTraceLine(messageFrame(), side, record);
  std::fputs(line.c_str(), gTrace);
  std::fputc('\n', gTrace);
  std::fflush(gTrace);
}

}  // namespace flow
