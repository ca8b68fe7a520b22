/*
 * Counts the stay callbacks of each collider between its enter and its exit, and logs the count
 * just before the exit line.
 */
#include "engine/drive/zone_logger.h"

#include "platform/debug.h"
#include "platform/game_object.h"
#include "platform/physics.h"
#include "platform/registry.h"

namespace ym {

void ZoneLogger::OnTriggerEnter(Collider& other) {
    // Restarts at zero, so a collider that comes back does not add to its earlier stays.
    stays_[&other] = 0;
    Debug::Log("enter " + other.gameObject().name());
}

void ZoneLogger::OnTriggerStay(Collider& other) { ++stays_[&other]; }

void ZoneLogger::OnTriggerExit(Collider& other) {
    auto it = stays_.find(&other);
    Debug::Log("stay count " + std::to_string(it == stays_.end() ? 0 : it->second));
    if (it != stays_.end()) stays_.erase(it);
    Debug::Log("exit " + other.gameObject().name());
}

}  // namespace ym

YM_REGISTER(ym::ZoneLogger, [](auto&) {});
