/*
 * Serves diagnostic properties in steps: a provider is initialised, hands out a root container,
 * that hands out named children, and these answer properties. All of them read one DxDiagAnswers
 * through a plain pointer, so it must outlive them. Each object handed out starts with one
 * reference, which the receiver has to release.
 */
#include "platform/system/dxdiag.h"

namespace platform {

namespace {
int gLiveObjects = 0;
constexpr HResult E_INVALIDARG_ = static_cast<HResult>(0x80070057u);
}  // namespace

DxDiagAnswers::DxDiagAnswers() {
  auto& info = containers[u"DxDiag_SystemInfo"];
  info[u"dwDirectXVersionMajor"] = Variant{VT_UI4, 9, {}};
  info[u"dwDirectXVersionMinor"] = Variant{VT_UI4, 0, {}};
  info[u"szDirectXVersionLetter"] = Variant{VT_BSTR, 0, u"c"};
}

ComObject::ComObject() { ++gLiveObjects; }
ComObject::~ComObject() { --gLiveObjects; }

uint32_t ComObject::release() {
  // The count is kept in a local because the member is gone once the object deletes itself.
  const uint32_t left = --references_;
  if (left == 0) delete this;
  return left;
}

int ComObject::liveObjects() { return gLiveObjects; }

DxDiagContainer::DxDiagContainer(const DxDiagAnswers* answers, std::u16string name)
    : answers_(answers), name_(std::move(name)) {}

// Each success makes a new object, even for a name asked for before. On an unknown name the out
// pointer is left null.
HResult DxDiagContainer::getChildContainer(const char16_t* name, DxDiagContainer** out) {
  if (!name || !out) return E_INVALIDARG_;
  *out = nullptr;
  // Only the root holds children here.
  if (!name_.empty() || !answers_->containers.count(name)) return E_FAIL;
  *out = new DxDiagContainer(answers_, name);
  return S_OK;
}

HResult DxDiagContainer::getProp(const char16_t* name, Variant* out) {
  if (!name || !out) return E_INVALIDARG_;
  const auto c = answers_->containers.find(name_);
  if (c == answers_->containers.end()) return E_FAIL;
  const auto p = c->second.find(name);
  if (p == c->second.end()) return E_FAIL;
  *out = p->second;
  return S_OK;
}

HResult DxDiagProvider::initialize(const DxDiagInitParams* params) {
  // The size is compared with the fixed number 16, not sizeof: with 8-byte pointers this record
  // takes 24 bytes, so a caller must write 16 itself.
  if (!params || params->size != 16 || params->headerVersion != DXDIAG_DX9_SDK_VERSION) return E_INVALIDARG_;
  if (answers_->initializeFails) return E_FAIL;
  initialized_ = true;
  return S_OK;
}

HResult DxDiagProvider::getRootContainer(DxDiagContainer** out) {
  if (!out) return E_INVALIDARG_;
  *out = nullptr;
  // The root is available only after initialize has succeeded once; a later failed call doesn't
  // take that back.
  if (!initialized_) return E_FAIL;
  *out = new DxDiagContainer(answers_);
  return S_OK;
}

}  // namespace platform
