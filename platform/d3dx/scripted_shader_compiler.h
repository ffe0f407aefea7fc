#pragma once
// The headless shader compile, for the recording device: every compile is
// recorded and answered from a script (by entry point, else the default
// answer), so tests need no OpenGL. Installed while the object lives.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/d3dx/d3dx_shader.h"

namespace platform::d3dx {

class ScriptedShaderCompiler {
 public:
  struct Answer {
    HResult result = d3d9::D3D_OK;
    std::string messages;
    // Names and sizes; registers are given out in this order.
    std::vector<ConstantDesc> constants;
  };

  ScriptedShaderCompiler();
  ~ScriptedShaderCompiler();
  ScriptedShaderCompiler(const ScriptedShaderCompiler&) = delete;
  ScriptedShaderCompiler& operator=(const ScriptedShaderCompiler&) = delete;

  // Constants of the usual shapes.
  static ConstantDesc matrix(const std::string& name) { return {name, 0, 4, 1, 4, ConstantKind::Float, 4}; }
  static ConstantDesc vector(const std::string& name) { return {name, 0, 1, 1, 1, ConstantKind::Float, 4}; }
  static ConstantDesc integer(const std::string& name) { return {name, 0, 1, 1, 1, ConstantKind::Int, 1}; }
  static ConstantDesc array(const std::string& name, uint32_t n) { return {name, 0, n, n, 1, ConstantKind::Float, 4}; }

  Answer defaultAnswer;
  std::map<std::string, Answer> byEntry;
  std::vector<CompileRequest> requests;
  // Called with each request before it is answered.
  std::function<void(const CompileRequest&)> onCompile;

 private:
  CompileResult answer(const CompileRequest& request);
};

}  // namespace platform::d3dx
