/*
 * Answers compile requests with prepared results looked up by entry name, falling back to
 * defaultAnswer, and records each request.
 */
#include "platform/d3dx/scripted_shader_compiler.h"

namespace platform::d3dx {

// The installed callback captures this, so the object must stay at its address until the
// destructor uninstalls it.
ScriptedShaderCompiler::ScriptedShaderCompiler() {
  installShaderCompiler([this](const CompileRequest& r) { return answer(r); });
}

ScriptedShaderCompiler::~ScriptedShaderCompiler() { installShaderCompiler(nullptr); }

CompileResult ScriptedShaderCompiler::answer(const CompileRequest& request) {
  requests.push_back(request);
  // Runs before the lookup, so the hook can still change the answer.
  if (onCompile) onCompile(request);
  const auto it = byEntry.find(request.entry);
  const Answer& a = it != byEntry.end() ? it->second : defaultAnswer;
  CompileResult out;
  out.result = a.result;
  out.messages = a.messages;
  // Registers are packed in order: counts 4, 1, 2 start at 0, 4, 5.
  uint32_t next = 0;
  for (ConstantDesc c : a.constants) {
    c.registerIndex = next;
    next += c.registerCount;
    out.constants.push_back(c);
  }
  out.code = "scripted " + request.entry + "\n" + constantTableText(out.constants);
  return out;
}

}  // namespace platform::d3dx
