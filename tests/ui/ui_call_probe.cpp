/*
 * Registers the probe and its four handlers by name, so buttons in UI test scenes can call them.
 */
#include "ui_call_probe.h"

#include "platform/registry.h"

YM_REGISTER(ym::test::UiCallProbe, [](auto& t) {
    t.Method("StartTimer", &ym::test::UiCallProbe::StartTimer);
    t.Method("SelectControlScheme", &ym::test::UiCallProbe::SelectControlScheme);
    t.Method("SetVolume", &ym::test::UiCallProbe::SetVolume);
    t.Method("OpenScene", &ym::test::UiCallProbe::OpenScene);
})

