/*
 * Fills one shared list with directed pairs of area types, each type a single bit.
 * buildAreaConnectionList writes the rows source by source through add and addDungeons, which
 * append to the array behind gAreaConnections, and freeAreaConnectionList gives the storage back.
 * Building appends without clearing, so a second build needs a free in between or the list doubles
 * to 286 pairs.
 */
#include "world/levels/area_connections.h"

#include <initializer_list>

namespace world {

namespace {

enum : uint32_t {
  kField = 0x2,
  kHouse = 0x4,
  kMerchant = 0x8,
  kInn = 0x10,
  kChapel = 0x20,
  kBarn = 0x40,
  kThrone = 0x80,
  kNobleHouse = 0x100,
  kCathedral = 0x200,
  kCastle = 0x400,
  kKeep = 0x800,
  kSewer = 0x1000,
  kCellar = 0x2000,
  kCave = 0x4000,
  kMine = 0x8000,
  kTomb = 0x10000,
  kTreasury = 0x20000,
  kPrison = 0x40000,
  kTemple = 0x80000,
  kWizardic = 0x100000,
  kHive = 0x200000,
  kStronghold = 0x400000,
  kBuriedCity = 0x800000,
  kMausoleum = 0x1000000,
};

// The nine dungeon types, in their table order.
constexpr uint32_t kDungeons[] = {kTomb, kTreasury,   kPrison,     kTemple,   kWizardic,
                                  kHive, kStronghold, kBuriedCity, kMausoleum};

void add(uint32_t from, std::initializer_list<uint32_t> to) {
  for (const uint32_t t : to) core::appendToArray(gAreaConnections(), AreaConnection{from, t});
}
void addDungeons(uint32_t from) {
  for (const uint32_t t : kDungeons) add(from, {t});
}

}  // namespace

// The array is constructed on the first call, so it is ready for whichever code asks first.
core::GrowArray<AreaConnection>& gAreaConnections() {
  static core::GrowArray<AreaConnection> connections{16};
  return connections;
}

// Pairs go one way: a field leads to a house, but no row leads from a house to a field. kThrone
// appears only as a target.
void buildAreaConnectionList() {
  add(kField, {kHouse, kMerchant, kInn, kChapel, kBarn, kNobleHouse, kCathedral, kCastle, kKeep, kSewer});
  addDungeons(kField);
  add(kField, {kMine});
  for (const uint32_t from : {kHouse, kMerchant, kInn}) add(from, {kCellar});
  add(kChapel, {kCellar});
  addDungeons(kChapel);
  for (const uint32_t from : {kBarn, kNobleHouse}) add(from, {kCellar});
  addDungeons(kCathedral);
  add(kCathedral, {kSewer});
  add(kCastle, {kThrone, kCellar, kSewer});
  addDungeons(kCastle);
  add(kKeep, {kCellar, kSewer});
  addDungeons(kKeep);
  add(kSewer, {kCave});
  addDungeons(kSewer);
  add(kCellar, {kSewer, kCave, kMine});
  addDungeons(kCellar);
  for (const uint32_t from : kDungeons) {
    // The temple's row comes three times over.
    const int rows = from == kTemple ? 3 : 1;
    // The dungeons give 8 * 3 + 3 * 3 = 33 pairs, which kAreaConnectionCount includes.
    for (int r = 0; r < rows; ++r) add(from, {kSewer, kCave, kMine});
  }
  addDungeons(kCave);
  add(kMine, {kCave, kSewer});
  addDungeons(kMine);
}

void freeAreaConnectionList() { core::freeArrayStorage(gAreaConnections()); }

}  // namespace world
