#pragma once
// The read-only description of one unit type: what kind of unit it is, how
// it is drawn, where it may be placed, how it moves, fights and behaves.
// Field names are the unit-file keywords that set them; the defaults are
// what a type gets when its file leaves a keyword out.
#include <array>
#include <cstdint>

#include "database/owned_text.h"
#include "database/unit_vocabulary.h"

namespace database {

struct UnitTypeRecord {
  // Every field at its default.
  UnitTypeRecord() = default;
  // Copies every field, id included; each text becomes a copy of its own
  // (an empty source text copies as none).
  UnitTypeRecord(const UnitTypeRecord&) = default;
  UnitTypeRecord& operator=(const UnitTypeRecord&) = default;

  // Frees the owned texts (the template at the end of a file, and the
  // database at shutdown); the other fields keep their values.
  void releaseTexts();

  int32_t id = -1;  // 0 to 444 once stored; -1 marks a file's template
  UnitKind baseunittype = UnitKind::kNone;
  SortType sorttype = SortType::kNone;  // selects the category list
  OwnedText engineName;                 // the name lookups by name compare with
  OwnedText friendlyName;
  bool displayName = false;
  OwnedText audible;  // the type's sound definition
  bool worldSoundCheck = false;
  OwnedText visual;
  OwnedText brokenvisual;
  OwnedText warriorvisual;
  OwnedText wizardvisual;
  OwnedText clericvisual;
  OwnedText thiefvisual;
  OwnedText leftVisual;
  OwnedText rightVisual;
  // One texture for each wear level, from ancient to treasure.
  OwnedText ancienttexture;
  OwnedText danktexture;
  OwnedText oldtexture;
  OwnedText worntexture;
  OwnedText everydaytexture;
  OwnedText newtexture;
  OwnedText treasuretexture;
  uint32_t roomtype = 0xFFFFFFFFu;      // room type words ORed
  uint32_t areatype = 0xFFFFFFFFu;      // area flags
  uint32_t roomorientation = 0x4;       // Random
  uint32_t roomposition = 0xFFFFFFFFu;  // position flags
  uint32_t roomplacement = 0x2;         // floor
  int32_t level = 1;                    // 1 to 100
  uint16_t maxmeshcount = 1;
  uint16_t maxmodelcount = 1;
  bool sharedvisual = true;
  bool animated = false;
  bool dummy = false;
  bool lightcaster = false;
  bool diffuselightcaster = false;
  bool ambientLightcaster = false;
  bool alwayscastlight = false;
  bool emissiveonly = false;
  bool shadowcaster = false;
  bool hasashadow = true;
  bool alphablendbutcastsshadow = false;
  bool drawwithoutculling = false;
  bool nodrop = false;
  float light[4] = {0.0f, 0.0f, 0.0f, 1.0f};  // red, green, blue as set; the fourth stays 1
  float hdrIntensity = 0.0f;
  float emissiveSourceRadius = 0.0f;
  int32_t lightPosition = 0;  // center
  float xpmultiplier = 2.0f;
  float hitpoints[3] = {0.0f, 0.0f, 0.0f};
  float cdair = 1.0f;
  float cdwater = 1.0f;
  int32_t attackspeed = 3;  // normal
  float dodgedelay = 2.0f;
  float idledelay = 2.0f;
  float taskdelay = 5.0f;
  float attackrange[3] = {0.0f, 0.0f, 0.0f};
  float attackangle[3] = {30.0f, 0.0f, 0.0f};
  float staminaprice[3] = {0.0f, 0.0f, 0.0f};
  float manaprice[3] = {0.0f, 0.0f, 0.0f};
  float armor[3] = {0.0f, 0.0f, 0.0f};
  float attack[3] = {0.0f, 0.0f, 0.0f};
  float attackthrown[3] = {0.0f, 0.0f, 0.0f};
  float attackrating[3] = {0.0f, 0.0f, 0.0f};
  float ramdamage = 0.0f;
  float attackduration[3] = {0.0f, 0.0f, 0.0f};
  float aggroradius = 0.0f;
  float visualperceptionRadius = 0.0f;
  float auralperceptionRadius = 0.0f;
  int32_t spell[5] = {-1, -1, -1, -1, -1};  // spell ids; -1 is a free slot
  uint16_t count = 0;
  bool cylindrical = false;
  float fillvolume = 0.1f;
  float density = 1000.0f;
  float scale[3] = {1.0f, 1.0f, 1.0f};
  float swoopfactor = 0.0f;
  float flyacceldist = 50.0f;
  float flytopspeed = 2.0f;
  float skateacceldist = 50.0f;
  float skatetopspeed = 2.0f;
  float slideacceldist = 50.0f;
  float slidetopspeed = 2.0f;
  float swimacceldist = 50.0f;
  float swimtopspeed = 2.0f;
  float legacceldist = 1.0f;
  float legtopspeed = 5.0f;
  float health = 0.0f;
  float stamina = 0.0f;
  float mana = 0.0f;
  float duration = 0.0f;
  float healthRegen = 0.0f;
  float staminaRegen = 0.0f;
  float manaRegen = 0.0f;
  int32_t damageType = 0;
  float preferedheight = 0.0f;
  bool lootable = false;
  bool magical = false;
  float tipangle = 0.0f;  // radians
  bool placeflat = false;
  bool canplaceon = false;
  bool shelf = false;
  float shelfheights[5] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
  bool collides = true;
  bool overlappingobstruction = false;
  float overlap = 0.0f;     // 0 to 1
  int32_t contactType = 0;  // movement mode: foot
  float bounce = 0.2f;
  float arousalLevel = 0.05f;
  float noiseSensitivity = 0.1f;
  int32_t faction = -1;
  bool obb = false;
  bool animatedOBB = false;
  OwnedText worldscript;   // script file name
  OwnedText playerscript;  // script file name
  OwnedText customshadow;
  OwnedText icon;
  bool hasOpenAnimation = false;
  bool explodeOnOpen = false;
  int32_t defaultAIBehavior = 0;  // default
  float unlockTime = 0.0f;
  float openCloseTime = 2.0f;
  int8_t openDirection = 1;  // signed: a door may open either way
  bool hasInventory = false;
  bool pickupable = false;
  uint8_t sockets = 0;
  uint8_t statStrength = 0;
  uint8_t statDexterity = 0;
  uint8_t statVitality = 0;
  uint8_t statPower = 0;
  uint8_t statIntelligence = 0;
  uint8_t statWisdom = 0;
  bool tumble = false;
  bool questParticles = false;
  int32_t spawnedUnit = -1;  // a unit type id

  // The record's owned texts, for code that treats them alike.
  static const std::array<OwnedText UnitTypeRecord::*, 22> kOwnedTexts;
};

}  // namespace database
