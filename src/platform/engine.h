#pragma once
// The engine as the game logic sees it.
#include "platform/application.h"
#include "platform/component.h"
#include "platform/debug.h"
#include "platform/game_object.h"
#include "platform/input.h"
#include "platform/instance.h"
#include "platform/math.h"
#include "platform/object.h"
#include "platform/scene_manager.h"
#include "platform/sequence.h"
#include "platform/time.h"
