#pragma once
// What only the player's unit does: its worn armour painted onto its model
// as body-part textures, and its weapons and off-hand items hung from the
// bones of its model. The class itself is declared with the other kinds.
#include <cstdint>

#include "core/math_types.h"

namespace units {

class Unit;

// Inventory-panel controls the equipment attachments belong to.
inline constexpr int32_t kSpareWeaponControl = 202;
inline constexpr int32_t kSpareOffHandControl = 203;
inline constexpr int32_t kWeaponControl = 204;
inline constexpr int32_t kOffHandControl = 205;
// Bone numbers of the model's bone table the player's nine attach points use.
inline constexpr int32_t kPlayerAttachBones[9] = {20, 15, 14, 14, 19, 4, 8, 30, 34};

// The texture file of a body part (1 head, 2 chest, 7 feet, 8 hands, 11
// legs) for the item worn there; null item for none.
const char16_t* playerBodyTexture(int32_t part, const Unit* item);

// The grip of an item of that base kind and unit type: in the hand, or
// carried on the back; the attached point goes to `point`.
core::Matrix weaponGrip(int32_t baseKind, int32_t unitTypeId, bool onBack, int32_t* point);
// Rotation (yaw about y, pitch about x, roll about z) followed by the translation.
core::Matrix rotateThenMove(float yaw, float pitch, float roll, const core::Vector3& move);

}  // namespace units
