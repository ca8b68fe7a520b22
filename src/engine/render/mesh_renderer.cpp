/*
 * Finds the mesh and material names behind a renderer's references, and registers the rendering
 * components' fields with checks on loaded values. MeshFilter looks its mesh up on first use and
 * again when the name changes. The checks report the first problem through error and return
 * whether it is still empty.
 */
#include <filesystem>

#include "platform/render.h"

namespace ym {

const std::shared_ptr<const Mesh>& MeshFilter::shared_mesh() const {
    // A mesh set from code stays; a named one follows the name.
    if ((!shared_mesh_ || !from_ref_.empty()) && from_ref_ != mesh.path) {
        // A name that is not built in gives null. The name is remembered even then, so the lookup
        // is not repeated until it changes.
        shared_mesh_ = mesh.builtin() ? BuiltinMesh(mesh.path) : nullptr;
        from_ref_ = mesh.path;
    }
    return shared_mesh_;
}

// Gives "asphalt (Instance)" for "builtin:asphalt" and "bark (Instance)" for
// "materials/bark.json"; no materials or an empty reference gives an empty string.
std::string Renderer::MaterialName(size_t index) const {
    if (materials.empty()) return {};
    // An index past the end takes the last material: with two entries, index 5 reads entry 1.
    const MaterialRef& m = materials[index < materials.size() ? index : materials.size() - 1];
    if (m.empty()) return {};
    const std::string base = m.builtin() ? m.path.substr(8) : std::filesystem::path(m.path).stem().string();
    return base + " (Instance)";
}

}  // namespace ym

YM_REGISTER(ym::MeshFilter, [](auto& t) {
    t.Field("mesh", &ym::MeshFilter::mesh);
    t.AfterLoad([](ym::MeshFilter& f, std::string& error) {
        if (!f.mesh.empty() && f.mesh.builtin() && !ym::IsBuiltinMesh(f.mesh.path))
            error = "unknown built-in mesh '" + f.mesh.path + "'";
        else if (!f.mesh.empty() && !f.mesh.builtin())
            error = "meshes come as built-in shapes or from code; '" + f.mesh.path + "' is neither";
        return error.empty();
    });
})
YM_REGISTER(ym::Renderer, [](auto& t) {
    t.Field("materials", &ym::Renderer::materials);
    t.Field("castShadows", &ym::Renderer::castShadows);
    t.Field("receiveShadows", &ym::Renderer::receiveShadows);
})
YM_REGISTER(ym::MeshRenderer, [](auto& t) { t.template Inherit<ym::Renderer>(); })
YM_REGISTER(ym::Light, [](auto& t) {
    t.Field("color", &ym::Light::color);
    t.Field("intensity", &ym::Light::intensity);
    t.Field("shadows", &ym::Light::shadows);
    t.Field("shadowStrength", &ym::Light::shadowStrength);
    t.Field("shadowDistance", &ym::Light::shadowDistance);
    t.AfterLoad([](ym::Light& l, std::string& error) {
        // The comparisons are written negated so that NaN, which fails any comparison, is refused
        // as well.
        if (!(l.intensity >= 0.0f)) error = "intensity must not be negative";
        else if (!(l.shadowStrength >= 0.0f && l.shadowStrength <= 1.0f)) error = "shadowStrength must be within 0..1";
        else if (!(l.shadowDistance > 0.0f)) error = "shadowDistance must be above 0";
        return error.empty();
    });
})
YM_REGISTER(ym::RenderSettings, [](auto& t) {
    t.Field("skyZenith", &ym::RenderSettings::skyZenith);
    t.Field("skyHorizon", &ym::RenderSettings::skyHorizon);
    t.Field("ambientSky", &ym::RenderSettings::ambientSky);
    t.Field("ambientGround", &ym::RenderSettings::ambientGround);
    t.Field("fogColor", &ym::RenderSettings::fogColor);
    t.Field("fogDensity", &ym::RenderSettings::fogDensity);
    t.AfterLoad([](ym::RenderSettings& s, std::string& error) {
        // Negated for the same reason as the light's checks: a NaN density is an error too.
        if (!(s.fogDensity >= 0.0f)) error = "fogDensity must not be negative";
        return error.empty();
    });
})
