// The player's unit: body-part textures of its worn armour and the grips of
// its weapons and off-hand items at the bones of its model.
#include "units/player_unit.h"

#include <cstring>
#include <numbers>

#include "database/dbase.h"
#include "database/unit_vocabulary.h"
#include "platform/d3dx/d3dx_math.h"
#include "render/renderer_base.h"
#include "render/visual.h"
#include "units/unit_drawing_seams.h"
#include "units/unit_kinds.h"
#include "units/unit_table.h"

namespace units {

namespace d3dx = platform::d3dx;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kHalfPi = kPi / 2.0f;
constexpr float kThreeQuarterPi = 2.3561945f;
constexpr int32_t kLongStaffType = 98;
constexpr int32_t kHandGrip = -196;
constexpr int32_t kCarried = -199;
constexpr int32_t kSpellAffix = 4;

core::Matrix identityMatrix() { return {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}; }

// The item in the container: its first entry, none when empty or unknown.
Unit* containerItem(const Unit& unit, uint32_t container) {
  const core::IdArray& items = unit.containers[container];
  return items.count ? gUnitTable().unitAt(items.items[0]) : nullptr;
}

// No unit here tells attachEquipment to take the attachment off.
int32_t itemId(const Unit* item) { return item ? item->unitId : kNoUnit; }

void paintBodyPart(int32_t part, const Unit* item) {
  if (render::gRenderer) render::gRenderer->setPlayerBodyTexture(part, playerBodyTexture(part, item));
}

}  // namespace

core::Matrix rotateThenMove(float yaw, float pitch, float roll, const core::Vector3& move) {
  d3dx::Matrix z, x, y, t, zx, r, out;
  d3dx::matrixRotationZ(&z, roll);
  d3dx::matrixRotationX(&x, pitch);
  d3dx::matrixRotationY(&y, yaw);
  d3dx::matrixTranslation(&t, move.x, move.y, move.z);
  // With row vectors the leftmost matrix acts first: roll, then pitch, then yaw. The move comes
  // last and so is not turned; a point at the origin lands exactly at move.
  d3dx::matrixMultiply(&zx, &z, &x);
  d3dx::matrixMultiply(&r, &zx, &y);
  d3dx::matrixMultiply(&out, &r, &t);
  core::Matrix m;
  std::memcpy(m.m, out.m, sizeof m.m);
  return m;
}

// Chooses by base kind first, then by unit type for staffs alone. A null point is allowed, for
// callers that already know theirs. A kind without a case gets the identity, so the grip adds no
// turn or shift.
core::Matrix weaponGrip(int32_t baseKind, int32_t unitTypeId, bool onBack, int32_t* point) {
  using enum database::UnitKind;
  const auto kind = static_cast<database::UnitKind>(baseKind);
  const bool longStaff = unitTypeId == kLongStaffType;
  if (point) *point = onBack ? kCarried : kHandGrip;
  if (!onBack) {
    switch (kind) {
      case kSword: return rotateThenMove(kPi, 0, 0, {0.05f, -0.2f, 0.1f});
      case kStaff:
        if (point) *point = kCarried;
        return rotateThenMove(kPi, 0, 0, {0.1f, longStaff ? -1.0f : -0.5f, -0.02f});
      case kClub:
      case kMace:
      case kWand:
      case kScepter: return rotateThenMove(kThreeQuarterPi, 0, 0, {0.15f, 0.0f, 0.0f});
      case kHammer: return rotateThenMove(kHalfPi, 0, 0, {0.15f, 0.0f, 0.0f});
      case kAxe: return rotateThenMove(kPi, 0, 0, {0.0f, 0.0f, -0.01f});
      case kDagger: return rotateThenMove(kThreeQuarterPi, 0, 0, {0.05f, 0.02f, -0.02f});
      default: return identityMatrix();  // bows, crossbows, shields and pole arms have no grip of their own
    }
  }
  switch (kind) {
    case kSword: return rotateThenMove(0, 0, 0, {0.1f, 0.11f, -0.18f});
    case kStaff:
      // The roll of -1.2566371 is 72 degrees, so unit type 98 lies at a slant where the other
      // staffs get a full 90.
      return longStaff ? rotateThenMove(0, 0, -1.2566371f, {-1.0f, -0.2f, -0.1f})
                       : rotateThenMove(0, 0, -kHalfPi, {-0.5f, -0.04f, -0.1f});
    case kClub:
    case kMace: return rotateThenMove(0, 0, -kHalfPi, {0.1f, 0.0f, -0.1f});
    case kHammer: return rotateThenMove(0, kHalfPi, -kHalfPi, {0.2f, -0.04f, -0.1f});
    case kScepter: return rotateThenMove(0, 0, -kHalfPi, {-0.3f, -0.04f, -0.1f});
    case kWand: return rotateThenMove(0, 0, -kHalfPi, {-0.1f, 0.0f, -0.1f});
    case kAxe: return rotateThenMove(0, 0, -kHalfPi, {0.1f, -0.04f, -0.1f});
    case kDagger: return rotateThenMove(0, 0, kHalfPi, {0.1f, 0.0f, -0.1f});
    default: return identityMatrix();
  }
}

// The result is a string literal, not to be freed, and is never null: an unknown part falls back
// to the bare chest.
const char16_t* playerBodyTexture(int32_t part, const Unit* item) {
  struct Row {
    int32_t part;
    const char16_t* names[5];  // none, leather, bone, bronze, cloth
  };
  static constexpr Row kRows[] = {
      {1,
       {u"player-headnone.tex", u"player-headleather.tex", u"player-headbone.tex", u"player-headbronze.tex",
        u"player-headcloth.tex"}},
      {7,
       {u"player-feetnone.tex", u"player-feetleather.tex", u"player-feetbone.tex", u"player-feetbronze.tex",
        u"player-feetcloth.tex"}},
      {8,
       {u"player-handsnone.tex", u"player-handsleather.tex", u"player-handsbone.tex", u"player-handsbronze.tex",
        u"player-handscloth.tex"}},
      {11,
       {u"player-legsnone.tex", u"player-legsleather.tex", u"player-legsbone.tex", u"player-legsbronze.tex",
        u"player-legscloth.tex"}},
  };
  constexpr const char16_t* kChestNone = u"player-chestnone.tex";
  // The affix picks the column of the name tables through material, which returns 1 (leather) for
  // -1 or 184, 2 (bone) for 182, 3 (bronze) for 185 to 189 and 4 (cloth) for the rest; column 0 is
  // left for no item. Affix 187 on part 7 gives 3, player-feetbronze.tex.
  const int32_t spell = item ? item->spawn.affixIds[kSpellAffix] : -1;
  // 0 leather, 1 bone, 2 bronze, 3 cloth by the spell affix.
  auto material = [](int32_t s) { return s == -1 || s == 184 ? 1 : s == 182 ? 2 : (s >= 185 && s <= 189) ? 3 : 4; };
  if (part == 2) {
    if (!item) return kChestNone;
    static constexpr const char16_t* kChest[5] = {kChestNone, u"player-chestleather.tex", u"player-chestbone.tex",
                                                  u"player-chestbronze.tex", u"player-chestcloth.tex"};
    // On the chest an affix outranks the item type; without one the type decides, since material
    // would turn every -1 into leather.
    if (spell != -1) return kChest[material(spell)];
    const int32_t type = item->spawn.unitTypeId;
    if (type == 7 || type == 8) return kChest[4];
    if (type >= 9 && type <= 11) return kChest[1];
    if (type >= 12 && type <= 16) return kChest[3];
    return kChestNone;
  }
  for (const Row& row : kRows) {
    if (row.part == part) return row.names[item ? material(spell) : 0];
  }
  return kChestNone;
}

bool PlayerUnit::drawUnit(const float* matrix, int32_t mode) {
  // An open front-end screen counts as success with nothing drawn.
  if (frontEndScreenOpen()) return true;
  return Unit::drawUnit(matrix, mode);
}

bool PlayerUnit::initUnit(const CreationRecord& record) {
  // The base setup runs first and stays done even when an unknown type makes the answer false; the
  // pivot is set only for a known type.
  const bool base = Unit::initUnit(record);
  if (!database::gDatabase().unitTypeById(record.spawn.unitTypeId)) return false;
  platform::d3dx::matrixTranslation(&pivotMatrix, 0.0f, -0.15f, 0.1f);
  return base;
}

void PlayerUnit::refreshWholeModel() {
  render::Visual* visual = unitVisual(false);
  // Until the model is loaded there are no bones to find, so the call does nothing and has to be
  // repeated after loading.
  if (!visual || !animation.visualLoaded) return;
  // The bone numbers must be filled before the handlers below run, as the weapon and off-hand ones
  // pass them on to attachEquipment.
  for (int i = 0; i < 9; ++i) attachPointBones[i] = visual->findVisualBoneById(kPlayerAttachBones[i], 0);
  glovesChanged();
  bootsChanged();
  weaponChanged();
  offHandChanged();
  spareOffHandChanged();
  spareWeaponChanged();
  bodyChanged();
  amuletChanged();
  helmChanged();
  // Attachments with control -1 are not touched by the weapon and off-hand handlers, so those held
  // at 34 get their bone in the present model here. Entry 8 of the bone table is 34.
  for (uint32_t i = 0; i < attachments.count; ++i) {
    AttachmentRecord* record = attachments.items[i];
    if (record && record->controlId == -1 && record->holderAttachPoint == 34) record->holderBone = attachPointBones[8];
  }
}

// For these four the container number is also the body-part number. An empty container paints the
// bare part.
void PlayerUnit::glovesChanged() { paintBodyPart(8, containerItem(*this, 8)); }
void PlayerUnit::bootsChanged() { paintBodyPart(7, containerItem(*this, 7)); }
void PlayerUnit::bodyChanged() { paintBodyPart(2, containerItem(*this, 2)); }
void PlayerUnit::helmChanged() { paintBodyPart(1, containerItem(*this, 1)); }

void PlayerUnit::weaponChanged() {
  const Unit* item = containerItem(*this, 6);
  int32_t point = kHandGrip;
  const core::Matrix grip = item ? weaponGrip(item->baseKind, item->spawn.unitTypeId, false, &point) : identityMatrix();
  attachEquipment(kWeaponControl, itemId(item), attachPointBones[0], 20, point, true, grip);
}

void PlayerUnit::offHandChanged() {
  const Unit* item = containerItem(*this, 5);
  const auto kind = item ? static_cast<database::UnitKind>(item->baseKind) : database::UnitKind::kNone;
  // Quivers keep an attachment record but are marked not visible.
  const bool quiver = kind == database::UnitKind::kQuiverArrows || kind == database::UnitKind::kQuiverBolts;
  attachEquipment(kOffHandControl, itemId(item), attachPointBones[2], 14, kCarried, !quiver,
                  rotateThenMove(0, kHalfPi, 0, {0.2f, 0.1f, 0.0f}));
}

void PlayerUnit::spareOffHandChanged() {
  const Unit* item = containerItem(*this, 4);
  attachEquipment(kSpareOffHandControl, itemId(item), attachPointBones[7], 30, kCarried, true,
                  rotateThenMove(kPi, kPi, kHalfPi, {0.0f, 0.0f, -0.2f}));
}

void PlayerUnit::spareWeaponChanged() {
  const Unit* item = containerItem(*this, 3);
  // No point is asked for, because a weapon on the back always uses the carried one passed below.
  const core::Matrix grip = item ? weaponGrip(item->baseKind, item->spawn.unitTypeId, true, nullptr) : identityMatrix();
  attachEquipment(kSpareWeaponControl, itemId(item), attachPointBones[7], 30, kCarried, true, grip);
}

// Keeps one record per control in the unit's attachments: adds it, changes it in place when the
// item is swapped, or removes it. The array holds records made with new, and removal here deletes
// them.
void PlayerUnit::attachEquipment(int32_t controlId, int32_t item, int32_t holderBone, int32_t holderPoint,
                                 int32_t attachedPoint, bool visible, const core::Matrix& transform) {
  AttachmentRecord* record = nullptr;
  uint32_t at = 0;
  for (; at < attachments.count; ++at) {
    if (attachments.items[at] && attachments.items[at]->controlId == controlId) {
      record = attachments.items[at];
      break;
    }
  }
  if (item == kNoUnit) {
    if (!record) return;
    delete record;
    core::removePtrArrayAt(attachments, at);
    return;
  }
  if (!record) {
    record = new AttachmentRecord;
    core::appendToPtrArray(attachments, record);
  }
  record->unitId = item;
  record->holderAttachPoint = holderPoint;
  record->holderBone = holderBone;
  record->controlId = controlId;
  record->transform = transform;
  record->visible = visible ? 1 : 0;
  Unit* attached = gUnitTable().unitAt(item);
  render::Visual* visual = attached ? attached->unitVisual(true) : nullptr;
  // An item without a model keeps its record with the fields set so far; the attached point is
  // left as it was.
  if (!visual) return;
  // Values from -200 to -100 are special points, not bone numbers, and are stored as given; -196
  // and -199 fall here.
  if (attachedPoint >= -200 && attachedPoint <= -100) {
    record->attachedPoint = attachedPoint;
    return;
  }
  // A bone number becomes an index in the item's own model; a missing bone falls back to index 0.
  const int32_t index = visual->findVisualBoneById(attachedPoint, 0);
  record->attachedPoint = index < 0 ? 0 : index;
}

}  // namespace units
