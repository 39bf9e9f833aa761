// Program: one run of the desktop game from the parsed command line to the exit code.
//
// Builds the engine run and its services (threads, resources, preferences, language, renderer,
// audio), opens the window unless headless, starts the content (the model preview for --view),
// and drives the frame loop: events, Engine::Frame, screenshot, present. With --frames every
// frame advances exactly 1/60 s, so a scripted or screenshot run is the same on every machine;
// otherwise frames advance by the real time between them, capped so that a stall (a window drag,
// a debugger) does not become one huge step.
#pragma once

#include "app/CommandLine.h"

class Program {
public:
    explicit Program(CommandLine options) : options_(std::move(options)) {}
    int Run();

private:
    CommandLine options_;
};
