/*
 * Keeps a play state, a tempo and a position in sixteenths, taken from the host when it reports a
 * tempo and from the program's own requests otherwise. In each block takeRequests comes first,
 * then update, which picks the source and reports a new start, and advance moves the position on
 * by the block's length.
 */
#include "processor/StandaloneTransport.h"

#include <cmath>

namespace Korvane
{
void StandaloneTransport::takeRequests (bool startRequest, double tempoRequest) noexcept
{
    if (startRequest != requestedPlaying)
    {
        requestedPlaying = startRequest;
        position = 0.0;

        if (startRequest)
            restartPending = true;
    }

    // A tempo that is not a number keeps the last good request.
    if (! std::isnan (tempoRequest))
        requestedTempo = juce::jlimit (minTempoBpm, maxTempoBpm, tempoRequest);
}

void StandaloneTransport::update (const juce::AudioPlayHead::PositionInfo& info) noexcept
{
    changedThisBlock = false;

    const auto hostTempo = info.getBpm();

    if (hostTempo.hasValue() && std::isfinite (*hostTempo) && *hostTempo > 0.0)
    {
        tempo = *hostTempo;
        const bool hostPlaying = info.getIsPlaying();
        const auto hostPpq = info.getPpqPosition();

        if (hostPlaying && hostPpq.hasValue() && std::isfinite (*hostPpq))
        {
            const auto p = *hostPpq;
            // A lastHostPpq of -1 means there is no earlier host position to compare with.
            const bool jumped = lastHostPpq >= 0.0 && std::abs (p - lastHostPpq) > jumpThresholdQuarters;

            if (! hostWasPlaying || jumped)
            {
                // Quarters become sixteenths: a host position of 2.5 gives 10.
                position = 4.0 * p;
                changedThisBlock = true;
            }

            lastHostPpq = p;
        }
        else if (hostWasPlaying && ! hostPlaying)
        {
            position = 0.0;
            lastHostPpq = -1.0;
        }

        hostWasPlaying = hostPlaying;
        playing = hostPlaying;
        return;
    }

    tempo = requestedTempo;
    playing = requestedPlaying;
    // Forgets the host, so that its return while playing counts as a fresh start.
    lastHostPpq = -1.0;
    hostWasPlaying = false;

    if (restartPending)
    {
        restartPending = false;
        changedThisBlock = true;
    }
}

void StandaloneTransport::advance (int numSamples) noexcept
{
    if (! playing || ! (sampleRate > 0.0))
        return;

    // At 120 BPM one second of samples adds 120 / 60 * 4 = 8 sixteenths.
    position += tempo / 60.0 * 4.0 * numSamples / sampleRate;

    if (position >= positionWrapSixteenths)
        position -= positionWrapSixteenths;
}
}
