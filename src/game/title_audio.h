#pragma once
// Level runs open a level directly, without the title scene where the game's
// audio facade lives. A copy of that facade, made from the title's own scene
// file, gives the level its music as the menus would have left it playing,
// and the saved sound switch sets the volumes as the main menu sets them, so
// a run heard through --audio-out sounds as the level does in the game.
#include <string>

#include "engine/core/world.h"

namespace ym {
class ContentLibrary;
}

namespace ym::app {

// Into the world's active scene, before its first frame: the root objects of
// the first scene of the build list that carry the audio facade (none for a
// content folder without one). False with the reason when that file cannot be
// read or its facade does not check; nothing is added then.
bool AddTitleAudio(World& world, ContentLibrary& library, std::string& error);

}  // namespace ym::app
