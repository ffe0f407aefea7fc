/*
 * Turns GLSL vertex source into a checked program text with a constant table, and writes constants
 * through that table to the device's vertex registers. compileShader and compileShaderFromFile
 * clear the output pointers and meet in compileText, which validates the arguments, builds a
 * CompileRequest and hands it to the installed compiler or, when that is empty, to
 * compileWithOpenGl. The latter composes the text, has it checked, numbers the uniforms it gets
 * back and inserts the table. A ConstantTable must outlive the handles taken from it, since the
 * setters read register ranges through them.
 */
#include "platform/d3dx/d3dx_shader.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/d3d9/gl_d3d9.h"

namespace platform::d3dx {

using namespace d3d9;

namespace {

constexpr char kEntryRename[] = "velmorrowEntry_main";

ShaderCompiler& installedCompiler() {
  static ShaderCompiler compiler;
  return compiler;
}

// Entry and define names are pasted unquoted into the program text, so blanks, newlines and
// punctuation are refused.
bool identifier(const std::string& s) {
  if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0]))) return false;
  return std::all_of(s.begin(), s.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

bool knownProfile(const std::string& p) {
  static constexpr const char* kProfiles[] = {"vs_1_1", "vs_2_0", "vs_2_a", "vs_2_sw", "vs_3_0", "vs_3_sw",
                                              "ps_2_0", "ps_2_a", "ps_2_b", "ps_2_sw", "ps_3_0", "ps_3_sw"};
  return std::any_of(std::begin(kProfiles), std::end(kProfiles), [&](const char* k) { return p == k; });
}

}  // namespace

// The count starts at 1 for the creator. The result is kept in a local because refs_ is gone after
// the delete.
uint32_t Buffer::release() {
  const uint32_t left = refs_ == 0 ? 0 : --refs_;
  if (left == 0) delete this;
  return left;
}

uint32_t ConstantTable::release() {
  const uint32_t left = refs_ == 0 ? 0 : --refs_;
  if (left == 0) delete this;
  return left;
}

// A handle is a pointer into constants_, which does not change after construction, so it stays
// valid until the table is deleted.
ConstantHandle ConstantTable::getConstantByName(ConstantHandle parent, const char* name) const {
  if (parent || !name) return nullptr;
  for (const ConstantDesc& c : constants_) {
    if (c.name == name) return &c;
  }
  return nullptr;
}

HResult ConstantTable::write(Device9* device, ConstantHandle handle, const float* values, uint32_t registers) {
  if (!device || !handle) return D3DERR_INVALIDCALL;
  // Never past the constant's own registers.
  registers = std::min(registers, handle->registerCount);
  if (registers == 0) return D3D_OK;
  return device->setVertexShaderConstantF(handle->registerIndex, values, registers);
}

HResult ConstantTable::setMatrix(Device9* device, ConstantHandle handle, const Matrix* matrix) {
  if (!matrix) return D3DERR_INVALIDCALL;
  if (handle && handle->rows != 4) {
    // A smaller matrix takes the upper-left part, row by row.
    float rows[16] = {};
    for (uint32_t r = 0; r < handle->rows; ++r) std::copy_n(matrix->m[r], 4, rows + 4 * r);
    return write(device, handle, rows, handle->rows);
  }
  // A null handle also arrives here and is refused by write. For an array of 4x4 matrices the four
  // registers are those of the first element.
  return write(device, handle, matrix->data(), 4);
}

HResult ConstantTable::setVector(Device9* device, ConstantHandle handle, const Vector4* vector) {
  if (!vector) return D3DERR_INVALIDCALL;
  const float v[4] = {vector->x, vector->y, vector->z, vector->w};
  return write(device, handle, v, 1);
}

HResult ConstantTable::setVectorArray(Device9* device, ConstantHandle handle, const Vector4* vectors, uint32_t count) {
  if (!vectors && count) return D3DERR_INVALIDCALL;
  if (!handle) return D3DERR_INVALIDCALL;
  // Clamped before the copy, so surplus vectors are not read: an array of three 4x4 matrices takes
  // at most 3 * 4 = 12.
  count = std::min(count, handle->elements * handle->rows);
  std::vector<float> v;
  v.reserve(static_cast<size_t>(count) * 4);
  for (uint32_t i = 0; i < count; ++i) v.insert(v.end(), {vectors[i].x, vectors[i].y, vectors[i].z, vectors[i].w});
  return write(device, handle, v.data(), count);
}

HResult ConstantTable::setFloat(Device9* device, ConstantHandle handle, float value) {
  const float v[4] = {value, 0.0f, 0.0f, 0.0f};
  return write(device, handle, v, 1);
}

// Integers and booleans in float registers, as Direct3D's compiler places
// constants that no loop counter reads.
HResult ConstantTable::setInt(Device9* device, ConstantHandle handle, int32_t value) {
  // A float holds integers exactly up to 2^24; beyond that some are rounded, so 16777217 arrives
  // as 16777216.
  return setFloat(device, handle, static_cast<float>(value));
}

HResult ConstantTable::setBool(Device9* device, ConstantHandle handle, bool value) {
  return setFloat(device, handle, value ? 1.0f : 0.0f);
}

std::string composeVertexProgram(const std::string& source,
                                 const std::vector<std::pair<std::string, std::string>>& defines,
                                 const std::string& entry) {
  std::string text = "#version 120\n";
  for (const auto& [name, value] : defines) text += "#define " + name + " " + value + "\n";
  // Every "main" of the file steps aside for the main that calls the entry.
  text += std::string("#define main ") + kEntryRename + "\n#line 0\n";  // GLSL 1.20: the next line is number 1
  text += source;
  // A directive must start its own line, so source without a final newline gets one before the
  // #undef.
  if (!text.empty() && text.back() != '\n') text += '\n';
  // Without this the closing main would be renamed too and the program would have no entry point.
  text += "#undef main\n";
  // Direct3D 9 samples pixels at their integer corners, OpenGL at their
  // centres: half a pixel right and down, in clip units of the viewport.
  text += "uniform vec2 velmorrowPixelOffset;\nvoid main() {\n  ";
  text += entry == "main" ? kEntryRename : entry;
  // Scaling by w cancels the later perspective division: with w = 2 an offset of 0.01 adds 0.02,
  // which divides back to 0.01.
  text += "();\n  gl_Position.xy += velmorrowPixelOffset * gl_Position.w;\n}\n";
  return text;
}

std::string constantTableText(const std::vector<ConstantDesc>& constants) {
  std::vector<GlslUniform> uniforms;
  for (const ConstantDesc& c : constants) {
    // The enum's order matters: Float, Int and Bool go out as 0, 1 and 2, matching the codes
    // compileWithOpenGl reads from a GlslUniform.
    uniforms.push_back({c.name, c.registerIndex, c.rows, c.columns, c.elements, static_cast<int>(c.kind)});
  }
  return constantTableLines(uniforms);
}

CompileResult compileWithOpenGl(const CompileRequest& request) {
  CompileResult out;
  // Pixel profiles pass knownProfile, so they reach this point and fail with a message instead of
  // D3DERR_INVALIDCALL.
  if (!request.profile.starts_with("vs_")) {
    out.result = E_FAIL;
    out.messages = "error: pixel programs are made by the device from its texture stages";
    return out;
  }
  std::string text = composeVertexProgram(request.source, request.defines, request.entry);
  std::vector<GlslUniform> uniforms;
  std::string log;
  const bool ok = checkVertexProgram(text, log, uniforms);
  out.messages = log;
  if (!ok) {
    out.result = E_FAIL;
    if (out.messages.empty()) out.messages = "error: the program does not compile";
    return out;
  }
  // Registers are handed out without gaps in the order of the uniforms: a 4x4 matrix, a vector and
  // a float[3] get 0-3, 4 and 5-7.
  uint32_t next = 0;
  for (const GlslUniform& u : uniforms) {
    // This uniform belongs to the appended main, so it takes no register and callers cannot find
    // it in the table.
    if (u.name == "velmorrowPixelOffset") continue;
    ConstantDesc c;
    c.name = u.name;
    c.registerIndex = next;
    c.elements = u.elements;
    c.rows = u.rows;
    c.registerCount = u.elements * u.rows;
    c.kind = u.kind == 1 ? ConstantKind::Int : u.kind == 2 ? ConstantKind::Bool : ConstantKind::Float;
    c.columns = u.columns;
    next += c.registerCount;
    out.constants.push_back(c);
  }
  // The table goes right after the version line.
  const size_t firstLine = text.find('\n') + 1;
  text.insert(firstLine, constantTableText(out.constants));
  out.code = std::move(text);
  return out;
}

void installShaderCompiler(ShaderCompiler compiler) { installedCompiler() = std::move(compiler); }

namespace {

HResult compileText(const char* fileName, const char* source, uint32_t length, const Macro* defines, const char* entry,
                    const char* profile, uint32_t flags, Buffer** code, Buffer** messages, ConstantTable** table) {
  if (!source || !entry || !profile || !identifier(entry) || !knownProfile(profile)) return D3DERR_INVALIDCALL;
  CompileRequest request;
  if (fileName) request.fileName = fileName;
  request.source.assign(source, length);
  // Text handed over with its terminator ends there.
  if (const size_t end = request.source.find('\0'); end != std::string::npos) request.source.resize(end);
  for (const Macro* m = defines; m && m->name; ++m) {
    if (!identifier(m->name)) return D3DERR_INVALIDCALL;
    request.defines.emplace_back(m->name, m->definition ? m->definition : "");
  }
  request.entry = entry;
  request.profile = profile;
  request.flags = flags;
  const ShaderCompiler& compiler = installedCompiler();
  CompileResult result = compiler ? compiler(request) : compileWithOpenGl(request);
  // The added terminator counts towards the buffer's size, so five characters report 6. A
  // successful compile with warnings fills this buffer too.
  if (messages && !result.messages.empty()) *messages = new Buffer(result.messages + '\0');
  if (FAILED(result.result)) return result.result;
  if (code) *code = new Buffer(result.code + '\0');
  if (table) *table = new ConstantTable(std::move(result.constants));
  return D3D_OK;
}

}  // namespace

HResult compileShader(const char* source, uint32_t length, const Macro* defines, void*, const char* entry,
                      const char* profile, uint32_t flags, Buffer** code, Buffer** messages, ConstantTable** table) {
  // Cleared before validation, so that a refused call leaves null pointers and not the caller's
  // old ones.
  if (code) *code = nullptr;
  if (messages) *messages = nullptr;
  if (table) *table = nullptr;
  return compileText(nullptr, source, length, defines, entry, profile, flags, code, messages, table);
}

HResult compileShaderFromFile(const char* path, const Macro* defines, void*, const char* entry, const char* profile,
                              uint32_t flags, Buffer** code, Buffer** messages, ConstantTable** table) {
  if (code) *code = nullptr;
  if (messages) *messages = nullptr;
  if (table) *table = nullptr;
  if (!path) return D3DERR_INVALIDCALL;
  std::ifstream in(path, std::ios::binary);
  if (!in) return E_FAIL;
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return compileText(path, text.data(), static_cast<uint32_t>(text.size()), defines, entry, profile, flags, code,
                     messages, table);
}

}  // namespace platform::d3dx
