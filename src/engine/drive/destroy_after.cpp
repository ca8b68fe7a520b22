#include "engine/drive/destroy_after.h"

#include "platform/game_object.h"
#include "platform/registry.h"

namespace ym {

// Counted from the moment the object wakes, which for a new sound is at once.
void DestroyAfter::Awake() { Invoke(&DestroyAfter::Remove, seconds); }

void DestroyAfter::Remove() { Destroy(&gameObject()); }

}  // namespace ym

YM_REGISTER(ym::DestroyAfter, [](auto& t) { t.Field("seconds", &ym::DestroyAfter::seconds); });
