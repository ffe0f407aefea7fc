/*
 * Measures mesh visuals and keeps each box in an extent file beside the mesh. Both entry points
 * first acquire the visual structure-only, which is enough to tell its kind and name, and acquire
 * it in full just when a box has to be measured. unitVisualExtent measures when the stored file is
 * missing or out of date and then reads the box back from it; writeVisualExtentFile measures and
 * writes each time it meets a mesh visual. Model, mesh reference and stream sit in a Held, so an
 * early return needs no cleanup of its own. installVisualExtents hands both functions to the
 * database.
 */
#include "render/visual_extents.h"

#include "core/file_stream.h"
#include "core/game_file_system.h"
#include "database/database_errors.h"
#include "database/unit_type_record.h"
#include "database/visual_extents.h"
#include "platform/d3dx/d3dx_math.h"
#include "render/extent_box.h"
#include "render/visual_manager.h"

namespace render {

namespace {

using database::writeExtentError;

struct VisualParameters {
  const char16_t* name;
  int32_t valueA;
  int32_t valueB;
  bool animated;
  bool player;
};

// Sharing is off, so each call reads the file into a model of its own. A structure-only model is
// therefore never handed back when the full one is asked for. valueB goes in before valueA, as the
// manager declares them.
VisualRef* acquire(const VisualParameters& p, bool structureOnly) {
  return gVisualManager().acquireVisualModel(p.name, false, -1, -1, p.valueB, p.valueA, p.animated, p.player, -1,
                                             structureOnly, -1);
}

// What a call holds, given back on every way out.
struct Held {
  VisualRef* model = nullptr;
  core::DataFileRef* mesh = nullptr;
  core::FileStream* stream = nullptr;
  ~Held() {
    if (stream) stream->closeFileStream();
    if (mesh) mesh->releaseDataFileRef();
    if (model) gVisualManager().releaseVisualModel(&model);
  }
  // Gives the model back early so that another can take its place. releaseVisualModel sets the
  // pointer to null, which keeps the destructor from releasing it a second time.
  void release() {
    if (model) gVisualManager().releaseVisualModel(&model);
  }
};

// The overall box of the visual's extent boxes under the identity matrix.
void measure(Visual& visual, float box[6]) {
  platform::d3dx::Matrix identity;
  platform::d3dx::matrixIdentity(&identity);
  ExtentBoxList list;
  visual.collectVisualExtentBoxes(&list, nullptr, identity.data());
  updateExtentBounds(list);
  for (int a = 0; a < 3; ++a) {
    // The box holds the three minimum coordinates first and the three maximum ones after them, as
    // the ±0.1 box in unitVisualExtent does.
    box[a] = list.overallMin[a];
    box[3 + a] = list.overallMax[a];
  }
}

}  // namespace

bool unitVisualExtent(const database::UnitTypeRecord& type, float box[6]) {
  const char16_t* name = type.visual.get() ? type.visual.get() : u"";
  const VisualParameters p{name, type.maxmeshcount, type.maxmodelcount, type.animated,
                           type.baseunittype == database::UnitKind::kPlayer};
  Held held;
  held.model = acquire(p, true);
  if (!held.model) {
    writeExtentError(database::kOpenVisualPosition, u"unable to open visual '%s'", name);
    return false;
  }
  Visual* visual = held.model->visual;
  // An engine visual gets the small box of every shape that is not a mesh;
  // its structure-only read leaves it out rather than failing.
  if (!visual && !held.model->engineLeftOut) {
    writeExtentError(database::kLoadVisualPosition, u"can't load visual");
    return false;
  }
  if (!visual || visual->visualKind != kMeshVisual) {
    for (int a = 0; a < 3; ++a) {
      box[a] = -0.1f;
      box[3 + a] = 0.1f;
    }
    return true;
  }

  const char16_t* meshName = visual->name ? visual->name : u"";
  char16_t extentName[database::kExtentNameUnits];
  database::extentFileName(extentName, database::kExtentNameUnits, meshName);
  core::GameFileSystem& files = core::gGameFileSystem();
  held.mesh = files.findMeshFile(meshName);
  if (!held.mesh || held.mesh->source == core::kDataFileMissing) {
    writeExtentError(database::kMissingMeshPosition, u"mesh doesn't exist '%s'", meshName);
    return false;
  }
  bool mustWrite = true;
  if (core::DataFileRef* cached = files.findMeshFile(extentName)) {
    // The stored box counts only if its stamp is newer than the mesh's; with equal stamps the file
    // is written again.
    mustWrite = cached->source == core::kDataFileMissing || !database::isStampNewer(cached->stamp, held.mesh->stamp);
    cached->releaseDataFileRef();
  }

  if (mustWrite) {
    // The structure-only model goes back before the full one is loaded. meshName points at that
    // visual's name, so from here on the code uses extentName, which was built in a local buffer
    // beforehand.
    held.release();
    held.model = acquire(p, false);
    if (!held.model || !held.model->visual) {
      writeExtentError(database::kLoadVisualSetPosition, u"can't load visual set '%s'", name);
      return false;
    }
    float measured[6];
    measure(*held.model->visual, measured);
    held.stream = files.openMeshFile(extentName, true, false, false);
    if (!held.stream) {
      writeExtentError(database::kOpenExtentPosition, u"missing mesh file '%s'", extentName);
      return false;
    }
    if (!database::writeExtentRecord(held.stream, measured)) {
      writeExtentError(database::kWriteExtentPosition, u"can't write extent data");
      return false;
    }
    // The written stream is closed before the same file is opened for reading, and the pointer is
    // cleared so that Held does not close it twice.
    held.stream->closeFileStream();
    held.stream = nullptr;
  }

  // The box always comes from the file, also right after writing it.
  held.stream = files.openMeshFile(extentName, false, false, false);
  float read[6];
  if (!held.stream || !database::readExtentRecord(held.stream, read)) return false;
  // The caller's box is filled only after the whole record was read, so a failed read leaves it
  // untouched.
  for (int i = 0; i < 6; ++i) box[i] = read[i];
  return true;
}

bool writeVisualExtentFile(const char16_t* visualName) {
  const char16_t* name = visualName ? visualName : u"";
  const VisualParameters p{name, 99, 99, false, false};
  Held held;
  held.model = acquire(p, true);
  if (!held.model) {
    writeExtentError(database::kWriterLoadPosition, u"load visual failed '%s'", name);
    return false;
  }
  if (!held.model->visual) {
    // An engine visual has no mesh whose box could be written.
    if (!held.model->engineLeftOut) database::writeDatabaseError(database::kWriterNoVisualPosition);
    return true;
  }
  if (held.model->visual->visualKind != kMeshVisual) return true;  // nothing to write

  char16_t extentName[database::kExtentNameUnits];
  database::extentFileName(extentName, database::kExtentNameUnits, held.model->visual->name);
  held.release();
  held.model = acquire(p, false);
  if (!held.model || !held.model->visual) {
    writeExtentError(database::kWriterMissingVisualPosition, u"missing visual '%s'", name);
    return false;
  }
  float measured[6];
  measure(*held.model->visual, measured);
  // The extent file is opened for writing only after the measuring, so a visual that fails to load
  // leaves an existing file as it was.
  held.stream = core::gGameFileSystem().openMeshFile(extentName, true, false, false);
  if (!held.stream) {
    writeExtentError(database::kWriterOpenPosition, u"missing mesh file");
    return false;
  }
  if (!database::writeExtentRecord(held.stream, measured)) {
    writeExtentError(database::kWriterWritePosition, u"writing unit extent");
    return false;
  }
  // The destructor of Held closes the stream; nothing is read back here.
  return true;
}

void installVisualExtents() { database::installVisualExtents(&unitVisualExtent, &writeVisualExtentFile); }

}  // namespace render
