/*
 * Passes skill casts on to the global local client and reads the cursor's world point from the
 * game client. Both send methods look up flow::gLocalClient anew on each call, so the object may
 * exist before a local client does. Nothing is stored here but the client reference.
 */
#pragma once
// The game client's answers to casting: the skill-use messages go through
// the local client, and the cursor point is the one the world pass found.
#include "app/game_client.h"
#include "flow/local_client.h"
#include "units/skill_cast_seams.h"

namespace app {

class GameSkillSeams : public units::SkillCastSeams {
 public:
  explicit GameSkillSeams(GameClient& client) : client_(client) {}
  int32_t sendSkillUse(int32_t caster, int32_t dungeonIndex, int32_t roomIndex, int32_t skillId, int32_t skillLevel,
                       const core::Vector3& position, const core::Vector3& direction, int32_t target) override {
    // Without a local client nothing is sent and the caller gets -1.
    if (!flow::gLocalClient) return -1;
    return flow::gLocalClient->sendSkillUse(caster, dungeonIndex, roomIndex, skillId, skillLevel, position, direction,
                                            target);
  }
  int32_t sendItemSkillUse(int32_t caster, int32_t source, int32_t user, int32_t dungeonIndex, int32_t roomIndex,
                           int32_t skillId, int32_t skillLevel, const core::Vector3& position,
                           const core::Vector3& direction, int32_t target) override {
    if (!flow::gLocalClient) return -1;
    return flow::gLocalClient->sendItemSkillUse(caster, source, user, dungeonIndex, roomIndex, skillId, skillLevel,
                                                position, direction, target);
  }
  bool cursorPoint(core::Vector3& point, int32_t& roomId) const override {
    // A negative cursorRoom means the cursor has no point: the caller gets false and both outputs
    // keep their old values.
    if (client_.cursorRoom < 0) return false;
    point = {client_.cursorPoint[0], client_.cursorPoint[1], client_.cursorPoint[2]};
    roomId = client_.cursorRoom;
    return true;
  }

 private:
  GameClient& client_;
};

}  // namespace app
