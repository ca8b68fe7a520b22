#pragma once
// The consent scene: opens the privacy-policy page on request and records the
// player's consent, the only way on to the main menu.
#include "platform/engine.h"

namespace ym {

class PrivacyPolicyHandler : public Component {
public:
    YM_COMPONENT(PrivacyPolicyHandler)

    void Accept();
    void BtnPrivacyPolicy();
};

}  // namespace ym
