// Model instances, animation controls (clock, loops, ease, completion), pose
// sampling and world poses.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/granny/granny_internal.h"

namespace platform::granny {

namespace {

// Plays animations on model instances and turns the result into bone matrices. An instance and its
// controls point at each other: playing an animation adds a control to the instance's list, and
// freeing either side breaks the link. Times are absolute clocks, which localTime maps into the
// animation and weightAt turns into a blend weight. Each frame runs in order: set the clock,
// sample the weighted controls into a local pose, then build the world pose from it. Completed
// controls stay listed at weight zero until they are freed.
bool sameName(const std::string& a, const char* b) {
  const size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Clears the back pointer as well as the list entry, so a second call, or one after the instance
// has been freed, does nothing.
void detach(granny_control* c) {
  if (!c->instance) return;
  auto& list = c->instance->controls;
  list.erase(std::remove(list.begin(), list.end(), c), list.end());
  c->instance = nullptr;
}

// Maps the absolute clock into the animation. With duration 2 and three loops, 5 seconds after the
// start gives 1, and from 6 seconds on it stays at 2. A loop count of 0 wraps for ever. Before the
// start, or with no duration, the result is 0.
float localTime(const granny_control& c) {
  const float d = c.animation ? c.animation->duration : 0.0f;
  float t = c.clock - c.start;
  if (d <= 0.0f || t <= 0.0f) return 0.0f;
  if (c.loopCount == 0) return std::fmod(t, d);
  // A finite count holds the last pose once its loops are done.
  if (double(t) >= double(d) * c.loopCount) return d;
  return std::fmod(t, d);
}

bool completed(const granny_control& c) { return c.completes && c.clock >= c.completeAt; }

// Starts at full weight and lets each active ease lower it. The ease-outs go through min, so an
// ease-in still running cannot lift a control that is fading. Completion overrides them all with
// zero.
float weightAt(const granny_control& c) {
  if (completed(c)) return 0.0f;
  float w = 1.0f;
  if (c.easingIn && c.clock < c.easeInEnd) {
    const float span = c.easeInEnd - c.easeInStart;
    // An empty span counts as finished, which avoids a division by zero and makes a zero-length
    // ease take effect at once.
    const float f = span > 0.0f ? std::clamp((c.clock - c.easeInStart) / span, 0.0f, 1.0f) : 1.0f;
    w = c.easeInFrom + (1.0f - c.easeInFrom) * f;
  }
  if (c.easingOut && c.clock >= c.easeOutStart) {
    const float span = c.easeOutEnd - c.easeOutStart;
    const float f = span > 0.0f ? std::clamp((c.clock - c.easeOutStart) / span, 0.0f, 1.0f) : 1.0f;
    w = std::min(w, c.easeOutFrom * (1.0f - f));
  }
  if (c.easeOutAtEnd && c.loopCount > 0 && c.animation) {
    // With start 2, duration 1.5, two loops and an ease of 0.5, the end is 5 and the fade begins
    // at 4.5, so a clock of 4.75 gives weight 0.5.
    const float end = c.start + c.animation->duration * float(c.loopCount);
    const float begin = end - c.easeDuration;
    if (c.clock >= end) {
      w = 0.0f;
    } else if (c.clock > begin && c.easeDuration > 0.0f) {
      w = std::min(w, (end - c.clock) / c.easeDuration);
    }
  }
  return w;
}

// Key search: the last key at or before t.
size_t keyAt(const std::vector<float>& times, float t) {
  // upper_bound finds the first key after t, so the one before it is wanted: times 0, 1, 2 with t
  // = 1.5 give key 1. A t before the first key also gives 0, and among equal times the last one
  // wins.
  const auto it = std::upper_bound(times.begin(), times.end(), t);
  return it == times.begin() ? 0 : size_t(it - times.begin()) - 1;
}

// Needs at least one key, so callers check present() first. Outside the key range the nearest end
// value is held. Between keys at 0 and 2, t = 0.5 mixes in a quarter of the second value.
void sampleVector(const granny_curve& c, float t, float* out) {
  const size_t k = keyAt(c.times, t);
  const float* a = &c.values[k * 3];
  if (c.step || k + 1 >= c.times.size() || t <= c.times[k]) {
    std::memcpy(out, a, 12);
    return;
  }
  const float* b = &c.values[(k + 1) * 3];
  const float span = c.times[k + 1] - c.times[k];
  const float f = span > 0.0f ? (t - c.times[k]) / span : 0.0f;
  for (int i = 0; i < 3; ++i) out[i] = a[i] + (b[i] - a[i]) * f;
}

void sampleRotation(const granny_curve& c, float t, float* out) {
  const size_t k = keyAt(c.times, t);
  const float* a = &c.values[k * 4];
  if (c.step || k + 1 >= c.times.size() || t <= c.times[k]) {
    std::memcpy(out, a, 16);
    return;
  }
  float b[4];
  std::memcpy(b, &c.values[(k + 1) * 4], 16);
  const float span = c.times[k + 1] - c.times[k];
  const float f = span > 0.0f ? (t - c.times[k]) / span : 0.0f;
  float dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
  // A quaternion and its negative are the same rotation; flipping b makes the blend take the
  // shorter arc.
  if (dot < 0) {
    for (float& v : b) v = -v;
    dot = -dot;
  }
  float wa = 1.0f - f, wb = f;
  // Spherical weights for clearly different rotations. For nearly equal ones sin(theta) approaches
  // zero, so the plain linear weights stay. With dot 0 and f 0.5 both weights come to about 0.707.
  if (dot < 0.9995f) {
    const float theta = std::acos(std::min(dot, 1.0f));
    const float s = std::sin(theta);
    wa = std::sin((1.0f - f) * theta) / s;
    wb = std::sin(f * theta) / s;
  }
  float len = 0;
  for (int i = 0; i < 4; ++i) {
    out[i] = a[i] * wa + b[i] * wb;
    len += out[i] * out[i];
  }
  // Linear weights give a result slightly shorter than unit length, so it is normalised here.
  len = std::sqrt(len);
  for (int i = 0; i < 4; ++i) out[i] /= len;
}

}  // namespace

// The instance only borrows the model, which must outlive it. The caller releases the instance
// with GrannyFreeModelInstance.
granny_model_instance* GrannyInstantiateModel(const granny_model* model) {
  if (!model) return nullptr;
  auto* instance = new granny_model_instance;
  instance->model = model;
  return instance;
}

// Controls are not deleted with the instance. They are only unlinked, so their holders can still
// pass them to GrannyFreeControl.
void GrannyFreeModelInstance(granny_model_instance* instance) {
  if (!instance) return;
  for (granny_control* c : instance->controls) c->instance = nullptr;
  delete instance;
}

const granny_skeleton* GrannyGetSourceSkeleton(const granny_model_instance* instance) {
  return instance ? instance->model->Skeleton : nullptr;
}

// Overwrites the clock of each attached control, including one set through GrannySetControlClock.
void GrannySetModelClock(granny_model_instance* instance, float clock) {
  if (!instance) return;
  instance->clock = clock;
  for (granny_control* c : instance->controls) c->clock = clock;
}

granny_int32 GrannyGetModelControlCount(const granny_model_instance* instance) {
  return instance ? granny_int32(instance->controls.size()) : 0;
}

// The new control is listed in the instance and also returned, and it starts with a loop count of
// 1. Both the animation and the instance's model must have been loaded already and stay alive
// while the control is sampled.
granny_control* GrannyPlayControlledAnimation(float startTime, const granny_animation* animation,
                                              granny_model_instance* instance) {
  if (!animation || !instance) return nullptr;
  auto* c = new granny_control;
  c->instance = instance;
  c->animation = animation;
  c->start = startTime;
  c->clock = instance->clock;
  const granny_skeleton* s = instance->model->Skeleton;
  c->trackOfBone.assign(size_t(s->BoneCount), -1);
  // Name matching is done once here, so sampling needs only an index lookup. The first track with
  // a bone's name wins, and bones without one keep -1.
  for (int b = 0; b < s->BoneCount; ++b)
    for (size_t t = 0; t < animation->tracks.size(); ++t)
      if (sameName(animation->tracks[t].boneName, s->Bones[b].Name)) {
        c->trackOfBone[size_t(b)] = int(t);
        break;
      }
  instance->controls.push_back(c);
  return c;
}

void GrannySetControlLoopCount(granny_control* control, granny_int32 loopCount) {
  // Negative counts become 0, which loops without end.
  if (control) control->loopCount = std::max(0, loopCount);
}

float GrannyGetControlDuration(const granny_control* control) {
  return control && control->animation ? control->animation->duration : 0.0f;
}

void GrannySetControlClock(granny_control* control, float clock) {
  if (control) control->clock = clock;
}

float GrannyGetControlLocalClock(const granny_control* control) { return control ? localTime(*control) : 0.0f; }

float GrannyGetControlEffectiveWeight(const granny_control* control) { return control ? weightAt(*control) : 0.0f; }

void GrannyEaseControlIn(granny_control* control, float duration, bool fromCurrent) {
  if (!control) return;
  // Must be read before the flags change: clearing easingOut first would lose the partly faded
  // weight that the new ease should start from.
  const float from = fromCurrent ? weightAt(*control) : 0.0f;
  control->easingOut = false;
  control->easingIn = true;
  control->easeInFrom = from;
  control->easeInStart = control->clock;
  control->easeInEnd = control->clock + std::max(0.0f, duration);
  control->easeDuration = std::max(0.0f, duration);
}

// The completion time is computed from the loop count at the time of this call, so set the count
// first. An endless control gets no completion time, and an existing one is kept.
void GrannySetControlEaseOut(granny_control* control, bool easeOut) {
  if (!control) return;
  control->easeOutAtEnd = easeOut;
  if (easeOut && control->loopCount > 0 && control->animation && !control->completes) {
    control->completes = true;
    control->completeAt = control->start + control->animation->duration * float(control->loopCount);
  }
}

float GrannyEaseControlOut(granny_control* control, float duration) {
  if (!control) return 0.0f;
  const float from = weightAt(*control);
  control->easingOut = true;
  control->easeOutFrom = from;
  control->easeOutStart = control->clock;
  control->easeOutEnd = control->clock + std::max(0.0f, duration);
  GrannyCompleteControlAt(control, control->easeOutEnd);
  return control->easeOutEnd;
}

void GrannyCompleteControlAt(granny_control* control, float clock) {
  if (!control) return;
  // The earliest request wins: after 5, a request for 8 changes nothing, while 3 moves completion
  // forward.
  if (!control->completes || clock < control->completeAt) control->completeAt = clock;
  control->completes = true;
}

bool GrannyControlIsComplete(const granny_control* control) { return control && completed(*control); }

void GrannyFreeControlOnceUnused(granny_control* control) {
  if (control) control->freeOnceUnused = true;
}

void GrannyFreeControl(granny_control* control) {
  if (!control) return;
  detach(control);
  delete control;
}

// Deletes only controls that are both complete and marked by GrannyFreeControlOnceUnused. Pointers
// to them held elsewhere are invalid afterwards.
void GrannyFreeCompletedModelControls(granny_model_instance* instance) {
  if (!instance) return;
  auto& list = instance->controls;
  for (size_t i = 0; i < list.size();) {
    granny_control* c = list[i];
    if (c->freeOnceUnused && completed(*c)) {
      // The erase moves the next control into slot i, so i advances only when nothing was removed.
      list.erase(list.begin() + long(i));
      delete c;
    } else {
      ++i;
    }
  }
}

granny_local_pose* GrannyNewLocalPose(granny_int32 boneCount) {
  auto* p = new granny_local_pose;
  p->transforms.resize(size_t(std::max(0, boneCount)));
  return p;
}

void GrannyFreeLocalPose(granny_local_pose* pose) { delete pose; }

granny_int32 GrannyGetLocalPoseBoneCount(const granny_local_pose* pose) {
  return pose ? granny_int32(pose->transforms.size()) : 0;
}

granny_transform* GrannyGetLocalPoseTransform(granny_local_pose* pose, granny_int32 bone) {
  if (!pose || bone < 0 || size_t(bone) >= pose->transforms.size()) return nullptr;
  return &pose->transforms[size_t(bone)];
}

// Blends the instance's controls bone by bone as a weighted average, using the rest transform
// wherever a track or curve is absent. Bones outside the requested range are left untouched in the
// pose.
void GrannySampleModelAnimations(granny_model_instance* instance, granny_int32 firstBone, granny_int32 boneCount,
                                 granny_local_pose* pose) {
  if (!instance || !pose) return;
  const granny_skeleton* s = instance->model->Skeleton;
  const int first = std::max(0, firstBone);
  // The range is cut to what both the skeleton and the pose hold, so a pose with fewer bones is
  // filled only as far as it goes.
  const int end = std::min({first + std::max(0, boneCount), s->BoneCount, int(pose->transforms.size())});
  for (int b = first; b < end; ++b) {
    const granny_transform& rest = s->Bones[b].LocalTransform;
    float pos[3] = {0, 0, 0}, rot[4] = {0, 0, 0, 0}, scale[3] = {0, 0, 0};
    float total = 0.0f;
    bool haveRef = false;
    float ref[4] = {0, 0, 0, 1};
    const auto add = [&](const float* p, const float* q, const float* sc, float w) {
      if (!haveRef) {
        std::memcpy(ref, q, 16);
        haveRef = true;
      }
      // Same hemisphere as the first rotation, so opposite signs do not cancel.
      const float sign = (q[0] * ref[0] + q[1] * ref[1] + q[2] * ref[2] + q[3] * ref[3]) < 0 ? -w : w;
      for (int i = 0; i < 3; ++i) pos[i] += p[i] * w, scale[i] += sc[i] * w;
      for (int i = 0; i < 4; ++i) rot[i] += q[i] * sign;
      total += w;
    };
    for (const granny_control* c : instance->controls) {
      const float w = weightAt(*c);
      if (w <= 0.0f) continue;
      const int t = c->trackOfBone[size_t(b)];
      if (t < 0) {
        // An untracked bone still counts at the control's weight, so this control pulls it towards
        // rest instead of leaving it to the others.
        add(rest.Position, rest.Orientation, rest.Scale, w);
        continue;
      }
      const granny_track& track = c->animation->tracks[size_t(t)];
      const float time = localTime(*c);
      float p[3], q[4], sc[3];
      if (track.position.present()) sampleVector(track.position, time, p);
      else std::memcpy(p, rest.Position, 12);
      if (track.orientation.present()) sampleRotation(track.orientation, time, q);
      else std::memcpy(q, rest.Orientation, 16);
      if (track.scale.present()) sampleVector(track.scale, time, sc);
      else std::memcpy(sc, rest.Scale, 12);
      add(p, q, sc, w);
    }
    // The rest pose fills what the controls leave below full weight.
    if (total < 1.0f) add(rest.Position, rest.Orientation, rest.Scale, 1.0f - total);
    granny_transform& out = pose->transforms[size_t(b)];
    for (int i = 0; i < 3; ++i) out.Position[i] = pos[i] / total, out.Scale[i] = scale[i] / total;
    // Summed quaternions are shorter than the total weight when they differ, so orientation is
    // divided by its own length.
    float len = std::sqrt(rot[0] * rot[0] + rot[1] * rot[1] + rot[2] * rot[2] + rot[3] * rot[3]);
    // Written as a negation so that a NaN length also falls back to the rest orientation.
    if (!(len > 0)) {
      std::memcpy(out.Orientation, rest.Orientation, 16);
    } else {
      for (int i = 0; i < 4; ++i) out.Orientation[i] = rot[i] / len;
    }
  }
}

// Matrices start as identity, so bones not yet built hold valid values.
granny_world_pose* GrannyNewWorldPose(granny_int32 boneCount) {
  auto* p = new granny_world_pose;
  p->boneCount = std::max(0, boneCount);
  p->world.resize(size_t(p->boneCount) * 16);
  p->composite.resize(size_t(p->boneCount) * 16);
  for (int b = 0; b < p->boneCount; ++b) {
    std::memcpy(&p->world[size_t(b) * 16], math::identity().m, 64);
    std::memcpy(&p->composite[size_t(b) * 16], math::identity().m, 64);
  }
  return p;
}

void GrannyFreeWorldPose(granny_world_pose* pose) { delete pose; }

// Parents must come before their children in the skeleton, because each bone reads its parent's
// finished world matrix. When firstBone is above 0, parents below it keep the matrices of an
// earlier build.
void GrannyBuildWorldPose(const granny_skeleton* skeleton, granny_int32 firstBone, granny_int32 boneCount,
                          const granny_local_pose* localPose, const float* offset4x4, granny_world_pose* worldPose) {
  if (!skeleton || !localPose || !worldPose) return;
  const int first = std::max(0, firstBone);
  const int end = std::min(
      {first + std::max(0, boneCount), skeleton->BoneCount, worldPose->boneCount, int(localPose->transforms.size())});
  const math::Mat id = math::identity();
  const float* offset = offset4x4 ? offset4x4 : id.m;
  for (int b = first; b < end; ++b) {
    float local[16];
    math::composeTransform(localPose->transforms[size_t(b)], local);
    const int parent = skeleton->Bones[b].ParentIndex;
    float* world = &worldPose->world[size_t(b) * 16];
    // With row vectors the local matrix goes on the left. The offset applies to root bones alone
    // and reaches the rest through their parents.
    math::multiply(local, parent >= 0 ? &worldPose->world[size_t(parent) * 16] : offset, world);
    // The composite first takes a vertex out of the bone's bind position and then into its current
    // one, which is what skinning needs.
    math::multiply(skeleton->Bones[b].InverseWorld4x4, world, &worldPose->composite[size_t(b) * 16]);
  }
}

float* GrannyGetWorldPose4x4(granny_world_pose* pose, granny_int32 bone) {
  if (!pose || bone < 0 || bone >= pose->boneCount) return nullptr;
  return &pose->world[size_t(bone) * 16];
}

// Matrices lie end to end, 16 floats a bone, in the layout that GrannyDeformVertices indexes. The
// pointer belongs to the pose.
float* GrannyGetWorldPoseComposite4x4Array(granny_world_pose* pose) {
  return pose && pose->boneCount > 0 ? pose->composite.data() : nullptr;
}

}  // namespace platform::granny
