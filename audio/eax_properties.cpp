/*
 * Sends effect parameters to a sound buffer through its property-set interface. KsPropertyList
 * holds that interface, and the three effect wrappers borrow a pointer to the list between attach
 * and detach; while the pointer is null their sends do nothing. The listener wrapper reads the
 * device's record on attach and writes it back on detach, while the per-sound wrapper pushes its
 * cache on attach and reads it back on detach. Wrappers must detach before the list releases its
 * interface, or that last exchange fails.
 */
#include "audio/eax_properties.h"

#include "audio/sound_manager.h"

#include <cstring>

namespace audio {

namespace {
constexpr uint32_t kGetAndSet = ds::KSPROPERTY_SUPPORT_GET | ds::KSPROPERTY_SUPPORT_SET;
}  // namespace

// A null buffer leaves the current interface in place; any other buffer replaces it.
bool KsPropertyList::attach(ds::DirectSoundBuffer8* buffer) {
  if (!buffer) return false;
  release();
  void* out = nullptr;
  // release() has already nulled iface, so a failed query leaves it null and later gets and sets
  // return false.
  if (buffer->queryInterface(ds::Iid::KsPropertySet, &out) == ds::DS_OK) iface = static_cast<ds::KsPropertySet*>(out);
  return true;
}

// A missing interface and a failed query both give 0, which reads as no support.
uint32_t KsPropertyList::supportOf(ds::PropertySet set, uint32_t id) {
  uint32_t support = 0;
  if (!iface || iface->querySupport(set, id, &support) != ds::DS_OK) return 0;
  return support;
}

bool KsPropertyList::getProperty(ds::PropertySet set, uint32_t id, void* instance, uint32_t instanceLength, void* data,
                                 uint32_t dataLength, uint32_t* returned) {
  return iface && iface->get(set, id, instance, instanceLength, data, dataLength, returned) == ds::DS_OK;
}

bool KsPropertyList::setProperty(ds::PropertySet set, uint32_t id, const void* instance, uint32_t instanceLength,
                                 const void* data, uint32_t dataLength, bool remember) {
  if (!iface || iface->set(set, id, instance, instanceLength, data, dataLength) != ds::DS_OK) return false;
  // Only calls the device accepted are recorded, with their bytes copied so the caller's memory
  // may go away.
  if (remember) {
    const auto* i = static_cast<const uint8_t*>(instance);
    const auto* d = static_cast<const uint8_t*>(data);
    records.push_back({set, id, i ? std::vector<uint8_t>(i, i + instanceLength) : std::vector<uint8_t>{},
                       d ? std::vector<uint8_t>(d, d + dataLength) : std::vector<uint8_t>{}});
  }
  return true;
}

// Keeps records, which only reset() clears. Nulling iface makes a second call harmless.
void KsPropertyList::release() {
  if (iface) iface->release();
  iface = nullptr;
}

void KsPropertyList::reset() {
  release();
  records.clear();
}

bool EaxListenerProps::attach(KsPropertyList& list) {
  // A reference into the shared settings, so clearing it below turns the listener effects off for
  // later attaches too.
  uint8_t& enabled = gSoundManager().settings.eaxListener;
  if (!enabled) return true;
  list_ = nullptr;
  if (!list.iface) return false;
  if (list.supportOf(ds::PropertySet::Eax20Listener, ds::EAXLISTENER_ALLPARAMETERS) != kGetAndSet) {
    // Missing once, missing for the rest of the run.
    enabled = 0;
    return false;
  }
  uint32_t returned = 0;
  if (!list.getProperty(ds::PropertySet::Eax20Listener, ds::EAXLISTENER_ALLPARAMETERS, nullptr, 0, &cache,
                        sizeof(cache), &returned)) {
    return false;
  }
  list_ = &list;
  return true;
}

void EaxListenerProps::detach() {
  if (list_ && gSoundManager().settings.eaxListener) setAll(cache);
  list_ = nullptr;
}

// Leaves cache alone, because detach() needs the values that were read on attach.
bool EaxListenerProps::setAll(const ds::EaxListenerRecord& record) {
  return list_ && list_->setProperty(ds::PropertySet::Eax20Listener, ds::EAXLISTENER_ALLPARAMETERS, nullptr, 0, &record,
                                     sizeof(record), false);
}

bool EaxListenerProps::getAll(ds::EaxListenerRecord& record) {
  uint32_t returned = 0;
  return list_ && list_->getProperty(ds::PropertySet::Eax20Listener, ds::EAXLISTENER_ALLPARAMETERS, nullptr, 0, &record,
                                     sizeof(record), &returned);
}

void EaxListenerProps::send(uint32_t id, const void* value) {
  if (list_) list_->setProperty(ds::PropertySet::Eax20Listener, id, nullptr, 0, value, 4, false);
}

bool EaxBufferProps::attach(KsPropertyList& list) {
  list_ = nullptr;
  if (!list.querySupport(ds::PropertySet::Eax20Buffer, ds::EAXBUFFER_ALLPARAMETERS)) return false;
  list_ = &list;
  // setAll() needs list_, so it is set first and taken back if the device refuses the record.
  if (!setAll(cache)) {
    list_ = nullptr;
    return false;
  }
  return true;
}

void EaxBufferProps::detach() {
  if (list_) getAll(cache);
  list_ = nullptr;
}

// The cache follows only what the device accepted.
bool EaxBufferProps::setAll(const EaxBufferRecord& record) {
  if (!list_ || !list_->setProperty(ds::PropertySet::Eax20Buffer, ds::EAXBUFFER_ALLPARAMETERS, nullptr, 0, &record,
                                    sizeof(record), false)) {
    return false;
  }
  cache = record;
  return true;
}

bool EaxBufferProps::getAll(EaxBufferRecord& record) const {
  uint32_t returned = 0;
  return list_ && list_->getProperty(ds::PropertySet::Eax20Buffer, ds::EAXBUFFER_ALLPARAMETERS, nullptr, 0, &record,
                                     sizeof(record), &returned);
}

void EaxBufferProps::send(uint32_t id, const void* value) {
  if (!list_ || !list_->setProperty(ds::PropertySet::Eax20Buffer, id, nullptr, 0, value, 4, false)) return;
  // Ids start at 2 and each field is 4 bytes: id 7 lands at (7 - 2) * 4 = 20, the offset of
  // lObstruction.
  std::memcpy(reinterpret_cast<uint8_t*>(&cache) + (id - 2) * 4, value, 4);
}

// Fields differ in length, so the caller passes the cache offset: the box fills bytes 0 to 23, the
// orientation 24 to 47, the macro effect 48 to 51.
void ZoomFxProps::send(uint32_t id, const void* value, uint32_t length, uint32_t at) {
  if (!list_ || !list_->setProperty(ds::PropertySet::ZoomFxBuffer, id, nullptr, 0, value, length, false)) return;
  std::memcpy(reinterpret_cast<uint8_t*>(&cache) + at, value, length);
}

bool ZoomFxProps::setAll(const ZoomFxRecord& record) {
  if (!list_ || !list_->setProperty(ds::PropertySet::ZoomFxBuffer, 0, nullptr, 0, &record, sizeof(record), false)) {
    return false;
  }
  cache = record;
  return true;
}

// Answers from the cache without asking the device.
bool ZoomFxProps::getAll(ZoomFxRecord& record) const {
  if (!list_) return false;
  record = cache;
  return true;
}

bool ZoomFxProps::attach(KsPropertyList& list) {
  list_ = nullptr;
  // Switched off counts as success; list_ stays null, so the setters do nothing.
  if (!gSoundManager().settings.zoomFx) return true;
  if (!list.querySupport(ds::PropertySet::ZoomFxBuffer, 0)) return false;
  const ZoomFxRecord defaults;
  if (!list.setProperty(ds::PropertySet::ZoomFxBuffer, 0, nullptr, 0, &defaults, sizeof(defaults), false)) {
    return false;
  }
  list_ = &list;
  return true;
}

void ZoomFxProps::detach() {
  uint32_t returned = 0;
  if (list_) list_->getProperty(ds::PropertySet::ZoomFxBuffer, 0, nullptr, 0, &cache, sizeof(cache), &returned);
  list_ = nullptr;
}

}  // namespace audio
