/*
 * Resolves a material reference to a Material with linear colours, either from a built-in name or
 * from a JSON file. LoadMaterial tries the built-in forms first and opens a file only for other
 * paths. Colours from both sources pass through ParseHexColor, which also converts them from sRGB.
 * A failure gives a null pointer and a message in error, and no partly filled material gets out.
 */
#include "engine/render/material.h"

#include <cmath>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

namespace ym {
namespace {

// The colour must be a valid hex string, because LoadMaterial dereferences its parsed value
// unchecked. Names are matched with their letter case.
struct PaletteEntry {
    const char* name;
    const char* srgb;
};

// The game's palette, by name, so scenes say "builtin:asphalt".
constexpr PaletteEntry kPalette[] = {
    {"asphalt", "#3C3F44"}, {"kerb", "#B9B4A8"},   {"grass", "#6FA55A"},  {"dirt", "#A8865C"},
    {"yellow", "#F2C53D"},  {"white", "#F4F4F0"},  {"hazard", "#D9452B"}, {"water", "#3D7FB8"},
    {"chrome", "#C9CED6"},  {"tyre", "#2A2B2E"},   {"glass", "#9CC7E6"},  {"Leaf", "#4E8A3E"},
    {"Wood", "#7A5534"},    {"concrete", "#A7A9A6"}, {"roof", "#8C4B3A"}, {"red", "#C8322B"},
    {"blue", "#2F6DB5"},    {"orange", "#E8862A"}, {"green", "#3F9A4A"},  {"dark", "#26282C"},
};

// The sRGB curve, with its straight piece near black; 0.5 becomes about 0.214.
float ToLinear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }

}  // namespace

// Alpha is a blend weight, not light, so it is passed through unchanged.
Vec4 SrgbToLinear(const Vec4& c) { return {ToLinear(c.r), ToLinear(c.g), ToLinear(c.b), c.a}; }

std::optional<Vec4> ParseHexColor(const std::string& text) {
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return std::nullopt;
    float channels[4] = {0, 0, 0, 1};
    // Seven characters give three rounds and nine give four, so without alpha digits the fourth
    // channel stays 1. In "#3C3F44" the pair 3C is 3 * 16 + 12 = 60, or 0.235 before conversion.
    for (size_t i = 0; i * 2 + 1 < text.size(); ++i) {
        int v = 0;
        for (size_t k = 1 + i * 2; k < 3 + i * 2; ++k) {
            const char ch = text[k];
            int d;
            if (ch >= '0' && ch <= '9') d = ch - '0';
            else if (ch >= 'a' && ch <= 'f') d = ch - 'a' + 10;
            else if (ch >= 'A' && ch <= 'F') d = ch - 'A' + 10;
            else return std::nullopt;
            v = v * 16 + d;
        }
        channels[i] = static_cast<float>(v) / 255.0f;
    }
    return SrgbToLinear(Vec4(channels[0], channels[1], channels[2], channels[3]));
}

const Material& DefaultMaterial() {
    static const Material m{"Default", SrgbToLinear(Vec4(0.8f, 0.8f, 0.8f, 1.0f)), "", false, Vec3(0.0f)};
    return m;
}

std::shared_ptr<const Material> LoadMaterial(const std::string& path, const std::string& file, std::string& error) {
    auto m = std::make_shared<Material>();
    if (path.rfind("builtin:", 0) == 0) {
        const std::string key = path.substr(8);
        m->name = key;
        if (key == "vertexcolor") {
            m->vertex_color = true;
            return m;
        }
        if (auto c = ParseHexColor(key)) {
            m->color = *c;
            return m;
        }
        for (const auto& e : kPalette)
            if (key == e.name) {
                m->color = *ParseHexColor(e.srgb);
                // The flag hangs on the name, so the same colour written as hex is not water.
                m->water = key == "water";
                return m;
            }
        error = "unknown built-in material '" + key + "'";
        return nullptr;
    }
    std::ifstream in(file.empty() ? path : file);
    if (!in) {
        error = "cannot open material '" + path + "'";
        return nullptr;
    }
    // With exceptions turned off, malformed text comes back as a discarded value, which the next
    // test catches.
    nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        error = path + ": not a JSON object";
        return nullptr;
    }
    m->name = std::filesystem::path(path).stem().string();
    // A missing key keeps the default and counts as success; a value of another type fails just
    // like a malformed string.
    auto colour = [&](const char* key, Vec4& out) {
        if (!doc.contains(key)) return true;
        const auto& v = doc[key];
        std::optional<Vec4> c = v.is_string() ? ParseHexColor(v.get<std::string>()) : std::nullopt;
        if (!c) error = path + ": /" + key + ": expected \"#RRGGBB\" or \"#RRGGBBAA\"";
        else out = *c;
        return c.has_value();
    };
    Vec4 emission(0.0f, 0.0f, 0.0f, 1.0f);
    if (!colour("color", m->color) || !colour("emission", emission)) return nullptr;
    m->emission = Vec3(emission);
    auto flag = [&](const char* key, bool& out) {
        if (!doc.contains(key)) return true;
        if (!doc[key].is_boolean()) {
            error = path + ": /" + key + ": expected true or false";
            return false;
        }
        out = doc[key].get<bool>();
        return true;
    };
    if (!flag("vertexColor", m->vertex_color) || !flag("water", m->water)) return nullptr;
    if (doc.contains("texture")) {
        if (!doc["texture"].is_string()) {
            error = path + ": /texture: expected a path";
            return nullptr;
        }
        // Relative to the material's own folder, and never outside it.
        const std::filesystem::path base = std::filesystem::path(file.empty() ? path : file).parent_path();
        const std::filesystem::path rel = doc["texture"].get<std::string>();
        // Normalising first catches climbs hidden in the middle: "a/../../x.png" becomes
        // "../x.png" and is refused, while "a/../b.png" becomes "b.png" and passes.
        if (rel.is_absolute() || rel.lexically_normal().string().rfind("..", 0) == 0) {
            error = path + ": /texture: must stay inside the material's folder";
            return nullptr;
        }
        // Only the path is stored; the image is not opened here.
        m->texture_file = (base / rel).string();
    }
    return m;
}

}  // namespace ym
