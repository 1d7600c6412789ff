/*
 * Puts a real processor and its editor in one component, drives them with text verbs and describes
 * them as text lines. The constructor fills the document if asked, opens the editor and only then
 * starts the real-time host; the destructor goes the other way. perform offers a verb to the step
 * helpers in turn until one accepts it, and report joins the page's own lines with theirs. Since
 * 'reopen' replaces the editor and all its views, these are looked up afresh in each call and not
 * kept, apart from the scale strip, which open attaches again.
 */
#include "pages/EditorPage.h"

#include "canvas/LoopLengthPopup.h"
#include "canvas/RailFlyout.h"
#include "canvas/RailLane.h"
#include "pages/SettingsReport.h"
#include "panels/SettingsAboutDialog.h"
#include "tuning/ScaleStripView.h"

namespace plaxels::ui
{
namespace
{
// Both names build the same class and differ only in the constructor's flag. The objects exist for
// the side effect of their construction during static initialisation.
const UiPage::Registration still ("editor", [] { return std::make_unique<EditorPage>(); });
const UiPage::Registration playing ("editor-playing", [] { return std::make_unique<EditorPage> (true); });

juce::String text (juce::Rectangle<int> r)
{
    return juce::String (r.getX()) + " " + juce::String (r.getY()) + " " + juce::String (r.getWidth()) + " "
         + juce::String (r.getHeight());
}

// Matches by type alone, depth first from the root itself, so among several views of one type the
// first in child order is returned.
template <typename Type>
Type* findDescendant (juce::Component& root)
{
    if (auto* found = dynamic_cast<Type*> (&root))
        return found;

    for (auto* child : root.getChildren())
        if (auto* found = findDescendant<Type> (*child))
            return found;

    return nullptr;
}

void describeViews (juce::Component& content, juce::Component& parent, juce::StringArray& lines)
{
    for (auto* child : parent.getChildren())
    {
        // Views without an ID get no line, but the search still goes down into them, so a named
        // view inside an unnamed container is listed.
        if (child->getComponentID().isNotEmpty())
        {
            // A child's bounds are relative to its parent, so they are converted to give all lines
            // one coordinate system. The visibility is the view's own flag: a child can read
            // "visible" inside a hidden parent.
            auto line = "component " + child->getComponentID() + " " + text (content.getLocalArea (&parent, child->getBounds()))
                      + (child->isVisible() ? " visible" : " hidden");

            // Applies to every button, so one that never toggles reads "off".
            if (auto* button = dynamic_cast<juce::Button*> (child))
                line << (button->getToggleState() ? " on" : " off");

            lines.add (line);
        }

        describeViews (content, *child, lines);
    }
}

/** The lanes as the document holds them and as the rail shows them, and the buttons of the
    rail's open flyout with their centres in content coordinates. */
void describeRail (juce::Component& content, Korvane::PatternModel& model, juce::StringArray& lines)
{
    lines.add ("loop " + juce::String (model.getLoopStepsPerBar()) + " " + juce::String (model.getLoopBars()));
    lines.add ("curveDrawMode " + juce::String ((int) model.getCurveDrawMode()));

    for (int i = 0; i < Korvane::PatternModel::numColours; ++i)
    {
        const auto& c = model.getColourConfig (i);
        // Counts the curve points that differ from zero, so an untouched or cleared curve gives 0
        // whatever its length.
        const auto curved = std::count_if (c.pitchCurve.begin(), c.pitchCurve.end(), [] (float v) { return v != 0.0f; });
        // Ten numbers without names, told apart by position alone, so a new one belongs at the end
        // if readers of the report are to keep working.
        lines.add ("lane " + juce::String (i) + " " + juce::StringArray { juce::String (c.noteLow), juce::String (c.noteHigh),
                   juce::String (c.curveLow), juce::String (c.curveHigh), juce::String (c.quantise), juce::String (c.plaxelLoopSteps),
                   juce::String (c.plaxelLoopBars), juce::String (c.curveLoopSteps), juce::String (c.curveLoopBars),
                   juce::String ((int) curved) }.joinIntoString (" "));
    }

    // The open loop-length popup's steppers and GLOBAL button.
    if (auto* popup = findDescendant<Korvane::LoopLengthPopup> (content); popup != nullptr && popup->isVisible())
    {
        auto& selector = popup->getSelector();
        const auto& layout = selector.getLayout();
        lines.add ("loopPopup " + juce::String ((int) popup->getMode()));

        // The first entry spells out the pair type and the braced ones after it are converted to
        // it. An empty area offers nothing to click and gets no line. Centres are printed without
        // the space JUCE puts after the comma, so "120, 45" becomes the single word "120,45".
        for (auto [name, area] : { std::pair<const char*, juce::Rectangle<int>> ("stepsMinus", layout.stepsMinus), { "stepsPlus", layout.stepsPlus },
                                   { "barsMinus", layout.barsMinus }, { "barsPlus", layout.barsPlus }, { "global", selector.getGlobalArea() } })
            if (! area.isEmpty())
                lines.add ("popupTarget " + juce::String (name) + " "
                           + content.getLocalArea (&selector, area).getCentre().toString().removeCharacters (" "));
    }

    auto* rail = findDescendant<Korvane::RailView> (content);

    // The document and popup lines are already written at this point; only those that need the
    // rail are left out.
    if (rail == nullptr)
        return;

    for (int i = 0; i < Korvane::PatternModel::numColours; ++i)
    {
        const auto& lane = rail->getLane (i);
        // Separated by bars, not spaces, because these are shown texts and may contain spaces.
        lines.add ("railLane " + juce::String (i) + " " + juce::StringArray { lane.rangeChip.getLabel(), lane.rangeChip.getValueText(),
                   lane.quantChip.getValueText(), lane.plaxelBar.longText, lane.plaxelBar.shortText, lane.curveBar.longText,
                   lane.curveBar.dashed ? "dashed" : "solid" }.joinIntoString ("|"));
    }

    lines.add ("loopLengthChip " + rail->getLoopLengthChip().getValueText());
    juce::StringArray playheads;

    for (int i = 0; i < Korvane::PatternModel::numColours; ++i)
        playheads.add (juce::String (rail->getLane (i).plaxelBar.playheadPixel));

    lines.add ("railPlayheads " + playheads.joinIntoString (" "));

    // Only visible buttons directly inside the flyout's content count. The row comes from the
    // button's top edge within that content: 29 is still row0, 30 is row1.
    if (auto* flyout = rail->getOpenFlyout())
        for (auto* button : flyout->getContent().getChildren())
            if (auto* b = dynamic_cast<juce::Button*> (button); b != nullptr && b->isVisible())
                lines.add ("flyoutButton " + juce::String (b->getY() < 30 ? "row0 " : "row1 ") + b->getButtonText() + " "
                           + content.getLocalArea (b, b->getLocalBounds()).getCentre().toString().removeCharacters (" "));
}

// Asks the visible tooltip window what it would say for the component under the mouse, rather than
// reading the painted text. The result is "none" when no tooltip window is visible or the mouse is
// over no component.
juce::String shownTooltip()
{
    auto& desktop = juce::Desktop::getInstance();
    auto* underMouse = desktop.getMainMouseSource().getComponentUnderMouse();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* tooltips = dynamic_cast<juce::TooltipWindow*> (desktop.getComponent (i));
            tooltips != nullptr && tooltips->isVisible() && underMouse != nullptr)
            return tooltips->getTipFor (*underMouse);

    return "none";
}
}

EditorPage::EditorPage (bool playing)
{
    getProperties().set (UiPage::ownsTooltipWindow, true);

    // Added before the editor opens, so its first view already contains them. Colours 0, 1 and 2
    // start at x = 0.02, 0.27 and 0.52, with y = 0.2, 0.35 and 0.5.
    if (playing)
        for (int colour = 0; colour < Korvane::PatternModel::numColours; ++colour)
            processor.getModel().addPlaxel (0.02f + 0.25f * (float) colour, 0.2f + 0.15f * (float) colour, 0.1f, 0.2f, colour);

    open();
    // The page takes the size the editor chose for itself, since open left it unchanged while the
    // page was still empty.
    setSize (editor->getWidth(), editor->getHeight());

    if (playing)
        host = std::make_unique<RealTimeHost> (processor);
}

EditorPage::~EditorPage()
{
    // The host works on the processor, so it goes before the editor is closed and long before the
    // processor member is destroyed.
    host.reset();
    close();
}

void EditorPage::open()
{
    // JUCE returns the existing editor if the processor still knows of one, so close must have run
    // before a second call. The cast has to succeed, as the result is dereferenced on the next
    // line.
    editor.reset (dynamic_cast<KorvaneAudioProcessorEditor*> (processor.createEditorIfNeeded()));
    addAndMakeVisible (*editor);
    // The strip belongs to this editor, so the pointer from an earlier one is stale after a reopen
    // and must be replaced.
    stripSteps.attach (findDescendant<Korvane::ScaleStripView> (*editor));
    // Fits a reopened editor into the page's present size. On the first open the page is empty and
    // resized returns at once.
    resized();
}

void EditorPage::close()
{
    // As a host's wrapper does: the processor hears of it first.
    processor.editorBeingDeleted (editor.get());
    // Deleting the editor also removes it from the page. Until open runs again the pointer is
    // null, so getEditor, perform and report must not be used in between.
    editor.reset();
}

void EditorPage::reopen()
{
    close();
    open();
}

void EditorPage::resized()
{
    if (editor == nullptr || getLocalBounds().isEmpty())
        return;

    // As a host sizes a plug-in's window: within the editor's own limits.
    auto bounds = getLocalBounds();

    // The four false flags say that no edge is being dragged. The limits may leave the editor
    // smaller or larger than the page.
    if (auto* constrainer = editor->getConstrainer())
        constrainer->checkBounds (bounds, editor->getBounds(), getLocalBounds(), false, false, false, false);

    editor->setBounds (bounds);
}

bool EditorPage::perform (const juce::String& verb, const juce::String& argument)
{
    if (verb == "resize")
    {
        // As a user drags the host window's corner.
        const auto size = juce::StringArray::fromTokens (argument, "x", "");
        getTopLevelComponent()->setSize (size[0].getIntValue(), size[1].getIntValue());
        return true;
    }

    if (auto* background = findDescendant<Korvane::OpenGLBackgroundComponent> (*editor);
        background != nullptr
        && backgroundSteps.perform (*background, findDescendant<Korvane::BackgroundVisualizationComponent> (*editor), verb, argument))
        return true;

    // Falls through on purpose: the song lines are kept here, and the chain below then reaches the
    // preset steps, which accept a labelled 'mark' and end the chain before the song steps could
    // see it.
    if (verb == "mark")
        songSteps.mark (*editor, argument);

    // Evaluation stops at the first helper that returns true, so the order decides who gets a verb
    // that two of them know. False from all of them makes the step fail.
    if (verb != "reopen")
        return presetSteps.perform (*editor, verb, argument) || songSteps.perform (*editor, verb, argument)
               || stripSteps.perform (verb, argument) || soundSteps.perform (*this, verb, argument)
               || voiceSteps.perform (*editor, verb, argument) || canvasSteps.perform (*this, *editor, verb, argument);

    // An empty argument reads as 0 and is raised to 1, so a plain 'reopen' runs once and 'reopen
    // 3' three times.
    for (int i = 0; i < juce::jmax (1, argument.getIntValue()); ++i)
        reopen();

    return true;
}

juce::StringArray EditorPage::report()
{
    auto& content = editor->getContent();
    juce::StringArray lines;
    lines.add ("editor " + juce::String (editor->getWidth()) + " " + juce::String (editor->getHeight()));
    lines.add ("uiScale " + juce::String (editor->getUiScale(), 4));
    lines.add ("content " + juce::String (content.getWidth()) + " " + juce::String (content.getHeight()));
    lines.add ("logoArea " + text (editor->getLogoArea()));
    describeViews (content, content, lines);

    // findChildWithID looks only at direct children of the content, so the slider and the button
    // below must not be nested deeper, or their lines would disappear.
    if (auto* tempo = dynamic_cast<juce::Slider*> (content.findChildWithID ("tempoSlider")))
        lines.add ("tempo " + tempo->getTextFromValue (tempo->getValue()));

    if (auto* midi = dynamic_cast<juce::Button*> (content.findChildWithID ("midiButton")))
        lines.add ("midiText " + midi->getButtonText());

    lines.add ("silentMode " + juce::String ((int) processor.getSilentMode().load()));
    lines.add ("engineSilentMode " + juce::String ((int) processor.getEngine().isSilentMode()));
    lines.add ("startRequest " + juce::String ((int) processor.getStandaloneStartRequest().load()));
    lines.add ("tooltip " + shownTooltip());

    if (auto* background = findDescendant<Korvane::OpenGLBackgroundComponent> (*editor))
        backgroundSteps.report (*background, findDescendant<Korvane::BackgroundVisualizationComponent> (*editor), lines);

    auto* dialog = editor->getOpenDialog();
    // Stays null both when no dialog is open and when the open one contains no settings view, so
    // either case reads "dialog none".
    auto* settings = dialog != nullptr ? findDescendant<core::SettingsAboutDialog> (*dialog) : nullptr;
    lines.add (settings == nullptr ? juce::String ("dialog none")
                                   : "dialog " + juce::String (dialog->isOnDesktop() ? "native " : "card ") + dialog->getName()
                                         + " page " + settings->getTabs().getCurrentTabName());
    reportSettings (*getTopLevelComponent(), settings, lines);
    describeRail (content, processor.getModel(), lines);
    canvasSteps.report (*editor, lines);
    presetSteps.report (*editor, lines);
    songSteps.report (*editor, lines);
    stripSteps.report (lines);
    soundSteps.report (*editor, lines);
    voiceSteps.report (*editor, lines);
    return lines;
}

bool EditorPage::keyPressed (const juce::KeyPress& key)
{
    // Only takes note of the key. Returning false leaves it unused, so JUCE goes on to offer it to
    // the page's parents.
    canvasSteps.keyPassedOn (key);
    return false;
}
}
