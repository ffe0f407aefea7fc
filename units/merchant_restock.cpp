/*
 * Keeps one countdown per trade cabinet and calls a restock function when it runs out. The free
 * functions work on a single shared list, which updateMerchantRestock advances by the frame time.
 * Pausing only stops the countdown, so resuming carries on from the seconds that were left.
 */
#include "units/merchant_restock.h"

#include "units/unit_services.h"
#include "units/unit_table.h"

namespace units {

// The pointer leads into the array, so don't keep it across an add, a remove or a clear.
const MerchantRestockRecord* MerchantRestockList::find(int32_t cabinetId) const {
  for (uint32_t i = 0; i < records_.count; ++i)
    if (records_.items[i].merchantId == cabinetId) return &records_.items[i];
  return nullptr;
}

MerchantRestockRecord* MerchantRestockList::findRecord(int32_t cabinetId) {
  return const_cast<MerchantRestockRecord*>(find(cabinetId));
}

// The new record starts unpaused at 0 seconds, so the first update with a positive dt takes it
// below 0 and restocks. Duplicate ids are not filtered, and lookups find the first one.
void MerchantRestockList::addMerchant(int32_t cabinetId) {
  MerchantRestockRecord record;
  record.merchantId = cabinetId;
  core::appendToArray(records_, record);
}

void MerchantRestockList::removeMerchant(int32_t cabinetId) {
  for (uint32_t i = 0; i < records_.count; ++i) {
    if (records_.items[i].merchantId != cabinetId) continue;
    core::removeArrayAt(records_, i);
    return;
  }
}

void MerchantRestockList::pauseRestock(int32_t cabinetId) {
  if (MerchantRestockRecord* r = findRecord(cabinetId)) r->paused = 1;
}

void MerchantRestockList::resumeRestock(int32_t cabinetId) {
  if (MerchantRestockRecord* r = findRecord(cabinetId)) r->paused = 0;
}

bool MerchantRestockList::isRestockDue(int32_t cabinetId) const {
  const MerchantRestockRecord* r = find(cabinetId);
  // Exactly 0 is not due, so a record just added does not count until an update has lowered it.
  return r && r->secondsLeft < 0.0f;
}

void MerchantRestockList::update(float dt, const std::function<void(int32_t)>& restock) {
  for (uint32_t i = 0; i < records_.count; ++i) {
    MerchantRestockRecord& r = records_.items[i];
    if (r.paused) continue;
    r.secondsLeft -= dt;
    if (r.secondsLeft >= 0.0f) continue;
    // The restock may add or remove records; carry on by id.
    const int32_t id = r.merchantId;
    restock(id);
    // Looked up again because the reference r may no longer be valid after the callback. The
    // overshoot is dropped: a record that reached -0.04 restarts at 420, not 419.96.
    if (MerchantRestockRecord* again = findRecord(id)) again->secondsLeft = kRestockSeconds;
  }
}

void MerchantRestockList::clear() { core::freeArrayStorage(records_); }

MerchantRestockList& gMerchantRestockList() {
  static MerchantRestockList list;
  return list;
}

void addMerchant(int32_t cabinetId) { gMerchantRestockList().addMerchant(cabinetId); }
void removeMerchant(int32_t cabinetId) { gMerchantRestockList().removeMerchant(cabinetId); }
void pauseRestock(int32_t cabinetId) { gMerchantRestockList().pauseRestock(cabinetId); }
void resumeRestock(int32_t cabinetId) { gMerchantRestockList().resumeRestock(cabinetId); }
bool isRestockDue(int32_t cabinetId) { return gMerchantRestockList().isRestockDue(cabinetId); }

void updateMerchantRestock() {
  gMerchantRestockList().update(unitServices().frameDelta(), [](int32_t id) {
    // An id that names no unit is skipped here, yet its countdown still starts again.
    if (Unit* cabinet = gUnitTable().unitAt(id)) restockTradeCabinet(*cabinet);
  });
}

void clearMerchantRestockList() { gMerchantRestockList().clear(); }

}  // namespace units
