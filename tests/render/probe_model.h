#pragma once
// A model that keeps what it is told: the slot settings a ".vis" file or a
// visual hands it, the clocks, the draws with the renderer's draw kind at
// the time, and boxes and bone matrices the test gives it. It reads no file.
#include <cstring>
#include <string>
#include <vector>

#include "core/game_file_system.h"
#include "platform/d3dx/d3dx_math.h"
#include "render/extent_box.h"
#include "render/model.h"
#include "render/renderer_base.h"

namespace render_test {

struct ProbeModel : render::EmptyModel {
  struct Slot {
    std::u16string file;
    bool loop = true;
    float distance = -1.0f;  // never set
    float markers[render::kAnimationEventCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  };
  Slot slots[render::kAnimationSlotCount];
  std::vector<std::string> loads;  // the file name and the replace pairs it was given
  std::vector<std::pair<int32_t, float>> clocks;
  std::vector<int32_t> drawKinds;
  bool loadResult = true;
  bool drawResult = true;
  // Model-space boxes {min xyz, max xyz}; collected under the world matrix.
  std::vector<std::vector<float>> boxes;
  std::vector<platform::d3dx::Matrix> bones;

  static ProbeModel* last;  // the model made most recently
  ProbeModel() { last = this; }
  ~ProbeModel() override {
    if (last == this) last = nullptr;
  }

  bool loadModel(const core::DataFileRef* file, uint8_t*, const render::ReplaceList* replaces, uint16_t, uint16_t, bool,
                 bool) override {
    std::string text = file ? std::string(file->name, file->name + std::char_traits<char16_t>::length(file->name)) : "";
    for (uint32_t i = 0; replaces && i < replaces->count; ++i) {
      const render::ReplacePair* p = replaces->items[i];
      text += " " + std::string(p->from, p->from + std::char_traits<char16_t>::length(p->from)) + ">" +
              std::string(p->to, p->to + std::char_traits<char16_t>::length(p->to));
    }
    loads.push_back(text);
    return loadResult;
  }
  bool setAnimationClock(int32_t slot, float clock) override {
    clocks.push_back({slot, clock});
    return true;
  }
  void setAnimationFile(int32_t s, const char16_t* f) override {
    if (render::isAnimationSlot(s)) slots[s].file = f;
  }
  void setAnimationLoop(int32_t s, bool loop) override {
    if (render::isAnimationSlot(s)) slots[s].loop = loop;
  }
  void setAnimationMoveDistance(int32_t s, float d) override {
    if (render::isAnimationSlot(s)) slots[s].distance = d;
  }
  void setAnimationMarker(int32_t s, int32_t e, float f) override {
    if (render::isAnimationSlot(s) && e >= 0 && e < render::kAnimationEventCount) slots[s].markers[e] = f;
  }
  bool drawModel(const float*, const float*, const float*, render::TextureHandle, int32_t, int32_t, bool) override {
    drawKinds.push_back(render::gRenderer ? render::gRenderer->drawKind : -100);
    return drawResult;
  }
  bool collectBoneBoxes(const float* world, render::ExtentBoxList* list, render::BoneBoxList*) override {
    render::emptyExtentBoxList(*list);
    for (const auto& b : boxes) {
      platform::d3dx::Vector3 lo{b[0], b[1], b[2]}, hi{b[3], b[4], b[5]}, p, q;
      platform::d3dx::vec3TransformCoord(&p, &lo, platform::d3dx::asMatrix(world));
      platform::d3dx::vec3TransformCoord(&q, &hi, platform::d3dx::asMatrix(world));
      const float pf[3] = {p.x, p.y, p.z}, qf[3] = {q.x, q.y, q.z};
      render::appendExtentBoxFromCorners(*list, pf, qf, -1);
    }
    return true;
  }
  const float* boneWorldMatrix(int32_t index) override {
    return index >= 0 && index < static_cast<int32_t>(bones.size()) ? bones[index].data() : nullptr;
  }
};

inline ProbeModel* ProbeModel::last = nullptr;

// Every model kind made as a probe.
inline render::Model* makeProbeModel(int32_t) { return new ProbeModel; }

}  // namespace render_test
