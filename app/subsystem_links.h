#pragma once
// Joins the subsystems that reach upward only through an interface they
// declare: the interface's error reporter, and the interface and the world
// as listeners of the renderer's device.
namespace app {

void linkSubsystems();
// Takes back what linkSubsystems installed.
void unlinkSubsystems();

}  // namespace app
