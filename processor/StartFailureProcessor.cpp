/*
 * Provides a silent processor that shows an error text and hands back the state it was given, and
 * a factory wrapper that returns it when building the real processor throws. No exception leaves
 * the wrapper.
 */
#include "processor/StartFailureProcessor.h"

#include <exception>

namespace Korvane
{
namespace
{
class StartFailureEditor : public juce::AudioProcessorEditor
{
public:
    StartFailureEditor (juce::AudioProcessor& owner, const juce::String& reason)
        : juce::AudioProcessorEditor (owner),
          message ("PLAXELS could not start: " + reason)
    {
        setSize (480, 160);
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (0xff101014));
        g.setColour (juce::Colours::white);
        g.setFont (15.0f);
        g.drawFittedText (message, getLocalBounds().reduced (16), juce::Justification::centred, 4);
    }

private:
    juce::String message;
};
}

StartFailureProcessor::StartFailureProcessor (const juce::String& why) : reason (why) {}

void StartFailureProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // Clearing is needed because the buffer may arrive holding input, which would otherwise pass
    // through to the output.
    buffer.clear();
    midi.clear();
}

juce::AudioProcessorEditor* StartFailureProcessor::createEditor()
{
    // The caller takes ownership of the editor, as JUCE requires of createEditor.
    return new StartFailureEditor (*this, reason);
}

void StartFailureProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Null or empty data leaves the state kept so far untouched.
    if (data != nullptr && sizeInBytes > 0)
        keptState.replaceAll (data, static_cast<size_t> (sizeInBytes));
}

juce::AudioProcessor* createProcessorSafely (const std::function<juce::AudioProcessor*()>& create) noexcept
{
    // The outer handler catches a failure to build the stand-in itself.
    try
    {
        try
        {
            return create();
        }
        catch (const std::exception& e)
        {
            // The text is copied into a String here, since e.what() is valid only as long as the
            // exception.
            return new StartFailureProcessor (juce::String::fromUTF8 (e.what()));
        }
        catch (...)
        {
            return new StartFailureProcessor ("unknown error");
        }
    }
    catch (...)
    {
        return nullptr;
    }
}
}
