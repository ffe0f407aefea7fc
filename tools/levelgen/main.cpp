// levelgen --game <folder> --area <word> | --flags <hex>
// levelgen --game <folder> --connections
// levelgen --game <folder> --describe <file>
// levelgen --game <folder> --locale <name> --seed <n> [--site <kind>[:<reward type>]] [--units] [--materials]
//          [--levels] [--open main|all] [--rooms <n>] [--size-class <c>] [--check] [--picture <file.png>]
// levelgen --game <folder> --catalogue <file>
//
// --area and --flags name the generator and the area type the kind flags
// select; --connections lists the area types that may adjoin, one pair a
// line; --describe reads a level description file of the dungeon folder
// into a generator and prints its values ("-" for none; music by name,
// rooms and portals as statement counts). --locale enters the locale on a
// recording device without surfaces, every random channel at the seed,
// opens the portals that lead nowhere, oldest first, until none is left (an
// outdoor area's chain of rooms comes out whole), and prints each level's
// messages, rooms, portals and (with --units) the units asked for, (with
// --materials) each room's floor and wall textures as it took them. Room and
// portal ids count from the run's first. A crypt level also prints its
// layout grid's values, as does a mine's; --levels goes down through every
// level. --open main opens only the portals marked as the main path, --open
// all (the default) every one; --rooms <n> stops once the instance has n
// rooms; --size-class keeps a stronghold in that size class from its entry
// room on. --site <kind>[:<reward type>] answers the generators as the world
// map's chosen site, titled "SITE <kind>". --check holds each level to the generated-level invariants and
// ends with "check ok", or a "check failed: <what>" line per failure and
// exit code 1; generators that do not keep rooms apart print "overlaps <n>"
// instead, though a stronghold's cluster keeps its own rooms apart, and a
// stronghold prints each level its main path completed as "main path level
// <k> rooms <n>", counted as the generator counts toward its stairs.
// --picture draws the plan from above: rooms outlined and numbered, portals
// as ticks, a colour a level. --catalogue <file> lists every row of a level
// catalogue again and rewrites its counts and digests. Every reported error
// goes to standard error as "error: <text>" and makes the exit code 1.
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "audio/sound_set_registry.h"
#include "core/game_file_system.h"
#include "database/dbase.h"
#include "database/world_vocabulary.h"
#include "platform/d3d9/gl_d3d9.h"
#include "platform/d3d9/recording_d3d9.h"
#include "platform/system/headless_system.h"
#include "platform/system/utf8.h"
#include "render/texture_manager.h"
#include "render/texture_record.h"
#include "tests/support/recording_device.h"
#include "tests/world/levels/recording_generator.h"
#include "tests/world/support/keep_walk.h"
#include "tools/levelgen/level_catalogue.h"
#include "tools/levelgen/level_checks.h"
#include "tools/levelgen/level_picture.h"
#include "tools/levelgen/main_path_counts.h"
#include "world/levels/area_connections.h"
#include "world/levels/crypt_furnishing.h"
#include "world/levels/crypt_generator.h"
#include "world/levels/dungeon_generator.h"
#include "world/levels/level_description.h"
#include "world/levels/level_generator.h"
#include "world/levels/level_generator_factory.h"
#include "world/levels/level_placement.h"
#include "world/levels/mine_generator.h"
#include "world/levels/outdoor_generator.h"
#include "world/levels/stronghold_generator.h"
#include "world/registry/area_types.h"
#include "world/seams/world_seams.h"

namespace {

namespace d3d9 = platform::d3d9;
using platform::utf16ToUtf8;
using platform::utf8ToUtf16;

int usage() {
  std::fprintf(
      stderr,
      "usage: levelgen --game <folder> (--area <word> | --flags <hex> | --connections | --describe <file> |"
      " --locale <name> --seed <n> [--site <kind>[:<reward type>]] [--units] [--materials] [--levels] [--open main|all]"
      " [--rooms <n>]"
      " [--size-class <1|2|4|8|16>] [--check] [--picture <file.png>] | --catalogue <file>)\n");
  return 2;
}

// Every box reported since the last call and every error line logged, as
// error lines; true when there were none.
bool reportErrors(platform::HeadlessSystem& system) {
  bool clean = system.boxes.empty();
  for (const auto& box : system.boxes) std::fprintf(stderr, "error: %s\n", utf16ToUtf8(box.text).c_str());
  system.boxes.clear();
  const std::string log = utf16ToUtf8(system.debugOutput);
  system.debugOutput.clear();
  size_t at = 0;
  while (at < log.size()) {
    const size_t end = std::min(log.find('\n', at), log.size());
    const std::string line = log.substr(at, end - at);
    if (line.find("error") != std::string::npos) {
      std::fprintf(stderr, "error: %s\n", line.c_str());
      clean = false;
    }
    at = end + 1;
  }
  return clean;
}

// The file system on the game folder, its user folder in a temporary one.
struct FolderWorld {
  explicit FolderWorld(const std::string& game) {
    docs = (std::filesystem::temp_directory_path() / ("levelgen-" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(docs);
    system.moduleFileName = utf8ToUtf16(game + "/velmorrow");
    system.documentsFolder = utf8ToUtf16(docs);
    system.install();
    ready = core::gGameFileSystem().findUserFolder(u"Velmorrow");
  }
  ~FolderWorld() {
    core::gGameFileSystem().closeArchives();
    std::error_code ignored;
    std::filesystem::remove_all(docs, ignored);
  }
  platform::HeadlessSystem system;
  std::string docs;
  bool ready = false;
};

void printKind(const char* word, uint32_t flags) {
  const world::LevelGeneratorKind kind = world::levelGeneratorKindOfFlags(flags);
  std::printf("area %s flags 0x%x generator %s type %s\n", word, flags, world::levelGeneratorKindName(kind),
              utf16ToUtf8(world::areaTypeOfFlags(flags)->name).c_str());
}

uint32_t statementCount(const world::StyleBlock& block) {
  return block.params.count + block.listedParams46.count + block.listedParams47.count;
}

int describe(const std::string& game, const std::string& file) {
  FolderWorld folder(game);
  if (!folder.ready) return reportErrors(folder.system), 1;
  levels_testing::RecordingGenerator g;
  world::loadLevelDescription(g, utf8ToUtf16(file).c_str());
  const audio::SoundSetEntry* music = audio::gSoundSetRegistry().soundSetEntry(g.musicSoundSet);
  std::printf("loaded %d\n", g.loaded() ? 1 : 0);
  std::printf("levels %d\n", g.levelCount);
  std::printf("metersX %d\n", g.metersX);
  std::printf("metersZ %d\n", g.metersZ);
  std::printf("entryText %s\n", g.entryText ? utf16ToUtf8(*g.entryText).c_str() : "-");
  std::printf("music %s\n", music ? utf16ToUtf8(music->name).c_str() : "-");
  std::printf("rooms %u\n", statementCount(g));
  std::printf("portals %u\n", statementCount(g.portalStyles));
  return reportErrors(folder.system) ? 0 : 1;
}

// ---- --locale ----

struct LocaleRun {
  world::DungeonInstance* instance = nullptr;
  int32_t firstRoom = -1, firstPortal = -1;
  std::vector<std::string> messages;
  std::vector<world::UnitRequest> units;
  bool withUnits = false;
  bool withMaterials = false;
};

// The name a room surface's texture was acquired by; "-" for none.
std::string textureName(render::TextureHandle handle) {
  const render::TextureRecord* record = render::gTextureManager().textureAt(handle);
  return record && record->name ? utf16ToUtf8(record->name) : std::string("-");
}

std::string roomName(const LocaleRun& run, int32_t id) { return "R" + std::to_string(id - run.firstRoom); }
std::string portalName(const LocaleRun& run, int32_t id) { return "P" + std::to_string(id - run.firstPortal); }

struct OpenRule {
  bool mainOnly = false;
  size_t maxRooms = 0;     // 0: no limit
  uint32_t sizeClass = 0;  // a stronghold's class kept from the entry on; 0: as in play
  bool check = false;
  int32_t siteKind = -1;  // the world map's chosen site; -1 none
  int32_t rewardType = -1;
  std::string picture;  // the plan's PNG; empty: none
};

size_t roomCount(const world::DungeonInstance& instance) {
  size_t n = 0;
  for (const auto& room : instance.rooms) n += room != nullptr;
  return n;
}

// Opens the portals that lead nowhere (with mainOnly the marked ones),
// oldest first, until none is left or the instance has maxRooms rooms; each
// opening is kept in crossings.
void openPortals(world::DungeonInstance& instance, const OpenRule& rule, std::vector<levelgen::Crossing>& crossings) {
  for (int guard = 0; guard < 100000; ++guard) {
    if (rule.maxRooms > 0 && roomCount(instance) >= rule.maxRooms) return;
    world::Portal* next = nullptr;
    for (const auto& portal : instance.portals) {
      if (!portal || portal->sealed || portal->sides[1].roomId != -1) continue;
      if (rule.mainOnly && !portal->mainPath) continue;
      if (!instance.roomAt(portal->sides[0].roomId)) continue;
      next = portal.get();
      break;
    }
    if (!next) return;
    levelgen::Crossing crossing;
    crossing.mainPath = next->mainPath != 0;
    const size_t roomsBefore = instance.rooms.size();
    instance.openRoomBeyondPortal(next->sides[0].roomId, next->id);
    crossing.mainPathCleared = crossing.mainPath && !next->mainPath;
    if (const world::Room* entered = instance.roomAt(next->sides[1].roomId))
      crossing.enteredType = entered->plan.roomType;
    for (size_t id = roomsBefore; id < instance.rooms.size(); ++id) {
      if (instance.rooms[id]) crossing.roomTypes.push_back(instance.rooms[id]->plan.roomType);
    }
    crossing.roomsBegin = roomsBefore;
    crossing.roomsEnd = instance.rooms.size();
    crossings.push_back(std::move(crossing));
    // A portal that still leads nowhere would be opened for ever.
    if (next->sides[1].roomId == -1 && !next->sealed) world::sealPortal(*next);
  }
}

void printLevel(LocaleRun& run, world::LevelGenerator& generator, int32_t entry, size_t roomsBefore,
                size_t portalsBefore) {
  world::DungeonInstance& instance = *run.instance;
  std::printf("level %d of %d\n", generator.currentLevelIndex(), generator.levelCount);
  const world::LayoutGrid* layout = nullptr;
  if (const auto* crypt = dynamic_cast<const world::CryptGenerator*>(&generator)) layout = &crypt->layout;
  if (const auto* mine = dynamic_cast<const world::MineGenerator*>(&generator)) layout = &mine->grid;
  if (layout) {
    const world::LayoutGrid& g = *layout;
    std::printf("grid %u %u randomness %u sparseness %u loops %u rooms %u\n", g.width, g.height,
                static_cast<unsigned>(g.randomness), static_cast<unsigned>(g.sparseness),
                static_cast<unsigned>(g.loopPercent), g.roomCount);
  }
  if (const auto* dungeon = dynamic_cast<const world::DungeonGenerator*>(&generator)) {
    std::printf("grid %d %d regions %zu\n", dungeon->gridWidth, dungeon->gridHeight, dungeon->lastRecords.size());
  }
  for (const std::string& line : run.messages) std::printf("message %s\n", line.c_str());
  run.messages.clear();
  const auto origins = levelgen::portalOrigins(instance, entry);
  for (size_t id = roomsBefore; id < instance.rooms.size(); ++id) {
    const world::Room* room = instance.rooms[id].get();
    if (!room) continue;
    const core::BoundingBox& b = room->plan.box;
    const auto at = origins.find(room->id());
    const core::Vector3 o = at == origins.end() ? core::Vector3{0.0f, 0.0f, 0.0f} : at->second;
    std::printf("room %s type %d level %d size %.3f %.3f %.3f at %.3f %.3f %.3f portals %zu\n",
                roomName(run, room->id()).c_str(), room->plan.roomType, generator.currentLevelIndex(),
                b.max.x - b.min.x, b.max.y - b.min.y, b.max.z - b.min.z, o.x, o.y, o.z, room->portalIds.size());
    if (run.withMaterials) {
      std::printf("materials %s floor %s wall %s\n", roomName(run, room->id()).c_str(),
                  textureName(room->plan.floorTexture).c_str(), textureName(room->plan.wallTexture).c_str());
    }
  }
  if (run.withUnits) {
    for (const world::UnitRequest& r : run.units) {
      const char16_t* name = database::gDatabase().unitTypeNameById(r.unitTypeId);
      std::printf("unit %s type %d %s at %.3f %.3f %.3f yaw %.3f mode %d flag %d affix %d %d\n",
                  roomName(run, r.roomId).c_str(), r.unitTypeId, name ? utf16ToUtf8(name).c_str() : "-", r.position.x,
                  r.position.y, r.position.z, r.rotation.y, r.mode, r.flag, r.affixes[0], r.affixes[1]);
    }
  }
  run.units.clear();
  for (size_t id = portalsBefore; id < instance.portals.size(); ++id) {
    const world::Portal* p = instance.portals[id].get();
    if (!p) continue;
    const world::PortalSide& a = p->sides[0];
    const world::PortalSide& b = p->sides[1];
    std::string line = portalName(run, p->id) + " " + roomName(run, a.roomId) + " " + std::to_string(a.wallIndex) +
                       ":" + std::to_string(a.slotIndex) + " ";
    line += b.roomId < 0
                ? std::string("none -")
                : roomName(run, b.roomId) + " " + std::to_string(b.wallIndex) + ":" + std::to_string(b.slotIndex);
    const float height = a.ownBox.box.max.y - a.ownBox.box.min.y;
    std::printf("portal %s width %.3f height %.3f sill %.3f%s", line.c_str(), a.width, height, a.sill,
                p->mainPath ? " main" : "");
    if (p->branchRoomsLeft > 0) std::printf(" branch %d", p->branchRoomsLeft);
    std::printf("\n");
  }
}

void addToPlan(levelgen::LevelPlan& plan, const LocaleRun& run, int level, int32_t entry, size_t roomsBegin,
               size_t portalsBegin) {
  const world::DungeonInstance& instance = *run.instance;
  const auto origins = levelgen::portalOrigins(instance, entry);
  for (size_t id = roomsBegin; id < instance.rooms.size(); ++id) {
    const world::Room* room = instance.rooms[id].get();
    const auto at = room ? origins.find(room->id()) : origins.end();
    if (at == origins.end()) continue;
    const core::BoundingBox& b = room->plan.box;
    plan.rooms.push_back({room->id() - run.firstRoom, level, b.min.x + at->second.x, b.min.z + at->second.z,
                          b.max.x + at->second.x, b.max.z + at->second.z});
  }
  for (size_t id = portalsBegin; id < instance.portals.size(); ++id) {
    const world::Portal* p = instance.portals[id].get();
    const auto at = p ? origins.find(p->sides[0].roomId) : origins.end();
    if (at == origins.end()) continue;
    const core::Vector3 f = world::portalSideFloorPoint(p->sides[0]);
    plan.ticks.push_back(
        {level, f.x + at->second.x, f.z + at->second.z, p->sides[0].wallNormal.x, p->sides[0].wallNormal.z});
  }
}

int walkLocale(const std::string& game, const std::string& locale, uint32_t seed, bool withUnits, bool withMaterials,
               bool allLevels, const OpenRule& rule) {
  const std::string docs =
      (std::filesystem::temp_directory_path() / ("levelgen-" + std::to_string(::getpid()))).string();
  std::filesystem::create_directories(docs);
  auto* direct3D = new d3d9::RecordingDirect3D();
  d3d9::PresentParameters p = testing_support::windowedPresentation(64, 64);
  // A loading picture clears depth and stencil.
  p.enableAutoDepthStencil = 1;
  p.autoDepthStencilFormat = d3d9::D3DFMT_D24S8;
  d3d9::Device9* device = testing_support::createRecordingDevice(direct3D, p);
  d3d9::provideDirect3DExport();
  d3d9::installDirect3DFactory([] { return new d3d9::RecordingDirect3D(); });
  int exitCode = 0;
  {
    world_testing::KeepWalkWorld walk(game, docs, direct3D, device, false);
    LocaleRun run;
    run.withUnits = withUnits;
    run.withMaterials = withMaterials;
    walk.keepMessages(&run.messages);
    walk.keepUnitRequests(&run.units);
    if (rule.siteKind >= 0) {
      world::WorldSeams::WorldMapSite site;
      site.title = u"SITE " + utf8ToUtf16(std::to_string(rule.siteKind));
      site.siteKind = rule.siteKind;
      site.rewardType = rule.rewardType;
      walk.chooseSite(site);
    }
    // The crypt shows its loading picture while a level is built.
    if (walk.ready && walk.renderer->createDeviceResources() == 0) walk.renderer->applyDefaultDeviceStates();
    if (!walk.ready) {
      reportErrors(walk.system);
      exitCode = 1;
    } else {
      for (uint32_t c = 0; c < core::kRandomChannelCount; ++c) core::gRandomChannels().initRandomChannel(c, seed, 0, 0);
      world::registerCryptGenerator();
      world::registerDungeonGenerator();
      world::registerMineGenerator();
      world::registerStrongholdGenerator();
      world::registerOutdoorGenerator();
      world::readDungeonTxt();
      world::enterLocaleByName(utf8ToUtf16(locale).c_str());
      world::DungeonInstance* instance = world::dungeonAt(world::gDungeonRegistry().currentIndex);
      world::LevelGenerator* generator = instance ? instance->levelGenerator.get() : nullptr;
      if (!instance || !generator || instance->entryRoomId < 0) {
        if (reportErrors(walk.system))
          std::fprintf(stderr, "error: locale %s built no generated level\n", locale.c_str());
        exitCode = 1;
      } else {
        run.instance = instance;
        run.firstRoom = instance->entryRoomId;
        if (auto* stronghold = dynamic_cast<world::StrongholdGenerator*>(generator); stronghold && rule.sizeClass) {
          stronghold->fixedSizeClass = rule.sizeClass;
          stronghold->sizeClass = rule.sizeClass;
        }
        for (const auto& portal : instance->portals) {
          if (portal) {
            run.firstPortal = portal->id;
            break;
          }
        }
        const world::AreaRecord* area =
            core::ptrArrayAt(world::gDungeonRegistry().areas, static_cast<uint32_t>(instance->areaIndex));
        std::printf("locale %s generator %s name \"%s\"\n", locale.c_str(),
                    world::levelGeneratorKindName(world::levelGeneratorKindOfFlags(area ? area->kindFlags : 0)),
                    utf16ToUtf8(instance->displayName).c_str());
        size_t roomsBefore = static_cast<size_t>(instance->entryRoomId);
        size_t portalsBefore = run.firstPortal > 0 ? static_cast<size_t>(run.firstPortal) : 0;
        int32_t entry = instance->entryRoomId;
        const world::LevelGeneratorKind kind = world::levelGeneratorKindOfFlags(area ? area->kindFlags : 0);
        std::vector<std::string> failures;
        std::vector<int> overlaps;
        std::vector<std::pair<size_t, int>> mainPathCounts;  // a stronghold's complete levels
        levelgen::LevelPlan plan;
        if (rule.check && kind == world::LevelGeneratorKind::kCrypt &&
            (generator->levelCount < 3 || generator->levelCount > 5))
          failures.push_back("crypt of " + std::to_string(generator->levelCount) + " levels");
        for (int32_t level = 0; level < std::max(generator->levelCount, 1); ++level) {
          std::vector<levelgen::Crossing> crossings;
          openPortals(*instance, rule, crossings);
          if (rule.check) {
            const auto origins = levelgen::portalOrigins(*instance, entry);
            levelgen::LevelCheckInput in;
            in.instance = instance;
            in.entry = entry;
            in.roomsBegin = roomsBefore;
            in.portalsBegin = portalsBefore;
            in.origins = &origins;
            in.units = &run.units;
            in.roomsKeptApart =
                kind != world::LevelGeneratorKind::kOutdoor && kind != world::LevelGeneratorKind::kStronghold;
            in.everyPortalOpened = !rule.mainOnly && rule.maxRooms == 0;
            in.roomName = [&run](int32_t id) { return roomName(run, id); };
            in.portalName = [&run](int32_t id) { return portalName(run, id); };
            in.knownUnitType = [](int32_t id) { return database::gDatabase().unitTypeNameById(id) != nullptr; };
            levelgen::LevelCheck result = levelgen::checkLevel(in);
            const std::string prefix = "level " + std::to_string(level) + ": ";
            for (const std::string& f : result.failures) failures.push_back(prefix + f);
            if (!in.roomsKeptApart) overlaps.push_back(result.overlaps);
            const bool descends =
                kind == world::LevelGeneratorKind::kCrypt || kind == world::LevelGeneratorKind::kDungeon;
            if (descends && rule.maxRooms == 0 && !rule.mainOnly) {
              const auto waysDown = std::count_if(run.units.begin(), run.units.end(), [](const world::UnitRequest& r) {
                return r.unitTypeId == world::kDungeonNextLevel;
              });
              const bool last = level + 1 >= generator->levelCount;
              if (!last && waysDown == 0) failures.push_back(prefix + "no way down");
              if (last && waysDown > 0) failures.push_back(prefix + "a way down from the last level");
              // The reward: a chest holding the site's item, or the site's
              // own standing unit when the reward is one.
              const auto rewards = std::count_if(run.units.begin(), run.units.end(), [&](const world::UnitRequest& r) {
                return r.unitTypeId == world::kChestTreasure ||
                       (rule.rewardType >= 0 && r.unitTypeId == rule.rewardType);
              });
              if (last && rewards == 0) failures.push_back(prefix + "no reward on the last level");
            }
            if (kind == world::LevelGeneratorKind::kStronghold) {
              const auto levels = levelgen::mainPathLevels(crossings);
              for (size_t k = 0; k < levels.size(); ++k) {
                if (levels[k].complete) mainPathCounts.push_back({k, levels[k].count});
              }
              const int levelsWanted = rule.maxRooms == 0 ? generator->levelCount : -1;
              for (const std::string& f : levelgen::checkStrongholdCrossings(crossings, levelsWanted))
                failures.push_back(prefix + f);
              // A cluster's rooms are kept apart on the cluster's grid.
              const std::vector<world::UnitRequest> none;
              for (const levelgen::Crossing& c : crossings) {
                if (levelgen::crossingKind(c) != world::kKindCluster) continue;
                levelgen::LevelCheckInput cluster = in;
                cluster.roomsBegin = c.roomsBegin;
                cluster.roomsEnd = c.roomsEnd;
                cluster.portalsBegin = instance->portals.size();
                cluster.units = &none;
                cluster.roomsKeptApart = true;
                for (const std::string& f : levelgen::checkLevel(cluster).failures)
                  failures.push_back(prefix + "cluster " + f);
              }
            }
            if (kind == world::LevelGeneratorKind::kOutdoor && rule.maxRooms == 0 && !rule.mainOnly) {
              const size_t n = result.rooms;
              const int32_t recorded = world::worldSeams().resumeLevel();
              if (!levelgen::outdoorChainLengthAllowed(n, recorded))
                failures.push_back(prefix + "outdoor chain of " + std::to_string(n) + " rooms at recorded level " +
                                   std::to_string(recorded));
            }
          }
          if (!rule.picture.empty()) addToPlan(plan, run, level, entry, roomsBefore, portalsBefore);
          printLevel(run, *generator, entry, roomsBefore, portalsBefore);
          roomsBefore = instance->rooms.size();
          portalsBefore = instance->portals.size();
          if (!allLevels || level + 1 >= generator->levelCount) break;
          // The instance's move drops what the slot gives; the tool needs the new entry.
          int32_t next = -1;
          generator->goDown(next);
          if (next < 0 || next == entry) {
            // The generator gave no room below: its fallback, shown where it happens.
            std::printf("fallback level %d led nowhere\n", level);
            break;
          }
          entry = next;
        }
        if (!rule.picture.empty() && !levelgen::writePlanPicture(plan, rule.picture)) {
          std::fprintf(stderr, "error: cannot write %s\n", rule.picture.c_str());
          exitCode = 1;
        }
        if (rule.check) {
          for (int n : overlaps) std::printf("overlaps %d\n", n);
          for (const auto& [k, n] : mainPathCounts) std::printf("main path level %zu rooms %d\n", k, n);
          for (const std::string& f : failures) std::printf("check failed: %s\n", f.c_str());
          if (failures.empty()) std::printf("check ok\n");
          else exitCode = 1;
        }
        if (!reportErrors(walk.system)) exitCode = 1;
      }
    }
  }
  d3d9::installDirect3DFactory(nullptr);
  std::error_code ignored;
  std::filesystem::remove_all(docs, ignored);
  return exitCode;
}

// This program on one catalogue row: its standard output, and false (with
// an error line) when it did not end with exit code 0.
bool listRow(const std::string& game, const levelgen::CatalogueRow& row, std::string& listing) {
  std::vector<std::string> args{"levelgen", "--game", game};
  for (const std::string& a : levelgen::rowArguments(row)) args.push_back(a);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int fds[2];
  if (::pipe(fds) != 0) return false;
  std::fflush(stdout);
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(fds[1], 1);
    ::close(fds[0]);
    ::close(fds[1]);
    ::execv("/proc/self/exe", argv.data());
    ::_exit(127);
  }
  ::close(fds[1]);
  char buffer[4096];
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) listing.append(buffer, static_cast<size_t>(n));
  ::close(fds[0]);
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "error: catalogue row %s seed %u %s failed\n", row.locale.c_str(), row.seed,
                 row.options.c_str());
    return false;
  }
  return true;
}

int rewriteCatalogue(const std::string& game, const std::string& path) {
  std::vector<levelgen::CatalogueRow> rows;
  std::string error;
  if (!levelgen::readCatalogue(path, rows, error)) {
    std::fprintf(stderr, "error: %s\n", error.c_str());
    return 1;
  }
  for (levelgen::CatalogueRow& row : rows) {
    std::string listing;
    if (!listRow(game, row, listing)) return 1;
    levelgen::summarizeListing(listing, row);
  }
  std::FILE* out = std::fopen(path.c_str(), "wb");
  const std::string text = levelgen::formatCatalogue(rows);
  if (!out || std::fwrite(text.data(), 1, text.size(), out) != text.size() || std::fclose(out) != 0) {
    std::fprintf(stderr, "error: cannot write %s\n", path.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string game, area, flags, describeFile, locale, seed, open, rooms, sizeClass, catalogue, site, picture;
  bool connections = false, units = false, materials = false, levels = false, check = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    bool ok = true;
    if (a == "--game") ok = value(game);
    else if (a == "--area") ok = value(area);
    else if (a == "--flags") ok = value(flags);
    else if (a == "--describe") ok = value(describeFile);
    else if (a == "--locale") ok = value(locale);
    else if (a == "--seed") ok = value(seed);
    else if (a == "--open") ok = value(open);
    else if (a == "--rooms") ok = value(rooms);
    else if (a == "--size-class") ok = value(sizeClass);
    else if (a == "--catalogue") ok = value(catalogue);
    else if (a == "--site") ok = value(site);
    else if (a == "--picture") ok = value(picture);
    else if (a == "--check") check = true;
    else if (a == "--connections") connections = true;
    else if (a == "--units") units = true;
    else if (a == "--materials") materials = true;
    else if (a == "--levels") levels = true;
    else ok = false;
    if (!ok) return usage();
  }
  if (game.empty()) return usage();
  if (!area.empty()) {
    platform::HeadlessSystem system;
    system.install();
    printKind(area.c_str(), static_cast<uint32_t>(database::areaFromName(utf8ToUtf16(area).c_str())));
    return reportErrors(system) ? 0 : 1;
  }
  if (!flags.empty()) {
    char* end = nullptr;
    const unsigned long value = std::strtoul(flags.c_str(), &end, 16);
    if (!end || *end) {
      std::fprintf(stderr, "error: not a hexadecimal number: %s\n", flags.c_str());
      return 1;
    }
    printKind("-", static_cast<uint32_t>(value));
    return 0;
  }
  if (connections) {
    world::buildAreaConnectionList();
    const auto& list = world::gAreaConnections();
    for (uint32_t k = 0; k < list.count; ++k) {
      std::printf("connection 0x%x 0x%x\n", list.items[k].from, list.items[k].to);
    }
    world::freeAreaConnectionList();
    return 0;
  }
  if (!describeFile.empty()) return describe(game, describeFile);
  if (!catalogue.empty()) return rewriteCatalogue(game, catalogue);
  if (!locale.empty()) {
    char* end = nullptr;
    const unsigned long value = std::strtoul(seed.c_str(), &end, 10);
    if (seed.empty() || !end || *end) return usage();
    OpenRule rule;
    rule.check = check;
    rule.picture = picture;
    if (!site.empty()) {
      // <kind>[:<reward type>], both whole numbers.
      const size_t colon = site.find(':');
      char* kindEnd = nullptr;
      const std::string kindText = site.substr(0, colon);
      const long kind = std::strtol(kindText.c_str(), &kindEnd, 10);
      if (kindText.empty() || *kindEnd || kind < 0) return usage();
      rule.siteKind = static_cast<int32_t>(kind);
      if (colon != std::string::npos) {
        const std::string rewardText = site.substr(colon + 1);
        char* rewardEnd = nullptr;
        const long reward = std::strtol(rewardText.c_str(), &rewardEnd, 10);
        if (rewardText.empty() || *rewardEnd) return usage();
        rule.rewardType = static_cast<int32_t>(reward);
      }
    }
    if (open == "main") {
      rule.mainOnly = true;
    } else if (!open.empty() && open != "all") {
      return usage();
    }
    if (!rooms.empty()) {
      char* roomsEnd = nullptr;
      const unsigned long n = std::strtoul(rooms.c_str(), &roomsEnd, 10);
      if (!roomsEnd || *roomsEnd || n == 0) return usage();
      rule.maxRooms = static_cast<size_t>(n);
    }
    if (!sizeClass.empty()) {
      if (sizeClass == "1" || sizeClass == "2" || sizeClass == "4" || sizeClass == "8" || sizeClass == "16") {
        rule.sizeClass = static_cast<uint32_t>(std::stoul(sizeClass));
      } else {
        return usage();
      }
    }
    return walkLocale(game, locale, static_cast<uint32_t>(value), units, materials, levels, rule);
  }
  return usage();
}
