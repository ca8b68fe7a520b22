/*
 * Maps a quality level to its drawing settings, saved name and successor, and picks a first level
 * from timed fills. The enum's value indexes the detail table here and kFillsPerFrame in the
 * header, so the enum order, both tables and the % 3 in NextQuality must change together.
 */
#include "engine/render/render_quality.h"

#include <algorithm>

#include "platform/prefs_store.h"

namespace ym {

const QualityDetail& DetailOf(RenderQuality quality) {
    static const QualityDetail kDetails[3] = {
        {0, 1024, 1, false, false, true, false, 0.6f, false},
        {0, 2048, 4, false, true, false, false, 0.8f, false},
        {4, 2048, 9, true, true, false, true, 1.0f, true},
    };
    return kDetails[static_cast<int>(quality)];
}

const char* QualityName(RenderQuality quality) {
    switch (quality) {
        case RenderQuality::Low: return "low";
        case RenderQuality::Medium: return "medium";
        case RenderQuality::High: return "high";
    }
    return "medium";
}

std::optional<RenderQuality> ParseQuality(const std::string& name) {
    for (RenderQuality q : {RenderQuality::Low, RenderQuality::Medium, RenderQuality::High})
        if (name == QualityName(q)) return q;
    return std::nullopt;
}

std::optional<RenderQuality> SavedQuality(const PrefsStore& prefs) {
    if (!prefs.HasKey(kQualityKey)) return std::nullopt;
    return ParseQuality(prefs.GetString(kQualityKey));
}

void SaveQuality(PrefsStore& prefs, RenderQuality quality) { prefs.SetString(kQualityKey, QualityName(quality)); }

RenderQuality NextQuality(RenderQuality quality) {
    return static_cast<RenderQuality>((static_cast<int>(quality) + 1) % 3);
}

void QualityChooser::Add(double fill_ms) {
    if (!done()) fills_.push_back(fill_ms);
}

RenderQuality QualityChooser::Choice() const {
    std::vector<double> sorted = fills_;
    std::sort(sorted.begin(), sorted.end());
    // With 24 fills this takes index 12, the upper of the two middle ones. With none, 1e9 ms
    // breaks both budgets and gives Low.
    return ChoiceFor(sorted.empty() ? 1e9 : sorted[sorted.size() / 2]);
}

RenderQuality QualityChooser::ChoiceFor(double median_fill_ms) {
    // Dearest level first: a 2 ms fill predicts 60 ms for High, over the 33.3 ms budget, then 28
    // ms for Medium, which fits.
    for (RenderQuality q : {RenderQuality::High, RenderQuality::Medium})
        if (median_fill_ms * kFillsPerFrame[static_cast<int>(q)] <= kBudgetMs) return q;
    return RenderQuality::Low;
}

}  // namespace ym
