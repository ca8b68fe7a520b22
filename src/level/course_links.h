#pragma once
// What level play needs from the course zones, without knowing their classes:
// the course's components implement these next to Component, and the level's
// handlers find them in the loaded scenes.
//
//   class SavePointHandler : public Component, public SavePointRecord { ... };
//
// A level without such a zone has no implementer, and the step that needs it
// does nothing.
#include <vector>

#include "platform/game_object.h"
#include "platform/ui.h"

namespace ym {

// The save-point record of a level: where the vehicle resumes after a crash.
class SavePointRecord {
public:
    virtual GameObject* CurrentSavePoint() const = 0;

protected:
    ~SavePointRecord() = default;
};

// A parking zone's wrong-park flag, cleared when the wall-hit warning is hidden.
class WrongParkFlag {
public:
    virtual void ClearWrongPark() = 0;

protected:
    ~WrongParkFlag() = default;
};

// The pick-up display's confirmation text (the petrol pump and bus stops write it).
class ProceedTextHolder {
public:
    virtual Text* ProceedText() const = 0;

protected:
    ~ProceedTextHolder() = default;
};

// The first active component implementing I, over the loaded scenes in load order.
template <class I>
I* FindFirstImplementer() {
    Component* c = FindFirstComponent([](const Component* c) { return dynamic_cast<const I*>(c) != nullptr; }, false);
    return c ? dynamic_cast<I*>(c) : nullptr;
}

template <class I>
std::vector<I*> FindAllImplementers() {
    std::vector<I*> out;
    for (Component* c : FindAllComponents([](const Component* c) { return dynamic_cast<const I*>(c) != nullptr; }, false))
        out.push_back(dynamic_cast<I*>(c));
    return out;
}

}  // namespace ym
