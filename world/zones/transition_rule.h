#pragma once
// One rule of a zone's "roomtransitions" section: the room definition being
// left, the compass direction of the exit and, optionally, the door id of
// its portal, and the targets the new room is chosen from, with weights.
#include <cstdint>

#include "core/ptr_array.h"
#include "world/language/param_value.h"
#include "world/language/token_reader.h"

namespace world {

struct DungeonDefinition;

struct TransitionRule {
  TransitionRule() = default;
  TransitionRule(const TransitionRule&) = delete;
  TransitionRule& operator=(const TransitionRule&) = delete;
  ~TransitionRule();

  uint8_t zoneTarget = 0;  // the targets are zone indices
  int32_t sourceRoom = -1;
  int32_t doorId = -1;                      // -1: any door
  int32_t direction = -8;                   // -8: not set
  core::PtrArray<ParamChoice> targets{16};  // owned integer choices
};

// Frees every target and the target list's storage.
void freeTransitionRule(TransitionRule& rule);
// Frees every rule of the zone and the list's storage.
void freeTransitionRules(DungeonDefinition& zone);

inline constexpr int32_t kTargetRooms = 0;
inline constexpr int32_t kTargetZones = 3;

// "(" name [ "(" weight ")" ] { "," name [ "(" weight ")" ] } ")", after
// "random": room definitions of the zone (kTargetRooms) or declared zones
// (kTargetZones). False on any fault, which stops the reading of the file.
bool parseRandomTargets(TransitionRule& rule, TokenReader& reader, const DungeonDefinition& zone, int32_t targetKind);

// The rule's pick on the Terrain channel: weights as written, not
// normalised, the first target when the walk runs past the end. A single
// target is taken without a draw. -1 for a rule without targets.
int32_t pickTransitionTarget(const TransitionRule& rule);

}  // namespace world
