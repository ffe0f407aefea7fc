#pragma once
// The world's unit creation requests, recorded in order instead of reaching
// the unit layer, and each written out in full for comparing.
#include <sstream>
#include <string>
#include <vector>

#include "world/seams/unit_request.h"
#include "world/seams/world_units.h"

namespace world_testing {

struct RecordedRequests : world::WorldUnits {
  RecordedRequests() { world::setWorldUnits(this); }
  ~RecordedRequests() override { world::setWorldUnits(nullptr); }
  RecordedRequests(const RecordedRequests&) = delete;
  RecordedRequests& operator=(const RecordedRequests&) = delete;
  int32_t requestCreateUnit(const world::UnitRequest& request) override {
    requests.push_back(request);
    return answer;
  }
  std::vector<world::UnitRequest> requests;
  int32_t answer = 1;
};

// Every field of a request.
inline std::string describe(const world::UnitRequest& r) {
  std::ostringstream out;
  auto v = [&out](const core::Vector3& p) { out << " (" << p.x << ", " << p.y << ", " << p.z << ")"; };
  out << "type " << r.unitTypeId << " dungeon " << r.dungeonIndex << " room " << r.roomId;
  v(r.position);
  v(r.rotation);
  v(r.scale);
  out << " mode " << int(r.mode) << " flag " << int(r.flag) << " reason " << r.reason << " holder " << r.holderId
      << " placement " << r.placementId;
  return out.str();
}

}  // namespace world_testing
