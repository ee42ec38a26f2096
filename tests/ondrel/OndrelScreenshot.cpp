// Opens the Ondrel window at the top left of the X screen with the four bands set to a typical
// curve and captures it with ImageMagick's `import` into the file named on the command line. Run
// it under Xvfb at 100 % scale, e.g.
//   xvfb-run -a -s "-screen 0 1280x1024x24" ondrel_screenshot docs/ondrel.png

#include "common/EditorScreenshot.h"
#include "common/XServerPrimer.h"
#include "ondrel/OndrelAudioProcessor.h"

#include <juce_events/juce_events.h>

#include <array>
#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fputs("usage: ondrel_screenshot <output.png>\n", stderr);
        return 2;
    }
    const auto output = juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]);

    quorbell::test::primeXServer();
    juce::ScopedJuceInitialiser_GUI juce;

    OndrelAudioProcessor processor;
    const std::array<std::pair<const char*, float>, 4> bands{{{"lowShelfGain", 3.5f},
                                                              {"bell500Gain", -2.0f},
                                                              {"bell3500Gain", 1.5f},
                                                              {"highShelfGain", 4.2f}}};
    for (const auto& [id, decibels] : bands)
    {
        auto& parameter = *processor.apvts.getParameter(id);
        parameter.setValueNotifyingHost(parameter.convertTo0to1(decibels));
    }

    return quorbell::test::captureEditor(processor, output) ? 0 : 1;
}
