/*
 * Shows the processor's editor as a desktop window at the screen origin and pumps the message loop
 * so it paints. It then runs ImageMagick's import on the root window, cropped to the editor's
 * screen bounds, and takes the window down again.
 */
#include "common/EditorScreenshot.h"

#include <memory>

namespace quorbell::test
{
bool captureEditor(juce::AudioProcessor& processor, const juce::File& output)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor(processor.createEditor());
    editor->setTopLeftPosition(0, 0);
    editor->addToDesktop(0);
    editor->setVisible(true);
    // 800 ms of dispatching gives the window time to appear and paint before the capture.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(800);

    const auto area = editor->getScreenBounds();
    juce::ChildProcess capture;
    // Success needs the process to start, finish within 20 s and exit 0; +repage drops the crop's
    // offset from the written PNG.
    const bool ok = capture.start(juce::StringArray{
                        "import", "-window", "root", "-crop",
                        juce::String(area.getWidth()) + "x" + juce::String(area.getHeight()) + "+" +
                            juce::String(area.getX()) + "+" + juce::String(area.getY()),
                        "+repage", output.getFullPathName()}) &&
                    capture.waitForProcessToFinish(20000) && capture.getExitCode() == 0;

    editor->removeFromDesktop();
    return ok;
}
} // namespace quorbell::test
