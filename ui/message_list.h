#pragma once
// The message list in the lower centre: each game-event message fades in
// over 0.8 s, holds for 4 s and fades out over 0.8 s.
#include "ui/notice_record.h"

namespace ui {

NoticeFeed& gMessageList();
void addMessage(const char16_t* format, ...);
// An empty per-frame hook beside the notice trim.
void tickMessages();
// Ages, fades and draws the oldest six messages on the interface's real
// frame time; newer ones wait until older ones have gone.
void updateMessages();
// Game reset: frees every message.
void clearMessages();

}  // namespace ui
