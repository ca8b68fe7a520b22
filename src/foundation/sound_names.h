#pragma once
// Names of the audio facade's sources that the screens play.
namespace ym::sounds {

inline constexpr const char* BtnClick = "BtnClick";          // the click of nearly every button
inline constexpr const char* Button_Click = "Button_Click";  // the tractor page's channel button
inline constexpr const char* Menu = "Menu";                  // music of the menus
inline constexpr const char* Ingame = "Ingame";              // music of the levels
inline constexpr const char* Reverse = "Reverse";            // stopped with the menu music; never started here

}  // namespace ym::sounds
