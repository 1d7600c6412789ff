#pragma once

#include <juce_core/juce_core.h>

namespace core
{
/** The editor's timer pumps the system's input messages itself while the GL context renders, so
    that a busy render loop cannot starve the pointer and the keys. On Linux JUCE's own loop reads
    the X events, so there is nothing to pump and no system drag loop to notice; the switch that
    turns the pump off is still honoured. Message thread only. */
namespace InputPump
{
/** The most input messages one timer tick dispatches. */
constexpr int maxMessagesPerTick = 64;

/** What a value of HX_INPUT_PUMP means: on unless it is exactly "0" (unset counts as on). */
bool isEnabledBy (const juce::String& value) noexcept;

/** HX_INPUT_PUMP, read once per process. */
bool isEnabled();

/** A window of the process holds the mouse capture while no mouse button is down: the system
    runs its own loop (a frame drag). Never on Linux. */
bool isSystemDragLoopRunning() noexcept;

/** Dispatches up to maxMessages pending input messages; returns how many it dispatched. */
int dispatchPendingInput (int maxMessages) noexcept;
}
}
