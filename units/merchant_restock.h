#pragma once
// When each trade cabinet replaces its stock: every 420 s of frame time
// while its shop is closed, and on the first update after it is made.
#include <cstdint>
#include <functional>

#include "core/ptr_array.h"

namespace units {

class Unit;

struct MerchantRestockRecord {
  uint8_t paused = 0;
  int32_t merchantId = -1;
  float secondsLeft = 0.0f;
};

class MerchantRestockList {
 public:
  static constexpr float kRestockSeconds = 420.0f;

  MerchantRestockList() = default;
  MerchantRestockList(const MerchantRestockList&) = delete;
  MerchantRestockList& operator=(const MerchantRestockList&) = delete;

  void addMerchant(int32_t cabinetId);
  void removeMerchant(int32_t cabinetId);
  void pauseRestock(int32_t cabinetId);
  void resumeRestock(int32_t cabinetId);
  bool isRestockDue(int32_t cabinetId) const;
  // Counts every unpaused record down; one that runs out restocks its cabinet
  // (when the id still names a unit) and starts again at 420 s.
  void update(float dt, const std::function<void(int32_t cabinetId)>& restock);
  void clear();

  uint32_t count() const { return records_.count; }
  const MerchantRestockRecord* find(int32_t cabinetId) const;

 private:
  MerchantRestockRecord* findRecord(int32_t cabinetId);
  core::GrowArray<MerchantRestockRecord> records_{16};
};

MerchantRestockList& gMerchantRestockList();

void addMerchant(int32_t cabinetId);
void removeMerchant(int32_t cabinetId);
void pauseRestock(int32_t cabinetId);
void resumeRestock(int32_t cabinetId);
bool isRestockDue(int32_t cabinetId);
void updateMerchantRestock();
void clearMerchantRestockList();

// The cabinet's restock; the trade cabinet defines it.
void restockTradeCabinet(Unit& cabinet);

}  // namespace units
