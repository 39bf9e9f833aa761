// A camera header that asks whether a game header is there: asking is using.
#pragma once

#if __has_include("game/GameWindows.h")
#define PEEKS_AT_THE_GAME 1
#endif
