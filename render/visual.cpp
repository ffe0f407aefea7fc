/*
 * Holds the clean-up and naming shared by visuals, plus the placeholder kind that accepts calls
 * but draws nothing. Destruction can pass through destroyVisual twice, once from deleteVisual and
 * again from the destructor, so that function has to leave the visual empty and fit for another
 * pass.
 */
#include "render/visual.h"

#include "core/text_helpers.h"
#include "render/texture_manager.h"

namespace render {

Visual::~Visual() { destroyVisual(*this); }

void Visual::deleteVisual(uint32_t flags) {
  // The kind's clean-up must run here: by the time the base destructor runs, a virtual call no
  // longer reaches the derived override.
  releaseVisual();
  destroyVisual(*this);
  if (flags & 1) delete this;
}

void destroyVisual(Visual& visual) {
  delete[] visual.name;
  visual.name = nullptr;
  freeReplaceList(visual.replaces);
  for (uint32_t i = 0; i < visual.decals.count; ++i) releaseTexture(&visual.decals.items[i].texture);
  core::freeArrayStorage(visual.decals);
}

void setVisualName(Visual& visual, const char16_t* name) {
  delete[] visual.name;
  visual.name = nullptr;
  if (!name) return;
  const size_t n = core::textLength(name);
  visual.name = new char16_t[n + 1];
  core::copyText(visual.name, n + 1, name);
}

namespace {
bool startsWithNoCase(const char16_t* text, const char16_t* head) {
  for (; *head; ++text, ++head) {
    // Only the text is lowered, so head must already be lower case: "Rug2" matches "rug", while
    // "ru" fails at its terminator.
    const char16_t a = (*text >= u'A' && *text <= u'Z') ? char16_t(*text + 32) : *text;
    if (a != *head) return false;
  }
  return true;
}
}  // namespace

bool InertVisual::initVisual(const char16_t* text, int32_t, int32_t) {
  if (!text || !*text) {
    loaded = false;  // rebuilt from its definition on next use
    return true;
  }
  // A pillar accepts just these names, and a refused one leaves the current name unchanged.
  if (visualKind == kPillarVisual && !core::equalNoCase(text, u"pillar") && !core::equalNoCase(text, u"crossbeam") &&
      !startsWithNoCase(text, u"rug")) {
    return false;
  }
  setVisualName(*this, text);
  return true;
}

bool InertVisual::drawVisual(const float*, ExtentBoxList* boxes, BoneBoxList*, const float*, const float*, int32_t,
                             AttachmentList*, TextureHandle, int32_t, int32_t, bool) {
  if (boxes) emptyExtentBoxList(*boxes);
  return true;
}

void InertVisual::collectVisualExtentBoxes(ExtentBoxList* boxes, BoneBoxList*, const float*) {
  if (boxes) emptyExtentBoxList(*boxes);
}

bool InertVisual::visualColor(float* rgba) {
  if (rgba) {
    rgba[0] = rgba[1] = rgba[2] = 0.0f;
    rgba[3] = 1.0f;
  }
  return false;
}

}  // namespace render
