#pragma once
// What VELMORROW_FRAME_STATS writes: each frame's draws, triangles, Direct3D
// state changes, OpenGL state calls issued and depth complexity (fragments
// that passed the depth test over the target's pixels, from one
// samples-passed query a pass), the frame and each marked pass on a line.
// Internal to the OpenGL backing.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace platform::d3d9::gl {

struct PassCounts {
  std::string name;
  uint64_t draws = 0, triangles = 0, states = 0, glCalls = 0, samples = 0;
  std::vector<GLuint> queries;  // one for each run of draws between our own operations
};

class GlFrameStats {
 public:
  // Off unless the hook names a file that opens.
  void open(const std::string& path);
  ~GlFrameStats();
  bool on() const { return file_ != nullptr; }

  // A new pass from here on; its query starts with its first draw.
  void beginPass(const char* name);
  // Before each draw, and the triangles it draws.
  void countDraw(uint64_t triangles);
  void countState() {
    if (file_) ++current().states;
  }
  void countGlCalls(uint32_t n) {
    if (file_) current().glCalls += n;
  }
  // Ends the frame's queries and writes its lines; pixels those of the back buffer.
  void endFrame(uint32_t frame, uint64_t pixels);
  // Our own operations (clears, copies) draw outside the queries.
  void pauseQuery();
  // The context goes: the query names with it.
  void forgetQueries();

 private:
  PassCounts& current();
  FILE* file_ = nullptr;
  std::vector<PassCounts> passes_;
  std::vector<GLuint> spareQueries_;
  bool queryRunning_ = false;
};

// The stats of the device that presented or drew last; null when off.
GlFrameStats* activeFrameStats();
void setActiveFrameStats(GlFrameStats* stats);

}  // namespace platform::d3d9::gl
