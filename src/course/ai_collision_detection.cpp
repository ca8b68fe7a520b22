/*
 * Registers the marker type with an empty binder, as it has no fields to expose.
 */
#include "course/ai_collision_detection.h"

#include "platform/registry.h"

YM_REGISTER(ym::AICollisionDetection, [](auto&) {});
