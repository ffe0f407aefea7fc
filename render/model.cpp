/*
 * Turns names and file names into the small ids the model code works with, and makes the models
 * themselves. Three fixed tables give slots, events and bones their names; searches by name
 * compare without regard to case, and their position or stored id is the result. A file name is
 * reduced to a model kind, and the animation system builds an object of that kind, which its
 * caller later ends through deleteModel. The base class and the empty model supply the behaviour
 * that needs no mesh.
 */
#include "render/model.h"

#include <new>

#include "core/text_helpers.h"
#include "render/ase_model.h"
#include "render/extent_box.h"
#include "render/granny_model.h"
#include "render/ik_model.h"
#include "render/renderer_base.h"

namespace render {

namespace {

struct SlotNames {
  const char16_t* display;
  const char16_t* keyword;
};

// The row index is the slot id, so the order must not change. A missing row would leave null
// pointers here, and the keyword search reads all 37.
constexpr SlotNames kSlotNames[kAnimationSlotCount] = {
    {u"Idle", u"idle"},
    {u"Walk", u"walk"},
    {u"Run", u"run"},
    {u"Attack", u"attack"},
    {u"Death", u"death"},
    {u"Howl", u"howl"},
    {u"Throw", u"throw"},
    {u"Bash", u"bash"},
    {u"Parry", u"parry"},
    {u"Sword Idle", u"swordidle"},
    {u"Sword Walk", u"swordwalk"},
    {u"Sword Run", u"swordrun"},
    {u"Sword Attack", u"swordattack"},
    {u"Sword Death", u"sworddeath"},
    {u"Sword Howl", u"swordhowl"},
    {u"Sword Bash", u"swordbash"},
    {u"Sword Parry", u"swordparry"},
    {u"Bow Idle", u"bowidle"},
    {u"Bow Walk", u"bowwalk"},
    {u"Bow Run", u"bowrun"},
    {u"Bow Attack", u"bowattack"},
    {u"Bow Death", u"bowdeath"},
    {u"Bow Howl", u"bowhowl"},
    {u"Crossbow Idle", u"crossbowidle"},
    {u"Crossbow Walk", u"crossbowwalk"},
    {u"Crossbow Run", u"crossbowrun"},
    {u"Crossbow Attack", u"crossbowattack"},
    {u"Crossbow Death", u"crossbowdeath"},
    {u"Crossbow Howl", u"crossbowhowl"},
    {u"SwordShield Idle", u"swordshieldidle"},
    {u"SwordShield Walk", u"swordshieldWalk"},
    {u"SwordShield Run", u"swordshieldRun"},
    {u"SwordShield Attack", u"swordshieldAttack"},
    {u"SwordShield Death", u"swordshieldDeath"},
    {u"SwordShield Howl", u"swordshieldHowl"},
    {u"SwordShield Bash", u"swordshieldBash"},
    {u"SwordShield Parry", u"swordshieldParry"},
};

constexpr const char16_t* kBaseAnimationNames[10] = {u"Error!", u"Idle", u"Walk",  u"Run",  u"Attack",
                                                     u"Death",  u"Howl", u"Throw", u"Bash", u"Parry"};

// Ten names for eleven markers per slot: event 10 can be set by number but never found by name.
constexpr const char16_t* kEventNames[10] = {u"leftFootDown", u"rightFootDown", u"blockStart",    u"attackStart",
                                             u"attackSwing",  u"attackHit",     u"recoveryStart", u"growl",
                                             u"growl2",       u"howl"};

struct BoneRow {
  const char* name;
  int32_t id;
};

// Searches take the first match by name or by stored id, not by position; id 0 sits in row 1.
// Looking up "BoneError" by name gives -1, the same result as a miss.
constexpr BoneRow kBoneTable[kBoneTableSize] = {
    {"BoneError", -1},        {"bip01 Pelvis", 0},
    {"bip01 Spine", 1},       {"bip01 L Thigh", 2},
    {"bip01 L Calf", 3},      {"bip01 L Foot", 4},
    {"bip01 L Toe0", 5},      {"bip01 R Thigh", 6},
    {"bip01 R Calf", 7},      {"bip01 R Foot", 8},
    {"bip01 R Toe0", 9},      {"bip01 Neck", 10},
    {"bip01 Head", 11},       {"bip01 L Clavicle", 12},
    {"bip01 L UpperArm", 13}, {"bip01 L Forearm", 14},
    {"bip01 L Hand", 15},     {"bip01 L Finger0", 16},
    {"bip01 R Clavicle", 17}, {"bip01 R UpperArm", 18},
    {"bip01 R Forearm", 19},  {"bip01 R Hand", 20},
    {"bip01 R Finger0", 21},  {"bip01 R Finger1", 22},
    {"bip01 R Finger2", 23},  {"flame", 24},
    {"handle", 25},           {"candle", 26},
    {"handgrip", 27},         {"backgrip", 28},
    {"spewzone", 29},         {"Bip01 Spine2", 30},
    {"Bip01 Spine1", 31},     {"palm", 32},
    {"amulet", 33},           {"helm", 34},
    {"shield", 35},
};

char foldNarrow(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

bool equalNarrowNoCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b) {
    if (foldNarrow(*a) != foldNarrow(*b)) return false;
  }
  // At least one string has ended here, so equality means both have: "palm" against "palms"
  // compares 0 with 's' and fails.
  return *a == *b;
}

char16_t foldWide(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

bool endsWithNoCase(const char16_t* text, const char16_t* tail) {
  const size_t n = core::textLength(text), m = core::textLength(tail);
  // Both lengths are unsigned, so without this test n - m would wrap for a text shorter than the
  // tail and the loop would read outside it.
  if (n < m) return false;
  for (size_t i = 0; i < m; ++i) {
    if (foldWide(text[n - m + i]) != foldWide(tail[i])) return false;
  }
  return true;
}

// Case matters here, unlike in endsWithNoCase. Writing the bound as i + m <= n avoids a
// subtraction that would wrap when the part is longer than the text.
bool contains(const char16_t* text, const char16_t* part) {
  const size_t n = core::textLength(text), m = core::textLength(part);
  for (size_t i = 0; i + m <= n; ++i) {
    size_t k = 0;
    while (k < m && text[i + k] == part[k]) ++k;
    if (k == m) return true;
  }
  return false;
}

// Row vector times matrix, with the translation in m[12] to m[14], scaled by w. The point is
// copied first so that out may be the same array as p.
void transformPoint4(const float* p, const float* m, float* out) {
  const float x = p[0], y = p[1], z = p[2], w = p[3];
  for (int c = 0; c < 4; ++c) out[c] = x * m[c] + y * m[4 + c] + z * m[8 + c] + w * m[12 + c];
}

}  // namespace

const char16_t* animationSlotName(int32_t slot) {
  if (slot == -1) return u"Error!";
  if (!isAnimationSlot(slot)) return u"undecoded animation";
  return kSlotNames[slot].display;
}

const char16_t* animationName(int32_t id) {
  return id >= 0 && id < 10 ? kBaseAnimationNames[id] : u"undecoded animation";
}

const char16_t* animationSlotKeyword(int32_t slot) {
  return isAnimationSlot(slot) ? kSlotNames[slot].keyword : nullptr;
}

int32_t animationSlotFromKeyword(const char16_t* word) {
  if (!word) return -1;
  for (int32_t s = 0; s < kAnimationSlotCount; ++s) {
    if (core::equalNoCase(word, kSlotNames[s].keyword)) return s;
  }
  return -1;
}

const char16_t* animationEventName(int32_t id) { return id >= 0 && id < 10 ? kEventNames[id] : nullptr; }

int32_t animationEventFromName(const char16_t* name) {
  if (!name) return -1;
  for (int32_t e = 0; e < 10; ++e) {
    if (core::equalNoCase(name, kEventNames[e])) return e;
  }
  return -1;
}

int32_t boneIdFromName(const char16_t* name) {
  if (!name) return -1;
  char narrow[128];
  core::wideToNarrow(narrow, name, sizeof narrow);
  for (const BoneRow& row : kBoneTable) {
    if (equalNarrowNoCase(narrow, row.name)) return row.id;
  }
  return -1;
}

const char* boneNameById(int32_t boneId) {
  for (const BoneRow& row : kBoneTable) {
    if (row.id == boneId) return row.name;
  }
  return nullptr;
}

// Corner 5 is binary 101: maximum x, minimum y, maximum z.
void setBoxCorners(BoneBoxDef& box, const float* minPoint, const float* maxPoint) {
  for (int i = 0; i < 8; ++i) {
    box.corners[i][0] = (i & 1) ? maxPoint[0] : minPoint[0];
    box.corners[i][1] = (i & 2) ? maxPoint[1] : minPoint[1];
    box.corners[i][2] = (i & 4) ? maxPoint[2] : minPoint[2];
  }
}

void drawDebugBox(const BoneBoxDef& box, const float* matrix) {
  if (!box.visible || !matrix || !gRenderer) return;
  static const float kBlue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  float points[8][4];
  for (int i = 0; i < 8; ++i) transformPoint4(box.transformed[i], matrix, points[i]);
  for (int i = 0; i < 8; ++i) {
    // Starting at i + 1 draws each pair once, 7 + 6 + ... + 1 = 28 lines, so face and space
    // diagonals appear along with the edges.
    for (int j = i + 1; j < 8; ++j) gRenderer->drawLine(points[i], points[j], kBlue);
  }
}

int32_t modelKindForFile(const char16_t* fileName) {
  if (!fileName) return kNoModel;
  // The order decides names that fit two tests: "wolf_IK.gr2" is a skinned model (0), while
  // "wolf_IK.ase" is a legged one (2) because the marker is tested before ".ase". The marker may
  // stand anywhere in the name.
  if (endsWithNoCase(fileName, u".gr2")) return kGrannyModel;
  if (contains(fileName, u"_IK") || contains(fileName, u"_ik")) return kIkModel;
  if (endsWithNoCase(fileName, u".ase")) return kAseModel;
  return kNoModel;
}

Model::~Model() = default;

// The virtual releaseModel runs while the object is still whole, so a derived override is reached;
// from the base destructor it would not be. With bit 0 set the object must have come from new and
// must not be touched afterwards.
void Model::deleteModel(uint32_t flags) {
  releaseModel();
  if (flags & 1) delete this;
}

bool EmptyModel::collectBoneBoxes(const float*, ExtentBoxList* list, BoneBoxList* boneBoxes) {
  if (list) emptyExtentBoxList(*list);
  if (boneBoxes) boneBoxes->count = 0;
  return true;
}

bool EmptyModel::materialColor(float* rgba) {
  if (rgba) {
    rgba[0] = 1.0f;
    rgba[1] = 0.5f;
    rgba[2] = 0.0f;
    rgba[3] = 1.0f;
  }
  return false;
}

Model* AnimationSystem::createModel(int32_t kind) {
  // Rejecting other kinds first means an installed maker never sees kNoModel and the default case
  // below can only be kIkModel. A null from the maker is returned as it is, with no fall back to
  // the built-in kinds.
  if (kind < kGrannyModel || kind > kIkModel) return nullptr;
  if (maker_) return maker_(kind);
  switch (kind) {
    case kGrannyModel: return new (std::nothrow) GrannyModel;
    case kAseModel: return new (std::nothrow) AseModel;
    default: return new (std::nothrow) IkModel;
  }
}

AnimationSystem& gAnimationSystem() {
  // Built on the first call, so code running during static initialisation can use it too.
  static AnimationSystem system;
  return system;
}

}  // namespace render
