#pragma once
// The notice list: a plain running log of short notes in the upper left
// (weather and calendar texts, a joystick's arrival). Each note shows for
// its life and is then removed; only the newest 15 are kept.
#include <cstdint>

#include "ui/notice_record.h"

namespace ui {

inline constexpr uint32_t kMaxNotices = 15;

NoticeFeed& gNoticeList();
void addNotice(const char16_t* format, ...);
// Ages and draws the oldest six notes on the interface's real frame time.
void drawNotices();
// Drops the oldest notes beyond 15.
void trimNotices();
// Game reset: frees every notice.
void clearNotices();

}  // namespace ui
