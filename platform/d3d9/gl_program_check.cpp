// The check behind the utility layer's shader compile: the program text
// compiled and linked once, its active uniforms read back.
#include <algorithm>
#include <cstdio>

#include "platform/d3d9/gl_backing.h"

namespace platform::d3d9 {

namespace {

// GL counts the terminating null in the log length, so a message of 5 characters reports 6. The
// buffer takes all 6 and is then cut at the first null, leaving 5. A length of 0 skips the read
// and gives an empty string, which callers can test with empty().
std::string shaderLog(GLuint object) {
  GLint length = 0;
  glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
  std::string log(static_cast<size_t>(std::max(length, 0)), '\0');
  if (length > 0) glGetShaderInfoLog(object, length, nullptr, log.data());
  if (const size_t end = log.find('\0'); end != std::string::npos) log.resize(end);
  return log;
}

std::string programLog(GLuint program) {
  GLint length = 0;
  glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
  std::string log(static_cast<size_t>(std::max(length, 0)), '\0');
  if (length > 0) glGetProgramInfoLog(program, length, nullptr, log.data());
  if (const size_t end = log.find('\0'); end != std::string::npos) log.resize(end);
  return log;
}

// Fills in rows, columns and kind (0 float, 1 int, 2 bool) from the GL type, keeping the name. A
// vec3 is one row of 3 columns, a mat4 four rows of 4. The register index stays 0 and elements is
// a placeholder 1 that the caller overwrites. False means the uniform is left out, not that the
// check failed.
bool uniformLayout(GLenum type, GlslUniform& u) {
  switch (type) {
    case GL_FLOAT: u = {u.name, 0, 1, 1, 1, 0}; return true;
    case GL_FLOAT_VEC2: u = {u.name, 0, 1, 2, 1, 0}; return true;
    case GL_FLOAT_VEC3: u = {u.name, 0, 1, 3, 1, 0}; return true;
    case GL_FLOAT_VEC4: u = {u.name, 0, 1, 4, 1, 0}; return true;
    case GL_FLOAT_MAT2: u = {u.name, 0, 2, 2, 1, 0}; return true;
    case GL_FLOAT_MAT3: u = {u.name, 0, 3, 3, 1, 0}; return true;
    case GL_FLOAT_MAT4: u = {u.name, 0, 4, 4, 1, 0}; return true;
    case GL_INT: u = {u.name, 0, 1, 1, 1, 1}; return true;
    case GL_BOOL: u = {u.name, 0, 1, 1, 1, 2}; return true;
    default: return false;  // samplers and the rest hold no registers
  }
}

// Needs a current GL context. The log can hold text even on success, since compiler and linker
// messages are kept either way.
bool checkOnCurrentContext(const std::string& text, std::string& log, std::vector<GlslUniform>& uniforms) {
  const GLuint vs = glCreateShader(GL_VERTEX_SHADER);
  const char* source = text.c_str();
  const auto length = static_cast<GLint>(text.size());
  glShaderSource(vs, 1, &source, &length);
  glCompileShader(vs);
  GLint ok = GL_FALSE;
  glGetShaderiv(vs, GL_COMPILE_STATUS, &ok);
  log = shaderLog(vs);
  if (ok != GL_TRUE) {
    glDeleteShader(vs);
    return false;
  }
  // Active uniforms are known only after linking, so the vertex shader is paired with a minimal
  // fragment shader. It declares no uniforms of its own, so what is read back comes from the
  // checked text.
  static constexpr char kPlainFragment[] = "#version 120\nvoid main() { gl_FragColor = gl_Color; }\n";
  const GLuint fs = glCreateShader(GL_FRAGMENT_SHADER);
  const char* fsSource = kPlainFragment;
  glShaderSource(fs, 1, &fsSource, nullptr);
  glCompileShader(fs);
  const GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  // Reuses ok, so from here the link result decides both the uniform read and the return value.
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  const std::string linkLog = programLog(program);
  if (!linkLog.empty()) log += linkLog;
  if (ok == GL_TRUE) {
    GLint count = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i) {
      char name[256] = {};
      GLint size = 0;
      GLenum type = 0;
      glGetActiveUniform(program, static_cast<GLuint>(i), sizeof name, nullptr, &size, &type, name);
      GlslUniform u;
      u.name = name;
      if (u.name.starts_with("gl_") || !uniformLayout(type, u)) continue;
      // Arrays are reported as "name[0]".
      if (const size_t bracket = u.name.find('['); bracket != std::string::npos) u.name.resize(bracket);
      // For arrays GL reports the element count here: "vec4 c[3]" with all elements active gives
      // 3.
      u.elements = static_cast<uint32_t>(std::max(size, 1));
      uniforms.push_back(u);
    }
  }
  glDetachShader(program, vs);
  glDetachShader(program, fs);
  glDeleteProgram(program);
  glDeleteShader(fs);
  glDeleteShader(vs);
  return ok == GL_TRUE;
}

}  // namespace

// Writes one line per uniform in the order name, register, register count, elements, rows,
// columns, kind. A vec4 array of 3 at register 0 named c becomes "//@const c 0 3 3 1 4 0".
// readConstantTable parses this same order, so the two must change together.
std::string constantTableLines(const std::vector<GlslUniform>& uniforms) {
  std::string out;
  for (const GlslUniform& u : uniforms) {
    out += "//@const " + u.name + " " + std::to_string(u.registerIndex) + " " + std::to_string(u.rows * u.elements) +
           " " + std::to_string(u.elements) + " " + std::to_string(u.rows) + " " + std::to_string(u.columns) + " " +
           std::to_string(u.kind) + "\n";
  }
  return out;
}

std::vector<GlslUniform> readConstantTable(const std::string& code) {
  std::vector<GlslUniform> out;
  static constexpr char kTag[] = "//@const ";
  size_t at = 0;
  while ((at = code.find(kTag, at)) != std::string::npos) {
    // Steps over the tag without its terminating null.
    at += sizeof kTag - 1;
    const size_t end = std::min(code.find('\n', at), code.size());
    char name[256] = {};
    unsigned reg = 0, count = 0, elements = 0, rows = 0, columns = 0;
    int kind = 0;
    const std::string line = code.substr(at, end - at);
    // The width 255 leaves room for the null in name. A line with missing fields, or whose count
    // differs from rows times elements, is skipped and the scan goes on.
    if (std::sscanf(line.c_str(), "%255s %u %u %u %u %u %d", name, &reg, &count, &elements, &rows, &columns, &kind) ==
            7 &&
        rows >= 1 && rows <= 4 && columns >= 1 && columns <= 4 && elements >= 1 && count == rows * elements) {
      out.push_back({name, reg, rows, columns, elements, kind});
    }
    at = end;
  }
  return out;
}

bool checkVertexProgram(const std::string& text, std::string& log, std::vector<GlslUniform>& uniforms) {
  // Cleared first so that a failed check can't leave an earlier program's uniforms behind.
  uniforms.clear();
  if (SDL_GL_GetCurrentContext()) return checkOnCurrentContext(text, log, uniforms);
  // No device is drawing: a context of our own for the check.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    log = "no video subsystem";
    return false;
  }
  // SDL reads the GL attributes when it creates the window and context, so they must be set before
  // both.
  gl::setContextAttributes();
  bool ok = false;
  if (SDL_Window* window = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN)) {
    if (SDL_GLContext context = SDL_GL_CreateContext(window)) {
      ok = checkOnCurrentContext(text, log, uniforms);
      // The context is unbound before it is deleted, and the window goes last because the context
      // was made on it.
      SDL_GL_MakeCurrent(window, nullptr);
      SDL_GL_DeleteContext(context);
    } else {
      log = "no OpenGL context";
    }
    SDL_DestroyWindow(window);
  } else {
    log = "no OpenGL window";
  }
  // Balances the successful init above on each path. SDL counts subsystem users, so video stays up
  // if something else holds it.
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return ok;
}

}  // namespace platform::d3d9
