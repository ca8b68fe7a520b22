#include "platform/animator.h"

#include "platform/registry.h"

YM_REGISTER(ym::Animator, [](auto& t) { t.Field("speed", &ym::Animator::speed); })
