/*
 * Turns a text scene export into textured triangle parts and draws them through the global
 * renderer. parseAseFile opens the file, readAseStream gives the stream its keyword table, and
 * AseReader walks the nested blocks, filling the texture list and the raw lists of each part. When
 * a geometry block closes, buildAsePart turns those lists into vertex and index arrays and frees
 * them; drawModel creates and fills the renderer's meshes later, on a call with update set.
 * Materials have to come before geometry in the file, because the first face of a part picks its
 * texture from those already read. Renderer meshes are given back in clearAseMesh, which needs the
 * renderer still present for that.
 */
#include "render/ase_model.h"

#include <cfloat>
#include <cstring>
#include <new>

#include "core/bounding_box.h"
#include "core/config_ids.h"
#include "core/config_table.h"
#include "core/game_file_system.h"
#include "core/log.h"
#include "core/text_helpers.h"
#include "core/text_stream.h"
#include "render/renderer_base.h"
#include "render/texture_manager.h"
#include "render/texture_record.h"
#include "render/vertex_batch_writer.h"

namespace render {

namespace {

// The stream reports these ids for words found in kAseKeywords. They start at 0 so that -1 stays
// free for "not a keyword".
enum AseToken : int32_t {
  kStar = 0,
  kComma,
  kOpen,
  kClose,
  kColon,
  kAsciiExport,
  kComment,
  kScene,
  kSceneFilename,
  kSceneFirstFrame,
  kSceneLastFrame,
  kSceneFrameSpeed,
  kSceneTicksPerFrame,
  kSceneBackgroundStatic,
  kSceneAmbientStatic,
  kMaterialList,
  kMaterialCount,
  kMaterial,
  kMaterialName,
  kMaterialClass,
  kMaterialAmbient,
  kMaterialDiffuse,
  kMaterialSpecular,
  kMaterialShine,
  kMaterialShineStrength,
  kMaterialTransparency,
  kMaterialWireSize,
  kMaterialShading,
  kMaterialXpFalloff,
  kMaterialSelfIllum,
  kMaterialFalloff,
  kMaterialXpType,
  kMapDiffuse,
  kMapName,
  kMapClass,
  kMapSubNo,
  kMapAmount,
  kBitmap,
  kMapType,
  kUvwUOffset,
  kUvwVOffset,
  kUvwUTiling,
  kUvwVTiling,
  kUvwAngle,
  kUvwBlur,
  kUvwBlurOffset,
  kUvwNoUseAmt,
  kUvwNoiseSize,
  kUvwNoiseLevel,
  kUvwNoisePhase,
  kBitmapFilter,
  kGeomObject,
  kNodeTm,    // 52, listed after "NODE_NAME"
  kNodeName,  // 53
  kInheritPos,
  kInheritRot,
  kInheritScl,
  // The four row ids must stay consecutive and in this order: readNodeTm subtracts kTmRow0 to get
  // the matrix row.
  kTmRow0,
  kTmRow1,
  kTmRow2,
  kTmRow3,
  kTmPos,
  kTmRotAxis,
  kTmRotAngle,
  kTmScale,
  kTmScaleAxis,
  kTmScaleAxisAng,
  kMesh,
  kTimeValue,
  kMeshNumVertex,
  kMeshNumFaces,
  kMeshVertexList,
  kMeshVertex,
  kMeshFaceList,
  kMeshFace,
  kMeshSmoothing,
  kMeshMtlId,
  kMeshNumTVertex,
  kMeshTVertList,
  kMeshTVert,
  kMeshNumTVFaces,
  kMeshTFaceList,
  kMeshTFace,
  kMeshNumCVertex,
  kMeshNormals,
  kMeshFaceNormal,
  kMeshVertexNormal,
  kPropMotionBlur,
  kPropCastShadow,
  kPropRecvShadow,
  kMaterialRef,
};

// Each row carries its own id, so row order and id order may differ: the NODE_NAME row stands
// before NODE_TM although its id is the higher one. Do not use a row's position as its id.
const core::KeywordEntry kAseKeywords[] = {
    {u"*", kStar},
    {u",", kComma},
    {u"{", kOpen},
    {u"}", kClose},
    {u":", kColon},
    {u"DSMAX_ASCIIEXPORT", kAsciiExport},
    {u"COMMENT", kComment},
    {u"SCENE", kScene},
    {u"SCENE_FILENAME", kSceneFilename},
    {u"SCENE_FIRSTFRAME", kSceneFirstFrame},
    {u"SCENE_LASTFRAME", kSceneLastFrame},
    {u"SCENE_FRAMESPEED", kSceneFrameSpeed},
    {u"SCENE_TICKSPERFRAME", kSceneTicksPerFrame},
    {u"SCENE_BACKGROUND_STATIC", kSceneBackgroundStatic},
    {u"SCENE_AMBIENT_STATIC", kSceneAmbientStatic},
    {u"MATERIAL_LIST", kMaterialList},
    {u"MATERIAL_COUNT", kMaterialCount},
    {u"MATERIAL", kMaterial},
    {u"MATERIAL_NAME", kMaterialName},
    {u"MATERIAL_CLASS", kMaterialClass},
    {u"MATERIAL_AMBIENT", kMaterialAmbient},
    {u"MATERIAL_DIFFUSE", kMaterialDiffuse},
    {u"MATERIAL_SPECULAR", kMaterialSpecular},
    {u"MATERIAL_SHINE", kMaterialShine},
    {u"MATERIAL_SHINESTRENGTH", kMaterialShineStrength},
    {u"MATERIAL_TRANSPARENCY", kMaterialTransparency},
    {u"MATERIAL_WIRESIZE", kMaterialWireSize},
    {u"MATERIAL_SHADING", kMaterialShading},
    {u"MATERIAL_XP_FALLOFF", kMaterialXpFalloff},
    {u"MATERIAL_SELFILLUM", kMaterialSelfIllum},
    {u"MATERIAL_FALLOFF", kMaterialFalloff},
    {u"MATERIAL_XP_TYPE", kMaterialXpType},
    {u"MAP_DIFFUSE", kMapDiffuse},
    {u"MAP_NAME", kMapName},
    {u"MAP_CLASS", kMapClass},
    {u"MAP_SUBNO", kMapSubNo},
    {u"MAP_AMOUNT", kMapAmount},
    {u"BITMAP", kBitmap},
    {u"MAP_TYPE", kMapType},
    {u"UVW_U_OFFSET", kUvwUOffset},
    {u"UVW_V_OFFSET", kUvwVOffset},
    {u"UVW_U_TILING", kUvwUTiling},
    {u"UVW_V_TILING", kUvwVTiling},
    {u"UVW_ANGLE", kUvwAngle},
    {u"UVW_BLUR", kUvwBlur},
    {u"UVW_BLUR_OFFSET", kUvwBlurOffset},
    {u"UVW_NOUSE_AMT", kUvwNoUseAmt},
    {u"UVW_NOISE_SIZE", kUvwNoiseSize},
    {u"UVW_NOISE_LEVEL", kUvwNoiseLevel},
    {u"UVW_NOISE_PHASE", kUvwNoisePhase},
    {u"BITMAP_FILTER", kBitmapFilter},
    {u"GEOMOBJECT", kGeomObject},
    {u"NODE_NAME", kNodeName},
    {u"NODE_TM", kNodeTm},
    {u"INHERIT_POS", kInheritPos},
    {u"INHERIT_ROT", kInheritRot},
    {u"INHERIT_SCL", kInheritScl},
    {u"TM_ROW0", kTmRow0},
    {u"TM_ROW1", kTmRow1},
    {u"TM_ROW2", kTmRow2},
    {u"TM_ROW3", kTmRow3},
    {u"TM_POS", kTmPos},
    {u"TM_ROTAXIS", kTmRotAxis},
    {u"TM_ROTANGLE", kTmRotAngle},
    {u"TM_SCALE", kTmScale},
    {u"TM_SCALEAXIS", kTmScaleAxis},
    {u"TM_SCALEAXISANG", kTmScaleAxisAng},
    {u"MESH", kMesh},
    {u"TIMEVALUE", kTimeValue},
    {u"MESH_NUMVERTEX", kMeshNumVertex},
    {u"MESH_NUMFACES", kMeshNumFaces},
    {u"MESH_VERTEX_LIST", kMeshVertexList},
    {u"MESH_VERTEX", kMeshVertex},
    {u"MESH_FACE_LIST", kMeshFaceList},
    {u"MESH_FACE", kMeshFace},
    {u"MESH_SMOOTHING", kMeshSmoothing},
    {u"MESH_MTLID", kMeshMtlId},
    {u"MESH_NUMTVERTEX", kMeshNumTVertex},
    {u"MESH_TVERTLIST", kMeshTVertList},
    {u"MESH_TVERT", kMeshTVert},
    {u"MESH_NUMTVFACES", kMeshNumTVFaces},
    {u"MESH_TFACELIST", kMeshTFaceList},
    {u"MESH_TFACE", kMeshTFace},
    {u"MESH_NUMCVERTEX", kMeshNumCVertex},
    {u"MESH_NORMALS", kMeshNormals},
    {u"MESH_FACENORMAL", kMeshFaceNormal},
    {u"MESH_VERTEXNORMAL", kMeshVertexNormal},
    {u"PROP_MOTIONBLUR", kPropMotionBlur},
    {u"PROP_CASTSHADOW", kPropCastShadow},
    {u"PROP_RECVSHADOW", kPropRecvShadow},
    {u"MATERIAL_REF", kMaterialRef},
};
// The ids run from 0 to 90 with one row each. Adding or dropping a row stops the build here, a
// reminder to keep the enum in step.
static_assert(sizeof kAseKeywords / sizeof kAseKeywords[0] == 91);

// Buffer length in char16_t units, used for the current token and for the texts that are read and
// thrown away.
constexpr uint32_t kTokenUnits = 260;

// The stream's tokens with one token of look-back, so that a lenient item
// read that meets the next item's "*" or a block's "}" leaves it in place.
class AseTokens {
 public:
  explicit AseTokens(core::TextStream& stream) : stream_(stream) {}

  // After putBack this returns the same token again without touching the stream; type, id and text
  // still hold it, so nothing has to be saved.
  bool next() {
    if (held_) {
      held_ = false;
      return true;
    }
    return stream_.nextToken(&type, &id, text, kTokenUnits);
  }
  // Works for the latest token only. Calling it twice in a row still gives that token back once.
  void putBack() { held_ = true; }
  // A keyword that does not fit a read belongs to what follows: a lenient
  // read leaves it in place, so a damaged item never swallows the next one.
  bool structural() const { return type == core::kTokenKeyword; }

  // A typed read; a keyword that does not fit is put back.
  bool readInt(int32_t* value) {
    if (!next()) return false;
    if (type == core::kTokenInteger) {
      *value = core::decimalTextToInt(text);
      return true;
    }
    // A token of another kind that is no keyword, such as a word, is used up here. On failure
    // *value is left alone, so a default set by the caller survives.
    if (structural()) putBack();
    return false;
  }
  // Stricter than readNumber: an integer token such as "1" is refused and used up, while "1.0" is
  // taken.
  bool readFloat(float* value) {
    if (!next()) return false;
    if (type == core::kTokenFloat) {
      *value = core::decimalTextToFloat(text);
      return true;
    }
    if (structural()) putBack();
    return false;
  }
  // Takes both number kinds, for coordinates that may be written as "0" as well as "0.0".
  bool readNumber(float* value) {
    if (!next()) return false;
    if (type == core::kTokenFloat || type == core::kTokenInteger) {
      *value = core::decimalTextToFloat(text);
      return true;
    }
    if (structural()) putBack();
    return false;
  }
  // Stops at the first component that fails; those before it are already stored and the rest keep
  // their old values.
  bool readVector3(float* xyz) {
    for (int i = 0; i < 3; ++i) {
      if (!readNumber(&xyz[i])) return false;
    }
    return true;
  }
  bool readText(char16_t* out, uint32_t max) {
    if (!next()) return false;
    if (type == core::kTokenWord) {
      core::copyText(out, max, text);
      return true;
    }
    if (structural()) putBack();
    return false;
  }
  bool expect(int32_t keyword) {
    if (!next()) return false;
    // A match uses the token up, so the next read starts behind it.
    if (type == core::kTokenKeyword && id == keyword) return true;
    if (structural()) putBack();
    return false;
  }
  bool expectWord(const char16_t* word) {
    if (!next()) return false;
    // Letter case is ignored, and the word must have come as a plain word: one listed in
    // kAseKeywords arrives as a keyword and cannot match here.
    if (type == core::kTokenWord && core::equalNoCase(text, word)) return true;
    if (structural()) putBack();
    return false;
  }
  // The next keyword of a block, "*" passed over; false at the end of the stream.
  bool nextInBlock() {
    do {
      if (!next()) return false;
    } while (type == core::kTokenKeyword && id == kStar);
    // True also for a token that is no keyword; keyword() then gives -1 and the caller's switch
    // ends in its default branch.
    return true;
  }
  int32_t keyword() const { return type == core::kTokenKeyword ? id : -1; }

  // The current token. The next read overwrites all three fields, so copy anything needed for
  // longer.
  uint32_t type = 0;
  int32_t id = -1;
  char16_t text[kTokenUnits] = {};

 private:
  core::TextStream& stream_;
  bool held_ = false;
};

// A recursive-descent reader with one method per block. The block methods expect "{" first and
// return true only on reaching their own "}". What was stored before a failure stays in the mesh,
// and read() carries on from the token where the failed block stopped.
class AseReader {
 public:
  AseReader(AseMesh& mesh, core::TextStream& stream, const ReplaceList* replaces)
      : mesh_(mesh), tokens_(stream), replaces_(replaces) {}

  void read() {
    bool started = false;
    while (tokens_.next()) {
      // Tokens up to and including the first integer are dropped. The table spells the header word
      // without a leading digit, which fits a header that arrives as 3 followed by
      // DSMAX_ASCIIEXPORT.
      if (!started) {
        started = tokens_.type == core::kTokenInteger;
        continue;
      }
      int32_t value = 0;
      char16_t text[kTokenUnits];
      // The results of the block methods are not looked at, so a block that ends early does not
      // stop the reading of later ones.
      switch (tokens_.keyword()) {
        case kAsciiExport: tokens_.readInt(&value); break;
        case kComment: tokens_.readText(text, kTokenUnits); break;
        case kScene: readScene(); break;
        case kMaterialList: readMaterialList(); break;
        case kGeomObject: readGeomObject(); break;
        default: break;  // "*" and everything else is passed over
      }
    }
  }

 private:
  // Keeps nothing; it checks the block's shape and moves past it.
  bool readScene() {
    if (!tokens_.expect(kOpen)) return false;
    char16_t text[kTokenUnits];
    int32_t value = 0;
    float xyz[3];
    while (tokens_.nextInBlock()) {
      switch (tokens_.keyword()) {
        case kClose: return true;
        case kSceneFilename: tokens_.readText(text, kTokenUnits); break;
        case kSceneFirstFrame:
        case kSceneLastFrame:
        case kSceneFrameSpeed:
        case kSceneTicksPerFrame: tokens_.readInt(&value); break;
        case kSceneBackgroundStatic:
        case kSceneAmbientStatic: tokens_.readVector3(xyz); break;
        default: return false;
      }
    }
    return false;
  }

  bool readMaterialList() {
    if (!tokens_.expect(kOpen)) return false;
    // A count of -1 means that no MATERIAL_COUNT has been seen, which is different from a declared
    // count of 0.
    int32_t count = -1, index = 0;
    while (tokens_.nextInBlock()) {
      switch (tokens_.keyword()) {
        // Compares the declared materials with the textures collected, one per bitmap: 3 materials
        // of which 2 have a bitmap give false. The textures already added stay either way.
        case kClose: return count >= 0 && mesh_.textures.count == static_cast<uint32_t>(count);
        case kMaterialCount:
          if (!tokens_.readInt(&count)) return false;
          break;
        case kMaterial:
          // The index is read to get past it but does not place anything: textures are stored in
          // the order in which their bitmaps appear.
          if (!tokens_.readInt(&index) || !readMaterial()) return false;
          break;
        default: return false;
      }
    }
    return false;
  }

  // Of all these properties only the diffuse map leaves something in the mesh. The others are read
  // leniently, while a failed map ends the material.
  bool readMaterial() {
    if (!tokens_.expect(kOpen)) return false;
    char16_t text[kTokenUnits];
    float value = 0.0f, xyz[3];
    while (tokens_.nextInBlock()) {
      switch (tokens_.keyword()) {
        case kClose: return true;
        case kMaterialName:
        case kMaterialClass:
        case kMaterialShading:
        case kMaterialFalloff:
        case kMaterialXpType: tokens_.readText(text, kTokenUnits); break;
        case kMaterialAmbient:
        case kMaterialDiffuse:
        case kMaterialSpecular: tokens_.readVector3(xyz); break;
        case kMaterialShine:
        case kMaterialShineStrength:
        case kMaterialTransparency:
        case kMaterialWireSize:
        case kMaterialXpFalloff:
        case kMaterialSelfIllum: tokens_.readFloat(&value); break;
        case kMapDiffuse:
          if (!readMapDiffuse()) return false;
          break;
        default: return false;
      }
    }
    return false;
  }

  bool readMapDiffuse() {
    if (!tokens_.expect(kOpen)) return false;
    char16_t text[kTokenUnits];
    float value = 0.0f;
    int32_t number = 0;
    while (tokens_.nextInBlock()) {
      switch (tokens_.keyword()) {
        case kClose: return true;
        case kMapName:
        case kMapClass:
        case kMapType:
        case kBitmapFilter: tokens_.readText(text, kTokenUnits); break;
        case kMapSubNo:
        case kUvwNoiseLevel: tokens_.readInt(&number); break;
        case kMapAmount:
        case kUvwUOffset:
        case kUvwVOffset:
        case kUvwUTiling:
        case kUvwVTiling:
        case kUvwAngle:
        case kUvwBlur:
        case kUvwBlurOffset:
        case kUvwNoUseAmt:
        case kUvwNoiseSize:
        case kUvwNoisePhase: tokens_.readFloat(&value); break;
        case kBitmap:
          // Without a path there is no texture to add, so the failure goes up through readMaterial
          // and ends the material list.
          if (!tokens_.readText(text, core::kPathSize)) return false;
          addBitmap(text);
          break;
        default: return false;
      }
    }
    return false;
  }

  // The path's file name without folders (either separator, or a drive) and
  // without its extension, renamed by the replace list, becomes a texture.
  void addBitmap(const char16_t* path) {
    // Each separator moves the start one past itself, so the last one decides:
    // "C:\maps\wall.old.tga" leaves "wall.old.tga", and cutting at the last dot then gives
    // "wall.old".
    const char16_t* name = path;
    for (const char16_t* p = path; *p; ++p) {
      if (*p == u'\\' || *p == u'/' || *p == u':') name = p + 1;
    }
    char16_t base[core::kPathSize];
    core::copyText(base, core::kPathSize, name);
    // Removing the const is allowed because the result points into base, a local writable array.
    if (char16_t* dot = const_cast<char16_t*>(lastDot(base))) *dot = 0;
    // The replace list is searched by bare name, so this must come after folders and extension are
    // gone.
    if (const char16_t* to = findReplacement(replaces_, base)) core::copyText(base, core::kPathSize, to);
    TextureHandle handle = acquireTexture(base, 0, 0);
    // One second attempt when the first gives no texture.
    if (handle == kNoTexture) handle = acquireTexture(base, 0, 0);
    // Appended even when it is kNoTexture, together with its name, so both lists keep the same
    // positions and later material ids still select the intended entry.
    core::appendToIdArray(mesh_.textures, handle);
    mesh_.textureNames.emplace_back(base);
  }

  // Null when there is no dot, and the name then stays whole.
  static const char16_t* lastDot(const char16_t* text) {
    const char16_t* dot = nullptr;
    for (const char16_t* p = text; *p; ++p) {
      if (*p == u'.') dot = p;
    }
    return dot;
  }

  bool readGeomObject() {
    AsePart* part = new (std::nothrow) AsePart;
    if (!part) return false;
    // The mesh owns the part from here on, before anything is read, so the early returns below
    // leak nothing: clearAseMesh deletes it.
    core::appendToPtrArray(mesh_.parts, part);
    if (!tokens_.expect(kOpen)) return false;
    char16_t text[kTokenUnits];
    int32_t value = 0;
    while (tokens_.nextInBlock()) {
      switch (tokens_.keyword()) {
        // Vertices are built only when the block closes properly. A part left by an early return
        // keeps its raw lists unbuilt, and drawModel passes over it while its vertex count is 0.
        case kClose: buildAsePart(*part); return true;
        case kNodeName:
          if (!tokens_.readText(text, kTokenUnits)) return false;
          break;
        case kNodeTm:
          if (!readNodeTm(*part)) return false;
          break;
        case kMesh:
          if (!readMesh(*part)) return false;
          break;
        case kPropMotionBlur:
        case kPropCastShadow:
        case kPropRecvShadow:
        case kMaterialRef:
          if (!tokens_.readInt(&value)) return false;
          break;
        default: return false;
      }
    }
    return false;
  }

  bool readNodeTm(AsePart& part) {
    if (!tokens_.expect(kOpen)) return false;
    char16_t text[kTokenUnits];
    float xyz[3], value = 0.0f;
    while (tokens_.nextInBlock()) {
      const int32_t keyword = tokens_.keyword();
      switch (keyword) {
        case kClose: return true;
        case kNodeName:
          if (!tokens_.readText(text, kTokenUnits)) return false;
          break;
        case kTmRow0:
        case kTmRow1:
        case kTmRow2:
        case kTmRow3: {
          const int row = keyword - kTmRow0;
          // Row 0 resets the whole matrix to identity, so it has to come before the others or it
          // would wipe them. Rows supply three values each, which leaves the fourth column at 0,
          // 0, 0, 1.
          if (row == 0) {
            for (int r = 0; r < 4; ++r) {
              for (int c = 0; c < 4; ++c) part.nodeMatrix[r][c] = r == c ? 1.0f : 0.0f;
            }
          }
          if (!tokens_.readVector3(xyz)) return false;
          for (int c = 0; c < 3; ++c) part.nodeMatrix[row][c] = xyz[c];
          break;
        }
        // Read for their length alone; the matrix is taken from the four rows, not put together
        // from these pieces.
        case kInheritPos:
        case kInheritRot:
        case kInheritScl:
        case kTmPos:
        case kTmRotAxis:
        case kTmScale:
        case kTmScaleAxis:
          if (!tokens_.readVector3(xyz)) return false;
          break;
        case kTmRotAngle:
        case kTmScaleAxisAng:
          if (!tokens_.readFloat(&value)) return false;
          break;
        default: return false;
      }
    }
    return false;
  }

  bool readMesh(AsePart& part) {
    if (!tokens_.expect(kOpen)) return false;
    int32_t value = 0;
    while (tokens_.nextInBlock()) {
      switch (tokens_.keyword()) {
        case kClose: return true;
        // The declared counts are not kept. The lists grow item by item, so a wrong count in the
        // file cannot size an array.
        case kTimeValue:
        case kMeshNumVertex:
        case kMeshNumFaces:
        case kMeshNumTVertex:
        case kMeshNumTVFaces:
        case kMeshNumCVertex:
          if (!tokens_.readInt(&value)) return false;
          break;
        // One reader serves all five lists, since the item's own keyword decides where it is
        // stored.
        case kMeshVertexList:
        case kMeshFaceList:
        case kMeshTVertList:
        case kMeshTFaceList:
        case kMeshNormals:
          if (!readList(part)) return false;
          break;
        default: return false;
      }
    }
    return false;
  }

  // One of the five lists; its items are read leniently and always appended.
  bool readList(AsePart& part) {
    if (!tokens_.expect(kOpen)) return false;
    while (tokens_.nextInBlock()) {
      switch (tokens_.keyword()) {
        case kClose: return true;
        case kMeshVertex: readPoint(part.positions); break;
        case kMeshTVert: readPoint(part.textureVertices); break;
        case kMeshFace: readFace(part); break;
        case kMeshTFace: readTextureFace(part); break;
        case kMeshFaceNormal: readFaceNormal(part); break;
        default: return false;
      }
    }
    return false;
  }

  // Adds exactly three floats whatever was read, so point n always starts at 3 * n. With "1.0 2.0"
  // and then the next item's "*", the third read puts the "*" back and z is stored as 0. The
  // written index is ignored; order in the file decides.
  void readPoint(core::GrowArray<float>& list) {
    int32_t index = 0;
    float xyz[3] = {0.0f, 0.0f, 0.0f};
    tokens_.readInt(&index);
    for (float& v : xyz) tokens_.readNumber(&v);
    for (float v : xyz) core::appendToArray(list, v);
  }

  void readFace(AsePart& part) {
    int32_t index = 0, edge = 0, material = -1;
    // Corners start at -1, so one that cannot be read stays invalid and buildAsePart skips the
    // face.
    AsePart::Face face{{-1, -1, -1}};
    bool ok = tokens_.readInt(&index) && tokens_.expect(kColon);
    static const char16_t* const kCorners[3] = {u"A", u"B", u"C"};
    for (int k = 0; k < 3; ++k) {
      // The read stands left of && on purpose: it must run even when ok is already false, or the
      // remaining tokens of the face would be left unread.
      ok = tokens_.expectWord(kCorners[k]) && ok;
      ok = tokens_.expect(kColon) && ok;
      ok = tokens_.readInt(&face.corner[k]) && ok;
    }
    static const char16_t* const kEdges[3] = {u"AB", u"BC", u"CA"};
    // The edge flags are read to get past them and are not stored.
    for (const char16_t* e : kEdges) {
      ok = tokens_.expectWord(e) && ok;
      ok = tokens_.expect(kColon) && ok;
      ok = tokens_.readInt(&edge) && ok;
    }
    ok = tokens_.expect(kStar) && ok;
    ok = tokens_.expect(kMeshSmoothing) && ok;
    // One integer, then whatever stands before the next "*" ("1,2", or nothing).
    ok = tokens_.readInt(&edge) && ok;
    while (tokens_.next()) {
      // This takes the "*" in front of MESH_MTLID. For "1,2" readInt takes the 1, the loop passes
      // over the comma and the 2, and stops here with the keyword next.
      if (tokens_.keyword() == kStar) break;
      if (tokens_.keyword() == kClose) {
        // The list ended inside the face; readList must still see this "}" to finish normally.
        tokens_.putBack();
        ok = false;
        break;
      }
    }
    ok = tokens_.expect(kMeshMtlId) && ok;
    int32_t id = -1;
    // The material id counts only if the whole face was read well.
    if (tokens_.readInt(&id) && ok) material = id;
    // Tested before the append, so count is 0 just for the part's first face: one texture serves
    // the whole part.
    if (part.faces.count == 0 && material >= 0 && mesh_.textures.count > 0) {
      // The remainder keeps any id inside the list: material 5 with 3 textures gives 5 % 3 = 2.
      // The count test above also prevents a division by zero.
      part.texture = mesh_.textures.items[static_cast<uint32_t>(material) % mesh_.textures.count];
    }
    // A damaged face is added too. buildAsePart pairs faces, texture faces and normals by
    // position, and leaving one out would shift all later ones.
    core::appendToArray(part.faces, face);
  }

  void readTextureFace(AsePart& part) {
    int32_t index = 0;
    // Corners left at -1 later give the texture coordinates (0, 0).
    AsePart::Face face{{-1, -1, -1}};
    tokens_.readInt(&index);
    for (int32_t& c : face.corner) tokens_.readInt(&c);
    core::appendToArray(part.textureFaces, face);
  }

  void readFaceNormal(AsePart& part) {
    int32_t index = 0;
    float faceNormal[3];
    // Zeroed, so a corner whose normal is missing keeps (0, 0, 0).
    AsePart::Normals normals{};
    tokens_.readInt(&index);
    tokens_.readVector3(faceNormal);
    for (auto& n : normals.normal) {
      // Normals are stored by their order within the record, not by the vertex number that
      // follows, so the third one belongs to the face's third corner.
      if (!tokens_.expect(kStar) || !tokens_.expect(kMeshVertexNormal)) continue;
      tokens_.readInt(&index);
      for (float& v : n) tokens_.readNumber(&v);
    }
    core::appendToArray(part.faceNormals, normals);
  }

  AseMesh& mesh_;
  AseTokens tokens_;
  const ReplaceList* replaces_;
};

}  // namespace

AsePart::~AsePart() {
  delete[] vertices;
  delete[] indices;
}

// Run at both ends of buildAsePart: once the vertices exist, or once the part is refused, the raw
// lists have no further use.
void AsePart::freeReadingLists() {
  core::freeArrayStorage(positions);
  core::freeArrayStorage(faces);
  core::freeArrayStorage(textureVertices);
  core::freeArrayStorage(textureFaces);
  core::freeArrayStorage(faceNormals);
}

// Indices from the file are checked before they index anything: a face
// naming a missing position is skipped, a missing texture face or normal
// record gives (0, 0) or a zero normal, each noted once per part. A part
// whose vertices 16-bit indices cannot reach is not built.
void buildAsePart(AsePart& part) {
  // 65535 vertices are 21845 whole triangles with indices 0 to 65534; one more triangle makes
  // 65538 and the part is refused.
  constexpr uint32_t kMaxVertices = 65535;
  // The list counts floats, three to a position.
  const uint32_t positionCount = part.positions.count / 3;
  // From the file's z-up frame into y-up.
  float* p = part.positions.items;
  for (uint32_t i = 0; i < positionCount; ++i) {
    // Swaps y and z in place: (1, 2, 3) becomes (1, 3, 2). Running it twice over the same list
    // would undo it.
    const float y = p[3 * i + 1];
    p[3 * i + 1] = p[3 * i + 2];
    p[3 * i + 2] = y;
    // The box covers all positions read, including those that no face uses.
    for (int a = 0; a < 3; ++a) {
      if (p[3 * i + a] < part.box.min[a]) part.box.min[a] = p[3 * i + a];
      if (p[3 * i + a] > part.box.max[a]) part.box.max[a] = p[3 * i + a];
    }
  }
  part.box.tag = 0;

  const uint32_t faceCount = part.faces.count;
  uint32_t usable = 0;
  bool missingPosition = false, missingUv = false, missingNormal = false;
  for (uint32_t f = 0; f < faceCount; ++f) {
    bool ok = true;
    // The sign is tested before the cast, because -1 as uint32_t would be a huge number. The same
    // test is repeated in the building loop and must stay identical, since this count sizes the
    // arrays.
    for (int32_t c : part.faces.items[f].corner) ok = ok && c >= 0 && static_cast<uint32_t>(c) < positionCount;
    if (ok) ++usable;
    else missingPosition = true;
  }
  if (missingPosition) core::gLog().logWrite(u"ase: faces naming missing positions skipped");
  // Multiplied in 64 bits so that a very large face count cannot wrap around and pass the test.
  if (static_cast<uint64_t>(usable) * 3 > kMaxVertices) {
    core::gLog().logWrite(u"ase: part of %lu vertices not built (16-bit indices)", usable * 3);
    part.box = AsePart().box;  // draws nothing, so it has no box either
    part.freeReadingLists();
    return;
  }

  // Frees the result of an earlier build; deleting null is harmless on the first one.
  delete[] part.vertices;
  delete[] part.indices;
  part.vertices = usable ? new EntityVertex[usable * 3] : nullptr;
  part.indices = usable ? new uint16_t[usable * 3] : nullptr;
  const uint32_t uvCount = part.textureVertices.count / 3;
  // Swapping two axes mirrors the part and so turns the winding of its triangles around; taking
  // the corners in the order a, c, b turns it back.
  static constexpr int kOrder[3] = {0, 2, 1};  // corners a, c, b
  uint32_t out = 0;
  for (uint32_t f = 0; f < faceCount; ++f) {
    const AsePart::Face& face = part.faces.items[f];
    bool ok = true;
    for (int32_t c : face.corner) ok = ok && c >= 0 && static_cast<uint32_t>(c) < positionCount;
    if (!ok) continue;
    // Looked up with the face's number in the file, not with the number of faces kept, so skipped
    // faces do not shift the pairing.
    const AsePart::Face* uvFace = f < part.textureFaces.count ? &part.textureFaces.items[f] : nullptr;
    const AsePart::Normals* normals = f < part.faceNormals.count ? &part.faceNormals.items[f] : nullptr;
    if (!normals) missingNormal = true;
    for (int k : kOrder) {
      // Corners are not shared between faces, since normal and texture coordinates belong to a
      // corner of one face. A kept face therefore adds three vertices, and the indices simply
      // count 0, 1, 2 and on.
      EntityVertex& v = part.vertices[out];
      const float* position = &p[3 * face.corner[k]];
      v.x = position[0];
      v.y = position[1];
      v.z = position[2];
      v.nx = normals ? normals->normal[k][0] : 0.0f;
      v.ny = normals ? normals->normal[k][1] : 0.0f;
      v.nz = normals ? normals->normal[k][2] : 0.0f;
      const int32_t t = uvFace ? uvFace->corner[k] : -1;
      if (t >= 0 && static_cast<uint32_t>(t) < uvCount) {
        // Texture vertices also take three floats each, of which the first two are used.
        v.u = part.textureVertices.items[3 * t];
        v.v = part.textureVertices.items[3 * t + 1];
      } else {
        v.u = v.v = 0.0f;
        missingUv = true;
      }
      part.indices[out] = static_cast<uint16_t>(out);
      ++out;
    }
  }
  if (missingUv) core::gLog().logWrite(u"ase: faces without texture coordinates get (0, 0)");
  if (missingNormal) core::gLog().logWrite(u"ase: faces without normals get a zero normal");
  part.vertexCount = part.indexCount = out;
  part.built = true;
  part.freeReadingLists();
}

// The keyword table must be set before the first token is read. The mesh is not emptied here, so
// what is read is added to its present content.
void readAseStream(AseMesh& mesh, core::TextStream& stream, const ReplaceList* replaces) {
  stream.beginTokens(kAseKeywords, sizeof kAseKeywords / sizeof kAseKeywords[0]);
  AseReader(mesh, stream, replaces).read();
}

// True means that the file could be opened and was read through, not that every block in it was
// complete. The unnamed parameters have no effect on this kind of model.
bool parseAseFile(AseMesh& mesh, const core::DataFileRef* file, uint8_t*, const ReplaceList* replaces, uint16_t,
                  uint16_t, bool, bool) {
  if (!file || file->source == core::kDataFileMissing) return false;
  core::FileStream* opened = core::gGameFileSystem().openMeshFile(file->name, false, true, true);
  if (!opened) return false;
  // The cast is unchecked and relies on openMeshFile giving a TextStream for these arguments.
  auto* stream = static_cast<core::TextStream*>(opened);
  readAseStream(mesh, *stream, replaces);
  stream->closeFileStream();
  return true;
}

AseMesh::~AseMesh() { clearAseMesh(); }

void AseMesh::clearAseMesh() {
  for (uint32_t i = 0; i < parts.count; ++i) {
    AsePart* part = parts.items[i];
    // Must come before the delete, because the handle lives in the part. A handle of -1 means that
    // no renderer mesh was made.
    if (part && part->mesh != -1 && gRenderer) gRenderer->releaseMesh(&part->mesh);
    delete part;
  }
  core::freeArrayStorage(parts);
  // Gives back one texture reference for each one taken in addBitmap.
  for (uint32_t i = 0; i < textures.count; ++i) releaseTexture(&textures.items[i]);
  core::freeArrayStorage(textures);
  textureNames.clear();
}

AseModel::~AseModel() { releaseModel(); }

// The output pointers are not written, and the result is true even if the file cannot be opened,
// so callers must not take it to mean that data is there.
bool AseModel::loadMeshData(const core::DataFileRef* file, uint32_t*, EntityVertex**, uint32_t*, uint16_t**, float*) {
  // Read and discarded: nothing asks this kind for raw mesh data.
  AseMesh scratch;
  parseAseFile(scratch, file, nullptr, nullptr, 0, 0, false, false);
  return true;
}

bool AseModel::loadModel(const core::DataFileRef* file, uint8_t* blended, const ReplaceList* replaces, uint16_t valueB,
                         uint16_t valueA, bool animated, bool player) {
  return parseAseFile(mesh_, file, blended, replaces, valueB, valueA, animated, player);
}

// Like the other slot methods, it checks the slot before indexing. The slots only hold settings
// here: drawModel does not read them, so the clock does not change what is drawn.
bool AseModel::setAnimationClock(int32_t slot, float clock) {
  if (!isAnimationSlot(slot)) return false;
  slots_[slot].clock = clock;
  return true;
}

void AseModel::setAnimationFile(int32_t slot, const char16_t* fileName) {
  if (!isAnimationSlot(slot)) return;
  // A null name is stored as an empty text, which hasAnimation reports as no animation.
  core::copyText(slots_[slot].file, kAnimationFileUnits, fileName ? fileName : u"");
}

// Points at the slot's first marker, to be indexed by event id below kAnimationEventCount; null
// for an invalid slot.
AnimationMarker* AseModel::animationSlotRecord(int32_t slot) {
  return isAnimationSlot(slot) ? slots_[slot].markers : nullptr;
}

void AseModel::setAnimationMarker(int32_t slot, int32_t eventId, float fraction) {
  if (!isAnimationSlot(slot) || eventId < 0 || eventId >= kAnimationEventCount) return;
  slots_[slot].markers[eventId].fraction = fraction;
}

void AseModel::setAnimationLoop(int32_t slot, bool loop) {
  if (isAnimationSlot(slot)) slots_[slot].loop = loop ? 1 : 0;
}

float AseModel::animationMoveDistance(int32_t slot) { return isAnimationSlot(slot) ? slots_[slot].moveDistance : 0.0f; }

float AseModel::animationDuration(int32_t slot) { return isAnimationSlot(slot) ? slots_[slot].duration : 0.0f; }

bool AseModel::hasAnimation(int32_t slot) { return isAnimationSlot(slot) && slots_[slot].file[0] != 0; }

bool AseModel::drawModel(const float* worldMatrix, const float* sceneColour, const float* unitColour,
                         TextureHandle textureOverride, int32_t, int32_t, bool update) {
  RendererBase* r = gRenderer;
  // Having no renderer counts as success with nothing drawn.
  if (!r) return true;
  const bool showBoxes = core::gConfig().getConfigInt(cfg::kShowBoundingBox) != 0;
  for (uint32_t i = 0; i < mesh_.parts.count; ++i) {
    AsePart& part = *mesh_.parts.items[i];
    if (part.vertexCount == 0) continue;  // never built: nothing to draw
    if (update) {
      // A handle of -1 marks the first update, the one that creates the mesh and also fills its
      // indices. Later updates copy the vertices again but leave the indices, which do not change
      // after the build.
      const bool first = part.mesh == -1;
      if (first) r->createMesh(&part.mesh, 0, part.vertexCount, part.indexCount, true, false, 0);
      if (part.mesh != -1) {
        if (VertexBatchWriter* writer = r->lockMesh(0, part.mesh, part.vertexCount, first, 0)) {
          if (writer->vertexWrite) {
            std::memcpy(writer->vertexWrite, part.vertices, part.vertexCount * sizeof(EntityVertex));
            // Tells the writer how much was copied; it has to be set before unlockMesh.
            writer->pendingVertices = part.vertexCount;
          }
          if (first && writer->indexWrite) {
            std::memcpy(writer->indexWrite, part.indices, part.indexCount * sizeof(uint16_t));
            writer->pendingIndices = part.indexCount;
          }
          r->unlockMesh(writer);
        }
      }
    }
    // -1 means no override, so the part's own texture is used.
    const TextureHandle texture = textureOverride != -1 ? textureOverride : part.texture;
    TextureRecord* record = textureAt(texture);
    const int32_t alpha = record ? textureAlphaMode(record) : 1;
    const uint32_t triangles = part.indexCount / 3;
    if ((alpha == 3 || alpha == 4) && r->cullMode != 2) {
      // Both sides of see-through surfaces: the far side first.
      const int32_t cull = r->cullMode;
      // Mode 0 becomes 1 and mode 1 becomes 0 for the first pass. The saved mode must be restored
      // before the second draw, which shows the near side over the far one.
      r->setCullMode(cull == 0 ? 1 : 0);
      r->drawMesh(part.mesh, part.vertexCount, 0, triangles, texture, worldMatrix, sceneColour, unitColour);
      r->setCullMode(cull);
    }
    r->drawMesh(part.mesh, part.vertexCount, 0, triangles, texture, worldMatrix, sceneColour, unitColour);
    if (showBoxes) {
      static const float kYellow[4] = {1.0f, 1.0f, 0.0f, 1.0f};
      r->drawBox(part.box.min, part.box.max, kYellow, worldMatrix, 0.0f);
    }
  }
  return true;
}

bool AseModel::collectBoneBoxes(const float* worldMatrix, ExtentBoxList* list, BoneBoxList* boneBoxes) {
  // This kind has no bones, so a given bone list is emptied even when no extent list is wanted.
  if (boneBoxes) boneBoxes->count = 0;
  if (!list) return true;
  emptyExtentBoxList(*list);
  core::Matrix m;
  std::memcpy(m.m, worldMatrix, sizeof m.m);
  for (uint32_t i = 0; i < mesh_.parts.count; ++i) {
    const AsePart& part = *mesh_.parts.items[i];
    core::BoundingBox b{{part.box.min[0], part.box.min[1], part.box.min[2]},
                        {part.box.max[0], part.box.max[1], part.box.max[2]}};
    // Must be tested before the transform: a box with min above max holds no points, and
    // transforming its corners could make it look like a real one.
    if (b.min.x > b.max.x || b.min.y > b.max.y || b.min.z > b.max.z) continue;  // an empty part
    core::transformBox(b, m);
    ExtentBox box{{b.min.x, b.min.y, b.min.z}, {b.max.x, b.max.y, b.max.z}, 0};
    appendExtentBox(*list, box);
  }
  return true;
}

// False means that the model has no textures and rgba, if given, is opaque black. With a texture
// whose record is missing the colour is the same black, but the result is true.
bool AseModel::materialColor(float* rgba) {
  if (mesh_.textures.count == 0) {
    if (rgba) {
      rgba[0] = rgba[1] = rgba[2] = 0.0f;
      rgba[3] = 1.0f;
    }
    return false;
  }
  TextureRecord* record = textureAt(mesh_.textures.items[0]);
  static const float kBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  const float* colour = record ? textureAverageColor(record) : kBlack;
  if (rgba) std::memcpy(rgba, colour, 4 * sizeof(float));
  return true;
}

void AseModel::firstMaterialTexture(TextureHandle* out) {
  // Gives kNoTexture for a model without textures, so the caller's variable is set in both cases.
  if (out) *out = mesh_.textures.count ? mesh_.textures.items[0] : kNoTexture;
}

// The span views the static table, so it stays valid for the whole run and needs no copy.
std::span<const core::KeywordEntry> aseFileKeywords() { return kAseKeywords; }

}  // namespace render
