// SDL's events fed straight into the window glue: what the world's input then
// reads. No display and no controller needed.
#include <gtest/gtest.h>

#include "engine/app/sdl_input.h"

namespace ym::app {
namespace {

// A window of 640x360 screen units drawn at twice the density.
constexpr SdlInput::Surface kSurface{1280, 720, 640, 360};

// The event is zeroed first, so `repeat` is 0 and the event counts as a real press or release; a
// test that wants a key repeat sets that field itself. `mod` holds the modifier keys held with it,
// as for Alt+Return.
SDL_Event KeyEvent(SDL_Scancode code, bool down, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = code;
    e.key.keysym.mod = mod;
    return e;
}

// The default `id` of 3 is the same here and in PadAxisEvent, so buttons and axes count as one
// controller. A removal event has to name this id to let go of what they set.
SDL_Event PadButtonEvent(SDL_GameControllerButton b, bool down, SDL_JoystickID id = 3) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.which = id;
    e.cbutton.button = static_cast<Uint8>(b);
    return e;
}

// `value` is SDL's raw axis range, -32768 to 32767; the tests read it back as a fraction from
// `in.pad_axis`.
SDL_Event PadAxisEvent(SDL_GameControllerAxis a, Sint16 value, SDL_JoystickID id = 3) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = id;
    e.caxis.axis = static_cast<Uint8>(a);
    e.caxis.value = value;
    return e;
}

// Feed sends an event through `glue` into `in`, with the double-density surface. Presses and
// releases are read after `in.BeginFrame()`, which turns what was fed since the last call into one
// frame's state. gtest builds a fresh fixture for each test, so no held key or finger carries
// over.
struct SdlInputTest : ::testing::Test {
    SdlInput::Action Feed(const SDL_Event& e) { return glue.Handle(e, kSurface, in); }
    SdlInput glue;
    InputState in;
};

TEST_F(SdlInputTest, DrivingKeysAndWindowKeys) {
    struct Case { SDL_Scancode code; Key key; };
    // F13 stands for a key the game has no name for: it maps to Key::None.
    for (Case c : {Case{SDL_SCANCODE_UP, Key::Up}, Case{SDL_SCANCODE_W, Key::W}, Case{SDL_SCANCODE_A, Key::A},
                   Case{SDL_SCANCODE_LEFT, Key::Left}, Case{SDL_SCANCODE_SPACE, Key::Space},
                   Case{SDL_SCANCODE_ESCAPE, Key::Escape}, Case{SDL_SCANCODE_F13, Key::None}}) {
        EXPECT_EQ(KeyOf(c.code), c.key) << SDL_GetScancodeName(c.code);
    }
    Feed(KeyEvent(SDL_SCANCODE_W, true));
    in.BeginFrame();
    EXPECT_TRUE(in.key(Key::W));
    // The event has the type of a release but is marked as a repeat. W must stay held, so the mark
    // is looked at before the type can let the key go.
    SDL_Event repeat = KeyEvent(SDL_SCANCODE_W, false);
    repeat.key.repeat = 1;
    Feed(repeat);
    in.BeginFrame();
    EXPECT_TRUE(in.key(Key::W)) << "a key repeat is not a release";
    EXPECT_EQ(Feed(KeyEvent(SDL_SCANCODE_F11, true)), SdlInput::Action::ToggleFullscreen);
    // Return switches to full screen together with Alt; the plain key on the next line asks
    // nothing of the window.
    EXPECT_EQ(Feed(KeyEvent(SDL_SCANCODE_RETURN, true, KMOD_LALT)), SdlInput::Action::ToggleFullscreen);
    EXPECT_EQ(Feed(KeyEvent(SDL_SCANCODE_RETURN, true)), SdlInput::Action::None);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_EQ(Feed(quit), SdlInput::Action::Quit);
}

TEST_F(SdlInputTest, ThePointerIsInDrawnPixelsFromTheBottomLeft) {
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_LEFT;
    down.button.x = 100;
    down.button.y = 60;
    Feed(down);
    in.BeginFrame();
    EXPECT_TRUE(in.mouse_down(0));
    // The surface is 1280x720 pixels for 640x360 window units, so (100, 60) doubles to (200, 120).
    // SDL counts y from the top and the game from the bottom: 720 - 120 = 600.
    EXPECT_EQ(in.mouse_position(), Vec2(200, 720 - 120));

    SDL_Event touch{};  // the same press again as SDL's mouse emulation of a touch: ignored
    touch.type = SDL_MOUSEMOTION;
    touch.motion.which = SDL_TOUCH_MOUSEID;
    touch.motion.x = 5;
    Feed(touch);
    EXPECT_EQ(in.mouse_position(), Vec2(200, 600));

    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    // SDL gives finger positions as fractions of the window, from the top left: 0.25 * 1280 = 320
    // and (1 - 0.75) * 720 = 180.
    finger.tfinger.x = 0.25f;
    finger.tfinger.y = 0.75f;
    Feed(finger);
    in.BeginFrame();
    EXPECT_EQ(in.mouse_position(), Vec2(200, 600)) << "a finger is a pointer of its own, not the mouse";
    // The left button is still held from above and takes the first entry, so the finger is the
    // second.
    ASSERT_EQ(in.fingers().size(), 2u);
    EXPECT_EQ(in.fingers()[1].id, 1);
    EXPECT_EQ(in.fingers()[1].position, Vec2(320, 180));
}

TEST(SdlInputLetterbox, APortraitWindowShowsTheLandscapePictureBetweenBars) {
    struct Case {
        int w, h;
        int view_y, view_h;
    };
    // Taller than wide, the window gets a 16:9 picture across its full width: 540 * 9 / 16 =
    // 303.75, rounded to 304, with (960 - 304) / 2 = 328 above and below. Where no bars are
    // needed, as in the square window, view_h stays 0 and game_h() falls back to the window's
    // height.
    for (Case c : {Case{960, 540, 0, 0}, Case{540, 960, 328, 304}, Case{1080, 1080, 0, 0}, Case{1080, 2400, 896, 608}}) {
        const SdlInput::Surface s = SdlInput::Letterboxed(c.w, c.h, c.w, c.h);
        EXPECT_EQ(s.view_y, c.view_y) << c.w << "x" << c.h;
        EXPECT_EQ(s.view_h, c.view_h) << c.w << "x" << c.h;
        EXPECT_EQ(s.game_h(), c.view_h > 0 ? c.view_h : c.h);
    }
    // Pointers land in the picture's pixels, from its bottom edge; the bars lie outside it.
    const SdlInput::Surface s = SdlInput::Letterboxed(540, 960, 540, 960);
    SdlInput glue;
    InputState in;
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_LEFT;
    down.button.x = 270;
    down.button.y = 480;  // the window's middle: the picture's middle
    glue.Handle(down, s, in);
    // From the window's bottom the press is 960 - 480 = 480 up; less the lower bar of 328 that
    // leaves 152, half of the picture's 304.
    EXPECT_EQ(in.mouse_position(), Vec2(270, 152));
    // The way back, from picture pixels to window units, must give the y that was pressed.
    EXPECT_EQ(glue.CursorInWindow(s, in).y, 480);
    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    finger.tfinger.x = 0.5f;
    finger.tfinger.y = 328.0f / 960.0f;  // the picture's top edge
    glue.Handle(finger, s, in);
    in.BeginFrame();
    ASSERT_EQ(in.fingers().size(), 2u);
    EXPECT_NEAR(in.fingers()[1].position.y, 304.0f, 1e-3f);
}

// `touchId` is the same for all these events, so fingers differ by `id` alone. `x` and `y` are
// fractions of the window, from its top left.
SDL_Event FingerEvent(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 7;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

TEST_F(SdlInputTest, EveryFingerIsNumberedFromOneWhileItIsDown) {
    Feed(FingerEvent(SDL_FINGERDOWN, 900, 0.25f, 0.75f));
    Feed(FingerEvent(SDL_FINGERDOWN, 901, 0.75f, 0.75f));
    in.BeginFrame();
    ASSERT_EQ(in.fingers().size(), 2u);
    EXPECT_EQ(in.fingers()[0].id, 1);
    EXPECT_EQ(in.fingers()[1].id, 2);
    EXPECT_TRUE(in.fingers()[0].down && in.fingers()[1].down);
    // The first slides and lifts; the second stays; a new touch takes the free number.
    Feed(FingerEvent(SDL_FINGERMOTION, 900, 0.5f, 0.5f));
    in.BeginFrame();
    EXPECT_EQ(in.fingers()[0].position, Vec2(640, 360));
    // A lifted finger stays in the list for one frame with `up` set, so the game can see the
    // release; it is gone in the frame after.
    Feed(FingerEvent(SDL_FINGERUP, 900, 0.5f, 0.5f));
    in.BeginFrame();
    EXPECT_TRUE(in.fingers()[0].up);
    Feed(FingerEvent(SDL_FINGERDOWN, 902, 0.1f, 0.9f));
    in.BeginFrame();
    ASSERT_EQ(in.fingers().size(), 2u);
    // The list runs in the order of touching down, not by number: 901 keeps number 2 and moves to
    // the front, and 902 follows with the freed number 1.
    EXPECT_EQ(in.fingers()[0].id, 2);
    EXPECT_FALSE(in.fingers()[0].down) << "still held from before";
    EXPECT_EQ(in.fingers()[1].id, 1);
    EXPECT_TRUE(in.fingers()[1].down);
    EXPECT_FALSE(in.mouse(0)) << "no finger presses the mouse button";
    // A move or lift of a finger that never touched down changes nothing.
    Feed(FingerEvent(SDL_FINGERUP, 555, 0.5f, 0.5f));
    in.BeginFrame();
    EXPECT_EQ(in.fingers().size(), 2u);
}

TEST(ScreenTilt, TheDeviceReadingTurnsWithTheScreen) {
    // The device reports the push that holds it up, on its own axes (x to the
    // right, y to the top of its upright portrait screen); our tilt is gravity
    // on the screen's axes as the game shows it.
    const float g = SDL_STANDARD_GRAVITY;
    struct Case {
        const char* what;
        float reading[3];
        SDL_DisplayOrientation orientation;
        Vec3 tilt;
    };
    // Readings are in m/s², the expected tilts in units of g. In landscape the screen's up is the
    // device's +x and its right the device's -y, so a push of (0.8, 0.6) g becomes gravity of
    // (0.6, -0.8). Flipped landscape reverses both axes, and z changes sign in either.
    const Case cases[] = {
        {"portrait, upright", {0, g, 0}, SDL_ORIENTATION_PORTRAIT, {0, -1, 0}},
        {"lying flat", {0, 0, g}, SDL_ORIENTATION_LANDSCAPE, {0, 0, -1}},
        {"landscape, upright", {g, 0, 0}, SDL_ORIENTATION_LANDSCAPE, {0, -1, 0}},
        {"landscape, right side lowered", {0.8f * g, 0.6f * g, 0}, SDL_ORIENTATION_LANDSCAPE, {0.6f, -0.8f, 0}},
        {"landscape the other way, upright", {-g, 0, 0}, SDL_ORIENTATION_LANDSCAPE_FLIPPED, {0, -1, 0}},
        {"landscape the other way, right side lowered", {-0.8f * g, -0.6f * g, 0}, SDL_ORIENTATION_LANDSCAPE_FLIPPED,
         {0.6f, -0.8f, 0}},
    };
    for (const Case& c : cases) {
        const Vec3 t = ScreenTilt(c.reading, c.orientation);
        EXPECT_NEAR(t.x, c.tilt.x, 1e-5f) << c.what;
        EXPECT_NEAR(t.y, c.tilt.y, 1e-5f) << c.what;
        EXPECT_NEAR(t.z, c.tilt.z, 1e-5f) << c.what;
    }
}

TEST_F(SdlInputTest, ControllerSticksTriggersAndButtons) {
    // -32768 / 32767 is slightly below -1, so the full left lock needs the clamp to be exactly -1.
    Feed(PadAxisEvent(SDL_CONTROLLER_AXIS_LEFTX, -32768));
    Feed(PadAxisEvent(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767));
    Feed(PadButtonEvent(SDL_CONTROLLER_BUTTON_B, true));
    in.BeginFrame();
    EXPECT_EQ(in.pad_axis(PadAxis::LeftX), -1.0f) << "clamped, not past full lock";
    EXPECT_EQ(in.pad_axis(PadAxis::TriggerRight), 1.0f);
    EXPECT_TRUE(in.pad_button(PadButton::B));
    // B is held here, and it must not click: of the pad's buttons tested, A does that.
    EXPECT_FALSE(in.mouse(0));

    // Start and Back are Escape (the level's pause), A clicks at the pointer.
    for (auto b : {SDL_CONTROLLER_BUTTON_START, SDL_CONTROLLER_BUTTON_BACK}) {
        Feed(PadButtonEvent(b, true));
        Feed(PadButtonEvent(b, false));
        in.BeginFrame();
        EXPECT_TRUE(in.key_down(Key::Escape)) << "a press and release inside one frame is still a press";
    }
    Feed(PadButtonEvent(SDL_CONTROLLER_BUTTON_A, true));
    in.BeginFrame();
    EXPECT_TRUE(in.mouse_down(0));
}

TEST_F(SdlInputTest, PullingOutAControllerLetsGoOfEverythingItHeld) {
    Feed(PadAxisEvent(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767));
    Feed(PadButtonEvent(SDL_CONTROLLER_BUTTON_A, true));
    Feed(PadButtonEvent(SDL_CONTROLLER_BUTTON_X, true));
    in.BeginFrame();
    ASSERT_TRUE(in.mouse(0));
    SDL_Event removed{};
    removed.type = SDL_CONTROLLERDEVICEREMOVED;
    // For a removal `which` is the controller's instance id, here the 3 of the event helpers; for
    // the added event below it is a device index.
    removed.cdevice.which = 3;
    Feed(removed);
    in.BeginFrame();
    EXPECT_EQ(in.pad_axis(PadAxis::TriggerRight), 0.0f);
    EXPECT_FALSE(in.pad_button(PadButton::X));
    EXPECT_FALSE(in.mouse(0));
    // Letting go counts as a release in this frame, so a control waiting for the end of the click
    // still gets it.
    EXPECT_TRUE(in.mouse_up(0)) << "the held click ends as a release";
    EXPECT_EQ(glue.open_pads(), 0);

    // Without the game controller subsystem a plugged-in event opens nothing and fails nothing.
    SDL_Event added{};
    added.type = SDL_CONTROLLERDEVICEADDED;
    added.cdevice.which = 0;
    Feed(added);
    EXPECT_EQ(glue.open_pads(), 0);
}

TEST_F(SdlInputTest, TheRightStickAndDpadMoveThePointerInsideTheScreen) {
    in.SetMousePosition({640, 360});
    EXPECT_FALSE(glue.MovePointerByPad(0.1f, kSurface, in)) << "a resting pad leaves the pointer";
    Feed(PadAxisEvent(SDL_CONTROLLER_AXIS_RIGHTX, 32767));
    // 3000 / 32767 is about 0.09 of full deflection; y must stay at exactly 360.
    Feed(PadAxisEvent(SDL_CONTROLLER_AXIS_RIGHTY, 3000));  // inside the dead zone
    ASSERT_TRUE(glue.MovePointerByPad(0.1f, kSurface, in));
    // The speed is in picture heights a second, hence the factor 720 for x as well; 0.1 is the
    // step in seconds.
    EXPECT_NEAR(in.mouse_position().x, 640 + SdlInput::kPadPointerSpeed * 720 * 0.1f, 0.01f);
    EXPECT_EQ(in.mouse_position().y, 360.0f);
    const SDL_Point cursor = glue.CursorInWindow(kSurface, in);
    // The cursor is in window units, half the drawn pixels, and its y counts from the top: (720 -
    // 360) / 2 = 180.
    EXPECT_EQ(cursor.x, static_cast<int>(std::lround(in.mouse_position().x / 2)));
    EXPECT_EQ(cursor.y, 180);

    // The motion event of the cursor warp moves the pointer but is no hand movement.
    SDL_Event warp{};
    warp.type = SDL_MOUSEMOTION;
    warp.motion.x = cursor.x;
    warp.motion.y = cursor.y;
    // A nonzero relative movement, so that the zero `mouse_motion` below shows it was dropped.
    warp.motion.xrel = 30;
    Feed(warp);
    in.BeginFrame();
    EXPECT_EQ(in.mouse_motion(), Vec2(0, 0));

    // An axis keeps its last value until a new event, so the stick is centred before the D-pad is
    // tried alone.
    Feed(PadAxisEvent(SDL_CONTROLLER_AXIS_RIGHTX, 0));
    Feed(PadButtonEvent(SDL_CONTROLLER_BUTTON_DPAD_UP, true));
    in.BeginFrame();
    // Three seconds of holding up, more than enough for the 359 pixels to the edge; the pointer
    // stops on the last row, 719, not at 720.
    for (int i = 0; i < 30; ++i) glue.MovePointerByPad(0.1f, kSurface, in);
    EXPECT_EQ(in.mouse_position().y, 719.0f) << "held at the top edge";
}

}  // namespace
}  // namespace ym::app

namespace ym::app {
namespace {

// A controller of SDL's own (a virtual one: no device, no display) plugged in,
// pushed and pulled out: the events SDL makes of it reach the world's input.
TEST(SdlInputHotPlug, AVirtualControllerIsOpenedReadAndLetGo) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    SdlInput glue;
    InputState in;
    // Drains SDL's queue into the glue, then starts one frame, so all that happened since the last
    // pump is read together.
    auto pump = [&] {
        SDL_Event e;
        while (SDL_PollEvent(&e)) glue.Handle(e, kSurface, in);
        in.BeginFrame();
    };
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    // Taken while the device is attached: the index names a place in SDL's device list, the
    // instance id this one controller.
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
    pump();
    EXPECT_EQ(glue.open_pads(), 1) << "opened when plugged in";
    // SDL finds a joystick by instance id once it is open, so this must follow the pump in which
    // the glue opened it.
    SDL_Joystick* stick = SDL_JoystickFromInstanceID(id);
    ASSERT_NE(stick, nullptr);
    // The virtual state turns into events when SDL next updates its joysticks, which polling in
    // pump() does.
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_START, 1);
    pump();
    EXPECT_EQ(in.pad_axis(PadAxis::TriggerRight), 1.0f);
    EXPECT_TRUE(in.key_down(Key::Escape));

    // The trigger and Start are still held when the device goes, so the checks below cover their
    // release as well as the closing.
    SDL_JoystickDetachVirtual(index);
    pump();
    EXPECT_EQ(glue.open_pads(), 0) << "closed when pulled out";
    EXPECT_EQ(in.pad_axis(PadAxis::TriggerRight), 0.0f);
    EXPECT_FALSE(in.key(Key::Escape));
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

}  // namespace
}  // namespace ym::app
