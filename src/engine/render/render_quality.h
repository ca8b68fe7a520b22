#pragma once
// The renderer's quality levels, what each one draws, the saved key that keeps
// the player's (or the first run's measured) choice, and how that first choice
// is made from frames timed while the title shows.
#include <optional>
#include <string>
#include <vector>

namespace ym {

class PrefsStore;

enum class RenderQuality { Low = 0, Medium = 1, High = 2 };

// What a level changes; every level draws at the window's full size.
struct QualityDetail {
    int msaa_samples;     // 0: no multisampling
    int shadow_map_size;  // texels on a side
    int shadow_taps;      // depth comparisons per pixel (each filtered 2x2 by the sampler)
    bool pixel_fog;       // fog per pixel everywhere; otherwise per vertex where that looks the same
    bool pixel_ambient;   // sky/ground fill per pixel; otherwise per vertex
    bool vertex_light;    // sun and fill per vertex, only the shadow per pixel (not on water)
    bool exact_gamma;     // the exact power for gamma; otherwise a close blend of square roots
    float lod_scale;      // how far far-object detail reaches (1 = full distance)
    bool slab_shadows;    // large thin slabs (roads, kerbs, water) cast shadows too
};
const QualityDetail& DetailOf(RenderQuality quality);

// "low", "medium", "high".
const char* QualityName(RenderQuality quality);
std::optional<RenderQuality> ParseQuality(const std::string& name);

// The saved key holding the quality's name. Absent (or not a name) until the
// first run's first frames have been timed or the player picks one.
inline constexpr const char* kQualityKey = "GraphicsQuality";
std::optional<RenderQuality> SavedQuality(const PrefsStore& prefs);
void SaveQuality(PrefsStore& prefs, RenderQuality quality);
// The quality after `quality` in the settings panel's cycle (low, medium, high, low...).
RenderQuality NextQuality(RenderQuality quality);

// The first run's choice: with each of its first frames (the title and the
// screens after it) a full-screen lit fill is timed, the yardstick a level
// frame is a multiple of; the best quality whose level frame, predicted from
// the median fill, stays within the frame budget is kept.
class QualityChooser {
public:
    static constexpr int kFramesNeeded = 24;
    // A level frame at each quality costs about this many lit fills (the
    // render_level benchmark's figures, with headroom).
    static constexpr double kFillsPerFrame[3] = {8.0, 14.0, 30.0};
    static constexpr double kBudgetMs = 1000.0 / 30.0;

    // The lit fill timed alongside one title frame, in milliseconds.
    void Add(double fill_ms);
    bool done() const { return static_cast<int>(fills_.size()) >= kFramesNeeded; }
    // The choice once done: from the median fill over the frames.
    RenderQuality Choice() const;
    static RenderQuality ChoiceFor(double median_fill_ms);

private:
    std::vector<double> fills_;
};

}  // namespace ym
