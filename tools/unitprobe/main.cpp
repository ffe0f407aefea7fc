// unitprobe --game <folder> --script <file>
// unitprobe --game <folder> --fight <typeA> <typeB> [--distance d] [--ticks n]
//           [--dt s] [--seed n] [--swing]
//
// Loads the game folder's database and runs the script's lines against the
// unit table, one command a line:
//   create <type name> [level L] [reason R] [holder ID] [at x y z] [yaw a]
//          [scale x y z] [settle 0|1] [mode m] [affix1 id] [affix <n> <id>]
//          [unidentified 0|1] [stack <n>]
//   pump | release <id> | flush | reset | print
//   room <x> <y> <z> | move <id> x y z | velocity <id> x y z | tick <n> [dt]
//   send <type> <size> <value>... | local <id> | paused 0|1 | time <s> | history
//   seed <n> | stats <id> | effects <id>
//   effect <id> <kind> <magnitude> [usage u] [damage k] [duration s]
//          [chance c] [timed] [permanent] [price] [source <id>] [room r]
//   target <id> <other> | strike <id> | hitchance <a> <b>
//   gold <id> <n> | experience <id> <n> | run <n> [dt] | trace on|off
//   swing <id> | engage <id> | config <key> [value] | select <id> <spell> [level L]
//   cast <id> | itemspells <user> <item> | describe skill <spell> <level>
//   describe effects <id> | statsheet <id> | show <id>
//   pickup <holder> <item> | inventory <id> | name <id> | describe item <id>
//   xp <id> <n> | spend <id> attribute|talent|mastery <id> | player <id>
//   skillrange <id> <skill> | weaponskill <id> <skill> | quick <id> <slot>
//   drink <id> health|mana | swapsets <id>
//   tier <level> | held next|add <id> <type> <level> <flags>|take <id>|reset
//   price <id> | loot <kind> <A> <B> | spawnitem <level> <kind> <id>
// tick also counts the merchants' restocks down after the unit passes.
//   use <user> <object> | door <id> open|close|toggle|lock [key] | lever <id>
//   gate <id> | extinguish <id> | doorblock <id> | vitals <id> health|stamina|mana <v>
//   open <container> <opener> | restock <cabinet> | stock <cabinet>
//   rename <id> <name> | save <id> [name] | load <id> <name>
//   instance <x> <y> <z> | movedungeon <id> <from> <to> <room>
// save writes "saved <name> ok|failed" (the display name unless named), load
// "loaded <name> ok|failed", both in the probe's user folder; instance adds a
// second instance with one box room ("instance=<index> room=<id>");
// movedungeon writes "moved <id> dungeon= room= at=x,y,z".
//   act <id> <skill> unit <target>|point <x y z> [inplace] | steer <id> | camera <id>
//   activate <player> <target> | anim <id> | intent <id> <bits> | mouse <id> <x> <y>
// act sets what a click sets; steer writes "steer goal= hold= look= command=
// pending= target="; camera runs the player's camera and writes "camera
// distance= yaw= third= eye= listener= front="; activate uses the object as
// the player (then the local player's unit); anim writes "anim action=
// animation= time= rate= length="; a level move asked for writes
// "levelmove <kind> <argument>".
// Announcements print "announce <text>".
// The client and server answer at each pump, as in a frame. Units without a
// holder, and items asked for into an inventory, are made in the probe's one room: a flat floor of 32 x 32 at
// height 0, 8 high, until room gives it other sizes. tick runs n frames of
// the unit passes (think, update, pairs, environment) with the step dt
// (0.05 unless given): the frame delta is dt, the tick step dt up to 0.07.
// seed starts every random channel from the number. stats writes one line
// of the unit's current stats; effect hands the unit a new effect record
// and writes its handle; effects writes one line per record of the unit's
// active list. strike makes the unit strike now and writes
// "strike id=<id> hit=0|1"; hitchance writes the chance of a's hit on b;
// gold and experience set the unit's gold and experience total. run
// plays n whole frames (pump, think, update, pairs, environment, flush)
// and after each writes a line per unit: "t=<frame> id= hp= life= ai=
// target= pos= yaw= "<state name>"". With trace on, each pump and each
// frame of run first writes the records the client sent, one
// "sent <type> <w16> <w20> <w24>" line each. After swing, the unit
// strikes at the start of each frame of run whenever its attack timer has
// run out. engage puts the unit into the AI's Engage state: each frame it
// then routes, closes in and attacks its target. A fight is the script: a
// 32 x 8 x 32 room, A at (16, 0, 8) as the local player, B d m along +z (8
// unless given) facing it, each the other's target, B engaging A, the seed
// (1 unless given), trace on, then run n frames
// (100 unless given) of dt (0.05 unless given); --swing makes A the swinger. Each
// on-screen message is written as "message <text>".
// print writes the table's count and one
// line per slot below it, with the unit's initialised values and its
// motion. send hands the client an answer of that type and size (16, 28
// or 52), its values at offsets 16, 20, ... as u32, or f32 when written
// with a "."; it is applied at the next pump. local makes the unit the
// player's (slot 0), paused and time set the game's flag and clock, and
// history prints the command history. After each pump every call the
// processor made on an operation still standing in is printed as
// "call <operation> <name>=<value> ...". Log lines and refused lines go to
// stderr; a refused line makes the exit code 1.
// The drawing lines give the probe a recording renderer on first use, so
// that units load their visuals: light <id> writes the light the unit adds
// to its room ("light at=x,y,z colour=r,g,b,a point=0|1", or "light none");
// attachments <id> one "attach control= unit= holder= bone= point= visible=
// rows=<16 numbers>" line per record; bodytextures <id> runs the unit's
// whole-model hook and writes "body <part> <texture>" for each part as last
// set. sounds on|off writes each play ("sound <unit> <slot> x,y,z") and stop
// ("stopped <unit>"); ambient <unit> <listener> runs the ambient update.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/call_trace.h"
#include "core/config_table.h"
#include "core/game_file_system.h"
#include "core/random_channels.h"
#include "database/dbase.h"
#include "database/display_names.h"
#include "flow/local_client.h"
#include "flow/local_server.h"
#include "platform/d3d9/recording_d3d9.h"
#include "platform/system/headless_system.h"
#include "platform/system/utf8.h"
#include "render/d3d9_renderer.h"
#include "render/light_set.h"
#include "render/texture_manager.h"
#include "render/texture_record.h"
#include "render/visual_manager.h"
#include "tools/unitprobe/fixture_commands.h"
#include "tools/unitprobe/inventory_commands.h"
#include "tools/unitprobe/loot_commands.h"
#include "tools/unitprobe/player_commands.h"
#include "tools/unitprobe/save_commands.h"
#include "units/command_history.h"
#include "units/effect_pool.h"
#include "units/effect_texts.h"
#include "units/engage.h"
#include "units/skill_cast_seams.h"
#include "units/skill_casting.h"
#include "units/stat_displays.h"
#include "units/unit.h"
#include "units/unit_effects.h"
#include "units/unit_kinds.h"
#include "units/unit_operations.h"
#include "units/unit_seams.h"
#include "units/unit_services.h"
#include "units/unit_sounds.h"
#include "units/unit_stats.h"
#include "units/unit_table.h"
#include "world/instances/dungeon_instance.h"
#include "world/portals/plan_portals.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: unitprobe --game <folder> --script <file>\n"
               "       unitprobe --game <folder> --fight <typeA> <typeB> [--distance d] [--ticks n] [--dt s] "
               "[--seed n] [--swing]\n");
  return 2;
}

bool equalsNoCase(const std::u16string& a, const char16_t* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i) {
    char16_t x = a[i], y = b[i];
    if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x - u'A' + u'a');
    if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y - u'A' + u'a');
    if (x != y) return false;
  }
  return i == a.size() && !b[i];
}

// A unit type by its type name (kChest), its engine name, or its number; -1 when none.
int32_t findUnitType(const std::string& name) {
  const std::u16string wide = platform::utf8ToUtf16(name);
  for (const database::VocabularyWord& word : database::unitTypeNameTable()) {
    if (word.value >= 0 && equalsNoCase(wide, word.word)) return word.value;
  }
  if (const database::UnitTypeRecord* type = database::gDatabase().unitTypeByName(wide.c_str())) return type->id;
  char* end = nullptr;
  const long number = std::strtol(name.c_str(), &end, 10);
  if (!name.empty() && *end == 0 && number >= 0 && number < 100000) return static_cast<int32_t>(number);
  return -1;
}

bool readFloat(std::istringstream& in, float& out) { return static_cast<bool>(in >> out); }

bool readInt(std::istringstream& in, int32_t& out) {
  long value = 0;
  if (!(in >> value) || value < INT32_MIN || value > INT32_MAX) return false;
  out = static_cast<int32_t>(value);
  return true;
}

bool readVector(std::istringstream& in, core::Vector3& out) {
  return readFloat(in, out.x) && readFloat(in, out.y) && readFloat(in, out.z);
}

std::string textureName(render::TextureHandle handle) {
  const render::TextureRecord* record = render::textureAt(handle);
  return record && record->name ? platform::utf16ToUtf8(record->name) : std::string("none");
}

// The tick step and frame delta the probe's passes run with, the player's
// unit, the pause flag and the game time.
// A recording device's renderer that keeps the body textures it is given.
class ProbeRenderer : public render::D3D9Renderer {
 public:
  using D3D9Renderer::D3D9Renderer;
  void setPlayerBodyTexture(int32_t part, const char16_t* name) override {
    bodies[part] = platform::utf16ToUtf8(name ? name : u"");
  }
  std::map<int32_t, std::string> bodies;
};

ProbeRenderer* gProbeRenderer = nullptr;

// The renderer the drawing lines need, made on first use.
ProbeRenderer& probeRenderer() {
  if (gProbeRenderer) return *gProbeRenderer;
  auto* d3d = new platform::d3d9::RecordingDirect3D();
  platform::d3d9::PresentParameters p;
  p.windowed = 1;
  p.backBufferWidth = 640;
  p.backBufferHeight = 480;
  p.backBufferFormat = platform::d3d9::D3DFMT_X8R8G8B8;
  p.swapEffect = platform::d3d9::D3DSWAPEFFECT_DISCARD;
  platform::d3d9::Device9* device = nullptr;
  d3d->createDevice(0, platform::d3d9::D3DDEVTYPE_HAL, nullptr, platform::d3d9::D3DCREATE_HARDWARE_VERTEXPROCESSING, &p,
                    &device);
  gProbeRenderer = new ProbeRenderer(d3d, device);
  render::gRenderer = gProbeRenderer;
  return *gProbeRenderer;
}

void printLight(units::Unit& unit) {
  render::LightSet lights;
  unit.addUnitLightInRoom(&lights, nullptr, false);
  const render::GrowableArray<render::LightRecord>& list =
      lights.pixelLights.count ? lights.pixelLights : lights.vertexLights;
  if (list.count == 0) {
    std::printf("light none\n");
    return;
  }
  const render::LightRecord& r = list[0];
  std::printf("light at=%.4f,%.4f,%.4f colour=%.4f,%.4f,%.4f,%.4f point=%d\n", r.position[0], r.position[1],
              r.position[2], r.colour[0], r.colour[1], r.colour[2], r.colour[3], unit.lighting.lightcaster ? 1 : 0);
}

void printAttachments(const units::Unit& unit) {
  for (uint32_t i = 0; i < unit.attachments.count; ++i) {
    const units::AttachmentRecord& a = *unit.attachments.items[i];
    std::printf("attach control=%d unit=%d holder=%d bone=%d point=%d visible=%d rows=", a.controlId, a.unitId,
                a.holderAttachPoint, a.holderBone, a.attachedPoint, a.visible);
    for (int k = 0; k < 16; ++k) std::printf(k ? " %.4f" : "%.4f", a.transform.m[k / 4][k % 4]);
    std::printf("\n");
  }
}

struct ProbeServices : units::UnitServices {
  float step = 0.05f;
  float delta = 0.05f;
  int32_t player = -1;
  bool paused = false;
  float time = 0.0f;
  float tickStep() const override { return step; }
  float frameDelta() const override { return delta; }
  int32_t localPlayerId() const override { return player; }
  int32_t playerSlot(int32_t slot) const override { return slot == 0 ? player : -1; }
  bool isPlayerSlot(int32_t id) const override { return id != -1 && id == player; }
  bool gamePaused() const override { return paused; }
  float gameTime() const override { return time; }
  void addMessage(const char16_t* text) override {
    std::printf("message %s\n", platform::utf16ToUtf8(text ? text : u"").c_str());
  }
  int32_t quick = -1;
  int32_t quickItemChoice() const override { return quick; }
  void setQuickItemChoice(int32_t slot) override { quick = slot; }
  void addHudAnnouncement(const char16_t* text) override {
    std::printf("announce %s\n", platform::utf16ToUtf8(text ? text : u"").c_str());
  }
  unitprobe::ListenerPlace listener;
  void placeListener(const core::Vector3& at, const core::Vector3& front, const core::Vector3&) override {
    listener = {at, front};
  }
  void requestLevelMove(int32_t kind, int32_t argument) override { std::printf("levelmove %d %d\n", kind, argument); }
};

// An answer from a send line: type, size, then the values from offset 16.
bool readAnswer(std::istringstream& in, std::vector<uint8_t>& out) {
  int32_t type = 0, size = 0;
  if (!readInt(in, type) || type < 0 || type > 255 || !readInt(in, size)) return false;
  if (size != 16 && size != 28 && size != 52) return false;
  out.assign(static_cast<size_t>(size), 0);
  out[0] = static_cast<uint8_t>(type);
  out[2] = static_cast<uint8_t>(size);
  std::memset(out.data() + 4, 0xFF, 4);  // a server answer's sender
  uint32_t offset = 16;
  for (std::string value; in >> value;) {
    if (offset + 4 > static_cast<uint32_t>(size)) return false;
    char* end = nullptr;
    uint32_t bits = 0;
    if (value.find('.') != std::string::npos) {
      const float f = std::strtof(value.c_str(), &end);
      std::memcpy(&bits, &f, 4);
    } else {
      const long long n = std::strtoll(value.c_str(), &end, 10);
      if (n < INT32_MIN || n > UINT32_MAX) return false;
      bits = static_cast<uint32_t>(n);
    }
    if (end == value.c_str() || *end) return false;
    std::memcpy(out.data() + offset, &bits, 4);
    offset += 4;
  }
  return true;
}

void printStats(const units::Unit& unit) {
  const units::UnitCurrentStats& c = unit.current;
  std::string flags;
  for (uint8_t flag : c.statusFlags) flags += flag ? '1' : '0';
  std::printf(
      "stats id=%d level=%d life=%g/%g stamina=%g mana=%g regen=%g,%g,%g attack=%g-%g thrown=%g-%g "
      "rating=%g armour=%g resist=%g,%g,%g,%g,%g delay=%g crit=%g dps=%g,%g cost=%g,%g reach=%g arc=%g gold=%u "
      "xp=%u flags=%s\n",
      unit.unitId, c.level, c.health, c.healthMax, c.stamina, c.mana, c.healthRegen, c.staminaRegen, c.manaRegen,
      c.primaryMin, c.primaryMax, c.secondaryMin, c.secondaryMax, c.attackRating, c.armour, c.resistances[0],
      c.resistances[1], c.resistances[2], c.resistances[3], c.resistances[4], units::attackDelay(unit),
      c.criticalHitChance, c.primaryDps, c.secondaryDps, c.staminaCost, c.manaCost, c.attackReach, c.attackArc,
      unit.gold, unit.stats.experience, flags.c_str());
}

void printEffects(const units::Unit& unit) {
  const core::IdArray& list = unit.effects.lists[units::kActiveEffects];
  for (uint32_t i = 0; i < list.count; ++i) {
    const units::EffectRecord* r = units::effectAt(list.items[i]);
    if (!r) continue;
    std::printf("effect handle=%d kind=%d damage=%d magnitude=%.4f duration=%.4f source=%d timed=%d\n", r->handle,
                r->kind, r->damageKind, r->magnitude, r->duration, r->sourceUnit, r->timed);
  }
}

// Casts go out as the game's client sends them; the next pump applies them.
struct ProbeSkillSeams : units::SkillCastSeams {
  flow::LocalClient* client = nullptr;
  int32_t sendSkillUse(int32_t caster, int32_t dungeon, int32_t room, int32_t skill, int32_t level,
                       const core::Vector3& position, const core::Vector3& direction, int32_t target) override {
    return client->sendSkillUse(caster, dungeon, room, skill, level, position, direction, target);
  }
  int32_t sendItemSkillUse(int32_t caster, int32_t source, int32_t user, int32_t dungeon, int32_t room, int32_t skill,
                           int32_t level, const core::Vector3& position, const core::Vector3& direction,
                           int32_t target) override {
    return client->sendItemSkillUse(caster, source, user, dungeon, room, skill, level, position, direction, target);
  }
};

// The calls recorded while a line ran: interface sounds as "uisound <n>",
// the rest as "call <operation> ...".
void printCalls(const std::vector<std::string>& calls) {
  for (const std::string& call : calls) {
    if (call.rfind("playUiSound ", 0) == 0) {
      std::printf("uisound %s\n", call.c_str() + 12);
    } else {
      std::printf("call %s\n", call.c_str());
    }
  }
}

// Each line of a text after "> ".
void printTextLines(const std::u16string& text) {
  std::string narrow = platform::utf16ToUtf8(text.c_str());
  std::istringstream lines(narrow);
  for (std::string line; std::getline(lines, line);) std::printf("> %s\n", line.c_str());
}

std::string effectFileName(const units::EffectInstance* effect) {
  const auto& records = render::gVisualManager().effectInstances;
  for (uint32_t i = 0; effect && i < records.count; ++i) {
    if (records.items[i]->visual == effect->visual && records.items[i]->name) {
      return platform::utf16ToUtf8(records.items[i]->name);
    }
  }
  return "none";
}

// What a trap, projectile, blast or casket holds to draw.
bool showUnit(units::Unit& unit) {
  if (auto* trap = dynamic_cast<units::TrapUnit*>(&unit)) {
    std::printf("trap particles=%s\n", effectFileName(trap->particles).c_str());
  } else if (auto* projectile = dynamic_cast<units::ProjectileUnit*>(&unit)) {
    std::printf("projectile halo=%s\n", textureName(projectile->halo).c_str());
  } else if (auto* blast = dynamic_cast<units::BlastUnit*>(&unit)) {
    std::printf("blast flare=%s\n", textureName(blast->flare).c_str());
  } else if (auto* container = dynamic_cast<units::ContainerUnit*>(&unit)) {
    std::printf("container state=%d inert=%d opening=%.4f particles=%s\n", container->state, container->inert,
                static_cast<double>(container->openingTime), effectFileName(container->particles).c_str());
  } else if (auto* casket = dynamic_cast<units::ExplodeUnit*>(&unit)) {
    std::printf("explode triggered=%d started=%d time=%.4f\n", casket->triggered, casket->started,
                casket->animationTime);
  } else {
    return unitprobe::showFixture(unit);
  }
  return true;
}

// The effect line's record: kind, magnitude and the optional words.
bool readEffect(std::istringstream& in, units::EffectRecord& r) {
  if (!readInt(in, r.kind) || !readFloat(in, r.magnitude)) return false;
  std::string key;
  while (in >> key) {
    bool ok = true;
    if (key == "usage") {
      ok = readInt(in, r.usage);
    } else if (key == "damage") {
      ok = readInt(in, r.damageKind);
    } else if (key == "duration") {
      ok = readFloat(in, r.duration);
    } else if (key == "chance") {
      ok = readFloat(in, r.chance);
    } else if (key == "timed") {
      r.timed = 1;
    } else if (key == "permanent") {
      r.permanent = 1;
    } else if (key == "price") {
      r.price = 1;
    } else if (key == "source") {
      ok = readInt(in, r.sourceUnit);
    } else if (key == "room") {
      ok = readInt(in, r.room);
    } else {
      ok = false;
    }
    if (!ok) return false;
  }
  return true;
}

// A box room from the origin, x wide, y high and z deep, its walls sized by
// the plan code.
void sizeProbeRoom(world::Room& room, float x, float y, float z) {
  room.plan.storeys = 1;
  world::sizeRoomPlan(room.plan, x, z, y, 0.0f);
}

// The probe's room, current in an instance of its own.
int32_t makeProbeRoom() {
  auto* instance = new world::DungeonInstance();
  auto* room = new world::Room(-1, 0);
  sizeProbeRoom(*room, 32.0f, 8.0f, 32.0f);
  instance->storeRoom(room);
  const int32_t index = world::storeDungeonInstance(instance);
  world::gDungeonRegistry().currentIndex = index;
  return index;
}

// config <key> [value]: sets the key, or prints "config <key>=<value>".
bool configCommand(std::istringstream& in) {
  std::string key;
  if (!(in >> key)) return false;
  core::ConfigTable& config = core::gConfig();
  const int32_t id = config.configIdFromName(platform::utf8ToUtf16(key).c_str());
  if (id < 0) return false;
  std::string value;
  if (in >> value) {
    config.setConfigFromText(static_cast<uint32_t>(id), platform::utf8ToUtf16(value).c_str());
    return true;
  }
  const uint32_t slot = static_cast<uint32_t>(id);
  switch (config.entry(slot).type) {
    case core::ConfigType::Integer: std::printf("config %s=%d\n", key.c_str(), config.getConfigInt(slot)); break;
    case core::ConfigType::Float: std::printf("config %s=%g\n", key.c_str(), config.getConfigFloat(slot)); break;
    default: {
      const char16_t* text = config.getConfigString(slot);
      std::printf("config %s=%s\n", key.c_str(), platform::utf16ToUtf8(text ? text : u"").c_str());
      break;
    }
  }
  return true;
}

// One frame of the unit passes over the units in rooms, in id order.
void tickUnits(units::UnitTable& table) {
  std::vector<units::Unit*> active;
  for (uint32_t id = 0; id < table.count(); ++id) {
    units::Unit* unit = table.units.items[id];
    if (unit && unit->spawn.roomIndex != -1) active.push_back(unit);
  }
  // As in the game's think pass, the player's own unit takes no AI.
  const int32_t local = units::unitServices().localPlayerId();
  for (units::Unit* unit : active) {
    if (unit->unitId != local) units::updateUnitAi(unit);
  }
  for (units::Unit* unit : active) unit->updateUnit();
  for (size_t i = 0; i < active.size(); ++i) {
    for (size_t j = i + 1; j < active.size(); ++j) units::collideUnits(active[i], active[j]);
  }
  for (units::Unit* unit : active) {
    if (!unit->flags.isStatic) units::collideUnitWithEnvironment(unit);
  }
}

// With trace on: each record the client queued since the last pump.
void printSent(const flow::LocalServer& server) {
  const auto& queue = server.queue();
  for (uint32_t i = 0; i < queue.count; ++i) {
    const uint8_t* r = queue.items[i];
    const uint32_t size = r[2];
    int32_t w[3] = {0, 0, 0};
    for (uint32_t k = 0; k < 3; ++k) {
      if (16 + 4 * k + 4 <= size) std::memcpy(&w[k], r + 16 + 4 * k, 4);
    }
    std::printf("sent %u %d %d %d\n", r[0], w[0], w[1], w[2]);
  }
}

// One line per unit after a frame of run, in id order.
void printFrame(const units::UnitTable& table, int32_t frame) {
  for (uint32_t id = 0; id < table.count(); ++id) {
    const units::Unit* u = table.units.items[id];
    if (!u) continue;
    const core::Vector3& p = u->spawn.position;
    const char16_t* name = database::aiStateName(u->ai.aiState);
    std::printf("t=%d id=%u hp=%.2f/%.2f life=%u ai=%d target=%d pos=%.2f,%.2f,%.2f yaw=%.4f \"%s\"\n", frame, id,
                u->current.health, u->current.healthMax, u->lifeState, u->ai.aiState, u->spawn.targetUnitId, p.x, p.y,
                p.z, u->unitYaw(), platform::utf16ToUtf8(name ? name : u"").c_str());
  }
}

void print(const units::UnitTable& table) {
  std::printf("count=%u\n", table.count());
  for (uint32_t id = 0; id < table.count(); ++id) {
    const units::Unit* unit = table.units.items[id];
    if (!unit) {
      std::printf("id=%u class=none\n", id);
      continue;
    }
    const units::UnitMotion& m = unit->motion;
    const units::LevelTriple& reach = unit->ai.attackReach;
    const units::LevelTriple& arc = unit->ai.attackArc;
    const core::Vector3& s = unit->spawn.scale;
    const core::Vector3& p = unit->spawn.position;
    std::printf(
        "id=%u class=%s kind=%d type=%d level=%d healthMax=%g reach=%g,%g,%g arc=%g,%g,%g radius=%g height=%g "
        "halfHeight=%g mass=%g legDrive=%g flyDrive=%g speedDamping=%g scale=%g,%g,%g contact=%d shadow=%s "
        "pos=%g,%g,%g vel=%g,%g,%g speed=%g mode=%d yaw=%g room=%d\n",
        id, unit->className(), unit->baseKind, unit->spawn.unitTypeId, unit->spawn.level, unit->stats.healthMax,
        reach.base, reach.perLevel, reach.third, arc.base, arc.perLevel, arc.third, m.radius, m.height, m.halfHeight,
        m.mass, m.driveForces[0], m.driveForces[3], m.speedDamping, s.x, s.y, s.z, m.contactType,
        textureName(unit->shadow.texture).c_str(), p.x, p.y, p.z, unit->spawn.velocity.x, unit->spawn.velocity.y,
        unit->spawn.velocity.z, m.speed, m.contactType, unit->spawn.rotation.y, unit->spawn.roomIndex);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string game, scriptPath;
  // A fight: two units face each other in the probe's room.
  std::string fightA, fightB;
  float distance = 8.0f, dt = 0.05f;
  long ticks = 100, seed = 1;
  bool swing = false;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    const bool hasValue = i + 1 < argc;
    if (option == "--swing") {
      swing = true;
    } else if (option == "--fight" && i + 2 < argc) {
      fightA = argv[++i];
      fightB = argv[++i];
    } else if (!hasValue) {
      return usage();
    } else if (option == "--game") {
      game = argv[++i];
    } else if (option == "--script") {
      scriptPath = argv[++i];
    } else if (option == "--distance") {
      distance = std::strtof(argv[++i], nullptr);
    } else if (option == "--ticks") {
      ticks = std::strtol(argv[++i], nullptr, 10);
    } else if (option == "--dt") {
      dt = std::strtof(argv[++i], nullptr);
    } else if (option == "--seed") {
      seed = std::strtol(argv[++i], nullptr, 10);
    } else {
      return usage();
    }
  }
  if (game.empty() || scriptPath.empty() == fightA.empty()) return usage();
  std::unique_ptr<std::istream> scriptStream;
  if (!fightA.empty()) {
    if (!(distance >= 0.0f) || ticks < 0 || !(dt >= 0.0f) || seed < 0) return usage();
    char lines[1024];
    std::snprintf(lines, sizeof lines,
                  "room 32 8 32\nseed %ld\ncreate %s at 16 0 8\ncreate %s at 16 0 %g yaw 3.14159265\npump\n"
                  "local 1\ntarget 1 2\ntarget 2 1\nengage 2\n%strace on\nrun %ld %g\n",
                  seed, fightA.c_str(), fightB.c_str(), 8.0 + distance, swing ? "swing 1\n" : "", ticks, dt);
    scriptStream = std::make_unique<std::istringstream>(lines);
  } else {
    scriptStream = std::make_unique<std::ifstream>(scriptPath);
    if (!*scriptStream) {
      std::fprintf(stderr, "unitprobe: cannot read %s\n", scriptPath.c_str());
      return 2;
    }
  }
  std::istream& script = *scriptStream;

  // The game folder is where the program would run from; the user folder a
  // scratch folder of the probe's own.
  platform::HeadlessSystem system;
  std::error_code error;
  const std::filesystem::path scratch = std::filesystem::temp_directory_path(error) / "unitprobe";
  std::filesystem::create_directories(scratch, error);
  system.moduleFileName = platform::utf8ToUtf16((std::filesystem::path(game) / "velmorrow").string());
  system.documentsFolder = platform::utf8ToUtf16(scratch.string());
  system.install();
  auto flushLog = [&] {
    if (!system.debugOutput.empty()) std::cerr << platform::utf16ToUtf8(system.debugOutput);
    system.debugOutput.clear();
  };
  if (!core::gGameFileSystem().findUserFolder(u"Velmorrow") || !database::gDatabase().loadDatabase()) {
    flushLog();
    std::fprintf(stderr, "unitprobe: the database of %s did not load\n", game.c_str());
    return 2;
  }
  system.debugOutput.clear();  // the load's summary

  flow::LocalServer server;
  flow::LocalClient client;
  flow::gLocalServer = &server;
  flow::gLocalClient = &client;
  units::setUnitClientSlots(&client);
  units::UnitTable& table = units::gUnitTable();
  ProbeServices services;
  units::setUnitServices(&services);
  ProbeSkillSeams skillSeams;
  skillSeams.client = &client;
  units::setSkillCastSeams(&skillSeams);
  const int32_t dungeon = makeProbeRoom();
  auto unitOf = [&](std::istringstream& in) -> units::Unit* {
    int32_t id = -1;
    return readInt(in, id) ? table.unitAt(id) : nullptr;
  };
  units::AudibleRecorder soundPrinter;
  soundPrinter.played = [](int32_t unit, int32_t slot, const core::Vector3& at) {
    std::printf("sound %d %d %.4f,%.4f,%.4f\n", unit, slot, at.x, at.y, at.z);
  };
  soundPrinter.stopped = [](int32_t unit) { std::printf("stopped %d\n", unit); };
  int status = 0;
  int32_t runFrame = 0;
  bool traceSent = false;
  int32_t swinger = -1;
  std::string line;
  for (int number = 1; std::getline(script, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream in(line);
    std::string command;
    if (!(in >> command) || command[0] == '#') continue;
    bool ok = true;
    if (command == "create") {
      std::string name;
      units::UnitSpawnRecord values;
      int32_t reason = 0;
      ok = static_cast<bool>(in >> name);
      values.unitTypeId = ok ? findUnitType(name) : -1;
      std::string key;
      while (ok && in >> key) {
        if (key == "level") {
          ok = readInt(in, values.level);
        } else if (key == "reason") {
          ok = readInt(in, reason);
        } else if (key == "holder") {
          ok = readInt(in, values.holderId);
        } else if (key == "at") {
          ok = readVector(in, values.position);
        } else if (key == "yaw") {
          ok = readFloat(in, values.rotation.y);
        } else if (key == "scale") {
          ok = readVector(in, values.scale);
        } else if (key == "settle") {
          int32_t settle = 0;
          ok = readInt(in, settle) && (settle == 0 || settle == 1);
          values.settle = static_cast<uint8_t>(settle);
        } else if (key == "mode") {
          int32_t mode = 0;
          ok = readInt(in, mode) && mode >= 0;
          values.placementMode = static_cast<uint32_t>(mode);
        } else if (key == "affix1") {
          ok = readInt(in, values.affixIds[0]);
        } else if (key == "affix") {
          int32_t slot = 0;
          ok = readInt(in, slot) && slot >= 1 && slot <= 7 && readInt(in, values.affixIds[slot - 1]);
        } else if (key == "unidentified") {
          int32_t flag = 0;
          ok = readInt(in, flag) && (flag == 0 || flag == 1);
          values.identified = static_cast<uint8_t>(flag ? 0 : 1);
        } else if (key == "stack") {
          int32_t count = 0;
          ok = readInt(in, count) && count >= 0;
          values.stackCount = static_cast<uint32_t>(count);
        } else {
          ok = false;
        }
      }
      // An item asked for into an inventory starts in its holder's room, as
      // a requested item does.
      if (values.holderId == units::kNoUnit || reason == units::kReasonIntoInventory) {
        values.dungeonIndex = dungeon;
        values.roomIndex = 0;
      }
      if (ok) table.requestCreateUnit(values, reason);
    } else if (command == "pump") {
      if (traceSent) printSent(server);
      std::vector<std::string> calls;
      core::gCallTrace = &calls;
      server.processServerMessages();
      client.processClientMessages();
      core::gCallTrace = nullptr;
      printCalls(calls);
    } else if (command == "send") {
      std::vector<uint8_t> answer;
      ok = readAnswer(in, answer);
      if (ok) client.receiveMessage(answer.data());
    } else if (command == "config") {
      ok = configCommand(in);
    } else if (command == "local") {
      ok = readInt(in, services.player);
    } else if (command == "paused") {
      int32_t flag = 0;
      ok = readInt(in, flag) && (flag == 0 || flag == 1);
      if (ok) services.paused = flag == 1;
    } else if (command == "time") {
      ok = readFloat(in, services.time);
    } else if (command == "history") {
      const units::CommandHistory& history = units::gCommandHistory();
      std::printf("history next=%u last=%.3f\n", history.next, history.lastTime);
      for (uint32_t i = 0; i < units::kCommandHistoryLength; ++i) {
        const units::CommandEntry& entry = history.entries[i];
        if (entry.command != 0) std::printf("entry %u command=%u time=%.3f\n", i, entry.command, entry.time);
      }
    } else if (command == "release") {
      int32_t id = -1;
      ok = readInt(in, id);
      if (ok) table.releaseUnit(id);
    } else if (command == "flush") {
      table.flushUnitDeletions(false);
    } else if (command == "reset") {
      table.clearUnitTable();
    } else if (command == "print") {
      print(table);
    } else if (command == "room") {
      core::Vector3 size{};
      ok = readVector(in, size) && size.x > 0.0f && size.y > 0.0f && size.z > 0.0f;
      world::Room* room = world::gDungeonRegistry().current()->roomAt(0);
      if (ok) sizeProbeRoom(*room, size.x, size.y, size.z);
    } else if (command == "move" || command == "velocity") {
      units::Unit* unit = unitOf(in);
      core::Vector3 v{};
      ok = unit && readVector(in, v);
      if (ok && command == "move") {
        unit->setUnitPosition(v);
      } else if (ok) {
        unit->spawn.velocity = v;
      }
    } else if (command == "swing") {
      ok = readInt(in, swinger) && table.unitAt(swinger) != nullptr;
    } else if (command == "engage") {
      units::Unit* unit = unitOf(in);
      ok = unit != nullptr;
      if (ok) unit->ai.aiState = units::kAiEngage;
    } else if (command == "trace") {
      std::string mode;
      ok = static_cast<bool>(in >> mode) && (mode == "on" || mode == "off");
      if (ok) traceSent = mode == "on";
    } else if (command == "tick" || command == "run") {
      int32_t frames = 0;
      float dt = 0.05f;
      ok = readInt(in, frames) && frames >= 0;
      if (ok && !(in >> std::ws).eof()) ok = readFloat(in, dt) && dt >= 0.0f;
      if (ok) {
        services.delta = dt;
        services.step = std::min(dt, 0.07f);
      }
      if (ok && command == "tick") {
        for (int32_t i = 0; i < frames; ++i) {
          tickUnits(table);
          units::updateMerchantRestock();
        }
      } else if (ok) {
        for (int32_t i = 0; i < frames; ++i) {
          // The swinger strikes whenever its attack timer has run out.
          units::Unit* striker = table.unitAt(swinger);
          if (striker && striker->ai.attackTimer < 0.0f) {
            units::performMeleeAttack(*striker);
            units::performStrike(*striker);
          }
          if (traceSent) printSent(server);
          server.processServerMessages();
          client.processClientMessages();
          tickUnits(table);
          table.flushUnitDeletions(false);
          printFrame(table, ++runFrame);
        }
      }
    } else if (command == "seed") {
      long seed = -1;
      ok = static_cast<bool>(in >> seed) && seed >= 0 && seed <= static_cast<long>(UINT32_MAX);
      for (uint32_t channel = 0; ok && channel < core::kRandomChannelCount; ++channel) {
        core::gRandomChannels().initRandomChannel(channel, static_cast<uint32_t>(seed), 0, 0);
      }
    } else if (command == "light" || command == "attachments" || command == "bodytextures") {
      probeRenderer();
      units::Unit* unit = unitOf(in);
      ok = unit != nullptr;
      if (ok) unit->ensureUnitVisual();
      if (ok && command == "light") printLight(*unit);
      if (ok && command == "attachments") printAttachments(*unit);
      if (ok && command == "bodytextures") {
        unit->refreshWholeModel();
        for (const auto& [part, name] : gProbeRenderer->bodies) std::printf("body %d %s\n", part, name.c_str());
      }
    } else if (command == "sounds") {
      std::string mode;
      ok = static_cast<bool>(in >> mode) && (mode == "on" || mode == "off");
      if (ok) units::setAudibleRecorder(mode == "on" ? &soundPrinter : nullptr);
    } else if (command == "ambient") {
      units::Unit* unit = unitOf(in);
      units::Unit* listener = unitOf(in);
      ok = unit && listener;
      if (ok) units::updateUnitAmbientAudible(unit, listener);
    } else if (command == "stats" || command == "effects") {
      const units::Unit* unit = unitOf(in);
      ok = unit != nullptr;
      if (ok && command == "stats") printStats(*unit);
      if (ok && command == "effects") printEffects(*unit);
    } else if (command == "target") {
      units::Unit* unit = unitOf(in);
      int32_t other = -1;
      ok = unit && readInt(in, other);
      if (ok) unit->spawn.targetUnitId = other;
    } else if (command == "strike") {
      units::Unit* unit = unitOf(in);
      ok = unit != nullptr;
      if (ok) std::printf("strike id=%d hit=%d\n", unit->unitId, units::performStrike(*unit) ? 1 : 0);
    } else if (command == "hitchance") {
      const units::Unit* attacker = unitOf(in);
      const units::Unit* defender = unitOf(in);
      ok = attacker && defender;
      if (ok) std::printf("hitchance %.6f\n", units::hitChance(*attacker, *defender));
    } else if (command == "gold" || command == "experience") {
      units::Unit* unit = unitOf(in);
      long n = -1;
      ok = unit && static_cast<bool>(in >> n) && n >= 0 && n <= static_cast<long>(UINT32_MAX);
      if (ok && command == "gold") unit->gold = static_cast<uint32_t>(n);
      if (ok && command == "experience") unit->stats.experience = static_cast<uint32_t>(n);
    } else if (command == "select") {
      units::Unit* unit = unitOf(in);
      int32_t spell = -1;
      ok = unit && readInt(in, spell) && spell >= -1 && spell < 400;
      std::string word;
      int32_t level = 0;
      if (ok && in >> word) {
        ok = word == "level" && readInt(in, level) && level >= 0 && spell >= 0 &&
             spell < static_cast<int32_t>(units::kSkillCount);
        if (ok) unit->skills.levels[spell] = static_cast<uint32_t>(level);
      }
      if (ok) unit->skills.selectedSkill = spell;
    } else if (command == "cast" || command == "itemspells") {
      units::Unit* unit = unitOf(in);
      units::Unit* item = command == "itemspells" ? unitOf(in) : nullptr;
      ok = unit && (command == "cast" || item);
      std::vector<std::string> calls;
      core::gCallTrace = &calls;
      if (ok && command == "cast") units::castSelectedSkill(*unit);
      const bool used = ok && item && units::useItemSpells(*unit, *item);
      core::gCallTrace = nullptr;
      calls.erase(std::remove_if(calls.begin(), calls.end(),
                                 [](const std::string& c) { return c.rfind("castSelectedSkill ", 0) == 0; }),
                  calls.end());
      printCalls(calls);
      if (ok && item) std::printf("itemspells %d\n", used ? 1 : 0);
    } else if (command == "describe") {
      std::string what;
      ok = static_cast<bool>(in >> what);
      char16_t text[4096];
      text[0] = 0;
      if (ok && what == "skill") {
        int32_t spell = -1, level = 1;
        ok = readInt(in, spell) && readInt(in, level);
        if (ok) units::describeSkillEffects(spell, level, text, 4096);
      } else if (ok && what == "effects") {
        units::Unit* unit = unitOf(in);
        ok = unit != nullptr;
        if (ok) units::describeEffectList(unit->effects.lists[units::kActiveEffects], text, 4096);
      } else if (ok && what == "item") {
        // An item's description is the inventory commands'.
        std::string rest;
        std::getline(in, rest);
        std::istringstream item("item" + rest);
        unitprobe::runInventoryCommand(command, item, ok);
      } else {
        ok = false;
      }
      if (ok && what != "item") printTextLines(text);
    } else if (command == "statsheet") {
      units::Unit* unit = unitOf(in);
      ok = unit != nullptr;
      if (ok) {
        for (const std::u16string& l : units::statSheetLines(*unit))
          std::printf("> %s\n", platform::utf16ToUtf8(l.c_str()).c_str());
      }
    } else if (command == "show") {
      units::Unit* unit = unitOf(in);
      ok = unit && showUnit(*unit);
    } else if (command == "effect") {
      units::Unit* unit = unitOf(in);
      units::EffectRecord values;
      ok = unit && readEffect(in, values);
      if (ok) {
        const units::EffectRecord* record = units::addEffectCopy(values);
        const int32_t handle = record->handle;
        std::printf("effect handle=%d\n", handle);
        units::addEffectToUnit(*unit, handle);
      }
    } else if (!unitprobe::runInventoryCommand(command, in, ok) && !unitprobe::runLootCommand(command, in, ok) &&
               !unitprobe::runFixtureCommand(command, in, ok) && !unitprobe::runSaveCommand(command, in, ok) &&
               !unitprobe::runPlayerCommand(command, in, ok, services.listener, services.player)) {
      ok = false;
    }
    std::fflush(stdout);
    flushLog();
    if (!ok) {
      std::fprintf(stderr, "unitprobe: line %d not understood: %s\n", number, line.c_str());
      status = 1;
    }
  }
  units::setAudibleRecorder(nullptr);
  table.clearUnitTable();
  world::clearDungeonRegistry();
  if (gProbeRenderer) {
    render::gVisualManager().clearVisualManager();
    render::gTextureManager().destroyAllTextures();
    render::gRenderer = nullptr;
    gProbeRenderer->shutdownRenderer();
    delete gProbeRenderer;
    gProbeRenderer = nullptr;
  }
  units::setUnitServices(nullptr);
  units::setSkillCastSeams(nullptr);
  units::setUnitClientSlots(nullptr);
  database::gDatabase().freeDatabase();
  flushLog();
  return status;
}
