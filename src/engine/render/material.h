#pragma once
// Materials: what a renderer's MaterialRef names. A material is either
//   - a built-in: "builtin:asphalt" (a palette name, see material.cpp),
//     "builtin:#RRGGBB" or "builtin:#RRGGBBAA" (an sRGB colour), or
//     "builtin:vertexcolor" (the mesh's vertex colours); "builtin:water" is
//     also a water surface (see `water`);
//   - a JSON file under the content folder, its name the file's stem:
//     { "color": "#6FA55A", "texture": "textures/bark.png",
//       "vertexColor": false, "emission": "#000000", "water": false }
// Colours in files and names are sRGB; the renderer works in linear RGB.
#include <memory>
#include <optional>
#include <string>

#include "platform/math.h"

namespace ym {

struct Material {
    std::string name;
    Vec4 color{1.0f};            // linear RGBA; alpha below 1 blends
    std::string texture_file;    // a file to open; empty for none
    bool vertex_color = false;   // multiply by the mesh's vertex colours
    Vec3 emission{0.0f};         // linear RGB added after lighting (lamps, brake lights)
    bool water = false;          // its faces that look up are open water: a moving sheen of ripples
};

// "#RRGGBB" or "#RRGGBBAA" in sRGB, to linear RGBA.
std::optional<Vec4> ParseHexColor(const std::string& text);
Vec4 SrgbToLinear(const Vec4& srgb);

// The material named by a reference's path (and file, for content files).
// On failure returns nullptr and says why.
std::shared_ptr<const Material> LoadMaterial(const std::string& path, const std::string& file, std::string& error);

// The material drawn when a renderer has none: plain light grey.
const Material& DefaultMaterial();

}  // namespace ym
