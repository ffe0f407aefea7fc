/*
 * Builds small glTF models in memory and gathers the runtime's error messages. Each builder
 * function adds its nodes first, then the meshes, skins or animations that refer to them by index,
 * and calls finishScene last. skinnedStrip returns the builder, so a test can edit the model
 * before writing it, while the one-bone functions return finished bytes. LogCapture hands itself
 * to the log callback as user data; its destructor clears the callback instead of restoring an
 * earlier one, so keep only one alive at a time.
 */
#include "tests/platform/granny_test_files.h"

namespace granny_test {

namespace {
void collect(platform::granny::granny_log_message_type type, platform::granny::granny_log_message_origin, const char*,
             int32_t, const char* message, void* user) {
  // Drops all but error messages, and copies the text into a string, so the runtime's pointer is
  // not kept.
  if (type == platform::granny::GrannyErrorLogMessage) static_cast<LogCapture*>(user)->errors.push_back(message);
}

int triangleMesh(modelgen::GltfBuilder& b, const std::vector<float>& positions, int skinned) {
  tinygltf::Primitive p;
  p.mode = TINYGLTF_MODE_TRIANGLES;
  p.attributes["POSITION"] = b.addFloats(positions, TINYGLTF_TYPE_VEC3);
  p.indices = b.addIndices({0, 1, 2}, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT);
  (void)skinned;
  tinygltf::Mesh m;
  m.primitives.push_back(p);
  b.model.meshes.push_back(m);
  return int(b.model.meshes.size()) - 1;
}
}  // namespace

LogCapture::LogCapture() {
  const platform::granny::granny_log_callback c{&collect, this};
  platform::granny::GrannySetLogCallback(&c);
}
LogCapture::~LogCapture() { platform::granny::GrannySetLogCallback(nullptr); }

modelgen::GltfBuilder skinnedStrip(const StripOptions& o) {
  modelgen::GltfBuilder b;
  const int a = b.addNode("a", -1);
  b.addNode("b", a, {1, 0, 0});
  const int holder = b.addNode("strip", -1);
  const int mesh = triangleMesh(b, {0, 0, 0, 2, 0, 0, 2, 0, 0}, 1);
  tinygltf::Primitive& p = b.model.meshes[size_t(mesh)].primitives[0];
  // Four joints for each vertex, as positions in skin.joints, which here equal the node indices 0
  // and 1. Entries with zero weight are filler.
  p.attributes["JOINTS_0"] = b.addJoints({0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0}, o.jointType);
  const std::vector<float> w = {1, 0, 0, 0, 1, 0, 0, 0, 0.5f, 0.5f, 0, 0};
  p.attributes["WEIGHTS_0"] = o.weightType == TINYGLTF_COMPONENT_TYPE_FLOAT ? b.addFloats(w, TINYGLTF_TYPE_VEC4)
                                                                            : b.addNormalisedWeights(w, o.weightType);
  tinygltf::Skin skin;
  skin.joints = {0, 1};
  b.model.skins.push_back(skin);
  b.model.nodes[size_t(holder)].mesh = mesh;
  b.model.nodes[size_t(holder)].skin = 0;
  b.finishScene();
  return b;
}

std::vector<uint8_t> oneBoneModel() {
  modelgen::GltfBuilder b;
  const int n = b.addNode("bone", -1);
  b.model.nodes[size_t(n)].mesh = triangleMesh(b, {0, 0, 0, 0, 1, 0, 1, 0, 0}, 0);
  b.finishScene();
  return b.glb();
}

std::vector<uint8_t> oneBoneAnimation(const std::string& interpolation) {
  modelgen::GltfBuilder b;
  // Has no mesh, so the file holds no model, only the animation.
  b.addNode("BONE", -1);
  tinygltf::Animation a;
  a.name = "slide";
  tinygltf::AnimationSampler s;
  s.input = b.addFloats({0, 1, 2}, TINYGLTF_TYPE_SCALAR);
  s.output = b.addFloats({0, 0, 0, 2, 0, 0, 6, 0, 0}, TINYGLTF_TYPE_VEC3);
  s.interpolation = interpolation;
  a.samplers.push_back(s);
  tinygltf::AnimationChannel c;
  c.sampler = 0;
  c.target_node = 0;
  c.target_path = "translation";
  a.channels.push_back(c);
  b.model.animations.push_back(a);
  b.finishScene();
  return b.glb();
}

}  // namespace granny_test
