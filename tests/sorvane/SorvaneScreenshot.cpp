// Opens the Sorvane window at the top left of the X screen, with the knobs turned and the meters
// showing signal, and captures it with ImageMagick's `import` into the file named on the command
// line. Run it under Xvfb at 100 % scale, e.g.
//   xvfb-run -a -s "-screen 0 1280x1024x24" sorvane_screenshot docs/sorvane.png

#include "common/EditorScreenshot.h"
#include "common/XServerPrimer.h"
#include "sorvane/SorvaneAudioProcessor.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fputs("usage: sorvane_screenshot <output.png>\n", stderr);
        return 2;
    }
    const auto output = juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]);

    quorbell::test::primeXServer();
    juce::ScopedJuceInitialiser_GUI juce;

    SorvaneAudioProcessor processor;
    processor.inputGain.store(juce::Decibels::decibelsToGain(9.0f));
    processor.outputGain.store(juce::Decibels::decibelsToGain(-2.5f));
    processor.inputLevelLeft.store(0.62f);
    processor.inputLevelRight.store(0.55f);
    processor.outputLevelLeft.store(0.86f);
    processor.outputLevelRight.store(0.78f);

    return quorbell::test::captureEditor(processor, output) ? 0 : 1;
}
