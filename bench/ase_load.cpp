// Loading an ASCII-scene mesh of 20,000 faces (about 8 MB of text) through
// the game file system, as a mesh visual does.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <string>

#include "core/game_file_system.h"
#include "platform/system/headless_system.h"
#include "platform/system/utf8.h"
#include "render/ase_model.h"

namespace {

constexpr int kFaces = 20000;
constexpr int kAcross = 101;  // a grid of 101 x 100 positions

// Builds the whole scene in memory: one material and one mesh, whose face lists all use the same
// corner numbering.
std::string generatedAse() {
  std::string s = "*3DSMAX_ASCIIEXPORT\t200\n*COMMENT \"generated for the load benchmark\"\n";
  s += "*MATERIAL_LIST {\n\t*MATERIAL_COUNT 1\n\t*MATERIAL 0 {\n\t\t*MATERIAL_NAME \"m\"\n"
       "\t\t*MAP_DIFFUSE {\n\t\t\t*BITMAP \"maps\\\\grid.dds\"\n\t\t}\n\t}\n}\n";
  s += "*GEOMOBJECT {\n\t*NODE_NAME \"grid\"\n\t*MESH {\n\t\t*TIMEVALUE 0\n\t\t*MESH_VERTEX_LIST {\n";
  char line[512];
  // Each cell has two faces and a row has 100 cells, so 20000 / 2 / 100 = 100 rows of cells. They
  // need 101 rows of positions, 10201 in all.
  const int rows = kFaces / 2 / (kAcross - 1) + 1;
  for (int i = 0; i < kAcross * rows; ++i) {
    // Positions lie 0.1 apart in x and y, while z cycles from 0.00 to 0.06, so the surface is not
    // flat.
    std::snprintf(line, sizeof line, "\t\t\t*MESH_VERTEX %5d\t%.4f\t%.4f\t%.4f\n", i, (i % kAcross) * 0.1,
                  (i / kAcross) * 0.1, 0.01 * (i % 7));
    s += line;
  }
  s += "\t\t}\n\t\t*MESH_FACE_LIST {\n";
  // Splits each grid cell into two triangles that share a diagonal. Face 203 is the odd half of
  // cell 101, at x = 1 and y = 1, so a = 102 and the corners are 103, 204 and 203; face 202 takes
  // 102, 103 and 203.
  auto corners = [](int f, int* c) {
    const int cell = f / 2, x = cell % (kAcross - 1), y = cell / (kAcross - 1), a = y * kAcross + x;
    if (f % 2 == 0) c[0] = a, c[1] = a + 1, c[2] = a + kAcross;
    else c[0] = a + 1, c[1] = a + kAcross + 1, c[2] = a + kAcross;
  };
  for (int f = 0; f < kFaces; ++f) {
    int c[3];
    corners(f, c);
    std::snprintf(line, sizeof line,
                  "\t\t\t*MESH_FACE %5d:    A: %5d B: %5d C: %5d AB:    1 BC:    1 CA:    0\t *MESH_SMOOTHING 1 \t"
                  "*MESH_MTLID 0\n",
                  f, c[0], c[1], c[2]);
    s += line;
  }
  s += "\t\t}\n\t\t*MESH_TVERTLIST {\n";
  for (int i = 0; i < kAcross * rows; ++i) {
    // One texture position per vertex, in the same order, so the texture faces can reuse the
    // vertex indices. Dividing by 100 runs the coordinates from 0 to 1 over the grid.
    std::snprintf(line, sizeof line, "\t\t\t*MESH_TVERT %5d\t%.4f\t%.4f\t0.0000\n", i, (i % kAcross) / 100.0,
                  (i / kAcross) / 100.0);
    s += line;
  }
  s += "\t\t}\n\t\t*MESH_TFACELIST {\n";
  for (int f = 0; f < kFaces; ++f) {
    int c[3];
    corners(f, c);
    std::snprintf(line, sizeof line, "\t\t\t*MESH_TFACE %5d\t%d\t%d\t%d\n", f, c[0], c[1], c[2]);
    s += line;
  }
  s += "\t\t}\n\t\t*MESH_NORMALS {\n";
  for (int f = 0; f < kFaces; ++f) {
    int c[3];
    corners(f, c);
    // Each face normal is followed by one normal for each corner, named by vertex index. All point
    // straight up, whatever the small height steps.
    std::snprintf(line, sizeof line,
                  "\t\t\t*MESH_FACENORMAL %5d\t0.0000\t0.0000\t1.0000\n"
                  "\t\t\t\t*MESH_VERTEXNORMAL %5d\t0.0000\t0.0000\t1.0000\n"
                  "\t\t\t\t*MESH_VERTEXNORMAL %5d\t0.0000\t0.0000\t1.0000\n"
                  "\t\t\t\t*MESH_VERTEXNORMAL %5d\t0.0000\t0.0000\t1.0000\n",
                  f, c[0], c[1], c[2]);
    s += line;
  }
  s += "\t\t}\n\t}\n\t*PROP_MOTIONBLUR 0\n\t*MATERIAL_REF 0\n}\n";
  return s;
}

struct Fixture {
  std::string folder;
  size_t bytes = 0;
  platform::HeadlessSystem system;
  Fixture() {
    char pattern[] = "/tmp/velmorrow-bench-XXXXXX";
    folder = mkdtemp(pattern);
    const std::string text = generatedAse();
    // Kept for the throughput figure, which counts bytes of text.
    bytes = text.size();
    std::string meshFolder = folder + "/mesh";
    std::system(("mkdir -p '" + meshFolder + "'").c_str());
    std::FILE* f = std::fopen((meshFolder + "/grid.ase").c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    // Both paths lead into the temporary folder. They are set before the system is installed and
    // the user folder is looked up, so that lookup does not run against the real system's folders.
    system.moduleFileName = platform::utf8ToUtf16(folder + "/velmorrow");
    system.documentsFolder = platform::utf8ToUtf16(folder);
    system.install();
    core::gGameFileSystem().findUserFolder(u"Velmorrow");
  }
  ~Fixture() { std::system(("rm -rf '" + folder + "'").c_str()); }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void BM_AseLoad20000Faces(benchmark::State& state) {
  Fixture& f = fixture();
  // Looked up once outside the loop, so finding the file is not timed. The reference is held over
  // all the loads and released after the loop, which a failed load also reaches through break.
  core::DataFileRef* ref = core::gGameFileSystem().findMeshFile(u"grid.ase");
  for (auto _ : state) {
    // A new model per pass, so no load can reuse an earlier result; its destruction is timed as
    // well.
    render::AseModel model;
    const bool ok = model.loadModel(ref, nullptr, nullptr, 99, 99, false, false);
    // The check expects one part with three vertices for each face, 60000 in all, although the
    // file lists only 10201 positions.
    if (!ok || model.aseMesh().parts.count != 1 || model.aseMesh().parts.items[0]->vertexCount != 3 * kFaces) {
      state.SkipWithError("the generated mesh did not load");
      break;
    }
    benchmark::DoNotOptimize(model.aseMesh().parts.items[0]->vertices);
  }
  ref->releaseDataFileRef();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(f.bytes));
}
BENCHMARK(BM_AseLoad20000Faces)->Unit(benchmark::kMillisecond);

}  // namespace
