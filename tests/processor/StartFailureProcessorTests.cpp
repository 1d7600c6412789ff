#include <gtest/gtest.h>

#include "processor/KorvaneAudioProcessor.h"
#include "processor/StartFailureProcessor.h"

#include <functional>
#include <stdexcept>
#include <system_error>

using Korvane::StartFailureProcessor;

TEST (StartFailureProcessor, AFailingConstructionGivesASilentStandInThatSaysWhy)
{
    const auto throwing = []() -> juce::AudioProcessor*
    {
        throw std::system_error (std::make_error_code (std::errc::resource_unavailable_try_again), "no thread");
    };

    std::unique_ptr<juce::AudioProcessor> processor (Korvane::createProcessorSafely (throwing));
    auto* standIn = dynamic_cast<StartFailureProcessor*> (processor.get());
    ASSERT_NE (standIn, nullptr);
    // The what() text of a system_error can hold the error code's description besides the given
    // words, so this looks for a part and not for equality.
    EXPECT_TRUE (standIn->getReason().contains ("no thread"));

    EXPECT_EQ (standIn->getTotalNumInputChannels(), 0);
    EXPECT_EQ (standIn->getTotalNumOutputChannels(), 2);
    EXPECT_EQ (standIn->getName(), juce::String ("PLAXELS"));

    standIn->prepareToPlay (48000.0, 64);
    juce::AudioBuffer<float> buffer (2, 64);
    // A new AudioBuffer has undefined contents. A gain of 0 makes it silent, and the one sample
    // set after it gives processBlock something to remove.
    buffer.applyGain (0.0f);
    buffer.setSample (0, 3, 1.0f);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0);
    standIn->processBlock (buffer, midi);
    // The two arguments are a start sample and a length, so this is the peak over both channels.
    // The note-on has to be gone as well.
    EXPECT_EQ (buffer.getMagnitude (0, 64), 0.0f);
    EXPECT_TRUE (midi.isEmpty());

    // The editor refers to its processor and so must be destroyed first, which the order of the
    // two unique_ptrs ensures.
    std::unique_ptr<juce::AudioProcessorEditor> editor (standIn->createEditor());
    EXPECT_NE (editor, nullptr);
}

TEST (StartFailureProcessor, AnswersTheHostAsTheRealProcessorDoes)
{
    KorvaneAudioProcessor real;
    StartFailureProcessor standIn ("test");

    // Builds a layout without inputs and with one output bus, and gives the answer as "0" or "1"
    // so that several can be joined into one string.
    const auto supports = [] (juce::AudioProcessor& p, const juce::AudioChannelSet& output)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.outputBuses.add (output);
        return juce::String ((int) p.checkBusesLayoutSupported (layout));
    };

    // Every answer is turned into a string, so that one loop can compare names, numbers and flags
    // and name the question that differs.
    struct Answer
    {
        const char* question;
        std::function<juce::String (juce::AudioProcessor&)> of;
    };

    const Answer answers[] = {
        { "name", [] (juce::AudioProcessor& p) { return p.getName(); } },
        { "MIDI in, out, effect", [] (juce::AudioProcessor& p)
          { return juce::String ((int) p.acceptsMidi()) + juce::String ((int) p.producesMidi()) + juce::String ((int) p.isMidiEffect()); } },
        { "tail", [] (juce::AudioProcessor& p) { return juce::String (p.getTailLengthSeconds()); } },
        { "programs", [] (juce::AudioProcessor& p) { return juce::String (p.getNumPrograms()) + " " + juce::String (p.getCurrentProgram()); } },
        { "program name", [] (juce::AudioProcessor& p) { return p.getProgramName (0); } },
        { "program after a rename and a switch", [] (juce::AudioProcessor& p)
          {
              // This entry tries to change the processor, so it stands after the ones that read
              // the program number and name.
              p.changeProgramName (0, "renamed");
              p.setCurrentProgram (1);
              return p.getProgramName (0) + " " + juce::String (p.getCurrentProgram());
          } },
        { "buses", [] (juce::AudioProcessor& p)
          {
              // getBus returns null when there is no such bus; an empty text then stands for it
              // and the comparison still works.
              auto* out = p.getBus (false, 0);
              return juce::String (p.getBusCount (true)) + " " + juce::String (p.getBusCount (false)) + " "
                   + (out != nullptr ? out->getName() + " " + out->getDefaultLayout().getDescription()
                                           + " " + juce::String ((int) out->isEnabledByDefault())
                                     : juce::String());
          } },
        { "channels", [] (juce::AudioProcessor& p)
          { return juce::String (p.getTotalNumInputChannels()) + " " + juce::String (p.getTotalNumOutputChannels()); } },
        { "layouts", [&supports] (juce::AudioProcessor& p)
          {
              // Four digits, one for each layout: "0100" would mean that stereo alone is accepted.
              return supports (p, juce::AudioChannelSet::mono()) + supports (p, juce::AudioChannelSet::stereo())
                   + supports (p, juce::AudioChannelSet::quadraphonic()) + supports (p, juce::AudioChannelSet::create5point1());
          } },
    };

    for (const auto& answer : answers)
        EXPECT_EQ (answer.of (standIn), answer.of (real)) << answer.question;

    // The rename above has already run on this processor, so the name shows that it had no effect.
    EXPECT_EQ (real.getProgramName (0), juce::String ("PLAXELS"));
}

TEST (StartFailureProcessor, AnyThrownValueIsCaught)
{
    std::unique_ptr<juce::AudioProcessor> processor (
        Korvane::createProcessorSafely ([]() -> juce::AudioProcessor* { throw 42; }));
    auto* standIn = dynamic_cast<StartFailureProcessor*> (processor.get());
    ASSERT_NE (standIn, nullptr);
    EXPECT_FALSE (standIn->getReason().isEmpty());
}

TEST (StartFailureProcessor, TheReasonKeepsTheMessagesUtf8Text)
{
    // The two escaped bytes are one UTF-8 letter. They must be decoded as UTF-8 on the way into
    // the reason, not taken as two characters.
    std::unique_ptr<juce::AudioProcessor> processor (
        Korvane::createProcessorSafely ([]() -> juce::AudioProcessor* { throw std::runtime_error ("Ger\xc3\xa4t fehlt"); }));
    auto* standIn = dynamic_cast<StartFailureProcessor*> (processor.get());
    ASSERT_NE (standIn, nullptr);
    EXPECT_EQ (standIn->getReason(), juce::String::fromUTF8 ("Ger\xc3\xa4t fehlt"));
}

TEST (StartFailureProcessor, KeepsTheHostsStateSoThatSavingLosesNothing)
{
    StartFailureProcessor processor ("test");

    const char state[] = "a saved project's state";
    // The size counts the terminating zero too, 24 bytes in all, so the state has to be kept as
    // raw bytes and not as text.
    processor.setStateInformation (state, static_cast<int> (sizeof (state)));

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    EXPECT_EQ (saved, juce::MemoryBlock (state, sizeof (state)));
}

TEST (StartFailureProcessor, ASuccessfulConstructionIsPassedThrough)
{
    // The successful factory returns a StartFailureProcessor too, so the type proves nothing here;
    // the same pointer does.
    auto* made = new StartFailureProcessor ("not a failure");
    std::unique_ptr<juce::AudioProcessor> processor (Korvane::createProcessorSafely ([made] { return made; }));
    EXPECT_EQ (processor.get(), made);
}
