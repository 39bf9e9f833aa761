// DeviceKind: whether the game runs where a mouse and its wheel are the controls (a desktop) or
// where fingers are (a phone or tablet), for texts that tell the player what to do.
//
// It is a property of the build, not a probe of the hardware: a desktop with a touch screen is
// still a desktop, and its touch gestures work as on a phone.
#pragma once

namespace engine {

#if defined(__ANDROID__) || defined(TESSERA_TOUCH_DEVICE)
inline constexpr bool kDesktopControls = false;
#else
inline constexpr bool kDesktopControls = true;
#endif

} // namespace engine
