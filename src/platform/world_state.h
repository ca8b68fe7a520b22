#pragma once
// Where a run's state lives: in its world, and nowhere else.
//
// Everything that belongs to one run is a system of that run's World: the
// saved-progress store, the ad services, the sound output, physics, the UI,
// the drive settings, the player's vehicle and camera, the front end's values
// that outlive a scene. A system is either
//   - made on first use: SystemOf<T>(world) (World::GetSystem<T>() in engine
//     code) makes the world's one T and destroys it with the world, after its
//     objects, newest system first; or
//   - installed by whoever runs the world (the app, a test):
//     world.Install<PrefsStore>(store). The world does not own it; the
//     installer keeps it alive while the world runs. A world with nothing installed makes its own
//     stand-in on first use (an in-memory store, ads that are never ready, a
//     sound output without a device), so no two worlds share one.
// Code reaches a system through the world it runs in: a component through its
// own world(), the app through the world it made. A service's accessor takes
// that world (PrefsStore::Of(world()), AdMediator::Of(world()),
// VolumeManager::Of(world()), DriveSettings::Of(world())); no service is held
// in a process-wide pointer.
//
// World::Current() is the answer only where no component is at hand: the
// platform's free calls that take no object (Time, SceneManager, Screen,
// Random, Application, Handheld, Input, the Physics queries, Camera::main,
// Drive's player vehicle and camera, TouchControls::Active, object lookup by
// name, tag or type, Instantiate without a parent, the Instance accessors) and
// the vehicle input sources, which are not components. The app's loop and
// command line hold the world they made and pass it on.
#include <cstdint>

namespace ym {

class World;

namespace detail {
uint32_t NextSystemTypeId();
// A small dense id per type kept as a system; the same in every translation unit.
template <class T>
uint32_t SystemTypeId() {
    static const uint32_t id = NextSystemTypeId();
    return id;
}
// The system with this id in `world`, made with `make` (and later freed with
// `destroy`) when there is none yet.
void* SystemSlot(World& world, uint32_t id, void* (*make)(World&), void (*destroy)(void*));
}  // namespace detail

// The one T of `world`, made on first use: from World& when T takes it, else
// default-constructed.
template <class T>
T& SystemOf(World& world) {
    void* (*make)(World&) = [](World& w) -> void* {
        if constexpr (requires { T(w); })
            return new T(w);
        else
            return new T();
    };
    return *static_cast<T*>(detail::SystemSlot(world, detail::SystemTypeId<T>(), make,
                                                [](void* p) { delete static_cast<T*>(p); }));
}

}  // namespace ym
