#pragma once
// Shader compilation of the utility layer, shaped like D3DXCompileShader and
// D3DXCompileShaderFromFile: source text, defines, an entry point and a
// profile in; code, a message buffer and a constant table out.
//
// Our shader files are GLSL 1.20 vertex programs without a #version line.
// The compile puts "#version 120", the defines and the entry selection in
// front of the text (every function called "main" in the file is renamed,
// and a new main calls the entry), compiles at once and returns that text as
// the code, with the constant table written into it as comment lines
// (see readConstantTable of the graphics layer) for the device to read.
//
// Constants live in float registers, as in Direct3D: each active uniform
// gets registers from 0 upward; a vector, float, int or bool takes one, a
// 4x4 matrix four (its rows in order, so GLSL reads the row-vector matrix of
// Direct3D transposed and `M * v` is Direct3D's mul(v, M)), an array one
// element's worth per element. Setters write the device's registers through
// setVertexShaderConstantF; the value stays there for every draw until set
// again.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/d3d9/d3d9_interfaces.h"
#include "platform/d3dx/d3dx_math.h"

namespace platform::d3dx {

using d3d9::HResult;

// Compile flags (D3DXSHADER_*).
constexpr uint32_t D3DXSHADER_DEBUG = 0x1;
constexpr uint32_t D3DXSHADER_SKIPVALIDATION = 0x2;
constexpr uint32_t D3DXSHADER_SKIPOPTIMIZATION = 0x4;
constexpr uint32_t D3DXSHADER_PACKMATRIX_ROWMAJOR = 0x8;
constexpr uint32_t D3DXSHADER_PACKMATRIX_COLUMNMAJOR = 0x10;
constexpr uint32_t D3DXSHADER_PARTIALPRECISION = 0x20;
constexpr uint32_t D3DXSHADER_AVOID_FLOW_CONTROL = 0x200;
constexpr uint32_t D3DXSHADER_PREFER_FLOW_CONTROL = 0x400;

// A define (D3DXMACRO); a list ends with a record whose name is null.
struct Macro {
  const char* name;
  const char* definition;
};

// Bytes the compile hands back (ID3DXBuffer).
class Buffer final : public d3d9::Unknown {
 public:
  explicit Buffer(std::string bytes) : bytes_(std::move(bytes)) {}
  uint32_t addRef() override { return ++refs_; }
  uint32_t release() override;
  // Text buffers end with a terminator that the size counts.
  void* getBufferPointer() { return bytes_.data(); }
  uint32_t getBufferSize() const { return static_cast<uint32_t>(bytes_.size()); }

 private:
  ~Buffer() override = default;
  std::string bytes_;
  uint32_t refs_ = 1;
};

enum class ConstantKind : uint8_t { Float, Int, Bool };

// One constant of a compiled shader.
struct ConstantDesc {
  std::string name;
  uint32_t registerIndex = 0;
  uint32_t registerCount = 1;  // all elements
  uint32_t elements = 1;       // array elements, 1 when not an array
  uint32_t rows = 1;           // registers an element takes (4 for a 4x4 matrix)
  ConstantKind kind = ConstantKind::Float;
  uint32_t columns = 4;  // components of a row the program reads
};

// A constant handle (D3DXHANDLE); null names no constant.
using ConstantHandle = const ConstantDesc*;

// The named constants of a compiled shader (ID3DXConstantTable). Setters
// with a null handle or device do nothing and return D3DERR_INVALIDCALL.
class ConstantTable final : public d3d9::Unknown {
 public:
  explicit ConstantTable(std::vector<ConstantDesc> constants) : constants_(std::move(constants)) {}
  uint32_t addRef() override { return ++refs_; }
  uint32_t release() override;

  // Top-level constants only: the parent must be null.
  ConstantHandle getConstantByName(ConstantHandle parent, const char* name) const;
  const std::vector<ConstantDesc>& constants() const { return constants_; }

  HResult setMatrix(d3d9::Device9* device, ConstantHandle handle, const Matrix* matrix);
  HResult setVector(d3d9::Device9* device, ConstantHandle handle, const Vector4* vector);
  // Writes at most as many vectors as the array holds.
  HResult setVectorArray(d3d9::Device9* device, ConstantHandle handle, const Vector4* vectors, uint32_t count);
  HResult setFloat(d3d9::Device9* device, ConstantHandle handle, float value);
  HResult setInt(d3d9::Device9* device, ConstantHandle handle, int32_t value);
  HResult setBool(d3d9::Device9* device, ConstantHandle handle, bool value);

 private:
  ~ConstantTable() override = default;
  HResult write(d3d9::Device9* device, ConstantHandle handle, const float* values, uint32_t registers);
  std::vector<ConstantDesc> constants_;
  uint32_t refs_ = 1;
};

// The text a compile hands to the device, with its table, from shader text,
// defines and an entry: what compileShader produces before the check. Exposed
// for the backings and tests.
std::string composeVertexProgram(const std::string& source,
                                 const std::vector<std::pair<std::string, std::string>>& defines,
                                 const std::string& entry);
// The comment lines of a table, as the device reads them.
std::string constantTableText(const std::vector<ConstantDesc>& constants);

// What one compile asks of the compiler behind the layer.
struct CompileRequest {
  std::string fileName;  // the path for file compiles, empty from memory
  std::string source;
  std::vector<std::pair<std::string, std::string>> defines;
  std::string entry;
  std::string profile;
  uint32_t flags = 0;
};
struct CompileResult {
  HResult result = d3d9::D3D_OK;
  std::string code;
  std::string messages;  // warnings, or the errors of a failed compile
  std::vector<ConstantDesc> constants;
};
// The compiler in use. The default one checks the program on OpenGL and
// reads its constants from the linked program; tests install a scripted one.
using ShaderCompiler = std::function<CompileResult(const CompileRequest&)>;
// An empty function puts the OpenGL compiler back.
void installShaderCompiler(ShaderCompiler compiler);
CompileResult compileWithOpenGl(const CompileRequest& request);

// D3DXCompileShader. On success code and table are filled (each optional)
// and messages holds the warnings, if any; on failure messages holds the
// errors. D3DERR_INVALIDCALL for a missing entry or an unknown profile.
HResult compileShader(const char* source, uint32_t length, const Macro* defines, void* include, const char* entry,
                      const char* profile, uint32_t flags, Buffer** code, Buffer** messages, ConstantTable** table);
// D3DXCompileShaderFromFile on a native path; a file that cannot be read
// gives E_FAIL and no buffers.
HResult compileShaderFromFile(const char* path, const Macro* defines, void* include, const char* entry,
                              const char* profile, uint32_t flags, Buffer** code, Buffer** messages,
                              ConstantTable** table);

}  // namespace platform::d3dx
