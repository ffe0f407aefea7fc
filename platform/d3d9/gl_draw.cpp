// The draw path of the OpenGL backing: vertex declarations as attribute
// layouts, vertex programs linked with a fragment program generated from the
// fixed pixel stage (texture stages 0 and 1 and the alpha test), the render
// and sampler states handed to OpenGL, and the draws themselves.
#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "platform/d3d9/gl_backing.h"

namespace platform::d3d9 {

namespace {

// One row ties a Direct3D usage to a fixed attribute location and a GLSL name. Declarations take
// the location from it, programFor binds the names to the same locations before linking, so a
// layout fits whichever program it is drawn with.
struct AttributeName {
  uint8_t usage;
  uint8_t usageIndex;
  GLuint location;
  const char* name;
};

// The locations 0 to 15 are distinct and are the range bindVertices walks when it switches arrays
// on and off. fvfAttributes writes the same numbers by hand (0 position, 1 normal, 2 and 3
// colours, 4 onwards texture coordinates), so a change here has to be made there too.
constexpr AttributeName kAttributes[] = {
    {D3DDECLUSAGE_POSITION, 0, 0, "inPosition"},
    {D3DDECLUSAGE_NORMAL, 0, 1, "inNormal"},
    {D3DDECLUSAGE_COLOR, 0, 2, "inColor"},
    {D3DDECLUSAGE_COLOR, 1, 3, "inColor1"},
    {D3DDECLUSAGE_TEXCOORD, 0, 4, "inTexCoord0"},
    {D3DDECLUSAGE_TEXCOORD, 1, 5, "inTexCoord1"},
    {D3DDECLUSAGE_TEXCOORD, 2, 6, "inTexCoord2"},
    {D3DDECLUSAGE_TEXCOORD, 3, 7, "inTexCoord3"},
    {D3DDECLUSAGE_TEXCOORD, 4, 8, "inTexCoord4"},
    {D3DDECLUSAGE_TEXCOORD, 5, 9, "inTexCoord5"},
    {D3DDECLUSAGE_TEXCOORD, 6, 10, "inTexCoord6"},
    {D3DDECLUSAGE_TEXCOORD, 7, 11, "inTexCoord7"},
    {D3DDECLUSAGE_BLENDWEIGHT, 0, 12, "inBlendWeight"},
    {D3DDECLUSAGE_BLENDINDICES, 0, 13, "inBlendIndices"},
    {D3DDECLUSAGE_TANGENT, 0, 14, "inTangent"},
    {D3DDECLUSAGE_BINORMAL, 0, 15, "inBinormal"},
};

// Null means that no vertex program can read the pair; the declaration then leaves that element
// out.
const AttributeName* attributeOf(uint8_t usage, uint8_t usageIndex) {
  for (const AttributeName& a : kAttributes) {
    if (a.usage == usage && a.usageIndex == usageIndex) return &a;
  }
  return nullptr;
}

}  // namespace

const char* vertexAttributeName(uint8_t usage, uint8_t usageIndex) {
  const AttributeName* a = attributeOf(usage, usageIndex);
  return a ? a->name : nullptr;
}

namespace gl {

// ---------------------------------------------------------------- declarations

GlDeclaration::GlDeclaration(GlDevice* device, std::vector<VertexElement> elements)
    : Child(device), elements_(std::move(elements)) {
  // The elements are translated once, here, so a draw has only to walk attributes_. The original
  // elements are kept beside them.
  for (const VertexElement& e : elements_) {
    if (e == D3DDECL_END) break;
    const AttributeName* a = attributeOf(e.usage, e.usageIndex);
    if (!a) continue;
    // The float types share this start and set just their component count; the packed types below
    // replace the whole entry.
    GlAttribute at{a->location, 0, GL_FLOAT, GL_FALSE, e.offset, e.stream};
    switch (e.type) {
      case D3DDECLTYPE_FLOAT1: at.size = 1; break;
      case D3DDECLTYPE_FLOAT2: at.size = 2; break;
      case D3DDECLTYPE_FLOAT3: at.size = 3; break;
      case D3DDECLTYPE_FLOAT4: at.size = 4; break;
      // 0xAARRGGBB in memory is B, G, R, A: OpenGL's BGRA order, read as 0 to 1.
      case D3DDECLTYPE_D3DCOLOR: at = {a->location, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, e.offset, e.stream}; break;
      // Not normalised: a byte of 5 arrives as 5.0, which is what blend indices need. The colour
      // type above maps 255 to 1.0 instead.
      case D3DDECLTYPE_UBYTE4: at = {a->location, 4, GL_UNSIGNED_BYTE, GL_FALSE, e.offset, e.stream}; break;
      case D3DDECLTYPE_SHORT2: at = {a->location, 2, GL_SHORT, GL_FALSE, e.offset, e.stream}; break;
      case D3DDECLTYPE_SHORT4: at = {a->location, 4, GL_SHORT, GL_FALSE, e.offset, e.stream}; break;
      // This continues the loop, not the switch, so an element of an unlisted type adds no
      // attribute.
      default: continue;
    }
    attributes_.push_back(at);
  }
}

// ---------------------------------------------------------------- vertex programs

template <class Interface>
GlShader<Interface>::~GlShader() {
  // A shader that never compiled holds 0 and has nothing to forget. Otherwise the device must drop
  // the programs linked from this object before its name is freed.
  if (object) {
    this->device_->forgetVertexProgram(object);
  }
}
// The destructor's body is in this source, so both kinds are instantiated here for other sources
// to link against.
template class GlShader<VertexShader9>;
template class GlShader<PixelShader9>;

namespace {

// A program's first lines of log, for a program that does not compile.
void reportGlsl(const char* what, GLuint object, bool program) {
  char log[1024] = {};
  if (program) {
    glGetProgramInfoLog(object, sizeof log, nullptr, log);
  } else {
    glGetShaderInfoLog(object, sizeof log, nullptr, log);
  }
  std::fprintf(stderr, "graphics layer: %s: %s\n", what, log);
}

// Returns 0 after reporting the log and deleting the failed object; a nonzero result belongs to
// the caller. The length is passed along, so OpenGL does not look for a terminator.
GLuint compileShader(GLenum kind, const std::string& text, const char* what) {
  const GLuint object = glCreateShader(kind);
  const char* source = text.c_str();
  const auto length = static_cast<GLint>(text.size());
  glShaderSource(object, 1, &source, &length);
  glCompileShader(object);
  GLint ok = GL_FALSE;
  glGetShaderiv(object, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    reportGlsl(what, object, false);
    glDeleteShader(object);
    return 0;
  }
  return object;
}

}  // namespace

// On failure the object stays 0 and the result is false; prepareDraw refuses to draw with such a
// shader.
bool GlDevice::compileVertexProgram(GlShader<VertexShader9>* shader) {
  makeCurrent();
  const std::vector<uint8_t>& code = shader->code();
  std::string text(code.begin(), code.end());
  // Text handed over with its terminator ends there.
  if (const size_t end = text.find('\0'); end != std::string::npos) text.resize(end);
  shader->object = compileShader(GL_VERTEX_SHADER, text, "vertex program");
  shader->constants = readConstantTable(text);
  // Registers beyond the device's are not there to read.
  std::erase_if(shader->constants, [](const GlslUniform& u) {
    // A uniform must end within the register file: with N registers, a four-row matrix at N - 2
    // would end at N + 2 and is dropped. uploadConstants indexes the registers without a check of
    // its own and relies on this.
    return static_cast<uint64_t>(u.registerIndex) + u.rows * u.elements > kConstantRegisters;
  });
  return shader->object != 0;
}

// OpenGL may give a deleted object's name to a later shader, and programs_ is keyed by that name.
// The programs linked from it therefore go first, or the new shader would be drawn with the old
// one's programs.
void GlDevice::forgetVertexProgram(GLuint object) {
  makeCurrent();
  for (auto it = programs_.begin(); it != programs_.end();) {
    if (it->first.first == object) {
      // The pointer aims into the entry about to be erased, so it is cleared first; prepareDraw
      // then looks the program up again.
      if (currentProgram_ == &it->second) currentProgram_ = nullptr;
      glDeleteProgram(it->second.name);
      it = programs_.erase(it);
    } else {
      ++it;
    }
  }
  glDeleteShader(object);
  programDirty_ = true;
}

// Waits for the fence left by the previous call, then leaves a new one behind the commands given
// so far, so the processor runs at most about one frame ahead of the graphics hardware. The first
// call has no fence and does not wait.
void GlDevice::waitForPreviousFrame() {
  if (frameFence_) {
    // Each wait lasts up to a second and is repeated on a timeout; a failed wait ends the loop
    // too. The flush bit sends the fence itself on its way, without which it might never be
    // signalled.
    while (glClientWaitSync(frameFence_, GL_SYNC_FLUSH_COMMANDS_BIT, 1000000000) == GL_TIMEOUT_EXPIRED) {
    }
    glDeleteSync(frameFence_);
  }
  frameFence_ = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
}

// Expects the context to be current already, unlike forgetVertexProgram. Names and caches go back
// to empty, so that whatever the draw path creates on demand is created again. The vertex objects
// in the keys of programs_ are not deleted here, since each belongs to its GlShader.
void GlDevice::destroyDrawPath() {
  if (frameFence_) glDeleteSync(frameFence_);
  frameFence_ = nullptr;
  for (auto& [key, program] : programs_) glDeleteProgram(program.name);
  programs_.clear();
  for (auto& [key, object] : pixelPrograms_) glDeleteShader(object);
  pixelPrograms_.clear();
  if (pretransformedObject_) glDeleteShader(pretransformedObject_);
  pretransformedObject_ = 0;
  currentProgram_ = nullptr;
  // The sampler names are generated together, so the first one tells whether there are any.
  if (samplers_[0]) glDeleteSamplers(static_cast<GLsizei>(samplers_.size()), samplers_.data());
  samplers_ = {};
  appliedSamplers_ = {};
  appliedStates_ = {};
  stats_.forgetQueries();
  // OpenGL ignores the name 0 here, so upload buffers that were never made need no test.
  const GLuint uploads[] = {vertexUpload_, indexUpload_};
  glDeleteBuffers(2, uploads);
  vertexUpload_ = indexUpload_ = 0;
}

// ---------------------------------------------------------------- the fixed pixel stage

namespace {

// Places in a stage's part of PixelStage, the key of the program caches. Whatever changes the
// generated text needs a slot: without one, two different settings would share a program. kTexture
// and kSrgb hold 0 or 1, kCoordSet 0 to 7.
enum StageSlot : uint32_t {
  kColorOp,
  kColorArg1,
  kColorArg2,
  kAlphaOp,
  kAlphaArg1,
  kAlphaArg2,
  kCoordSet,
  kTexture,
  kSrgb
};

// Builds a GLSL expression of type vec4. The texture argument with the complement flag in stage 1
// becomes "(vec4(1.0) - texel1)". Alpha is replicated before the complement is taken, and a source
// not listed reads as zero.
std::string argument(uint32_t arg, uint32_t stage) {
  std::string v;
  switch (arg & D3DTA_SELECTMASK) {
    case D3DTA_DIFFUSE: v = "diffuse"; break;
    case D3DTA_CURRENT: v = "current"; break;
    case D3DTA_TEXTURE: v = "texel" + std::to_string(stage); break;
    case D3DTA_TFACTOR: v = "textureFactor"; break;
    default: v = "vec4(0.0)"; break;
  }
  if (arg & D3DTA_ALPHAREPLICATE) v = "vec4((" + v + ").a)";
  if (arg & D3DTA_COMPLEMENT) v = "(vec4(1.0) - " + v + ")";
  return v;
}

// The result of an operation on two arguments, of the components given (".rgb" or ".a").
std::string operation(uint32_t op, const std::string& a1, const std::string& a2, const char* part) {
  // The parentheses make the component selection apply to the whole argument, which may itself be
  // an expression.
  const std::string x = "(" + a1 + ")" + part, y = "(" + a2 + ")" + part;
  switch (op) {
    case D3DTOP_SELECTARG1: return x;
    case D3DTOP_SELECTARG2: return y;
    // Results that can leave the range 0 to 1 are clamped at once, so the next stage starts from a
    // value in range. Products of values in range need no clamp.
    case D3DTOP_MODULATE2X: return "clamp(" + x + " * " + y + " * 2.0, 0.0, 1.0)";
    case D3DTOP_MODULATE4X: return "clamp(" + x + " * " + y + " * 4.0, 0.0, 1.0)";
    case D3DTOP_ADD: return "clamp(" + x + " + " + y + ", 0.0, 1.0)";
    case 8: return "clamp(" + x + " + " + y + " - 0.5, 0.0, 1.0)";  // add signed
    case 10: return "clamp(" + x + " - " + y + ", 0.0, 1.0)";       // subtract
    default: return x + " * " + y;                                  // modulate and the rest
  }
}

// Gives the condition under which a pixel is kept; programFor negates it for the discard. Both
// sides are on the scale 0 to 255.
const char* comparison(uint32_t function) {
  switch (function) {
    case D3DCMP_NEVER: return "false";
    case D3DCMP_LESS: return "a < alphaReference";
    case D3DCMP_EQUAL: return "a == alphaReference";
    case D3DCMP_LESSEQUAL: return "a <= alphaReference";
    case D3DCMP_GREATER: return "a > alphaReference";
    case D3DCMP_NOTEQUAL: return "a != alphaReference";
    case D3DCMP_GREATEREQUAL: return "a >= alphaReference";
    default: return "true";
  }
}

}  // namespace

// Reduces the current states to what the generated text depends on, so that state changes without
// effect on the text lead to the same cached program.
GlDevice::PixelStage GlDevice::pixelStage() const {
  PixelStage p;
  for (uint32_t s = 0; s < 2; ++s) {
    const auto& st = stageStates_[s];
    auto& out = p.stages[s];
    out[kColorOp] = st[D3DTSS_COLOROP];
    // The remaining slots keep their initial values, so leftover states of a stage that is off do
    // not ask for another program.
    if (out[kColorOp] == D3DTOP_DISABLE) break;  // this stage and those after it are off
    out[kColorArg1] = st[D3DTSS_COLORARG1];
    out[kColorArg2] = st[D3DTSS_COLORARG2];
    out[kAlphaOp] = st[D3DTSS_ALPHAOP];
    out[kAlphaArg1] = st[D3DTSS_ALPHAARG1];
    out[kAlphaArg2] = st[D3DTSS_ALPHAARG2];
    // The low three bits pick one of eight coordinate sets; the flags Direct3D keeps higher up,
    // for generated coordinates, are dropped.
    out[kCoordSet] = st[D3DTSS_TEXCOORDINDEX] & 7;
    const auto* t = static_cast<GlTexture*>(textures_[s]);
    // A texture object without an OpenGL name counts as no texture, and the stage then reads
    // white.
    out[kTexture] = t && t->name() ? 1 : 0;
    // The sRGB setting counts only with a texture, since white needs no conversion and would
    // otherwise get a second, equal program.
    out[kSrgb] = out[kTexture] && samplerStates_[s][D3DSAMP_SRGBTEXTURE] ? 1 : 0;
  }
  // A disabled alpha test and one that lets every pixel pass share a key, and the text then has no
  // discard.
  p.alphaFunction = renderStates_[D3DRS_ALPHATESTENABLE] ? renderStates_[D3DRS_ALPHAFUNC] : D3DCMP_ALWAYS;
  return p;
}

// Two caches work together: fragment shaders by pixel stage, and linked programs by vertex object
// and pixel stage, so one fragment shader serves many vertex programs. Null means that compiling
// or linking failed; the failure is not stored, so the next request tries again.
GlDevice::Program* GlDevice::programFor(GLuint vertexObject, const std::vector<GlslUniform>& constants,
                                        const PixelStage& stage) {
  const auto key = std::make_pair(vertexObject, stage);
  if (auto it = programs_.find(key); it != programs_.end()) return &it->second;

  // A reference into the cache: the compiled object assigned to it further down is stored for the
  // next program with this stage.
  GLuint& pixel = pixelPrograms_[stage];
  if (!pixel) {
    // A texture stage without a texture reads white, so untextured geometry
    // shows its vertex colour.
    std::string text =
        "#version 120\n"
        "uniform sampler2D stage0;\nuniform sampler2D stage1;\n"
        "uniform vec4 textureFactor;\nuniform float alphaReference;\n"
        // SRGBTEXTURE: texels read as sRGB and turned linear after filtering.
        "vec4 linearFromSrgb(vec4 c) {\n"
        "  vec3 low = c.rgb / 12.92;\n"
        "  vec3 high = pow((c.rgb + 0.055) / 1.055, vec3(2.4));\n"
        "  return vec4(mix(high, low, vec3(lessThanEqual(c.rgb, vec3(0.04045)))), c.a);\n"
        "}\n"
        "void main() {\n"
        "  vec4 diffuse = gl_Color;\n  vec4 current = diffuse;\n";
    for (uint32_t s = 0; s < 2; ++s) {
      const auto& st = stage.stages[s];
      // Slot value 0 marks a stage that pixelStage did not reach, as 0 is no Direct3D operation.
      // Either way the text ends with the result of the stage before, or the vertex colour if
      // there was none.
      if (st[kColorOp] == D3DTOP_DISABLE || st[kColorOp] == 0) break;
      const std::string n = std::to_string(s);
      std::string fetch = "texture2D(stage" + n + ", gl_TexCoord[" + std::to_string(st[kCoordSet]) + "].xy)";
      if (st[kSrgb]) fetch = "linearFromSrgb(" + fetch + ")";
      text += "  vec4 texel" + n + " = " + (st[kTexture] ? fetch : std::string("vec4(1.0)")) + ";\n";
      // Modulating texture by diffuse in stage 0 yields "vec3 colour0 = (texel0).rgb *
      // (diffuse).rgb;". The colour goes into a variable of its own because the alpha expression
      // may still read the old "current".
      text += "  vec3 colour" + n + " = " +
              operation(st[kColorOp], argument(st[kColorArg1], s), argument(st[kColorArg2], s), ".rgb") + ";\n";
      // A stage may combine colours and leave alpha alone; the alpha of the stage before then
      // passes through.
      const std::string alpha = st[kAlphaOp] == D3DTOP_DISABLE ? std::string("current.a")
                                                               : operation(st[kAlphaOp], argument(st[kAlphaArg1], s),
                                                                           argument(st[kAlphaArg2], s), ".a");
      text += "  current = vec4(colour" + n + ", " + alpha + ");\n";
    }
    if (stage.alphaFunction != D3DCMP_ALWAYS) {
      // Alpha is rounded to whole steps of 255 before it is compared, so equality can hold: 0.5
      // becomes floor(127.5 + 0.5), that is 128, and equals a reference of 128.
      text += "  float a = floor(current.a * 255.0 + 0.5);\n  if (!(" + std::string(comparison(stage.alphaFunction)) +
              ")) discard;\n";
    }
    text += "  gl_FragColor = current;\n}\n";
    pixel = compileShader(GL_FRAGMENT_SHADER, text, "pixel stage");
    if (!pixel) return nullptr;
  }

  const GLuint program = glCreateProgram();
  glAttachShader(program, vertexObject);
  glAttachShader(program, pixel);
  // Locations bound by name take effect at the next link, so this has to come before
  // glLinkProgram. Names the vertex program does not use do no harm.
  for (const AttributeName& a : kAttributes) glBindAttribLocation(program, a.location, a.name);
  glLinkProgram(program);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  // A linked program no longer needs its shader objects. Detaching them lets their owners delete
  // them without the program keeping them alive.
  glDetachShader(program, vertexObject);
  glDetachShader(program, pixel);
  if (ok != GL_TRUE) {
    reportGlsl("program", program, true);
    glDeleteProgram(program);
    return nullptr;
  }
  Program made;
  made.name = program;
  // A uniform the program lacks, or that the linker removed as unused, has location -1. OpenGL
  // ignores writes to -1, so prepareDraw sends factor and reference without a test.
  made.textureFactor = glGetUniformLocation(program, "textureFactor");
  made.alphaReference = glGetUniformLocation(program, "alphaReference");
  made.pixelOffset = glGetUniformLocation(program, "velmorrowPixelOffset");
  made.screen = glGetUniformLocation(program, "velmorrowScreen");
  made.depthRange = glGetUniformLocation(program, "velmorrowDepthRange");
  // No viewport has a negative size, so the first uploadConstants finds a difference and sends the
  // viewport's uniforms.
  made.viewport.fill(-1.0f);
  for (const GlslUniform& u : constants) {
    const GLint location = glGetUniformLocation(program, u.name.c_str());
    // Constants the linker dropped are left out here, so uploads later walk only those the program
    // reads.
    if (location >= 0) made.uniforms.push_back({location, u});
  }
  // glUniform writes to the program in use, hence the switch before the two lines below. The
  // sampler uniforms hold texture unit numbers; stage and unit are the same here, so they are set
  // once and stay.
  glUseProgram(program);
  glUniform1i(glGetUniformLocation(program, "stage0"), 0);
  glUniform1i(glGetUniformLocation(program, "stage1"), 1);
  // The caller keeps this pointer in currentProgram_ across draws, so programs_ must not move its
  // entries when others are added or erased.
  return &(programs_[key] = made);
}

// ---------------------------------------------------------------- states

namespace {

// The default covers the function that always passes, and values Direct3D does not define.
GLenum compareFunction(uint32_t f) {
  switch (f) {
    case D3DCMP_NEVER: return GL_NEVER;
    case D3DCMP_LESS: return GL_LESS;
    case D3DCMP_EQUAL: return GL_EQUAL;
    case D3DCMP_LESSEQUAL: return GL_LEQUAL;
    case D3DCMP_GREATER: return GL_GREATER;
    case D3DCMP_NOTEQUAL: return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL: return GL_GEQUAL;
    default: return GL_ALWAYS;
  }
}

// The default covers D3DBLEND_ONE along with the factors not listed.
GLenum blendFactor(uint32_t b) {
  switch (b) {
    case D3DBLEND_ZERO: return GL_ZERO;
    case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    case 11: return GL_SRC_ALPHA_SATURATE;
    default: return GL_ONE;
  }
}

GLenum blendEquation(uint32_t op) {
  switch (op) {
    case D3DBLENDOP_SUBTRACT: return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN: return GL_MIN;
    case D3DBLENDOP_MAX: return GL_MAX;
    default: return GL_FUNC_ADD;
  }
}

// The names cross over: Direct3D's plain INCR and DECR wrap around, while OpenGL's GL_INCR and
// GL_DECR stop at the ends as the SAT kinds do.
GLenum stencilOperation(uint32_t op) {
  switch (op) {
    case D3DSTENCILOP_ZERO: return GL_ZERO;
    case D3DSTENCILOP_REPLACE: return GL_REPLACE;
    case D3DSTENCILOP_INCRSAT: return GL_INCR;
    case D3DSTENCILOP_DECRSAT: return GL_DECR;
    case D3DSTENCILOP_INVERT: return GL_INVERT;
    case D3DSTENCILOP_INCR: return GL_INCR_WRAP;
    case D3DSTENCILOP_DECR: return GL_DECR_WRAP;
    default: return GL_KEEP;
  }
}

GLenum addressMode(uint32_t a) {
  switch (a) {
    case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    case 5: return GL_MIRROR_CLAMP_TO_EDGE;
    default: return GL_REPEAT;
  }
}

// Direct3D passes float states as their bit pattern in a 32-bit integer. A numeric cast would turn
// 0x3F800000 into 1065353216 instead of 1.0.
float floatOf(uint32_t bits) { return std::bit_cast<float>(bits); }

}  // namespace

// Works out the complete wanted state first, then compares it field by field with appliedStates_
// and sends the differences. While the shadow is marked as not known, comparisons count for
// nothing and the state is sent afresh.
void GlDevice::applyRenderStates() {
  const RenderStateArray& rs = renderStates_;
  GlStateShadow want;
  want.depthTest = rs[D3DRS_ZENABLE] != D3DZB_FALSE;
  want.depthMask = rs[D3DRS_ZWRITEENABLE] != 0;
  want.depthFunc = compareFunction(rs[D3DRS_ZFUNC]);
  // Targets keep the picture's orientation, so a triangle turns the same
  // way on screen in both: counter-clockwise culling culls what OpenGL,
  // with clockwise front faces, calls back faces.
  want.cull = rs[D3DRS_CULLMODE] != D3DCULL_NONE;
  want.frontFace = rs[D3DRS_CULLMODE] == D3DCULL_CCW ? GL_CW : GL_CCW;
  const uint32_t fill = rs[D3DRS_FILLMODE];
  want.polygonMode = fill == D3DFILL_POINT ? GL_POINT : fill == D3DFILL_WIREFRAME ? GL_LINE : GL_FILL;
  want.blend = rs[D3DRS_ALPHABLENDENABLE] != 0;
  want.blendSource = blendFactor(rs[D3DRS_SRCBLEND]);
  want.blendDestination = blendFactor(rs[D3DRS_DESTBLEND]);
  want.blendEquation = blendEquation(rs[D3DRS_BLENDOP]);
  // The low four bits stand for red, green, blue and alpha from bit 0 up, the order in which
  // glColorMask takes them.
  want.colorMask = rs[D3DRS_COLORWRITEENABLE] & 0xF;
  want.stencil = rs[D3DRS_STENCILENABLE] != 0;
  want.stencilFunc = compareFunction(rs[D3DRS_STENCILFUNC]);
  want.stencilRef = static_cast<GLint>(rs[D3DRS_STENCILREF]);
  want.stencilReadMask = rs[D3DRS_STENCILMASK];
  want.stencilFail = stencilOperation(rs[D3DRS_STENCILFAIL]);
  want.stencilDepthFail = stencilOperation(rs[D3DRS_STENCILZFAIL]);
  want.stencilPass = stencilOperation(rs[D3DRS_STENCILPASS]);
  want.stencilWriteMask = rs[D3DRS_STENCILWRITEMASK];
  // Direct3D's bias is in depth units of 0 to 1; OpenGL's in steps of the
  // 24-bit depth buffer.
  const float bias = floatOf(rs[D3DRS_DEPTHBIAS]);
  const float slope = floatOf(rs[D3DRS_SLOPESCALEDEPTHBIAS]);
  want.offset = bias != 0.0f || slope != 0.0f;
  want.offsetSlope = want.offset ? slope : 0.0f;
  // The largest 24-bit depth value is 16777215, so a bias of 0.0001 becomes about 1678 units. With
  // both parts zero the offset is switched off altogether.
  want.offsetUnits = want.offset ? bias * 16777215.0f : 0.0f;

  // Only what differs from what OpenGL holds is sent; our own operations
  // forget what it holds.
  GlStateShadow& have = appliedStates_;
  const bool all = !have.known;
  uint32_t calls = 0;
  auto toggle = [&calls](GLenum cap, bool on) {
    if (on) {
      glEnable(cap);
    } else {
      glDisable(cap);
    }
    ++calls;
  };
  if (all || want.depthTest != have.depthTest) toggle(GL_DEPTH_TEST, want.depthTest);
  if (all || want.depthMask != have.depthMask) {
    glDepthMask(want.depthMask ? GL_TRUE : GL_FALSE);
    ++calls;
  }
  if (all || want.depthFunc != have.depthFunc) {
    glDepthFunc(want.depthFunc);
    ++calls;
  }
  if (all || want.cull != have.cull) toggle(GL_CULL_FACE, want.cull);
  // The culled face is GL_BACK in both culling modes; the winding sent below decides which
  // triangles that is. One call therefore lasts until the shadow is forgotten.
  if (want.cull && (all || !have.cullFaceSet)) {
    glCullFace(GL_BACK);
    have.cullFaceSet = true;
    ++calls;
  }
  // The winding is sent only while culling is on, as it has no bearing on culling otherwise. The
  // shadow is updated at once because the lines near the end copy from it.
  if (want.cull && (all || want.frontFace != have.frontFace)) {
    glFrontFace(want.frontFace);
    have.frontFace = want.frontFace;
    ++calls;
  }
  if (all || want.polygonMode != have.polygonMode) {
    glPolygonMode(GL_FRONT_AND_BACK, want.polygonMode);
    ++calls;
  }
  if (all || want.blend != have.blend) toggle(GL_BLEND, want.blend);
  if (all || want.blendSource != have.blendSource || want.blendDestination != have.blendDestination) {
    glBlendFunc(want.blendSource, want.blendDestination);
    ++calls;
  }
  if (all || want.blendEquation != have.blendEquation) {
    glBlendEquation(want.blendEquation);
    ++calls;
  }
  if (all || want.colorMask != have.colorMask) {
    const uint32_t mask = want.colorMask;
    glColorMask((mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0, (mask & 8) != 0);
    ++calls;
  }
  if (all || want.stencil != have.stencil) toggle(GL_STENCIL_TEST, want.stencil);
  if (all || want.stencilFunc != have.stencilFunc || want.stencilRef != have.stencilRef ||
      want.stencilReadMask != have.stencilReadMask) {
    glStencilFunc(want.stencilFunc, want.stencilRef, want.stencilReadMask);
    ++calls;
  }
  if (all || want.stencilFail != have.stencilFail || want.stencilDepthFail != have.stencilDepthFail ||
      want.stencilPass != have.stencilPass) {
    glStencilOp(want.stencilFail, want.stencilDepthFail, want.stencilPass);
    ++calls;
  }
  if (all || want.stencilWriteMask != have.stencilWriteMask) {
    glStencilMask(want.stencilWriteMask);
    ++calls;
  }
  // Filled and outlined polygons have separate switches in OpenGL. Both are set, so the bias also
  // holds in wireframe.
  if (all || want.offset != have.offset) {
    toggle(GL_POLYGON_OFFSET_FILL, want.offset);
    toggle(GL_POLYGON_OFFSET_LINE, want.offset);
  }
  // Factor and units are sent only while the offset is on. The NaN in the branch below is unequal
  // to everything, itself included, so this comparison is sure to succeed at the next bias.
  if (want.offset && (all || want.offsetSlope != have.offsetSlope || want.offsetUnits != have.offsetUnits)) {
    glPolygonOffset(want.offsetSlope, want.offsetUnits);
    ++calls;
  } else if (all) {
    // What OpenGL holds is not known: the next bias is sent.
    want.offsetSlope = std::numeric_limits<float>::quiet_NaN();
  } else {
    // Nothing was sent, so the shadow must go on showing the values OpenGL has, not the zeros
    // computed above.
    want.offsetSlope = have.offsetSlope;
    want.offsetUnits = have.offsetUnits;
  }
  if (all) {
    // Draws here use no scissor rectangle, so one left on by another operation is switched off
    // when the held state is unknown.
    glDisable(GL_SCISSOR_TEST);
    ++calls;
  }
  want.cullFaceSet = have.cullFaceSet;
  // With culling off the winding was not sent. Recording the wanted one would make a later draw
  // with culling skip a call that was never made.
  if (!want.cull) want.frontFace = have.frontFace;
  want.known = true;
  have = want;
  stats_.countGlCalls(calls);
  renderStatesDirty_ = false;
}

void GlDevice::applySampler(uint32_t stage) {
  const auto& ss = samplerStates_[stage];
  const GLuint s = samplers_[stage];
  SamplerShadow want;
  want.wrapS = static_cast<GLint>(addressMode(ss[D3DSAMP_ADDRESSU]));
  want.wrapT = static_cast<GLint>(addressMode(ss[D3DSAMP_ADDRESSV]));
  const uint32_t minFilter = ss[D3DSAMP_MINFILTER], magFilter = ss[D3DSAMP_MAGFILTER], mip = ss[D3DSAMP_MIPFILTER];
  const bool linear = minFilter == D3DTEXF_LINEAR || minFilter == D3DTEXF_ANISOTROPIC;
  GLenum min = linear ? GL_LINEAR : GL_NEAREST;
  // OpenGL joins both filters in one value: the first word filters within a level, the last
  // between levels. Linear minification with a point mip filter gives GL_LINEAR_MIPMAP_NEAREST;
  // without a mip filter the value set above stays and only the base level is read.
  if (mip == D3DTEXF_POINT) min = linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
  if (mip == D3DTEXF_LINEAR || mip == D3DTEXF_ANISOTROPIC) {
    min = linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
  }
  want.minFilter = static_cast<GLint>(min);
  want.magFilter = magFilter == D3DTEXF_POINT ? GL_NEAREST : GL_LINEAR;
  // The maximum anisotropy counts only with an anisotropic filter, as in Direct3D.
  const bool anisotropic = minFilter == D3DTEXF_ANISOTROPIC || magFilter == D3DTEXF_ANISOTROPIC;
  // A maximum of 0 is raised to 1, the value for no anisotropy. The next line caps it at what the
  // driver offers: a request for 16 where 8 is the most gives 8.
  const float anisotropy = anisotropic ? static_cast<float>(std::max(1u, ss[D3DSAMP_MAXANISOTROPY])) : 1.0f;
  want.anisotropy = std::min(anisotropy, static_cast<float>(std::max(1, probe().maxAnisotropy)));
  want.lodBias = floatOf(ss[D3DSAMP_MIPMAPLODBIAS]);
  want.border = ss[D3DSAMP_BORDERCOLOR];

  // Sampler objects are ours alone: what they hold stays known.
  SamplerShadow& have = appliedSamplers_[stage];
  const bool all = !have.known;
  uint32_t calls = 0;
  // Sends an integer parameter only if it differs from the one held, or if nothing is known yet.
  auto set = [&](GLenum name, GLint value, GLint held) {
    if (!all && value == held) return;
    glSamplerParameteri(s, name, value);
    ++calls;
  };
  set(GL_TEXTURE_WRAP_S, want.wrapS, have.wrapS);
  set(GL_TEXTURE_WRAP_T, want.wrapT, have.wrapT);
  set(GL_TEXTURE_MIN_FILTER, want.minFilter, have.minFilter);
  set(GL_TEXTURE_MAG_FILTER, want.magFilter, have.magFilter);
  // With a maximum of 1 there is nothing to set, and an OpenGL without the extension would report
  // an error for this parameter.
  if (probe().maxAnisotropy > 1 && (all || want.anisotropy != have.anisotropy)) {
    glSamplerParameterf(s, GL_TEXTURE_MAX_ANISOTROPY_EXT, want.anisotropy);
    ++calls;
  }
  if (all || want.lodBias != have.lodBias) {
    glSamplerParameterf(s, GL_TEXTURE_LOD_BIAS, want.lodBias);
    ++calls;
  }
  if (all || want.border != have.border) {
    const Color border = want.border;
    // The colour is packed as alpha, red, green, blue from the top byte down, while OpenGL wants
    // red first: 0x80FF0000 becomes 1, 0, 0 and about 0.502.
    const GLfloat borderColour[4] = {
        static_cast<GLfloat>((border >> 16) & 0xFF) / 255.0f, static_cast<GLfloat>((border >> 8) & 0xFF) / 255.0f,
        static_cast<GLfloat>(border & 0xFF) / 255.0f, static_cast<GLfloat>(border >> 24) / 255.0f};
    glSamplerParameterfv(s, GL_TEXTURE_BORDER_COLOR, borderColour);
    ++calls;
  }
  want.known = true;
  have = want;
  stats_.countGlCalls(calls);
  samplerDirty_[stage] = false;
}

// ---------------------------------------------------------------- draws

namespace {

// Pre-transformed vertices: x and y in pixels of the target, Direct3D 9's
// pixel centres, z as window depth, 1/w in the fourth component.
constexpr char kPretransformed[] =
    "#version 120\n"
    "attribute vec4 inPosition;\nattribute vec4 inColor;\n"
    "attribute vec4 inTexCoord0;\nattribute vec4 inTexCoord1;\n"
    "uniform vec4 velmorrowScreen;\nuniform vec2 velmorrowDepthRange;\n"
    "void main() {\n"
    "  float w = inPosition.w != 0.0 ? 1.0 / inPosition.w : 1.0;\n"
    "  vec2 p = (inPosition.xy + 0.5 - velmorrowScreen.xy) / velmorrowScreen.zw;\n"
    "  float range = velmorrowDepthRange.y - velmorrowDepthRange.x;\n"
    "  float z = range != 0.0 ? (inPosition.z - velmorrowDepthRange.x) / range : 0.0;\n"
    "  gl_Position = vec4(p.x * 2.0 - 1.0, 1.0 - p.y * 2.0, z, 1.0) * w;\n"
    "  gl_FrontColor = inColor;\n"
    "  gl_TexCoord[0] = inTexCoord0;\n  gl_TexCoord[1] = inTexCoord1;\n"
    "}\n";

// The attributes of a flexible vertex format, in Direct3D's order of its parts.
std::vector<GlAttribute> fvfAttributes(uint32_t fvf) {
  std::vector<GlAttribute> out;
  // Runs along the vertex as parts are found: position without w, diffuse colour and one set of
  // two floats lie at 0, 12 and 16, and end at 24. The attribute locations are those of
  // kAttributes.
  uint32_t offset = 0;
  switch (fvf & D3DFVF_POSITION_MASK) {
    case D3DFVF_XYZ:
      out.push_back({0, 3, GL_FLOAT, GL_FALSE, offset, 0});
      offset += 12;
      break;
    case D3DFVF_XYZRHW:
      out.push_back({0, 4, GL_FLOAT, GL_FALSE, offset, 0});
      offset += 16;
      break;
    case D3DFVF_XYZW:
      out.push_back({0, 4, GL_FLOAT, GL_FALSE, offset, 0});
      offset += 16;
      break;
    default: return {};  // blend weights are not offered
  }
  if (fvf & D3DFVF_NORMAL) {
    out.push_back({1, 3, GL_FLOAT, GL_FALSE, offset, 0});
    offset += 12;
  }
  // The point size feeds no attribute, but it takes up room; without this step the parts after it
  // would be read four bytes too early.
  if (fvf & D3DFVF_PSIZE) offset += 4;
  if (fvf & D3DFVF_DIFFUSE) {
    out.push_back({2, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, offset, 0});
    offset += 4;
  }
  if (fvf & D3DFVF_SPECULAR) {
    out.push_back({3, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, offset, 0});
    offset += 4;
  }
  // The format's count has four bits and could say up to 15, but there are eight texture
  // coordinate attributes, at locations 4 to 11.
  const uint32_t sets = std::min<uint32_t>((fvf >> 8) & 0xF, 8);
  for (uint32_t i = 0; i < sets; ++i) {
    // Two bits a set from bit 16: 0 two floats, 1 three, 2 four, 3 one.
    static constexpr GLint kSizes[] = {2, 3, 4, 1};
    // Set 1 has its size in bits 18 and 19: a 3 there means one float, so the offset moves on by 4
    // bytes.
    const GLint size = kSizes[(fvf >> (16 + 2 * i)) & 3];
    out.push_back({4 + i, size, GL_FLOAT, GL_FALSE, offset, 0});
    offset += static_cast<uint32_t>(size) * 4;
  }
  return out;
}

}  // namespace

// Compiled at first use. The program turns pixels back into clip space: Direct3D 9 has pixel
// centres at whole numbers, OpenGL at halves, hence the added 0.5. In a viewport 640 wide at 0, x
// 0 gives 0.5 / 640, then -1 + 1/640, which the viewport maps to 0.5. Multiplying by w, recovered
// from 1/w, leaves the place unchanged but keeps texture interpolation correct in perspective.
GLuint GlDevice::pretransformedProgram() {
  if (!pretransformedObject_) {
    pretransformedObject_ = compileShader(GL_VERTEX_SHADER, kPretransformed, "pre-transformed vertices");
  }
  return pretransformedObject_;
}

// A declaration takes precedence over the vertex format. bindVertices recognises a layout by its
// address, so the pointer returned has to stay the same while the layout does; for formats it aims
// into fvfLayouts_.
const std::vector<GlAttribute>* GlDevice::vertexLayout() {
  if (declaration_) return &static_cast<GlDeclaration*>(declaration_)->attributes();
  if (!fvf_) return nullptr;
  auto it = fvfLayouts_.find(fvf_);
  if (it == fvfLayouts_.end()) it = fvfLayouts_.emplace(fvf_, fvfAttributes(fvf_)).first;
  // An unsupported format is cached as an empty list, so it is worked out once and its draws are
  // still refused.
  return it->second.empty() ? nullptr : &it->second;
}

// Each write raises the version and stamps its registers with it. If version 8 writes registers 8
// to 11, a program last brought up to 7 sends the uniforms that touch those four and skips the
// rest. Registers past the end are not stamped.
void GlDevice::constantsWritten(uint32_t startRegister, uint32_t count) {
  ++constantsVersion_;
  for (uint32_t r = startRegister; r < startRegister + count && r < kConstantRegisters; ++r) {
    registerVersions_[r] = constantsVersion_;
  }
}

// The program must be in use, since glUniform writes to the current one. The viewport and the
// constants are tracked for each program, because each has uniforms of its own.
void GlDevice::uploadConstants(Program& program) {
  const std::array<float, 6> viewport = {static_cast<float>(viewport_.x),
                                         static_cast<float>(viewport_.y),
                                         static_cast<float>(viewport_.width),
                                         static_cast<float>(viewport_.height),
                                         viewport_.minZ,
                                         viewport_.maxZ};
  if (viewport != program.viewport) {
    // A side of 0 is raised to 1, as both sides are divisors here and in the pre-transformed
    // program.
    const float w = std::max(viewport[2], 1.0f), h = std::max(viewport[3], 1.0f);
    // Clip space is two units wide, so half a pixel is 1/w. It is negative in y because clip space
    // points up and pixel rows run down: 640 by 480 gives 1/640 and -1/480.
    if (program.pixelOffset >= 0) glUniform2f(program.pixelOffset, 1.0f / w, -1.0f / h);
    if (program.screen >= 0) glUniform4f(program.screen, viewport[0], viewport[1], w, h);
    if (program.depthRange >= 0) glUniform2f(program.depthRange, viewport[4], viewport[5]);
    program.viewport = viewport;
  }
  if (program.constantsUploaded == constantsVersion_) return;
  for (const UniformBinding& b : program.uniforms) {
    const GlslUniform& u = b.constant;
    const uint32_t registers = u.rows * u.elements;
    uint64_t newest = 0;
    // A uniform is as new as its newest register, so changing one row of a matrix sends the whole
    // matrix.
    for (uint32_t r = 0; r < registers; ++r) newest = std::max(newest, registerVersions_[u.registerIndex + r]);
    if (newest <= program.constantsUploaded) continue;
    // OpenGL reads on from this pointer through the uniform's other registers, which works because
    // they lie one after another, four floats each.
    const float* first = vsConstantsF_[u.registerIndex].data();
    const auto n = static_cast<GLsizei>(u.elements);
    if (u.rows == 4 && u.columns == 4) {
      // Direct3D's rows as they are: GLSL sees the transpose.
      glUniformMatrix4fv(b.location, n, GL_FALSE, first);
      continue;
    }
    if (u.rows == 1 && u.columns == 4 && u.kind == 0) {
      glUniform4fv(b.location, n, first);
      continue;
    }
    // Narrower rows, integers and booleans: the leading components of each register.
    std::vector<float> packed;
    std::vector<GLint> integers;
    for (uint32_t r = 0; r < registers; ++r) {
      const float* reg = vsConstantsF_[u.registerIndex + r].data();
      // OpenGL expects narrow types tightly packed: a 3 by 3 matrix takes the first three floats
      // of three registers, nine in all, and the fourth of each is skipped.
      for (uint32_t c = 0; c < u.columns; ++c) {
        packed.push_back(reg[c]);
        integers.push_back(static_cast<GLint>(reg[c]));
      }
    }
    if (u.kind != 0) {
      glUniform1iv(b.location, n, integers.data());
    } else if (u.rows == 1) {
      switch (u.columns) {
        case 1: glUniform1fv(b.location, n, packed.data()); break;
        case 2: glUniform2fv(b.location, n, packed.data()); break;
        default: glUniform3fv(b.location, n, packed.data()); break;
      }
    } else if (u.rows == 3 && u.columns == 3) {
      glUniformMatrix3fv(b.location, n, GL_FALSE, packed.data());
    } else if (u.rows == 2 && u.columns == 2) {
      glUniformMatrix2fv(b.location, n, GL_FALSE, packed.data());
    }
  }
  // Set once the loop is through, so the next call returns early if no register has been written
  // in between.
  program.constantsUploaded = constantsVersion_;
}

// Brings OpenGL in line with the device's state in an order that matters: the targets, then the
// program, then its uniforms, then textures, samplers and render states. Vertices and indices are
// left to the caller. A refusal returns before anything is drawn.
HResult GlDevice::prepareDraw() {
  // Draws count only between the beginning and end of a scene, and not on a lost device.
  if (!inScene_ || status_ != Status::Operational) return D3DERR_INVALIDCALL;
  // Our vertex programs replace the fixed vertex stage: a draw needs one, or
  // pre-transformed vertices, which need no transform.
  auto* shader = static_cast<GlShader<VertexShader9>*>(vertexShader_);
  const std::vector<GlAttribute>* layout = vertexLayout();
  if (!layout) return D3DERR_INVALIDCALL;
  // This path is taken only when neither a vertex shader nor a declaration is set; either of them
  // would decide how the vertices are read.
  const bool pretransformed = !shader && !declaration_ && (fvf_ & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW;
  if (!pretransformed && (!shader || !shader->object)) return D3DERR_INVALIDCALL;
  makeCurrent();
  if (targetsDirty_) {
    if (!bindTargets()) return D3DERR_INVALIDCALL;
    if (ourSurface(renderTarget_)) {
      glViewport(static_cast<GLint>(viewport_.x), static_cast<GLint>(viewport_.y),
                 static_cast<GLsizei>(viewport_.width), static_cast<GLsizei>(viewport_.height));
      glDepthRange(viewport_.minZ, viewport_.maxZ);
    }
    targetsDirty_ = false;
  } else if (!drawBindingsKnown_) {
    // The targets are the same, but another operation may have bound a different framebuffer for
    // drawing, so ours is bound again.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, targetFbo_);
  }
  // The lookup builds a key and searches a cache, so it is skipped while nothing changed. Code
  // that changes the vertex shader, or a state pixelStage reads, must set programDirty_, or draws
  // go on with the old program.
  if (programDirty_ || !currentProgram_) {
    static const std::vector<GlslUniform> kNone;
    const GLuint vertexObject = pretransformed ? pretransformedProgram() : shader->object;
    if (!vertexObject) return D3DERR_INVALIDCALL;
    currentProgram_ = programFor(vertexObject, pretransformed ? kNone : shader->constants, pixelStage());
    if (!currentProgram_) return D3DERR_INVALIDCALL;
    programDirty_ = false;
  }
  Program& program = *currentProgram_;
  // The name is compared only if no other operation has disturbed the bindings. The program must
  // be in use before the uniforms below are written.
  if (!drawBindingsKnown_ || usedProgram_ != program.name) {
    glUseProgram(program.name);
    usedProgram_ = program.name;
  }
  uploadConstants(program);
  // A pre-transformed vertex without a colour is white, as in Direct3D.
  if (pretransformed && !(fvf_ & D3DFVF_DIFFUSE)) glVertexAttrib4f(2, 1.0f, 1.0f, 1.0f, 1.0f);
  // Uploads bind textures of their own on unit 0, and forget these bindings.
  bool unitChanged = false;
  for (uint32_t s = 0; s < 2; ++s) {
    const auto* t = static_cast<GlTexture*>(textures_[s]);  // setTexture took only ours
    const GLuint name = t ? t->name() : 0;
    // The remembered names count only while the bindings are known; otherwise both units are bound
    // again, to 0 where no texture is set.
    if (drawBindingsKnown_ && boundTextures_[s] == name) continue;
    glActiveTexture(GL_TEXTURE0 + s);
    glBindTexture(GL_TEXTURE_2D, name);
    boundTextures_[s] = name;
    unitChanged = unitChanged || s != 0;
  }
  // Leaves unit 0 active, the one on which uploads expect to bind.
  if (unitChanged) glActiveTexture(GL_TEXTURE0);
  // A sampler object bound to a unit overrides the parameters of whichever texture is there, so
  // filters and addressing follow the stage, as in Direct3D. The bindings are made once, together
  // with the objects.
  if (!samplers_[0]) {
    glGenSamplers(static_cast<GLsizei>(samplers_.size()), samplers_.data());
    for (GLuint s = 0; s < samplers_.size(); ++s) glBindSampler(s, samplers_[s]);
    appliedSamplers_ = {};
  }
  for (uint32_t s = 0; s < samplers_.size(); ++s) {
    if (samplerDirty_[s]) applySampler(s);
  }
  if (renderStatesDirty_) applyRenderStates();
  const Color factor = renderStates_[D3DRS_TEXTUREFACTOR];
  // Only the low byte counts, on the same scale of 0 to 255 that the generated alpha test uses.
  const uint32_t reference = renderStates_[D3DRS_ALPHAREF] & 0xFF;
  // Uniforms belong to a program and survive a switch to another, so the last values sent are kept
  // with each program and not once for the device.
  if (!program.fixedUniformsSet || program.textureFactorSet != factor || program.alphaReferenceSet != reference) {
    glUniform4f(program.textureFactor, static_cast<GLfloat>((factor >> 16) & 0xFF) / 255.0f,
                static_cast<GLfloat>((factor >> 8) & 0xFF) / 255.0f, static_cast<GLfloat>(factor & 0xFF) / 255.0f,
                static_cast<GLfloat>(factor >> 24) / 255.0f);
    glUniform1f(program.alphaReference, static_cast<GLfloat>(reference));
    program.textureFactorSet = factor;
    program.alphaReferenceSet = reference;
    program.fixedUniformsSet = true;
  }
  // Set last: a draw refused further up does not mark bindings as known that it had not yet made.
  drawBindingsKnown_ = true;
  return D3D_OK;
}

// glBufferData copies the data before it returns and gives the buffer new storage, so the caller's
// memory is free again and draws still queued keep reading the old contents. The buffer stays
// bound to the target, which indexed draws rely on.
void GlDevice::uploadTo(GLuint& name, GLenum target, const void* data, size_t size) {
  if (!name) glGenBuffers(1, &name);
  glBindBuffer(target, name);
  glBufferData(target, static_cast<GLsizeiptr>(size), data, GL_STREAM_DRAW);
}

// vertexEnd is one past the highest vertex the draw can read, counted from the start of the
// stream, and sizes both the checks and the uploads. With memory given, that block stands in for
// stream 0 and the bound streams are not looked at.
bool GlDevice::bindVertices(uint64_t vertexEnd, const void* memory, uint32_t memoryStride) {
  const std::vector<GlAttribute>* layout = vertexLayout();
  if (!layout) return false;
  // Where each stream's vertices are for OpenGL: a buffer and the offset of
  // the stream's first vertex in it.
  // Filled only for the streams the layout reads (most read stream 0 only).
  struct Source {
    GLuint buffer;
    uint64_t offset;
    uint32_t stride;
  };
  Source sources[kStreams];
  // One bit for each stream already looked up, so several attributes from one stream cause one
  // check and one upload. sources is not initialised, and an entry may be read only once its bit
  // is set.
  uint32_t resolved = 0;
  auto resolve = [&](uint32_t stream) -> const Source* {
    Source& src = sources[stream];
    // A stream that failed earlier has buffer 0 and fails again without a second try.
    if (resolved & (1u << stream)) return src.buffer ? &src : nullptr;
    resolved |= 1u << stream;
    src = {0, 0, 0};
    if (memory) {
      if (stream != 0) return nullptr;
      uploadTo(vertexUpload_, GL_ARRAY_BUFFER, memory, static_cast<size_t>(vertexEnd) * memoryStride);
      src = {vertexUpload_, 0, memoryStride};
      return &src;
    }
    const StreamBinding& binding = streams_[stream];
    auto* vb = static_cast<GlVertexBuffer*>(binding.buffer);  // setStreamSource took only ours
    if (!vb || binding.stride == 0) return nullptr;
    const uint64_t end = binding.offset + vertexEnd * binding.stride;
    // The whole range must lie in the buffer: offset 16, 100 vertices and a stride of 24 need 2416
    // bytes. Anything shorter refuses the draw.
    if (end > vb->bytes().size()) return nullptr;
    if (vb->name()) {
      vb->ensureStorage(end);
      vb->markDrawn();
      src = {vb->name(), binding.offset, binding.stride};
    } else if (stream == 0) {
      // Kept in system memory: the part the draw reads goes up as a copy.
      uploadTo(vertexUpload_, GL_ARRAY_BUFFER, vb->bytes().data(), static_cast<size_t>(end));
      src = {vertexUpload_, binding.offset, binding.stride};
    } else {
      return nullptr;
    }
    return &src;
  };

  // The pointers stay as they are while the layout and its sources do.
  std::array<AttributeSource, kMaxAttributes> specs;
  uint32_t n = 0;
  for (const GlAttribute& a : *layout) {
    // The stream number is checked first, as it indexes sources and the bit mask.
    const Source* src = a.stream < kStreams ? resolve(a.stream) : nullptr;
    if (!src || !src->buffer || n == kMaxAttributes) return false;
    // The stream's offset and the attribute's are added: a stream starting at 48 with a colour at
    // 12 gives 60.
    specs[n++] = {src->buffer, src->offset + a.offset, src->stride};
  }
  // The same layout on the same buffers, offsets and strides needs no calls. An upload buffer
  // keeps its name when refilled, so repeated draws from memory can match as well.
  if (attributeCacheValid_ && layout == cachedLayout_ && n == cachedAttributeCount_ &&
      std::equal(specs.begin(), specs.begin() + n, cachedSources_.begin())) {
    return true;
  }
  uint32_t enabled = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const GlAttribute& a = (*layout)[i];
    // glVertexAttribPointer takes the buffer bound at that moment, so each attribute binds its own
    // before the call.
    glBindBuffer(GL_ARRAY_BUFFER, specs[i].buffer);
    glVertexAttribPointer(a.location, a.size, a.type, a.normalised, static_cast<GLsizei>(specs[i].stride),
                          reinterpret_cast<const void*>(static_cast<uintptr_t>(specs[i].offset)));
    enabled |= 1u << a.location;
  }
  // Only arrays whose state changes are switched. One left on from an earlier layout would go on
  // reading that layout's buffer, perhaps past its end.
  for (GLuint location = 0; location < 16; ++location) {
    const uint32_t bit = 1u << location;
    if ((enabled & bit) && !(enabledAttributes_ & bit)) glEnableVertexAttribArray(location);
    if (!(enabled & bit) && (enabledAttributes_ & bit)) glDisableVertexAttribArray(location);
  }
  cachedLayout_ = layout;
  cachedAttributeCount_ = n;
  std::copy_n(specs.begin(), n, cachedSources_.begin());
  attributeCacheValid_ = true;
  enabledAttributes_ = enabled;
  return true;
}

namespace {

GLenum primitiveMode(uint32_t type) {
  switch (type) {
    case D3DPT_POINTLIST: return GL_POINTS;
    case D3DPT_LINELIST: return GL_LINES;
    case D3DPT_LINESTRIP: return GL_LINE_STRIP;
    case D3DPT_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN: return GL_TRIANGLE_FAN;
    default: return GL_TRIANGLES;
  }
}

}  // namespace

void GlDevice::countDraw(uint32_t primitiveType, uint32_t primitiveCount) {
  // Points and lines are still counted as a draw, but with no triangles.
  const bool triangles =
      primitiveType == D3DPT_TRIANGLELIST || primitiveType == D3DPT_TRIANGLESTRIP || primitiveType == D3DPT_TRIANGLEFAN;
  stats_.countDraw(triangles ? primitiveCount : 0);
}

HResult GlDevice::drawPrimitive(uint32_t primitiveType, uint32_t startVertex, uint32_t primitiveCount) {
  const uint32_t count = verticesForPrimitives(primitiveType, primitiveCount);
  if (count == 0) return D3DERR_INVALIDCALL;
  if (const HResult r = prepareDraw(); FAILED(r)) return r;
  countDraw(primitiveType, primitiveCount);
  // Vertices are bound from the start of the stream and glDrawArrays skips to the first, so the
  // end includes the start: start 10 with 6 vertices needs 16.
  if (!bindVertices(static_cast<uint64_t>(startVertex) + count, nullptr, 0)) return D3DERR_INVALIDCALL;
  glDrawArrays(primitiveMode(primitiveType), static_cast<GLint>(startVertex), static_cast<GLsizei>(count));
  return D3D_OK;
}

HResult GlDevice::drawIndexedPrimitive(uint32_t primitiveType, int32_t baseVertexIndex, uint32_t minVertexIndex,
                                       uint32_t numVertices, uint32_t startIndex, uint32_t primitiveCount) {
  const uint32_t count = verticesForPrimitives(primitiveType, primitiveCount);
  auto* ib = static_cast<GlIndexBuffer*>(indices_);  // setIndices took only ours
  if (count == 0 || !ib || baseVertexIndex < 0) return D3DERR_INVALIDCALL;
  const uint32_t indexSize = ib->format() == D3DFMT_INDEX32 ? 4 : 2;
  const BufferBytes& bytes = ib->bytes();
  // Added in 64 bits, so a large start cannot wrap around and pass. The index loop below relies on
  // this check for its reads.
  if ((static_cast<uint64_t>(startIndex) + count) * indexSize > bytes.size()) return D3DERR_INVALIDCALL;
  // Every index must lie in the range the caller named, so no draw reads
  // past the vertices it was given: known from the writes for the whole
  // buffer, else read for this draw.
  const uint64_t rangeEnd = static_cast<uint64_t>(minVertexIndex) + numVertices;
  if (!ib->indicesWithin(minVertexIndex, rangeEnd)) {
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t v = 0;
      // Copying two bytes into a cleared 32-bit value gives the index itself on a little-endian
      // machine, and memcpy asks for no alignment.
      std::memcpy(&v, &bytes[(static_cast<size_t>(startIndex) + i) * indexSize], indexSize);
      if (v < minVertexIndex || v >= rangeEnd) return D3DERR_INVALIDCALL;
    }
  }
  if (const HResult r = prepareDraw(); FAILED(r)) return r;
  countDraw(primitiveType, primitiveCount);
  // Indices count from the base vertex: base 100, lowest index 0 and 4 vertices need the stream to
  // reach vertex 104.
  const uint64_t vertexEnd = static_cast<uint64_t>(baseVertexIndex) + minVertexIndex + numVertices;
  if (!bindVertices(vertexEnd, nullptr, 0)) return D3DERR_INVALIDCALL;
  const uint8_t* offset = nullptr;
  if (ib->name()) {
    ib->ensureStorage((static_cast<uint64_t>(startIndex) + count) * indexSize);
    ib->markDrawn();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ib->name());
    // With an index buffer bound, OpenGL takes this pointer as a byte offset: start 6 with 16-bit
    // indices gives 12.
    offset += static_cast<size_t>(startIndex) * indexSize;
  } else {
    // Kept in system memory: only the indices of this draw are copied, so they start at 0 and the
    // offset stays null.
    uploadTo(indexUpload_, GL_ELEMENT_ARRAY_BUFFER, bytes.data() + static_cast<size_t>(startIndex) * indexSize,
             static_cast<size_t>(count) * indexSize);
  }
  // OpenGL adds the base to each index after reading it, so the stored indices can be used as they
  // are.
  glDrawElementsBaseVertex(primitiveMode(primitiveType), static_cast<GLsizei>(count),
                           indexSize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, offset, baseVertexIndex);
  return D3D_OK;
}

HResult GlDevice::drawPrimitiveUP(uint32_t primitiveType, uint32_t primitiveCount, const void* vertexData,
                                  uint32_t stride) {
  const uint32_t count = verticesForPrimitives(primitiveType, primitiveCount);
  if (count == 0 || !vertexData || stride == 0) return D3DERR_INVALIDCALL;
  // Drawing from memory unbinds stream 0, as Direct3D does.
  if (streams_[0].buffer) streams_[0].buffer->release();
  streams_[0] = {};
  if (const HResult r = prepareDraw(); FAILED(r)) return r;
  countDraw(primitiveType, primitiveCount);
  // The vertices begin at the pointer given, so their number is also the end of the range, and the
  // draw starts at 0.
  if (!bindVertices(count, vertexData, stride)) return D3DERR_INVALIDCALL;
  glDrawArrays(primitiveMode(primitiveType), 0, static_cast<GLsizei>(count));
  return D3D_OK;
}

}  // namespace gl
}  // namespace platform::d3d9
