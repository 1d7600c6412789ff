#include "host/HostedPlugin.h"
#include "panels/AboutInfo.h"
#include "support/ScopedEnvironment.h"

#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>

#include <cmath>
#include <memory>

using namespace plaxels::test;

namespace
{
/** Runs one block with a note-on coming in and checks that the output is silent and finite and
    that the incoming note does not come back out. */
void expectSilentBlock (juce::AudioPluginInstance& plugin, int numSamples, double sampleRate, int prepared)
{
    juce::AudioBuffer<float> buffer (2, numSamples);

    for (int channel = 0; channel < 2; ++channel)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), 0.25f, numSamples);

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 64, 0.5f), 0);

    plugin.processBlock (buffer, midi);

    for (int channel = 0; channel < 2; ++channel)
    {
        const auto* samples = buffer.getReadPointer (channel);

        for (int i = 0; i < numSamples; ++i)
            ASSERT_TRUE (samples[i] == 0.0f && std::isfinite (samples[i]))
                << "rate " << sampleRate << " prepared " << prepared << " block " << numSamples
                << " channel " << channel << " sample " << i << " = " << samples[i];
    }

    for (const auto event : midi)
        ASSERT_FALSE (event.getMessage().isNoteOn()) << "incoming MIDI came back out";
}
}

TEST (PluginHost, FindsOneInstrumentWithMidiInAndOutInTheBundle)
{
    ASSERT_TRUE (pluginBundle().isDirectory()) << pluginBundle().getFullPathName();

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, pluginBundle().getFullPathName());
    ASSERT_EQ (types.size(), 1);

    const auto& type = *types[0];
    EXPECT_EQ (type.name, juce::String ("PLAXELS"));
    // One version for the bundle, the About texts and the project.
    EXPECT_EQ (type.version, juce::String ("1.0.67"));
    EXPECT_EQ (type.version, core::programVersion());
    EXPECT_TRUE (type.isInstrument);
    EXPECT_EQ (type.numInputChannels, 0);
    EXPECT_EQ (type.numOutputChannels, 2);
}

TEST (PluginHost, SeesNoInputTwoOutputsMidiBothWaysAndNoControllerParameters)
{
    auto plugin = loadPlugin (48000.0, 512);
    ASSERT_NE (plugin, nullptr);

    EXPECT_EQ (plugin->getTotalNumInputChannels(), 0);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);
    EXPECT_TRUE (plugin->acceptsMidi());
    EXPECT_TRUE (plugin->producesMidi());

    // The wrapper's bypass parameter and the instrument's own; none that stands for a MIDI controller.
    const auto& parameters = plugin->getParameters();
    EXPECT_LE (parameters.size(), 6);

    for (auto* parameter : parameters)
        EXPECT_FALSE (parameter->getName (64).containsIgnoreCase ("MIDI CC")) << parameter->getName (64);
}

TEST (PluginHost, SeesTheFiveScaleParametersNoneAutomatableBesideTheWrappersBypass)
{
    auto plugin = loadPlugin (48000.0, 512);
    ASSERT_NE (plugin, nullptr);

    // JUCE's VST3 wrapper appends a bypass parameter of its own, which hosts may automate; the
    // instrument's parameters are the five before it.
    const auto& parameters = plugin->getParameters();
    ASSERT_EQ (parameters.size(), 6);
    ASSERT_EQ (plugin->getBypassParameter(), parameters[5]);
    EXPECT_EQ (parameters[5]->getName (64), juce::String ("Bypass"));
    EXPECT_TRUE (parameters[5]->isAutomatable());

    for (int i = 0; i < 5; ++i)
    {
        EXPECT_FALSE (parameters[i]->isAutomatable()) << parameters[i]->getName (64);
        EXPECT_EQ (parameters[i]->getValue(), parameters[i]->getDefaultValue()) << parameters[i]->getName (64);
    }

    const auto& follow = *parameters[0];
    EXPECT_EQ (follow.getName (64), juce::String ("gblScaleFollow"));
    EXPECT_TRUE (follow.isDiscrete());
    EXPECT_EQ (follow.getNumSteps(), 2);
    EXPECT_EQ (follow.getText (0.0f, 64), juce::String ("Off"));
    EXPECT_EQ (follow.getText (1.0f, 64), juce::String ("On"));
    EXPECT_EQ (follow.getText (follow.getDefaultValue(), 64), juce::String ("Off"));

    struct Expected
    {
        const char* name;
        int maximum, defaultValue;
    };

    const Expected expected[] = {
        { "gblScaleRoot", 11, 0 },
        { "gblScaleType", 16, 1 },
        { "gblScaleSystem", 74, 0 },
        { "gblScaleMask", 4096, 0 },
    };

    // JUCE's wrapper reports integer parameters without a step count, so the host sees a range of
    // 0..1 whose text is the integer the instrument uses: every whole number is reachable.
    for (int i = 0; i < 4; ++i)
    {
        const auto& parameter = *parameters[i + 1];
        const auto maximum = expected[i].maximum;
        SCOPED_TRACE (expected[i].name);

        EXPECT_EQ (parameter.getName (64), juce::String (expected[i].name));
        EXPECT_EQ (parameter.getText (0.0f, 64), juce::String ("0"));
        EXPECT_EQ (parameter.getText (1.0f, 64), juce::String (maximum));
        EXPECT_EQ (parameter.getText (parameter.getDefaultValue(), 64), juce::String (expected[i].defaultValue));

        for (const auto value : { 1, maximum / 2 + 1, maximum - 1 })
            EXPECT_EQ (parameter.getText ((float) value / (float) maximum, 64), juce::String (value));
    }
}

TEST (PluginHost, CanBeCreatedAndDestroyedManyTimesInARow)
{
    for (int i = 0; i < 25; ++i)
    {
        auto plugin = loadPlugin (44100.0, 256);
        ASSERT_NE (plugin, nullptr) << i;

        if (i % 2 == 0)
        {
            plugin->prepareToPlay (44100.0, 256);
            expectSilentBlock (*plugin, 256, 44100.0, 256);
            plugin->releaseResources();
        }
    }
}

// JUCE's VST3 client copies every block through its own scratch buffer of the size the host set
// up (maxSamplesPerBlock), before the processor sees it, so through this wrapper a block may not
// exceed that size; the processor's own handling of longer blocks is tested directly on it.
TEST (PluginHost, ProcessesEveryBlockSizeUpToThePreparedOne)
{
    auto plugin = loadPlugin (48000.0, 512);
    ASSERT_NE (plugin, nullptr);

    PlayingHost host;
    plugin->setPlayHead (&host);

    const int preparedSizes[] = { 32, 64, 100, 256, 512, 1024, 4096 };

    for (const auto prepared : preparedSizes)
    {
        plugin->prepareToPlay (48000.0, prepared);

        for (int numSamples = 1; numSamples <= prepared; ++numSamples)
        {
            expectSilentBlock (*plugin, numSamples, 48000.0, prepared);
            host.ppq += numSamples * 120.0 / (60.0 * 48000.0);

            if (HasFatalFailure())
                return;
        }

        plugin->releaseResources();
    }

    plugin->setPlayHead (nullptr);
}

TEST (PluginHost, RunsAtEverySampleRate)
{
    const double rates[] = { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 };

    for (const auto rate : rates)
    {
        auto plugin = loadPlugin (rate, 128);
        ASSERT_NE (plugin, nullptr) << rate;
        plugin->prepareToPlay (rate, 128);

        for (const auto numSamples : { 1, 64, 127, 128 })
            expectSilentBlock (*plugin, numSamples, rate, 128);

        plugin->releaseResources();
    }
}

TEST (PluginHost, ListsOneProgramWithTheInstrumentsNameAlsoAfterAFailedStart)
{
    // A start that fails leaves the host a stand-in, which must answer as the instrument does.
    for (const auto failedStart : { false, true })
    {
        plaxels::test::ScopedEnvironment failure ({ { "HX_PLAXELS_TEST_START_FAILURE", failedStart ? "no room for the piano" : "" } });
        auto plugin = loadPlugin (48000.0, 512);
        ASSERT_NE (plugin, nullptr) << failedStart;

        // The stand-in has none of the five scale parameters: only the wrapper's bypass is left.
        EXPECT_EQ (plugin->getParameters().size() <= 1, failedStart) << plugin->getParameters().size();
        EXPECT_EQ (plugin->getName(), juce::String ("PLAXELS")) << failedStart;
        EXPECT_EQ (plugin->getTotalNumInputChannels(), 0) << failedStart;
        EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2) << failedStart;
        EXPECT_TRUE (plugin->acceptsMidi() && plugin->producesMidi()) << failedStart;

        // JUCE's hosting shows no program list for a single program; a validator reads it from
        // the component's unit info.
        struct ComponentOf : public juce::ExtensionsVisitor
        {
            void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
            Steinberg::Vst::IComponent* component = nullptr;
        };

        ComponentOf visitor;
        plugin->getExtensions (visitor);
        auto* component = visitor.component;
        ASSERT_NE (component, nullptr);

        Steinberg::Vst::IUnitInfo* units = nullptr;
        ASSERT_EQ (component->queryInterface (Steinberg::Vst::IUnitInfo::iid, (void**) &units), Steinberg::kResultOk);
        ASSERT_EQ (units->getProgramListCount(), 1) << failedStart;

        Steinberg::Vst::ProgramListInfo list {};
        ASSERT_EQ (units->getProgramListInfo (0, list), Steinberg::kResultOk);
        EXPECT_EQ (list.programCount, 1) << failedStart;

        Steinberg::Vst::String128 name {};
        ASSERT_EQ (units->getProgramName (list.id, 0, name), Steinberg::kResultOk);
        EXPECT_EQ (juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (name))),
                   juce::String ("PLAXELS")) << failedStart;

        units->release();
    }
}
