#pragma once
// The plan form of the room builder's statement application: a style
// block's values written into a room plan by their codes.

namespace world {

class StyleBlock;
struct RoomPlan;

// Every value of the block's params applied to the plan by code, in list
// order: a later value overwrites an earlier one, so a room definition
// applied after its culture wins. Texture codes give back the handle held
// and take the named texture.
void applyCultureParams(const StyleBlock& block, RoomPlan& plan);

}  // namespace world
