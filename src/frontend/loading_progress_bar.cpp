/*
 * Draws one percentage in two forms: 45 becomes the label "Loading 45%" and a fill of 0.45, since
 * the image takes a fraction. A missing label or image skips only its own half.
 */
#include "frontend/loading_progress_bar.h"

#include "foundation/screen_steps.h"
#include "platform/registry.h"

namespace ym {

void LoadingProgressBar::LateUpdate() {
    screen::SetText(LoadingPer, "Loading " + std::to_string(static_cast<int>(mf_Percentage)) + "%");
    if (Image* bar = LoadingBar.get()) bar->set_fill_amount(mf_Percentage / 100.0f);
}

}  // namespace ym

YM_REGISTER(ym::LoadingProgressBar, [](auto& t) {
    using ym::LoadingProgressBar;
    t.Field("mf_Percentage", &LoadingProgressBar::mf_Percentage);
    t.Field("LoadingPer", &LoadingProgressBar::LoadingPer);
    t.Field("LoadingBar", &LoadingProgressBar::LoadingBar);
});
