#pragma once
// The console commands that flip or step the renderer's switches; each does
// nothing before the renderer exists.
namespace render {

void registerRendererConsoleCommands();

}  // namespace render
