/*
 * Gives each prop name one record in a hash table keyed by id and fills in the record's mesh on
 * demand. Callers turn a name into an id with findOrAdd and the id into a record with byId, then
 * pass the record to propModelMesh, which reads the file through a short-lived model object. The
 * records and the arrays handed out belong to the registry, so pointers to them are dead after a
 * clear.
 */
#include "render/prop_model_registry.h"

#include <new>

#include "core/call_trace.h"
#include "core/format_string.h"
#include "core/game_file_system.h"
#include "core/text_helpers.h"
#include "render/model.h"

namespace render {

namespace {

// Counted across resets, so that ids handed out in one game never name
// another prop in the next.
int32_t gLastPropModelId = 0;

void freeRecord(PropModelRecord* record) {
  delete[] record->name;
  delete[] record->vertices;
  delete[] record->indices;
  delete record;
}

}  // namespace

PropModelRegistry::~PropModelRegistry() { clear(); }

// An existing bucket array marks the table as ready, so a second call keeps the props already
// registered.
void PropModelRegistry::init() {
  if (!table_.buckets) hashTableClear(table_, true);
}

void PropModelRegistry::clear() {
  if (table_.buckets) {
    // The bound is inclusive: bucketCount is used as the highest bucket index. Records are freed
    // first, while the nodes that lead to them still exist.
    for (uint32_t b = 0; b <= table_.bucketCount; ++b) {
      for (core::HashTableNode* node = table_.buckets[b]; node; node = node->next) {
        freeRecord(reinterpret_cast<PropModelRecord*>(node->value));
      }
    }
  }
  hashTableClear(table_, false);
}

int32_t PropModelRegistry::findOrAdd(const char16_t* name) {
  const char16_t* text = name ? name : u"";
  if (!table_.buckets) init();
  // The table is keyed by id, so finding a name means walking the chains. A null name counts as
  // the empty name and shares its record.
  for (uint32_t b = 0; b <= table_.bucketCount; ++b) {
    for (core::HashTableNode* node = table_.buckets[b]; node; node = node->next) {
      auto* record = reinterpret_cast<PropModelRecord*>(node->value);
      if (core::equalNoCase(record->name, text)) return record->id;
    }
  }
  auto* record = new PropModelRecord;
  const size_t length = core::textLength(text);
  record->name = new char16_t[length + 1];
  core::copyText(record->name, length + 1, text);
  record->id = ++gLastPropModelId;
  hashTableInsert(table_, static_cast<uint32_t>(record->id), record);
  return record->id;
}

PropModelRecord* PropModelRegistry::byId(int32_t id) const {
  if (!table_.buckets) return nullptr;
  return core::hashTableGetPointer<PropModelRecord>(table_, static_cast<uint32_t>(id));
}

PropModelRegistry& gPropModelRegistry() {
  static PropModelRegistry registry;
  return registry;
}

void initPropModelRegistry() {
  core::recordCall("initPropModelRegistry");
  gPropModelRegistry().init();
}

void clearPropModelRegistry() {
  core::recordCall("clearPropModelRegistry");
  gPropModelRegistry().clear();
}

int32_t findOrAddPropModel(const char16_t* name) { return gPropModelRegistry().findOrAdd(name); }
int32_t findOrAddGlobalPropModel(const char16_t* name) { return gPropModelRegistry().findOrAdd(name); }
PropModelRecord* propModelById(int32_t id) { return gPropModelRegistry().byId(id); }

namespace {

bool loadPropModel(PropModelRecord& record) {
  if (record.loaded) return true;
  char16_t fileName[260];
  core::formatString(fileName, 260, u"%s.gr2", record.name ? record.name : u"");
  core::DataFileRef* file = core::gGameFileSystem().findMeshFile(fileName);
  if (!file) return false;
  // Returning before loaded is set is what lets the next call look for the file again.
  if (file->source == core::kDataFileMissing) {
    file->releaseDataFileRef();
    return false;
  }
  bool read = false;
  // The model is only a reader and is deleted below, while the arrays stay with the record until
  // freeRecord. The box comes back as three minimum coordinates, then three maximum ones.
  if (Model* model = gAnimationSystem().createModel(kGrannyModel)) {
    float box[6] = {};
    read = model->loadMeshData(file, &record.vertexCount, &record.vertices, &record.indexCount, &record.indices, box);
    for (int a = 0; a < 3; ++a) {
      record.box.min[a] = box[a];
      record.box.max[a] = box[3 + a];
    }
    model->deleteModel(1);
  }
  file->releaseDataFileRef();
  record.loaded = 1;
  return read;
}

}  // namespace

bool propModelMesh(PropModelRecord* record, uint32_t* vertexCount, EntityVertex** vertices, uint32_t* indexCount,
                   uint16_t** indices, ExtentBox* box) {
  if (!record || !loadPropModel(*record)) return false;
  // Each output may be null; on a false result none is written.
  if (vertexCount) *vertexCount = record->vertexCount;
  if (vertices) *vertices = record->vertices;
  if (indexCount) *indexCount = record->indexCount;
  if (indices) *indices = record->indices;
  if (box) *box = record->box;
  return true;
}

}  // namespace render
