// The shared containers under every subsystem: hash inserts and lookups of
// 100,000 keys (and of 5,000, the size of a large archive's name map), and
// pointer-array appends with the usual step of 16. The bucket counts are
// fixed (811 and 521), so at 100,000 keys the chains are long and lookups
// are bound by memory latency.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/hash_table.h"
#include "core/ptr_array.h"
#include "core/string_hash_map.h"

namespace {

// Unit ids and handles are mostly dense counters.
std::vector<uint32_t> denseKeys(uint32_t count) {
  std::vector<uint32_t> keys(count);
  // Keys run from 1 to count, so zero is never used as a key.
  for (uint32_t i = 0; i < count; ++i) keys[i] = i + 1;
  return keys;
}

// Archive-like entry names.
std::vector<std::u16string> names(uint32_t count) {
  std::vector<std::u16string> out;
  out.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    std::u16string name = u"Textures\\Dungeon\\Wall_";
    // Digits are added lowest first, so 120 becomes "021". The test comes after the append, so 0
    // still yields one digit. The names stay distinct but share their first 22 characters.
    for (uint32_t v = i;; v /= 10) {
      name += static_cast<char16_t>(u'0' + v % 10);
      if (v < 10) break;
    }
    name += u".tex";
    out.push_back(std::move(name));
  }
  return out;
}

void BM_HashTableInsert(benchmark::State& state) {
  const auto count = static_cast<uint32_t>(state.range(0));
  const std::vector<uint32_t> keys = denseKeys(count);
  for (auto _ : state) {
    // A new table each pass means its set-up and teardown are part of the measured time.
    core::HashTable table;
    for (uint32_t k : keys) core::hashTableInsert(table, k, k);
    benchmark::DoNotOptimize(table.count);
  }
  state.SetItemsProcessed(state.iterations() * count);
}
// With the fixed bucket counts, 5,000 keys average roughly 6 to 10 a chain and 100,000 roughly 123
// to 192.
BENCHMARK(BM_HashTableInsert)->Arg(5000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_HashTableFind(benchmark::State& state) {
  const auto count = static_cast<uint32_t>(state.range(0));
  const std::vector<uint32_t> keys = denseKeys(count);
  core::HashTable table;
  for (uint32_t k : keys) core::hashTableInsert(table, k, k);
  for (auto _ : state) {
    uintptr_t sum = 0;
    // Values equal their keys, so 5,000 keys should sum to 12,502,500.
    for (uint32_t k : keys) sum += core::hashTableGet(table, k);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_HashTableFind)->Arg(5000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_StringHashMapInsert(benchmark::State& state) {
  const auto count = static_cast<uint32_t>(state.range(0));
  const std::vector<std::u16string> keys = names(count);
  for (auto _ : state) {
    core::StringHashMap map;
    // Unlike the plain hash table, this map needs its buckets allocated before the first insert.
    core::allocateStringMapBuckets(map);
    for (uint32_t i = 0; i < count; ++i) core::insertIntoStringMap(map, keys[i].c_str(), i);
    benchmark::DoNotOptimize(map.count);
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_StringHashMapInsert)->Arg(5000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_StringHashMapFind(benchmark::State& state) {
  const auto count = static_cast<uint32_t>(state.range(0));
  const std::vector<std::u16string> keys = names(count);
  core::StringHashMap map;
  core::allocateStringMapBuckets(map);
  // The map is filled before timing starts. The key strings are declared ahead of it and so
  // outlive it, which keeps the pointers passed here valid for its whole life.
  for (uint32_t i = 0; i < count; ++i) core::insertIntoStringMap(map, keys[i].c_str(), i);
  for (auto _ : state) {
    uintptr_t sum = 0;
    for (const std::u16string& k : keys) {
      // Reset for each lookup, so a miss cannot add the previous value again.
      uintptr_t v = 0;
      core::findInStringMap(map, k.c_str(), v);
      sum += v;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_StringHashMapFind)->Arg(5000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_PtrArrayAppend(benchmark::State& state) {
  const auto appends = static_cast<uint32_t>(state.range(0));
  // Only the address matters: each slot gets the same pointer, and no time goes on creating
  // objects.
  static int target;
  for (auto _ : state) {
    // Growing by 16 slots at a time, 1,000 appends need about 63 steps and 100,000 need 6,250; the
    // three sizes show how that affects the cost of one append.
    core::PtrArray<int> array(16);
    for (uint32_t i = 0; i < appends; ++i) core::appendToPtrArray(array, &target);
    benchmark::DoNotOptimize(array.items);
  }
  state.SetItemsProcessed(state.iterations() * appends);
}
BENCHMARK(BM_PtrArrayAppend)->Arg(1000)->Arg(10000)->Arg(100000);

}  // namespace
