/*
 * Counts draws, triangles, state changes and passed samples for each pass and writes them as text
 * lines when a frame ends. Counts go to the last entry of passes_, which beginPass extends and
 * endFrame empties; nothing is counted until open has got a file. Samples come from GL queries
 * that begin at a draw and stop at the next pass, a pause or the frame's end, after which their
 * names return to a spare list for reuse.
 */
#include "platform/d3d9/gl_frame_stats.h"

#include "platform/d3d9/gl_d3d9.h"

namespace platform::d3d9::gl {

namespace {
GlFrameStats* gActive = nullptr;
void markActivePass(const char* name) {
  if (gActive) gActive->beginPass(name);
}
}  // namespace

GlFrameStats* activeFrameStats() { return gActive; }
void setActiveFrameStats(GlFrameStats* stats) {
  // Stats without an open file count as none, so the pass hook comes off with them.
  gActive = stats && stats->on() ? stats : nullptr;
  setFramePassHook(gActive ? &markActivePass : nullptr);
}

void GlFrameStats::open(const std::string& path) {
  if (path.empty() || file_) return;
  file_ = std::fopen(path.c_str(), "w");
}

GlFrameStats::~GlFrameStats() {
  if (gActive == this) setActiveFrameStats(nullptr);
  if (file_) std::fclose(file_);
}

PassCounts& GlFrameStats::current() {
  if (passes_.empty()) passes_.emplace_back().name = "frame start";
  return passes_.back();
}

void GlFrameStats::pauseQuery() {
  if (!queryRunning_) return;
  glEndQuery(GL_SAMPLES_PASSED);
  queryRunning_ = false;
}

void GlFrameStats::beginPass(const char* name) {
  if (!file_) return;
  pauseQuery();
  // A pass marked again before it drew takes the new name.
  if (!passes_.empty() && passes_.back().draws == 0) {
    passes_.back().name = name;
    return;
  }
  passes_.emplace_back().name = name;
}

void GlFrameStats::countDraw(uint64_t triangles) {
  if (!file_) return;
  PassCounts& pass = current();
  ++pass.draws;
  pass.triangles += triangles;
  // A query still running covers this draw too. After a pause the same pass gets a further query,
  // and endFrame adds their results.
  if (queryRunning_) return;
  if (spareQueries_.empty()) {
    GLuint q = 0;
    glGenQueries(1, &q);
    spareQueries_.push_back(q);
  }
  pass.queries.push_back(spareQueries_.back());
  spareQueries_.pop_back();
  glBeginQuery(GL_SAMPLES_PASSED, pass.queries.back());
  queryRunning_ = true;
}

void GlFrameStats::forgetQueries() {
  queryRunning_ = false;
  passes_.clear();
  spareQueries_.clear();
}

void GlFrameStats::endFrame(uint32_t frame, uint64_t pixels) {
  if (!file_) return;
  pauseQuery();
  PassCounts total;
  for (PassCounts& p : passes_) {
    for (GLuint q : p.queries) {
      GLuint64 samples = 0;
      // Asking for the result waits until the graphics processor has it, so the name is free for
      // reuse afterwards.
      glGetQueryObjectui64v(q, GL_QUERY_RESULT, &samples);
      p.samples += samples;
      spareQueries_.push_back(q);
    }
    total.draws += p.draws;
    total.triangles += p.triangles;
    total.states += p.states;
    total.glCalls += p.glCalls;
    total.samples += p.samples;
  }
  // With 1000 pixels and 2500 samples the line shows depth 2.500; zero pixels divide by one
  // instead.
  const double area = pixels ? static_cast<double>(pixels) : 1.0;
  auto line = [&](const std::string& head, const PassCounts& p) {
    std::fprintf(file_, "%s draws %llu triangles %llu states %llu glcalls %llu depth %.3f\n", head.c_str(),
                 static_cast<unsigned long long>(p.draws), static_cast<unsigned long long>(p.triangles),
                 static_cast<unsigned long long>(p.states), static_cast<unsigned long long>(p.glCalls),
                 static_cast<double>(p.samples) / area);
  };
  line("frame " + std::to_string(frame), total);
  for (const PassCounts& p : passes_) line("pass " + p.name, p);
  std::fflush(file_);
  passes_.clear();
}

}  // namespace platform::d3d9::gl
