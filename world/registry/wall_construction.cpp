/*
 * Reads walls.txt into lists of wall pieces for two construction styles and picks pieces from them
 * at random. getWallConstruction fills the shared table when needed, and pickWallPiece chooses
 * from an entry's standard list and has prepareWallPiece load the mesh. The table owns the pieces
 * and each piece owns its vertex and index arrays, so what a caller gets is borrowed until
 * clearWallConstructionTable runs.
 */
#include "world/registry/wall_construction.h"

#include <cfloat>

#include "core/error_report.h"
#include "core/game_file_system.h"
#include "core/random_channels.h"
#include "core/text_helpers.h"
#include "core/text_stream.h"
#include "database/world_vocabulary.h"
#include "render/model.h"
#include "world/registry/data_file_names.h"

namespace world {

namespace {

enum WallKeyword : int32_t {
  kWallConstruction = 0,
  kWallStandard = 1,
  kWallBroken = 2,
  kWallMissing = 3,
  kWallSemicolon = 4,
  kWallOpenBrace = 5,
  kWallCloseBrace = 6,
};

constexpr core::KeywordEntry kWallKeywords[] = {
    {u"construction", kWallConstruction},
    {u"standard", kWallStandard},
    {u"broken", kWallBroken},
    {u"missing", kWallMissing},
    {u";", kWallSemicolon},
    {u"{", kWallOpenBrace},
    {u"}", kWallCloseBrace},
};

// Bounds the search for a piece other than the last. With two equally likely pieces, ten repeats
// in a row come about once in 1024 picks.
constexpr int kMaxPieceDraws = 10;

void freePieces(core::PtrArray<WallPiece>& list) {
  for (uint32_t k = 0; k < list.count; ++k) delete list.items[k];
  core::freeArrayStorage(list);
}

// What the reader expects next. A block with one list runs through kTop, kStyle, kEntryOpen,
// kEntry, kListOpen and kList; its closing braces lead back to kEntry and then to kTop.
enum class Step { kTop, kStyle, kEntryOpen, kEntry, kListOpen, kList };

// Pieces are appended and nothing is cleared, so two blocks for the same style and list add up.
void readWallsTxt(WallConstructionTable& table) {
  core::TextStream* stream = core::gGameFileSystem().openDatabaseFile(u"walls.txt");
  if (!stream) return;
  stream->beginTokens(kWallKeywords, sizeof kWallKeywords / sizeof kWallKeywords[0]);

  Step step = Step::kTop;
  WallConstruction* entry = &table.entries[0];
  core::PtrArray<WallPiece>* list = &entry->standard;
  uint32_t type = 0;
  int32_t id = -1;
  // Room for a name of the piece's full length, so that a longer one is cut there.
  char16_t text[WallPiece::kNameUnits];
  auto is = [&](int32_t keyword) { return type == core::kTokenKeyword && id == keyword; };
  while (stream->nextToken(&type, &id, text, WallPiece::kNameUnits)) {
    bool fits = true;
    switch (step) {
      case Step::kTop:
        if (is(kWallConstruction)) {
          step = Step::kStyle;
        } else {
          fits = false;
        }
        break;
      case Step::kStyle:
        if (type == core::kTokenWord) {
          const int32_t style = database::constructionStyleFromName(text);
          // The same rule as in getWallConstruction: style 1 has its own entry, and all others
          // share entry 0.
          entry = &table.entries[style == 1 ? 1 : 0];
          step = Step::kEntryOpen;
        } else {
          fits = false;
        }
        break;
      case Step::kEntryOpen:
        fits = is(kWallOpenBrace);
        if (fits) step = Step::kEntry;
        break;
      case Step::kEntry:
        if (is(kWallStandard) || is(kWallBroken) || is(kWallMissing)) {
          list = is(kWallStandard) ? &entry->standard : is(kWallBroken) ? &entry->broken : &entry->missing;
          step = Step::kListOpen;
        } else if (is(kWallCloseBrace)) {
          step = Step::kTop;
        } else {
          fits = false;
        }
        break;
      case Step::kListOpen:
        fits = is(kWallOpenBrace);
        if (fits) step = Step::kList;
        break;
      case Step::kList:
        if (type == core::kTokenWord) {
          // The list owns the piece until freePieces. Only the name is set here; the mesh waits
          // for prepareWallPiece.
          auto* piece = new WallPiece;
          core::copyText(piece->name, WallPiece::kNameUnits, text);
          core::appendToPtrArray(*list, piece);
        } else if (is(kWallCloseBrace)) {
          step = Step::kEntry;
        } else {
          fits = false;
        }
        break;
    }
    if (!fits) {
      core::showErrorBox(u"%s(%ld): error parsing file", u"walls.txt", static_cast<int32_t>(stream->textLineNumber()));
      // Pieces read so far are kept. From the top step, each further token is reported too until
      // the next construction keyword.
      step = Step::kTop;
    }
  }
  stream->closeFileStream();
}

}  // namespace

WallPiece::~WallPiece() {
  delete[] vertices;
  delete[] indices;
}

WallConstructionTable& gWallConstructionTable() {
  static WallConstructionTable table;
  return table;
}

void onGameStartWallTable() {}
void onGameStartWallPieces() {}

WallConstruction& getWallConstruction(int32_t style) {
  auto& table = gWallConstructionTable();
  // Loaded before the file opens: a missing or broken file is reported once a game.
  if (!table.loaded) {
    table.loaded = 1;
    readWallsTxt(table);
  }
  return table.entries[style == 1 ? 1 : 0];
}

// No index equals -1, so the next pick may be any piece.
void resetWallPieceChoice(WallConstruction& entry) { entry.lastPick = -1; }

WallPiece* pickWallPiece(WallConstruction& entry) {
  const uint32_t n = entry.standard.count;
  if (n == 0) return nullptr;
  uint32_t pick = 0;
  // A single piece needs no draw: the terrain channel does not advance and lastPick stays as it
  // was.
  if (n > 1) {
    bool found = false;
    auto& channels = core::gRandomChannels();
    for (int draw = 0; draw < kMaxPieceDraws && !found; ++draw) {
      pick = channels.randomUnsigned(core::kRandomTerrain, 0, n - 1);
      found = static_cast<int32_t>(pick) != entry.lastPick;
    }
    // After ten repeats the choice is made without a draw: 1 if the last was 0, else 0. Both
    // exist, as there are at least two pieces, and neither is the last one.
    if (!found) pick = entry.lastPick == 0 ? 1 : 0;
    entry.lastPick = static_cast<int32_t>(pick);
  }
  WallPiece* piece = entry.standard.items[pick];
  prepareWallPiece(*piece);
  return piece;
}

void prepareWallPiece(WallPiece& piece) {
  if (piece.prepared) return;
  // Marked before the work, so that a failure on the way also counts as the one attempt.
  piece.prepared = 1;
  core::DataFileRef* ref = findMeshDataFile(piece.name);
  // The file reference is released here and at the end of the function; a new early return has to
  // do the same.
  if (ref->source == core::kDataFileMissing) {
    ref->releaseDataFileRef();
    return;
  }
  if (render::Model* model = render::gAnimationSystem().createModel(render::kGrannyModel)) {
    uint32_t vertexCount = 0, indexCount = 0;
    render::EntityVertex* vertices = nullptr;
    uint16_t* indices = nullptr;
    float box[6] = {};
    // A load without vertices counts as failed and its arrays are freed here. Otherwise the piece
    // takes them over and its destructor frees them.
    if (model->loadMeshData(ref, &vertexCount, &vertices, &indexCount, &indices, box) && vertices) {
      piece.vertexCount = vertexCount;
      piece.vertices = vertices;
      piece.indexCount = indices ? indexCount : 0;
      piece.indices = indices;
    } else {
      delete[] vertices;
      delete[] indices;
    }
    model->deleteModel(1);
  }
  // The box of the positions; the piece is moved so that it starts at (0, 0, 0).
  if (piece.vertexCount > 0) {
    // The extremes start reversed, so the first vertex replaces both. The box filled by
    // loadMeshData is not used.
    float lo[3] = {FLT_MAX, FLT_MAX, FLT_MAX};
    float hi[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
    for (uint32_t k = 0; k < piece.vertexCount; ++k) {
      const float p[3] = {piece.vertices[k].x, piece.vertices[k].y, piece.vertices[k].z};
      for (int a = 0; a < 3; ++a) {
        if (p[a] < lo[a]) lo[a] = p[a];
        if (p[a] > hi[a]) hi[a] = p[a];
      }
    }
    // A second pass, because the low corner is known only after all vertices were seen. With x
    // from -2 to 3, each x gains 2, giving 0 to 5 and a boxMax of 5.
    for (uint32_t k = 0; k < piece.vertexCount; ++k) {
      piece.vertices[k].x -= lo[0];
      piece.vertices[k].y -= lo[1];
      piece.vertices[k].z -= lo[2];
    }
    for (int a = 0; a < 3; ++a) {
      piece.boxMax[a] = hi[a] - lo[a];
      piece.boxMin[a] = 0.0f;
    }
  }
  ref->releaseDataFileRef();
}

// Pointers from pickWallPiece are dead after this. With loaded at 0, the next getWallConstruction
// reads the file again.
void clearWallConstructionTable() {
  auto& table = gWallConstructionTable();
  for (WallConstruction& entry : table.entries) {
    freePieces(entry.standard);
    freePieces(entry.broken);
    freePieces(entry.missing);
  }
  table.loaded = 0;
}

// The view refers to a constant array and stays valid for the whole run.
std::span<const core::KeywordEntry> wallsFileKeywords() { return kWallKeywords; }

}  // namespace world
