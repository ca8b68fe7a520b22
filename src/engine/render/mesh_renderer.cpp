#include "platform/render.h"

YM_REGISTER(ym::MeshFilter, [](auto& t) { t.Field("mesh", &ym::MeshFilter::mesh); })
YM_REGISTER(ym::Renderer, [](auto& t) {
    t.Field("materials", &ym::Renderer::materials);
    t.Field("castShadows", &ym::Renderer::castShadows);
})
YM_REGISTER(ym::MeshRenderer, [](auto& t) { t.template Inherit<ym::Renderer>(); })
