/*
 * Names the record's text fields as member pointers, so that one loop can release them all on
 * whichever record it is called for.
 */
#include "database/unit_type_record.h"

namespace database {

// A new OwnedText field has to be added here and the array size raised in the header; otherwise
// releaseTexts would pass over it.
const std::array<OwnedText UnitTypeRecord::*, 22> UnitTypeRecord::kOwnedTexts = {
    &UnitTypeRecord::engineName,   &UnitTypeRecord::friendlyName,
    &UnitTypeRecord::audible,      &UnitTypeRecord::visual,
    &UnitTypeRecord::brokenvisual, &UnitTypeRecord::warriorvisual,
    &UnitTypeRecord::wizardvisual, &UnitTypeRecord::clericvisual,
    &UnitTypeRecord::thiefvisual,  &UnitTypeRecord::leftVisual,
    &UnitTypeRecord::rightVisual,  &UnitTypeRecord::ancienttexture,
    &UnitTypeRecord::danktexture,  &UnitTypeRecord::oldtexture,
    &UnitTypeRecord::worntexture,  &UnitTypeRecord::everydaytexture,
    &UnitTypeRecord::newtexture,   &UnitTypeRecord::treasuretexture,
    &UnitTypeRecord::worldscript,  &UnitTypeRecord::playerscript,
    &UnitTypeRecord::customshadow, &UnitTypeRecord::icon,
};

void UnitTypeRecord::releaseTexts() {
  for (OwnedText UnitTypeRecord::*text : kOwnedTexts) (this->*text).reset();
}

}  // namespace database
