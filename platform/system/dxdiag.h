#pragma once
// The DirectX diagnostic provider, as the COM objects the version check asks
// for: a provider initialised with its parameter record, a root container,
// named child containers and typed properties. Answered from the system
// layer's `DxDiagAnswers` (9, 0 and "c" by default).
#include <cstdint>
#include <map>
#include <string>

#include "platform/system/win_types.h"

namespace platform {

constexpr uint16_t VT_EMPTY = 0;
constexpr uint16_t VT_BSTR = 8;
constexpr uint16_t VT_I4 = 3;
constexpr uint16_t VT_UI4 = 19;

struct Variant {
  uint16_t type = VT_EMPTY;
  uint32_t ulVal = 0;
  std::u16string bstrVal;
};

// DXDIAG_INIT_PARAMS.
struct DxDiagInitParams {
  uint32_t size = 0;
  uint32_t headerVersion = 0;
  bool allowWhqlChecks = false;
  void* reserved = nullptr;
};
constexpr uint32_t DXDIAG_DX9_SDK_VERSION = 111;

// What the provider answers: per child container, its properties.
struct DxDiagAnswers {
  bool createFails = false;      // CoCreateInstance fails
  bool initializeFails = false;  // Initialize fails
  std::map<std::u16string, std::map<std::u16string, Variant>> containers;

  DxDiagAnswers();  // DxDiag_SystemInfo with 9, 0 and "c"
};

class ComObject {
 public:
  ComObject();
  virtual ~ComObject();
  uint32_t addRef() { return ++references_; }
  uint32_t release();
  // Objects made and not yet released, for checks that every one was let go.
  static int liveObjects();

 private:
  uint32_t references_ = 1;
};

class DxDiagContainer : public ComObject {
 public:
  explicit DxDiagContainer(const DxDiagAnswers* answers, std::u16string name = {});
  HResult getChildContainer(const char16_t* name, DxDiagContainer** out);
  HResult getProp(const char16_t* name, Variant* out);

 private:
  const DxDiagAnswers* answers_;
  std::u16string name_;
};

class DxDiagProvider : public ComObject {
 public:
  explicit DxDiagProvider(const DxDiagAnswers* answers) : answers_(answers) {}
  HResult initialize(const DxDiagInitParams* params);
  HResult getRootContainer(DxDiagContainer** out);

 private:
  const DxDiagAnswers* answers_;
  bool initialized_ = false;
};

}  // namespace platform
