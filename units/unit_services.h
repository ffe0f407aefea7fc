#pragma once
// What units ask of the layers above them: the game client's unit slots and
// flags, and the interface's notices. The application installs its own at
// start; until then, and in tools and tests that install none, every
// request is answered by a do-nothing default.
#include <cstdint>

namespace units {

class UnitServices {
 public:
  virtual ~UnitServices();
  // While set, releases queue the unit at once instead of sending a message.
  virtual bool shuttingDown() const;
  // The input map's editor context: every unit is selectable.
  virtual bool editorContext() const;
  // The id is in one of the game client's eight player slots.
  virtual bool isPlayerSlot(int32_t id) const;
  virtual void addPlayerUnitSlot(int32_t id);
  // The local player's unit exists: restore a pending save or hand out the start.
  virtual void setUpPlayerUnit(int32_t id);
  // Selection, cursor item, hover ids and player slots drop the id.
  virtual void forgetUnitReferences(int32_t id);
  virtual void setPetUnit(int32_t id);
  // The heads-up display's compass needle.
  virtual void noteHudUnit(int32_t id);
  // A line of the on-screen message list.
  virtual void addMessage(const char16_t* text);
};

UnitServices& unitServices();
// Null restores the default.
void setUnitServices(UnitServices* services);

}  // namespace units
