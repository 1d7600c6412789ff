#pragma once

#include "processor/document/VoiceParams.h"
#include "sound/LifeTile.h"
#include "sound/SkylineTile.h"

namespace plaxels::ui
{
/** Report lines of a voice, each starting with the key: 'KEY levels ...' and 'KEY decays ...'
    (16 each), 'KEY filter CUT PEAK PULL', 'KEY life POINTS LENGTH HOLD RATE LINGER TOUCH', 'KEY
    stroke ...' and 'KEY loudness ...' (the used curve points) and 'KEY bytes HEX' (the whole
    record). Numbers read back exactly. */
void reportVoice (const juce::String& key, const VoiceParams& voice, juce::StringArray& lines);

/** Report lines of a skyline and a life tile, points in the root's coordinates: the skyline's
    readout, piano mode, piano key and undo ('skylineReadout', 'skylinePiano MODE KEY', 'skylineUndo
    0|1'), its picture ('skylineGeometry LEFT TOP RIGHT BARSBOTTOM DECAYTOP DECAYBOTTOM PULLY
    BARWIDTH SPAN', 'filterDot X Y', 'skylineLoopButton X Y W H'), the life tile's summary and linger label ('lifeSummary',
    'lingerLabel') and its plot ('lifePlot X Y W H', 'holdPoint X Y', 'lingerHandle X Y W H',
    'touchHandle X Y W H', 'lifeStart X Y', 'lingerTrack DIRECTION START EDGE USABLE') and its
    LEN button's text ('lifeLen'). */
void reportVoiceTiles (juce::Component& root, Korvane::SkylineTile& skyline, Korvane::LifeTile& life, juce::StringArray& lines);
}
