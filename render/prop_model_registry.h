#pragma once
// Prop meshes named by the level descriptions: each name gets an id when the
// description is read, and the mesh's raw vertices, indices and box are read
// the first time a room builder asks for them, once per game.
#include <cstdint>

#include "core/hash_table.h"
#include "render/extent_box.h"
#include "render/vertex_formats.h"

namespace render {

struct PropModelRecord {
  uint8_t loaded = 0;
  uint32_t vertexCount = 0;
  uint32_t indexCount = 0;
  char16_t* name = nullptr;          // owned
  EntityVertex* vertices = nullptr;  // owned
  uint16_t* indices = nullptr;       // owned
  ExtentBox box;
  int32_t id = 0;
};

class PropModelRegistry {
 public:
  PropModelRegistry() = default;
  PropModelRegistry(const PropModelRegistry&) = delete;
  PropModelRegistry& operator=(const PropModelRegistry&) = delete;
  ~PropModelRegistry();

  void init();
  // Frees every record; the id counter goes on.
  void clear();
  // Names compare without regard to letter case; a new name gets the next id.
  int32_t findOrAdd(const char16_t* name);
  PropModelRecord* byId(int32_t id) const;
  uint32_t count() const { return table_.count; }

 private:
  core::HashTable table_;
};

PropModelRegistry& gPropModelRegistry();

// Game start and reset of the prop models.
void initPropModelRegistry();
void clearPropModelRegistry();
// The id of the prop model of that name (letter case ignored); a new name
// gets the next id, counted from 1 and never reset, not even by a reset.
int32_t findOrAddPropModel(const char16_t* name);
int32_t findOrAddGlobalPropModel(const char16_t* name);
PropModelRecord* propModelById(int32_t id);
// Reads "<name>.gr2" on first use. A missing file gives false and is looked
// up again next time; a file that fails to read gives false once and then
// stays loaded with what was read. The registry keeps the arrays.
bool propModelMesh(PropModelRecord* record, uint32_t* vertexCount, EntityVertex** vertices, uint32_t* indexCount,
                   uint16_t** indices, ExtentBox* box);

}  // namespace render
