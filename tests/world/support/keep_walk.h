#pragma once
// Walks the built game folder's keep: the game file system on that folder,
// the unit database, dungeon.txt, the renderer on a given device with the
// real surface builders, then the locale "wizardkeep" entered and each
// portal that leads nowhere yet opened in turn, oldest first. Each room
// built leaves a trace (its definition, box, portals and the units it asked
// for), with ids counted from the walk's first room and portal so that two
// walks compare. Whatever the data names that the folder lacks (a material,
// its image, a wall mesh, a unit type) comes back as a problem naming it.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/game_file_system.h"
#include "core/random_channels.h"
#include "database/dbase.h"
#include "flow/room_hooks.h"
#include "geometry/surfaces/room_surface_entry.h"
#include "platform/d3d9/d3d9_types.h"
#include "platform/system/headless_system.h"
#include "platform/system/utf8.h"
#include "render/d3d9_renderer.h"
#include "render/room_geometry.h"
#include "render/texture_info.h"
#include "render/texture_record.h"
#include "ui/help_texts.h"
#include "world/instances/dungeon_instance.h"
#include "world/language/room_hook_runner.h"
#include "world/registry/dungeon_txt.h"
#include "world/registry/locale_entry.h"
#include "world/registry/wall_construction.h"
#include "world/rooms/room_geometry_eviction.h"
#include "world/rooms/room_surface_builders.h"
#include "world/seams/world_seams.h"
#include "world/seams/world_units.h"
#include "world/zones/zone_room_builder.h"

namespace world_testing {

inline std::string formatted(const char* format, double a = 0, double b = 0, double c = 0, double d = 0, double e = 0,
                             double f = 0) {
  char text[256];
  std::snprintf(text, sizeof text, format, a, b, c, d, e, f);
  return text;
}

// The textures rooms take, by name, and the units they ask for, as lines.
struct WalkSeams : world::WorldSeams {
  std::set<std::pair<std::u16string, int32_t>> textures;  // name, environment
  std::vector<std::string>* requests = nullptr;
  std::vector<std::string>* messages = nullptr;
  bool hasSite = false;  // a world map site stands chosen
  WorldMapSite site;
  bool chosenWorldMapSite(WorldMapSite& out) const override {
    if (hasSite) out = site;
    return hasSite;
  }
  void addMessage(const char16_t* text) override {
    if (messages && text) messages->push_back(platform::utf16ToUtf8(text));
  }
  render::TextureHandle acquireTexture(const char16_t* name, int32_t environment, int32_t pool) override {
    if (name) textures.insert({name, environment});
    return WorldSeams::acquireTexture(name, environment, pool);
  }
  void requestCreateRoomUnit(int32_t type, int32_t roomId, int32_t flag, const core::BoundingBox& box, int32_t,
                             int32_t portalId) override {
    if (requests) {
      requests->push_back(formatted("room unit %.0f in R%.0f flag %.0f portal P%.0f", type, roomId, flag, portalId) +
                          formatted(" box %.3f %.3f %.3f %.3f %.3f %.3f", box.min.x, box.min.y, box.min.z, box.max.x,
                                    box.max.y, box.max.z));
    }
  }
};

struct WalkUnits : world::WorldUnits {
  WalkSeams* seams = nullptr;
  std::vector<world::UnitRequest>* kept = nullptr;
  int32_t requestCreateUnit(const world::UnitRequest& r) override {
    if (kept) kept->push_back(r);
    if (seams && seams->requests) {
      seams->requests->push_back(formatted("unit %.0f in R%.0f", r.unitTypeId, r.roomId) +
                                 formatted(" at %.3f %.3f %.3f turn %.3f %.3f %.3f", r.position.x, r.position.y,
                                           r.position.z, r.rotation.x, r.rotation.y, r.rotation.z));
    }
    return -1;
  }
};

struct KeepWalk {
  std::vector<std::string> trace;
  std::vector<std::string> problems;
  std::set<std::string> definitionsBuilt;                  // "zone/definition"
  std::vector<std::pair<std::string, double>> buildTimes;  // seconds per opening, by definition
  std::vector<world::RoomBuildStats> buildStats;           // the room's own phase times, as buildTimes
  int openings = 0;
};

class KeepWalkWorld {
 public:
  // The renderer takes the device; recordings and GL devices both serve.
  // The user folder goes below docsFolder.
  // Without surfaces rooms are laid out and their geometry never built.
  KeepWalkWorld(const std::string& gameFolder, const std::string& docsFolder, platform::d3d9::Direct3D9* d3d,
                platform::d3d9::Device9* device, bool surfaces = true)
      : game_(gameFolder), docs_(docsFolder) {
    system.moduleFileName = platform::utf8ToUtf16(game_ + "/velmorrow");
    system.documentsFolder = platform::utf8ToUtf16(docs_);
    system.install();
    ready = core::gGameFileSystem().findUserFolder(u"Velmorrow");
    renderer = std::make_unique<render::D3D9Renderer>(d3d, device);
    renderer->createVertexDeclarations();
    render::gRenderer = renderer.get();
    world::installRoomGeometryEviction();
    if (surfaces) {
      geometry::installRoomSurfaceBuilders();
    } else {
      world::setRoomSurfaceBuilders(&noSurfaces_);
    }
    // Rooms name their hooks as the game knows them.
    world::setRoomHookLookup(&flow::findRoomHook);
    world::setHelpEntryLookup(&ui::findHelpEntry);
    units_.seams = &seams_;
    world::setWorldSeams(&seams_);
    world::setWorldUnits(&units_);
    ready = ready && database::gDatabase().loadDatabase();
    // The help entries the rooms signal, as each game start reads them.
    if (ready) ui::loadHelpFile();
    system.debugOutput.clear();
  }
  ~KeepWalkWorld() {
    world::clearDungeonRegistry();
    world::clearWallConstructionTable();
    world::setWorldUnits(nullptr);
    world::setWorldSeams(nullptr);
    world::setRoomHookLookup(nullptr);
    world::setHelpEntryLookup(nullptr);
    ui::clearHelpTexts();
    geometry::removeRoomSurfaceBuilders();
    world::setRoomSurfaceBuilders(nullptr);
    database::gDatabase().freeDatabase();
    render::installRoomRenderDataReleaser(nullptr);
    renderer->shutdownRenderer();
    render::gRenderer = nullptr;
    renderer.reset();
    core::gRandomChannels().clearRandomChannels();
    core::gGameFileSystem().closeArchives();
  }
  KeepWalkWorld(const KeepWalkWorld&) = delete;
  KeepWalkWorld& operator=(const KeepWalkWorld&) = delete;

  // A walk of up to `openings` portals from every channel at `state`. A
  // timer, when given, measures each opening.
  KeepWalk walk(uint32_t state, int openings, double (*now)() = nullptr) {
    KeepWalk out;
    world::clearDungeonRegistry();
    core::gRandomChannels().clearRandomChannels();
    for (uint32_t c = 0; c < core::kRandomChannelCount; ++c) core::gRandomChannels().initRandomChannel(c, state, 0, 0);
    system.boxes.clear();
    system.debugOutput.clear();
    seams_.textures.clear();
    seams_.requests = &out.trace;
    world::readDungeonTxt();
    world::enterLocaleByName(u"wizardkeep");
    world::DungeonInstance* instance = world::dungeonAt(world::gDungeonRegistry().currentIndex);
    if (!instance || instance->entryRoomId < 0) {
      out.problems.push_back("the keep's entry room was not built");
      finishProblems(out);
      return out;
    }
    firstRoom_ = instance->entryRoomId;
    firstPortal_ = firstPortalId(*instance);
    traceRoom(out, *instance, *instance->roomAt(instance->entryRoomId));
    // Rooms of earlier steps are traced once; a new room is any id above.
    int32_t lastRoom = instance->entryRoomId;
    for (int k = 0; k < openings; ++k) {
      world::Portal* next = nullptr;
      for (const auto& portal : instance->portals) {
        if (!portal || portal->sealed || portal->sides[1].roomId != -1) continue;
        if (!instance->roomAt(portal->sides[0].roomId)) continue;
        next = portal.get();
        break;
      }
      if (!next) break;
      out.trace.push_back(formatted("open portal P%.0f of room R%.0f", next->id, next->sides[0].roomId));
      const double start = now ? now() : 0.0;
      instance->openRoomBeyondPortal(next->sides[0].roomId, next->id);
      const double took = now ? now() - start : 0.0;
      ++out.openings;
      if (next->sides[1].roomId == -1 && !next->sealed) {
        // Nothing was built and the portal still leads nowhere: stop, or
        // the walk would ask again for ever.
        out.problems.push_back(formatted("portal P%.0f opened nothing", next->id));
        break;
      }
      for (size_t id = static_cast<size_t>(lastRoom) + 1; id < instance->rooms.size(); ++id) {
        if (world::Room* room = instance->rooms[id].get()) {
          traceRoom(out, *instance, *room);
          out.buildTimes.push_back({definitionOf(*room), took});
          out.buildStats.push_back(room->stats);
        }
      }
      lastRoom = static_cast<int32_t>(instance->rooms.size()) - 1;
    }
    checkPortalTransforms(out, *instance);
    finishProblems(out);
    seams_.requests = nullptr;
    for (std::string& line : out.trace) line = relativeIds(line);
    for (std::string& line : out.problems) line = relativeIds(line);
    return out;
  }

  // Lines given to the message list, and the unit requests as made.
  void keepMessages(std::vector<std::string>* lines) { seams_.messages = lines; }
  void keepUnitRequests(std::vector<world::UnitRequest>* requests) { units_.kept = requests; }
  // The generators take this as the world map's chosen site.
  void chooseSite(const world::WorldSeams::WorldMapSite& site) {
    seams_.hasSite = true;
    seams_.site = site;
  }
  void clearSite() { seams_.hasSite = false; }

  platform::HeadlessSystem system;
  std::unique_ptr<render::D3D9Renderer> renderer;
  bool ready = false;

 private:
  // Room ids "R<id>" and portal ids "P<id>" counted from the walk's first;
  // ids are process-wide, so two walks compare only this way. -1 stays.
  std::string relativeIds(const std::string& line) const {
    std::string out;
    for (size_t k = 0; k < line.size(); ++k) {
      const char c = line[k];
      const bool marker = (c == 'R' || c == 'P') && k + 1 < line.size() && (k == 0 || line[k - 1] == ' ') &&
                          (std::isdigit(static_cast<unsigned char>(line[k + 1])) || line[k + 1] == '-');
      if (!marker) {
        out += c;
        continue;
      }
      size_t end = k + 1;
      while (end < line.size() && (std::isdigit(static_cast<unsigned char>(line[end])) || line[end] == '-')) ++end;
      const long id = std::stol(line.substr(k + 1, end - k - 1));
      const long first = c == 'R' ? firstRoom_ : firstPortal_;
      out += id < 0 ? std::to_string(id) : std::to_string(id - first);
      k = end - 1;
    }
    return out;
  }

  // The "texture=" value of a loose material file of the folder.
  std::string imageNamedBy(const std::string& material) const {
    std::ifstream in(game_ + "/materials/" + material);
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind("texture=", 0) == 0) return line.substr(8);
    }
    return "";
  }

  static int32_t firstPortalId(const world::DungeonInstance& instance) {
    for (const auto& p : instance.portals) {
      if (p) return p->id;
    }
    return 0;
  }

  static std::string definitionOf(const world::Room& room) {
    const int32_t zone = room.plan.zoneIndex;
    world::DungeonDefinition* definition =
        zone >= 0 ? core::ptrArrayAt(world::gDungeonRegistry().zones, static_cast<uint32_t>(zone)) : nullptr;
    if (!definition) return "?";
    return platform::utf16ToUtf8(definition->name) + "/" +
           platform::utf16ToUtf8(world::roomDefinitionNameAt(*definition, room.plan.roomDefinitionIndex));
  }

  void traceRoom(KeepWalk& out, const world::DungeonInstance& instance, const world::Room& room) {
    const std::string name = definitionOf(room);
    out.definitionsBuilt.insert(name);
    const core::BoundingBox& b = room.plan.box;
    out.trace.push_back(
        "room R" + std::to_string(room.id()) + " " + name +
        formatted(" box %.3f %.3f %.3f %.3f %.3f %.3f", b.min.x, b.min.y, b.min.z, b.max.x, b.max.y, b.max.z));
    for (int32_t id : room.portalIds) {
      const world::Portal* p = instance.portalAt(id);
      if (!p) continue;
      const int side = p->sides[0].roomId == room.id() ? 0 : 1;
      const world::PortalSide& s = p->sides[side];
      out.trace.push_back(formatted("  portal P%.0f side %.0f wall %.0f slot %.0f key %.0f door %.0f", id, side,
                                    s.wallIndex, s.slotIndex, s.openingKey, s.doorId));
    }
  }

  // Side 0 carries into the far room by a translation T, side 1 back by -T.
  static void checkPortalTransforms(KeepWalk& out, const world::DungeonInstance& instance) {
    for (const auto& p : instance.portals) {
      if (!p || p->sides[0].roomId == -1 || p->sides[1].roomId == -1) continue;
      const core::Matrix& a = p->sides[0].toFarRoom;
      const core::Matrix& b = p->sides[1].toFarRoom;
      bool ok = true;
      for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
          const float identity = r == c ? 1.0f : 0.0f;
          if (r < 3 || c == 3)
            ok = ok && std::fabs(a.m[r][c] - identity) < 1e-5f && std::fabs(b.m[r][c] - identity) < 1e-5f;
        }
      }
      for (int c = 0; c < 3; ++c) ok = ok && std::fabs(a.m[3][c] + b.m[3][c]) < 1e-4f;
      if (!ok) {
        out.problems.push_back(formatted("portal P%.0f: side 1 does not undo side 0's translation (%.3f %.3f %.3f)",
                                         p->id, a.m[3][0], a.m[3][1], a.m[3][2]));
      }
    }
  }

  void finishProblems(KeepWalk& out) {
    // Every material a room took must have its texture info and its image.
    for (const auto& [name, environment] : seams_.textures) {
      render::TextureRecord record;
      record.environment = environment != 0;
      record.name = new char16_t[name.size() + 1];
      std::copy(name.c_str(), name.c_str() + name.size() + 1, record.name);
      int32_t alpha = 0, mips = 0, bits = 0;
      render::TextureInfoFiles files;
      render::parseTextureInfo(&record, &alpha, &mips, &bits, &files);
      if (!files.image || files.image->source == core::kDataFileMissing) {
        const std::string image = imageNamedBy(platform::utf16ToUtf8(name));
        out.problems.push_back("material " + platform::utf16ToUtf8(name) + ": its image " + image + " is missing");
      }
      for (core::DataFileRef* ref : {files.image, files.normalMap, files.dirt, files.gloss}) {
        if (ref) ref->releaseDataFileRef();
      }
    }
    // The wall pieces of every construction load.
    for (int32_t style = 0; style < static_cast<int32_t>(world::kWallConstructionStyles); ++style) {
      world::WallConstruction& entry = world::getWallConstruction(style);
      for (auto* list : {&entry.standard, &entry.broken, &entry.missing}) {
        for (uint32_t k = 0; k < list->count; ++k) {
          world::WallPiece& piece = *list->items[k];
          world::prepareWallPiece(piece);
          if (piece.vertexCount == 0)
            out.problems.push_back("wall mesh " + platform::utf16ToUtf8(piece.name) + " is missing");
        }
      }
    }
    for (const auto& box : system.boxes) out.problems.push_back("reported: " + platform::utf16ToUtf8(box.text));
    const std::string log = platform::utf16ToUtf8(system.debugOutput);
    size_t at = 0;
    while (at < log.size()) {
      const size_t end = std::min(log.find('\n', at), log.size());
      const std::string line = log.substr(at, end - at);
      if (line.find("rror") != std::string::npos) out.problems.push_back("logged: " + line);
      at = end + 1;
    }
  }

  std::string game_, docs_;
  int32_t firstRoom_ = 0, firstPortal_ = 0;
  struct NoSurfaces : world::RoomSurfaceBuilders {
    bool buildFloor(world::Room&) override { return true; }
    bool buildCeiling(world::Room&, uint32_t) override { return true; }
    bool buildTerrainWalls(world::Room&) override { return true; }
  };
  WalkSeams seams_;
  WalkUnits units_;
  NoSurfaces noSurfaces_;
};

}  // namespace world_testing
