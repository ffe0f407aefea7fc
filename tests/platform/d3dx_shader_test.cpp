// The utility layer's shader compile on OpenGL (Mesa, offscreen, a context of
// its own): the text it hands the device, the constant table in registers,
// errors with the compiler's log, and the table's setters on the recording
// device, which never write past a constant.
#include "platform/d3dx/d3dx_shader.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/d3d9/recording_d3d9.h"
#include "tests/support/recording_device.h"

using namespace platform::d3dx;
using namespace platform::d3d9;

namespace {

// Two entries share one text. "other" reads WorldView, Colours, Scale and Count, "main" reads no
// uniform, and Unused is read by neither. COUNT is not defined here, so the program compiles only
// when the caller passes it as a macro.
constexpr char kProgram[] =
    "uniform mat4 WorldView;\n"
    "uniform vec4 Colours[COUNT];\n"
    "uniform float Scale;\n"
    "uniform int Count;\n"
    "uniform vec4 Unused;\n"
    "attribute vec3 inPosition;\n"
    "void main() { gl_Position = vec4(0.0); }\n"
    "void other() {\n"
    "  vec4 c = vec4(0.0);\n"
    "  for (int i = 0; i < COUNT; ++i) { if (i >= Count) break; c += Colours[i]; }\n"
    "  gl_Position = WorldView * vec4(inPosition * Scale, 1.0);\n"
    "  gl_FrontColor = c;\n"
    "}\n";

// Holds the outputs of one compile and releases them at the end of the test. The pointers start
// null, so outputs that a failed compile leaves unset are skipped. Pass it by reference only: a
// copy would release the same objects a second time.
struct Compiled {
  HResult result = E_FAIL;
  Buffer* code = nullptr;
  Buffer* messages = nullptr;
  ConstantTable* table = nullptr;
  ~Compiled() {
    if (code) code->release();
    if (messages) messages->release();
    if (table) table->release();
  }
  // Reads the buffer as a zero-terminated string, and gives an empty one when there is no buffer.
  std::string text() const { return code ? static_cast<const char*>(code->getBufferPointer()) : ""; }
  std::string log() const { return messages ? static_cast<const char*>(messages->getBufferPointer()) : ""; }
};

// SDL counts the users of a subsystem, so each init is paired with one quit. If the init fails,
// the fatal assertion in SetUp keeps the test body from running.
struct ShaderCompile : testing::Test {
  void SetUp() override { ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError(); }
  void TearDown() override { SDL_QuitSubSystem(SDL_INIT_VIDEO); }
  static void compile(Compiled& out, const std::string& source, const char* entry, const char* profile = "vs_2_0") {
    // The list has no count; the pair of nulls marks its end.
    const Macro defines[] = {{"COUNT", "3"}, {nullptr, nullptr}};
    out.result = compileShader(source.data(), static_cast<uint32_t>(source.size()), defines, nullptr, entry, profile, 0,
                               &out.code, &out.messages, &out.table);
  }
};

TEST_F(ShaderCompile, TheEntryIsSelectedAndTheUsedConstantsGetRegisters) {
  Compiled c;
  compile(c, kProgram, "other");
  ASSERT_EQ(c.result, D3D_OK) << c.log();
  const std::string text = c.text();
  // Searching backwards from position 0 can match only at the very start. GLSL requires the
  // version directive ahead of the other code, so the macro definitions have to come after it.
  EXPECT_EQ(text.rfind("#version 120\n", 0), 0u);
  EXPECT_NE(text.find("#define COUNT 3\n"), std::string::npos);
  ASSERT_NE(c.table, nullptr);
  const ConstantHandle worldView = c.table->getConstantByName(nullptr, "WorldView");
  const ConstantHandle colours = c.table->getConstantByName(nullptr, "Colours");
  const ConstantHandle scale = c.table->getConstantByName(nullptr, "Scale");
  const ConstantHandle count = c.table->getConstantByName(nullptr, "Count");
  ASSERT_NE(worldView, nullptr);
  ASSERT_NE(colours, nullptr);
  ASSERT_NE(scale, nullptr);
  ASSERT_NE(count, nullptr);
  // A mat4 fills four registers and each vec4 element fills one, so Colours takes three with COUNT
  // at 3.
  EXPECT_EQ(worldView->registerCount, 4u);
  EXPECT_EQ(colours->registerCount, 3u);
  EXPECT_EQ(colours->elements, 3u);
  EXPECT_EQ(count->kind, ConstantKind::Int);
  // Constants the program does not read have no handle, as in Direct3D.
  EXPECT_EQ(c.table->getConstantByName(nullptr, "Unused"), nullptr);
  EXPECT_EQ(c.table->getConstantByName(nullptr, "Missing"), nullptr);
  // Registers do not overlap.
  std::vector<bool> used(16, false);
  // Marks each register a constant claims; meeting one already marked means two constants overlap.
  // The bound is asserted first because indexing the vector beyond its 16 entries would be
  // undefined.
  for (const ConstantDesc& d : c.table->constants()) {
    for (uint32_t r = d.registerIndex; r < d.registerIndex + d.registerCount; ++r) {
      ASSERT_LT(r, used.size());
      EXPECT_FALSE(used[r]) << d.name;
      used[r] = true;
    }
  }

  // The other entry of the same text reads nothing.
  Compiled m;
  compile(m, kProgram, "main");
  ASSERT_EQ(m.result, D3D_OK) << m.log();
  EXPECT_EQ(m.table->getConstantByName(nullptr, "WorldView"), nullptr);
}

TEST_F(ShaderCompile, BrokenProgramsAndMissingEntriesFailWithTheCompilersLog) {
  Compiled broken;
  compile(broken, "void main() {\n  gl_Position = vec4(0.0)\n}\n", "main");
  EXPECT_EQ(broken.result, E_FAIL);
  EXPECT_EQ(broken.code, nullptr);
  EXPECT_EQ(broken.table, nullptr);
  EXPECT_NE(broken.log().find("error"), std::string::npos) << broken.log();
  // Lines are counted in the file's own text, not in what the compile put in front.
  EXPECT_NE(broken.log().find(":3("), std::string::npos) << broken.log();

  Compiled missing;
  // The text itself is valid and the name is well formed, so this is a failed compile with a log,
  // unlike the bad arguments below, which return D3DERR_INVALIDCALL.
  compile(missing, kProgram, "playerMain");
  EXPECT_EQ(missing.result, E_FAIL);
  EXPECT_FALSE(missing.log().empty());

  Compiled profile;
  compile(profile, kProgram, "main", "vs_9_9");
  EXPECT_EQ(profile.result, D3DERR_INVALIDCALL);
  Compiled entry;
  // The entry must be a single identifier; anything more is refused as a bad argument.
  compile(entry, kProgram, "main; void x");
  EXPECT_EQ(entry.result, D3DERR_INVALIDCALL);
}

TEST_F(ShaderCompile, FilesCompileFromTheirPath) {
  const std::string path = testing::TempDir() + "d3dx_shader_test.vsh";
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before the compile opens it.
  std::ofstream(path) << kProgram;
  const Macro defines[] = {{"COUNT", "2"}, {nullptr, nullptr}};
  Compiled c;
  c.result =
      compileShaderFromFile(path.c_str(), defines, nullptr, "other", "vs_3_0", 0, &c.code, &c.messages, &c.table);
  ASSERT_EQ(c.result, D3D_OK) << c.log();
  // Two elements instead of three shows that the macros passed to the file version reach the
  // program.
  EXPECT_EQ(c.table->getConstantByName(nullptr, "Colours")->elements, 2u);
  std::filesystem::remove(path);

  // The same path again, now that the file is gone: the call fails and hands back no code.
  Compiled gone;
  gone.result = compileShaderFromFile(path.c_str(), defines, nullptr, "other", "vs_3_0", 0, &gone.code, &gone.messages,
                                      &gone.table);
  EXPECT_EQ(gone.result, E_FAIL);
  EXPECT_EQ(gone.code, nullptr);
}

TEST_F(ShaderCompile, SettersWriteRegistersAndNeverPastTheConstant) {
  // M sits in registers 0 to 3, A in 4 and 5, and N in 6. With N directly behind A, a write past
  // the end of A would show up in N.
  std::vector<ConstantDesc> constants = {{"M", 0, 4, 1, 4, ConstantKind::Float, 4},
                                         {"A", 4, 2, 2, 1, ConstantKind::Float, 4},
                                         {"N", 6, 1, 1, 1, ConstantKind::Int, 1}};
  auto* table = new ConstantTable(constants);
  auto* d3d = new RecordingDirect3D();
  PresentParameters p = testing_support::windowedPresentation(16, 16);
  RecordingDevice* device = testing_support::createRecordingDevice(d3d, p);
  ASSERT_NE(device, nullptr);

  Matrix m;
  // Element (r, c) becomes 4r + c + 1, so every value names its place: the second row starts with
  // 5 and the last element is 16.
  for (int i = 0; i < 16; ++i) m.data()[i] = static_cast<float>(i + 1);
  EXPECT_EQ(table->setMatrix(device, table->getConstantByName(nullptr, "M"), &m), D3D_OK);
  EXPECT_EQ(device->vertexShaderConstant(1)[0], 5.0f);  // the second row in the second register
  EXPECT_EQ(device->vertexShaderConstant(3)[3], 16.0f);

  const Vector4 many[5] = {{1, 1, 1, 1}, {2, 2, 2, 2}, {3, 3, 3, 3}, {4, 4, 4, 4}, {5, 5, 5, 5}};
  // Five vectors are offered to a constant with room for two. The call still succeeds and the
  // other three are dropped; the third would otherwise have put 3 into register 6.
  EXPECT_EQ(table->setVectorArray(device, table->getConstantByName(nullptr, "A"), many, 5), D3D_OK);
  EXPECT_EQ(device->vertexShaderConstant(5)[0], 2.0f);
  EXPECT_EQ(device->vertexShaderConstant(6)[0], 0.0f);  // N untouched

  EXPECT_EQ(table->setInt(device, table->getConstantByName(nullptr, "N"), 7), D3D_OK);
  // The integer arrives as a float, since the registers are read back as floats.
  EXPECT_EQ(device->vertexShaderConstant(6)[0], 7.0f);
  // A null handle does nothing.
  device->clearRecords();
  EXPECT_EQ(table->setFloat(device, nullptr, 1.0f), D3DERR_INVALIDCALL);
  // The records were cleared just before, so a count of zero covers this call alone.
  EXPECT_EQ(device->calls(DeviceCall::SetVertexShaderConstantF), 0u);

  // These objects are released by hand, the device before the Direct3D object that created it.
  table->release();
  device->release();
  d3d->release();
}

}  // namespace
