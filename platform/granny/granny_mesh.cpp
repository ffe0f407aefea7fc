// Mesh bindings, vertex copies and linear blend skinning.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "platform/granny/granny_internal.h"

namespace platform::granny {

// Prepares mesh data for drawing, either by plain copies or by skinning on the CPU. A mesh binding
// translates the mesh's own bone numbers into skeleton bone numbers. The deformer then uses that
// table to pick matrices from a world pose's composite array and blends each vertex by its
// weights. Vertex formats are recognised by the address of the two definitions here, not by their
// contents.
const granny_data_type_definition GrannyPNT332VertexType[1] = {{"PNT332", int32_t(sizeof(granny_pnt332_vertex))}};
// The stored format of mesh vertices, and the only input a deformer takes. Pass this array itself,
// since a copy with equal fields would not be recognised.
const granny_data_type_definition GrannyPWNT3432VertexType[1] = {{"PWNT3432", int32_t(sizeof(granny_pwnt3432_vertex))}};

namespace {
bool sameName(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
  // The loop stops when either name ends, so the names match only if both ended together: "Hand"
  // against "Hand1" compares a terminator with '1' and fails.
  return *a == *b;
}
}  // namespace

// Matches by name against the target skeleton alone; the source skeleton is not used. The caller
// frees the result.
granny_mesh_binding* GrannyNewMeshBinding(const granny_mesh* mesh, const granny_skeleton*, const granny_skeleton* to) {
  if (!mesh || !to) return nullptr;
  auto* b = new granny_mesh_binding;
  // Bindings start at bone 0 and stay there if no name matches, so each entry is a usable index as
  // long as the skeleton has bones.
  b->toBone.resize(size_t(mesh->BoneBindingCount), 0);
  for (int i = 0; i < mesh->BoneBindingCount; ++i)
    for (int k = 0; k < to->BoneCount; ++k)
      if (sameName(mesh->BoneBindings[i].BoneName, to->Bones[k].Name)) {
        b->toBone[size_t(i)] = k;
        break;
      }
  return b;
}

void GrannyFreeMeshBinding(granny_mesh_binding* binding) { delete binding; }

// The table belongs to the binding and has one entry per mesh bone binding. A mesh without any
// gives null.
const granny_int32* GrannyGetMeshBindingToBoneIndices(const granny_mesh_binding* binding) {
  return binding && !binding->toBone.empty() ? binding->toBone.data() : nullptr;
}

// Rigid: every vertex wholly on the mesh's first bone binding, so that the
// binding's first bone's matrix places the whole mesh.
bool GrannyMeshIsRigid(const granny_mesh* mesh) {
  if (!mesh) return false;
  for (int i = 0; i < mesh->VertexCount; ++i) {
    const granny_pwnt3432_vertex& v = mesh->Vertices[i];
    // One vertex on another bone, or with less than full weight in its first slot, settles the
    // answer. A mesh with no vertices counts as rigid.
    if (v.BoneIndices[0] != 0 || v.BoneWeights[0] < 1.0f) return false;
  }
  return true;
}

const granny_data_type_definition* GrannyGetMeshVertexType(const granny_mesh* mesh) {
  return mesh ? GrannyPWNT3432VertexType : nullptr;
}

// Supports a single pair of formats and two deformation types; anything else returns null, which
// callers must check.
granny_mesh_deformer* GrannyNewMeshDeformer(const granny_data_type_definition* inputType,
                                            const granny_data_type_definition* outputType,
                                            granny_deformation_type type) {
  if (inputType != GrannyPWNT3432VertexType || outputType != GrannyPNT332VertexType) return nullptr;
  if (type != GrannyDeformPosition && type != GrannyDeformPositionNormal) return nullptr;
  auto* d = new granny_mesh_deformer;
  d->normals = type == GrannyDeformPositionNormal;
  return d;
}

void GrannyFreeMeshDeformer(granny_mesh_deformer* deformer) { delete deformer; }

// Expects the index table from the mesh binding and composite matrices of 16 floats each. The
// destination must have room for vertexCount vertices.
void GrannyDeformVertices(const granny_mesh_deformer* deformer, const granny_int32* matrixIndices,
                          const float* matrixBuffer4x4, granny_int32 vertexCount, const void* sourceVertices,
                          void* destVertices) {
  if (!deformer || !matrixIndices || !matrixBuffer4x4 || !sourceVertices || !destVertices) return;
  const auto* src = static_cast<const granny_pwnt3432_vertex*>(sourceVertices);
  auto* dst = static_cast<granny_pnt332_vertex*>(destVertices);
  for (int i = 0; i < vertexCount; ++i) {
    const granny_pwnt3432_vertex& v = src[i];
    float p[3] = {0, 0, 0}, n[3] = {0, 0, 0};
    for (int k = 0; k < 4; ++k) {
      const float w = v.BoneWeights[k];
      // Skipping empty slots also means their bone index is never looked up.
      if (w <= 0.0f) continue;
      // Two lookups: a vertex bone index of 2 reads matrixIndices[2], and if that is 7 the matrix
      // starts at float 112.
      const float* m = matrixBuffer4x4 + size_t(matrixIndices[v.BoneIndices[k]]) * 16;
      // The sum is not divided by the total weight, so weights should add up to 1. Two bones at
      // 0.5 that move x by 2 and 4 shift the vertex by 3.
      p[0] += w * (v.Position[0] * m[0] + v.Position[1] * m[4] + v.Position[2] * m[8] + m[12]);
      p[1] += w * (v.Position[0] * m[1] + v.Position[1] * m[5] + v.Position[2] * m[9] + m[13]);
      p[2] += w * (v.Position[0] * m[2] + v.Position[1] * m[6] + v.Position[2] * m[10] + m[14]);
      if (deformer->normals) {
        // Normals are directions, so the translation in m[12] to m[14] is left out.
        n[0] += w * (v.Normal[0] * m[0] + v.Normal[1] * m[4] + v.Normal[2] * m[8]);
        n[1] += w * (v.Normal[0] * m[1] + v.Normal[1] * m[5] + v.Normal[2] * m[9]);
        n[2] += w * (v.Normal[0] * m[2] + v.Normal[1] * m[6] + v.Normal[2] * m[10]);
      }
    }
    granny_pnt332_vertex& out = dst[i];
    std::memcpy(out.Position, p, 12);
    if (deformer->normals) {
      // Blending and scaling change the length, so the normal is made unit length again. One that
      // cancels to nothing becomes zero instead of dividing by zero.
      const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
      for (int c = 0; c < 3; ++c) out.Normal[c] = len > 0 ? n[c] / len : 0.0f;
    } else {
      // Position-only deformation passes the source normal through unrotated.
      std::memcpy(out.Normal, v.Normal, 12);
    }
    std::memcpy(out.UV, v.UV, 8);
  }
}

granny_int32 GrannyGetMeshVertexCount(const granny_mesh* mesh) { return mesh ? mesh->VertexCount : 0; }
granny_int32 GrannyGetMeshIndexCount(const granny_mesh* mesh) { return mesh ? mesh->IndexCount : 0; }
const void* GrannyGetMeshVertices(const granny_mesh* mesh) { return mesh ? mesh->Vertices : nullptr; }

// Writes VertexCount vertices in the requested format, so dest must be sized for it. An unknown
// format writes nothing.
void GrannyCopyMeshVertices(const granny_mesh* mesh, const granny_data_type_definition* type, void* dest) {
  if (!mesh || !dest) return;
  if (type == GrannyPWNT3432VertexType) {
    std::memcpy(dest, mesh->Vertices, size_t(mesh->VertexCount) * sizeof(granny_pwnt3432_vertex));
    return;
  }
  if (type != GrannyPNT332VertexType) return;
  auto* out = static_cast<granny_pnt332_vertex*>(dest);
  for (int i = 0; i < mesh->VertexCount; ++i) {
    // The narrower format drops bone weights and indices, so fields are copied one by one.
    std::memcpy(out[i].Position, mesh->Vertices[i].Position, 12);
    std::memcpy(out[i].Normal, mesh->Vertices[i].Normal, 12);
    std::memcpy(out[i].UV, mesh->Vertices[i].UV, 8);
  }
}

// Indices are stored with 16 bits, so a width of 2 is a straight copy and 4 widens each value.
// Other widths leave dest untouched.
void GrannyCopyMeshIndices(const granny_mesh* mesh, granny_int32 bytesPerIndex, void* dest) {
  if (!mesh || !dest) return;
  if (bytesPerIndex == 2) {
    std::memcpy(dest, mesh->Indices, size_t(mesh->IndexCount) * 2);
  } else if (bytesPerIndex == 4) {
    auto* out = static_cast<uint32_t*>(dest);
    for (int i = 0; i < mesh->IndexCount; ++i) out[i] = mesh->Indices[i];
  }
}

granny_int32 GrannyGetMeshTriangleGroupCount(const granny_mesh* mesh) { return mesh ? mesh->TriangleGroupCount : 0; }
const granny_tri_material_group* GrannyGetMeshTriangleGroups(const granny_mesh* mesh) {
  return mesh ? mesh->TriangleGroups : nullptr;
}

// Only the diffuse colour texture can be asked for; other types give null.
const granny_texture* GrannyGetMaterialTextureByType(const granny_material* material,
                                                     granny_material_texture_type type) {
  if (!material || type != GrannyDiffuseColorTexture) return nullptr;
  return material->DiffuseColor;
}

}  // namespace platform::granny
