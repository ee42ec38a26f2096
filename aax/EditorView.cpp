/*
 * Shows the processor's editor inside a host's native parent window and refuses every call made
 * off the message thread. open asks the processor for its editor once and attaches it to the
 * parent, getSize reports the editor's bounds, and idle pumps the framework's Linux event queue.
 * close destroys the editor through the custom deleter, which detaches it from the desktop and
 * tells the processor before deleting it.
 */
#include "aax/EditorView.h"

namespace juce
{
// The framework's own Linux event loop, as its plug-in wrappers drive it from a host's run loop:
// handles one round of pending events and answers whether there were any.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace quorbell::aax
{
namespace
{
bool onMessageThread()
{
    return juce::MessageManager::existsAndIsCurrentThread();
}
} // namespace

void EditorView::EditorDeleter::operator()(juce::AudioProcessorEditor* editorToDelete) const
{
    editorToDelete->removeFromDesktop();
    // The processor keeps a pointer to the editor it created; this lets it drop that pointer
    // before the memory is freed.
    editorToDelete->processor.editorBeingDeleted(editorToDelete);
    delete editorToDelete;
}

EditorView::EditorView(juce::AudioProcessor& processorToUse) : processor(processorToUse) {}

EditorView::~EditorView() = default;

Result EditorView::open(std::uintptr_t nativeParent)
{
    if (!onMessageThread())
        return Result::wrongThread;
    if (nativeParent == 0)
        return Result::invalidArgument;
    if (editor != nullptr)
        return Result::success;

    editor.reset(processor.createEditorIfNeeded());
    if (editor == nullptr)
        return Result::noView;

    editor->setVisible(true);
    editor->addToDesktop(0, reinterpret_cast<void*>(nativeParent));
    return Result::success;
}

Result EditorView::getSize(ViewSize& size) const
{
    if (!onMessageThread())
        return Result::wrongThread;
    if (editor == nullptr)
        return Result::noView;

    size.width = editor->getWidth();
    size.height = editor->getHeight();
    return Result::success;
}

Result EditorView::idle()
{
    if (!onMessageThread())
        return Result::wrongThread;

    // Loops until nothing is pending, so one idle call handles every event that arrived since the
    // last one.
    while (juce::dispatchNextMessageOnSystemQueue(true))
    {
    }
    return Result::success;
}

Result EditorView::close()
{
    if (!onMessageThread())
        return Result::wrongThread;
    if (editor == nullptr)
        return Result::noView;

    editor.reset();
    return Result::success;
}
} // namespace quorbell::aax
