#pragma once
// `yardmaster check-layout [DIR] --size WxH ... [--scene NAME ...]`: every
// scene of the build list (or the named ones) loaded headless and laid out at
// each screen size after its first frames; level scenes also after their start
// button, once with the drawn controls of each control scheme and the level's
// banner advert where it stands. One line per problem: interactable elements
// that overlap, an element that leaves the screen, text wider than its rect,
// an interactable smaller than a thumb, an in-level readout or control under
// the banner. Exits 1 on any problem, 2 when it cannot run.
#include <string>
#include <vector>

namespace ym::app {

int CheckLayout(const std::vector<std::string>& args, const std::string& default_content);

}  // namespace ym::app
