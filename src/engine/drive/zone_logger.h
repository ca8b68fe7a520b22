#pragma once
// Logs what passes through its trigger: "enter <name>", and when it leaves
// "stay count N" (the stays of that collider) then "exit <name>".
#include <map>
#include <string>

#include "platform/component.h"

namespace ym {

class ZoneLogger : public Component {
public:
    YM_COMPONENT(ZoneLogger)
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerStay(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

private:
    std::map<const Collider*, int> stays_;
};

}  // namespace ym
