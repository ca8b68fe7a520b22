// Renders the interface pictures that stand for the vehicles (the title's,
// the main menu's and the consent screen's) from the vehicles' own prefabs:
// each vehicle of the fleet table drawn by the game's renderer offscreen,
// seen from the front right, on a transparent background with a soft shadow
// under it, as content/textures/vehicles/<tractorN|truckN>.png (640 x 320).
//
//   vehiclepics CONTENT_DIR OUT_DIR          writes the pictures
//   vehiclepics --check CONTENT_DIR DIR      renders them afresh and compares with DIR's, exits 1 on a
//                                            picture that is missing or differs beyond a driver's rounding
//
// The background comes out transparent by drawing the vehicle twice, over a
// black and over a white sky: where the two agree the vehicle covers the
// pixel, where they differ by all of it the sky shows through. Like every
// interface picture the files hold linear values (the renderer encodes its
// output to sRGB), so the read-back sRGB pixels are decoded before writing.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <stb_image.h>
#include <stb_image_write.h>

#include "engine/core/world.h"
#include "engine/drive/vehicle_prefabs.h"
#include "engine/drive/vehicle_showcase.h"
#include "engine/render/gl/frame_renderer.h"
#include "engine/render/gl/offscreen_context.h"
#include "platform/camera.h"
#include "platform/render.h"
#include "vehiclegen/fleet_table.h"

namespace {

using namespace ym;

constexpr int kWidth = 640, kHeight = 320;
constexpr float kYaw = 52.0f, kPitch = 14.0f;  // where the camera looks from: front right, a little above

struct Bounds {
    Vec3 low{1e9f}, high{-1e9f};
};

Bounds BoundsOf(const GameObject& root) {
    Bounds b;
    for (const MeshFilter* f : root.GetComponentsInChildren<MeshFilter>(true)) {
        const auto& mesh = f->shared_mesh();
        if (!mesh) continue;
        const Mat4 m = f->transform().local_to_world();
        for (const Vec3& v : mesh->vertices) {
            const Vec3 w(m * Vec4(v, 1.0f));
            b.low = glm::min(b.low, w);
            b.high = glm::max(b.high, w);
        }
    }
    return b;
}

// Moves the camera back along its view until the box's corners fill the picture's frame.
void Frame(Camera& camera, const Bounds& b) {
    const Vec3 centre = (b.low + b.high) * 0.5f;
    const float yaw = kYaw * math::kDeg2Rad, pitch = kPitch * math::kDeg2Rad;
    const Vec3 towards_camera(std::sin(yaw) * std::cos(pitch), std::sin(pitch), std::cos(yaw) * std::cos(pitch));
    camera.transform().set_rotation(math::Euler(kPitch, kYaw + 180.0f, 0.0f));
    float distance = glm::length(b.high - b.low) * 2.0f;
    for (int pass = 0; pass < 4; ++pass) {
        camera.transform().set_position(centre + towards_camera * distance);
        float reach = 0.0f;  // the farthest corner from the picture's centre, as a share of the frame
        for (int i = 0; i < 8; ++i) {
            const Vec3 corner(i & 1 ? b.high.x : b.low.x, i & 2 ? b.high.y : b.low.y, i & 4 ? b.high.z : b.low.z);
            const Vec3 s = camera.WorldToScreenPoint(corner);
            reach = std::max({reach, std::abs(s.x / kWidth - 0.5f) / 0.49f, std::abs(s.y / kHeight - 0.5f) / 0.46f});
        }
        distance *= reach;
    }
}

float SrgbToLinear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }

// A fresh picture equals a committed one up to a driver's rounding: at least
// 99 % of the pixels within 8 levels in every channel and alpha.
bool SameAs(const std::vector<uint8_t>& fresh, const std::string& path) {
    int w = 0, h = 0, n = 0;
    stbi_uc* old = stbi_load(path.c_str(), &w, &h, &n, 4);
    if (!old || w != kWidth || h != kHeight) {
        std::fprintf(stderr, "vehiclepics: %s: missing or not %dx%d\n", path.c_str(), kWidth, kHeight);
        stbi_image_free(old);
        return false;
    }
    size_t close = 0;
    for (size_t p = 0; p < fresh.size() / 4; ++p) {
        int worst = 0;
        for (int c = 0; c < 4; ++c) worst = std::max(worst, std::abs(int(fresh[p * 4 + c]) - int(old[p * 4 + c])));
        close += worst <= 8;
    }
    stbi_image_free(old);
    const double share = static_cast<double>(close) / (fresh.size() / 4);
    if (share >= 0.99) return true;
    std::fprintf(stderr, "vehiclepics: %s differs from a fresh render (%.1f %% of pixels within 8 levels): run vehiclepics content content/textures/vehicles\n",
                 path.c_str(), share * 100);
    return false;
}

bool Picture(gl::FrameRenderer& renderer, const std::string& content, const std::string& prefab_path,
             const std::string& out, bool check) {
    World world;
    world.app().screen_width = kWidth;
    world.app().screen_height = kHeight;
    world.NewScene("Picture");
    std::string error;
    GameObject* stand = world.CreateObject("Stand");
    stand->SetActive(false);
    auto* showcase = stand->AddComponent<VehicleShowcase>();
    showcase->vehicle = LoadPrefab(content, prefab_path, error);
    if (!showcase->vehicle) {
        std::fprintf(stderr, "vehiclepics: %s: %s\n", prefab_path.c_str(), error.c_str());
        return false;
    }
    stand->SetActive(true);
    GameObject* sun = world.CreateObject("Sun");
    sun->transform().set_rotation(math::Euler(48.0f, -30.0f, 0.0f));
    auto* light = sun->AddComponent<Light>();
    light->shadowStrength = 0.5f;
    GameObject* cam = world.CreateObject("Camera");
    cam->set_tag("MainCamera");
    auto* camera = cam->AddComponent<Camera>();
    camera->fieldOfView = 30.0f;
    auto* sky = world.CreateObject("Sky")->AddComponent<RenderSettings>();
    sky->fogDensity = 0.0f;
    sky->ambientSky = Vec4(0.46f, 0.48f, 0.55f, 1.0f);
    world.Frame(1.0f / 60.0f);
    const Bounds bounds = BoundsOf(*showcase->model());
    Frame(*camera, bounds);
    world.Frame(1.0f / 60.0f);

    // Over a black and a white sky, with the vehicle and without it.
    std::vector<uint8_t> over[2], bare[2];
    for (int white = 0; white < 2; ++white) {
        const Vec4 c(static_cast<float>(white), static_cast<float>(white), static_cast<float>(white), 1.0f);
        sky->skyZenith = sky->skyHorizon = sky->fogColor = c;
        for (bool shown : {true, false}) {
            stand->SetActive(shown);
            gl::OffscreenTarget target(kWidth, kHeight);
            renderer.Render(world, target.framebuffer(), kWidth, kHeight, {});
            (shown ? over : bare)[white] = target.ReadPixels();
        }
    }
    // The shadow: a soft ellipse under the vehicle's middle, where its wheels stand.
    float foot_x = 0, foot_y = 0, foot_w = 0;
    {
        const Vec3 low = camera->WorldToScreenPoint(Vec3((bounds.low.x + bounds.high.x) / 2, bounds.low.y, bounds.low.z));
        const Vec3 high = camera->WorldToScreenPoint(Vec3((bounds.low.x + bounds.high.x) / 2, bounds.low.y, bounds.high.z));
        foot_x = (low.x + high.x) / 2;
        foot_y = kHeight - (low.y + high.y) / 2;
        foot_w = std::abs(high.x - low.x) / 2 + 40.0f;
    }
    std::vector<uint8_t> rgba(static_cast<size_t>(kWidth) * kHeight * 4);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const size_t i = (static_cast<size_t>(y) * kWidth + x) * 4;
            // In linear light the two draws differ by the sky's share of the
            // difference the bare skies make.
            float black[3], sky_black[3], cover = 0.0f;
            for (int c = 0; c < 3; ++c) {
                black[c] = SrgbToLinear(over[0][i + c] / 255.0f);
                sky_black[c] = SrgbToLinear(bare[0][i + c] / 255.0f);
                const float white = SrgbToLinear(over[1][i + c] / 255.0f);
                const float sky_white = SrgbToLinear(bare[1][i + c] / 255.0f);
                const float sky_span = std::max(sky_white - sky_black[c], 1e-3f);
                cover += 1.0f - (white - black[c]) / sky_span;
            }
            const float alpha = std::clamp(cover / 3.0f, 0.0f, 1.0f);
            for (int c = 0; c < 3; ++c) black[c] = std::max(0.0f, black[c] - (1.0f - alpha) * sky_black[c]);
            const float dx = (x - foot_x) / foot_w, dy = (y - foot_y) / 22.0f;
            const float shadow = 0.4f * std::clamp(1.0f - (dx * dx + dy * dy), 0.0f, 1.0f);
            const float a = alpha + shadow * (1.0f - alpha);
            for (int c = 0; c < 3; ++c) {
                const float colour = alpha > 0.0f ? black[c] / alpha : 0.0f;  // the vehicle's own, un-premultiplied
                const float linear = a > 0.0f ? colour * alpha / a : 0.0f;    // over the black shadow
                rgba[i + c] = static_cast<uint8_t>(std::lround(std::clamp(linear, 0.0f, 1.0f) * 255.0f));
            }
            rgba[i + 3] = static_cast<uint8_t>(std::lround(a * 255.0f));
        }
    if (check) return SameAs(rgba, out);
    if (!stbi_write_png(out.c_str(), kWidth, kHeight, 4, rgba.data(), kWidth * 4)) {
        std::fprintf(stderr, "vehiclepics: cannot write %s\n", out.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const bool check = argc == 4 && std::string(argv[1]) == "--check";
    if (argc != 3 && !check) {
        std::fprintf(stderr, "usage: vehiclepics CONTENT_DIR OUT_DIR | --check CONTENT_DIR DIR\n");
        return 2;
    }
    std::string error;
    auto context = gl::OffscreenContext::Create(error);
    auto renderer = context ? gl::FrameRenderer::Create(error) : nullptr;
    if (!renderer) {
        std::fprintf(stderr, "vehiclepics: %s\n", error.c_str());
        return 1;
    }
    renderer->set_quality(RenderQuality::High);
    const std::string content = argv[check ? 2 : 1], out = argv[check ? 3 : 2];
    int failures = 0;
    for (size_t i = 0; i < std::size(ym::fleet::kTractors); ++i)
        failures += !Picture(*renderer, content, std::string("prefabs/") + ym::fleet::kTractors[i].file + ".json",
                             out + "/tractor" + std::to_string(i) + ".png", check);
    for (size_t i = 0; i < std::size(ym::fleet::kTrucks); ++i)
        failures += !Picture(*renderer, content, std::string("prefabs/") + ym::fleet::kTrucks[i].file + ".json",
                             out + "/truck" + std::to_string(i) + ".png", check);
    // The context and its renderer are left to the end of the process: tearing
    // the context down unloads the driver, whose own allocations would then
    // read as leaks under the leak checker.
    static auto* kept_context = new std::unique_ptr<gl::OffscreenContext>(std::move(context));
    static auto* kept_renderer = new std::unique_ptr<gl::FrameRenderer>(std::move(renderer));
    (void)kept_context, (void)kept_renderer;
    return failures == 0 ? 0 : 1;
}
