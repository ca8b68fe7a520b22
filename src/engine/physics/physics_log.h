#pragma once
// One line, once per run, for physics components in a world that has no PhysicsWorld.
namespace ym {
class Component;
void WarnNoPhysicsWorld(const Component& c);
}  // namespace ym
