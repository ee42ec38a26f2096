/*
 * Tests how SorvaneAudioProcessor saves and restores its two gains as a binary XML block. It
 * checks the exact bytes a fresh processor writes, that save, load and save again give the same
 * block, and which damaged or odd blocks are ignored, clamped or defaulted. It also checks that
 * loaded gains apply to the next processed block. The helpers in the anonymous namespace build
 * blocks by hand, so the test controls every header and text byte.
 */
#include "sorvane/SorvaneAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
constexpr const char* declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// A binary XML state block laid out by hand: "VC2!", the length field, the text, a zero byte.
juce::MemoryBlock blockWithLength(const juce::String& text, juce::uint32 lengthField)
{
    // Layout is four magic bytes, a 32-bit length stored little-endian, the UTF-8 text, then one
    // zero byte; e.g. 60 bytes of text give a 69-byte block.
    juce::MemoryBlock block;
    block.append("VC2!", 4);
    const juce::uint32 littleEndian = juce::ByteOrder::swapIfBigEndian(lengthField);
    block.append(&littleEndian, 4);
    block.append(text.toRawUTF8(), text.getNumBytesAsUTF8());
    block.append("", 1);
    return block;
}

juce::MemoryBlock blockFor(const juce::String& text)
{
    // The length field counts only the text bytes, never the zero byte appended after them.
    return blockWithLength(text, (juce::uint32)text.getNumBytesAsUTF8());
}

// Gives the declaration, a space and a self-closing element, e.g. the declaration followed by
// <SorvaneParameters a="1"/>.
juce::String stateText(const juce::String& attributes,
                       const juce::String& tag = "SorvaneParameters")
{
    return juce::String(declaration) + " <" + tag + " " + attributes + "/>";
}

juce::MemoryBlock savedState(SorvaneAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation(block);
    return block;
}
} // namespace

TEST(SorvaneState, FreshProcessorWritesDefaultGainsInOrder)
{
    SorvaneAudioProcessor processor;
    const auto expected =
        blockFor(stateText("inputGain=\"1.0\" outputGain=\"1.0\" version=\"1.0\""));
    const auto actual = savedState(processor);

    // The sizes are asserted first so the memcmp below never reads past the end of a shorter
    // block; the saved text is printed on failure.
    ASSERT_EQ(actual.getSize(), expected.getSize()) << actual.toString();
    EXPECT_EQ(std::memcmp(actual.getData(), expected.getData(), actual.getSize()), 0)
        << actual.toString();
}

TEST(SorvaneState, SaveLoadSaveGivesTheSameBlockAndGains)
{
    // Every pair lies inside the ranges the load test clamps to, bounds included, so each gain
    // must come back bit for bit.
    const float gains[][2] = {
        {1.0f, 1.0f}, {2.7182817f, 0.3f}, {15.848933f, 0.25118864f}, {1.1220185f, 3.981072f}};

    for (const auto& pair : gains)
    {
        SorvaneAudioProcessor source, restored;
        source.inputGain.store(pair[0]);
        source.outputGain.store(pair[1]);
        const auto first = savedState(source);

        restored.setStateInformation(first.getData(), (int)first.getSize());
        EXPECT_EQ(restored.inputGain.load(), pair[0]);
        EXPECT_EQ(restored.outputGain.load(), pair[1]);
        // Comparing the blocks byte for byte checks that loading and saving again reproduces
        // exactly what was first saved.
        EXPECT_EQ(savedState(restored), first);
    }
}

// Blocks that cannot be read, or hold another element, change nothing; readable ones are
// clamped, and missing or not-a-number gains fall back to 1.0.
TEST(SorvaneState, LoadingMalformedAndOutOfRangeBlocks)
{
    // Non-default starting gains tell a rejected block, which leaves these, apart from an accepted
    // one whose missing gain falls back to 1.0.
    constexpr float unchangedIn = 2.0f, unchangedOut = 0.5f;
    const auto valid = stateText("inputGain=\"3.5\" outputGain=\"1.5\" version=\"1.0\"");
    const auto validBlock = blockFor(valid);

    auto withMagic = [&](const char* magic)
    {
        auto block = validBlock;
        std::memcpy(block.getData(), magic, 4);
        return block;
    };

    // The text with one more byte, one that no UTF-8 text holds.
    auto notUtf8 = [](const juce::String& text)
    {
        // The length field counts one byte past the text; that byte, where the terminator was,
        // becomes 0xff and a fresh terminator follows.
        auto block = blockWithLength(text, (juce::uint32)text.getNumBytesAsUTF8() + 1);
        static_cast<char*>(block.getData())[block.getSize() - 1] = '\xff';
        block.append("", 1);
        return block;
    };

    struct LoadCase
    {
        const char* name;
        juce::MemoryBlock block;
        float expectedIn, expectedOut;
    };

    // The expectations spell out the rules. A bad header or magic is ignored, and so is a length
    // of zero, one read as negative, or one that cuts the element; a length past the end still
    // loads. The root tag matches in any case, attribute names only as written, and the version is
    // not checked. Text that is not a number and negative values go to each gain's lower bound,
    // and infinities go to the nearer bound.
    const LoadCase cases[] = {
        {"empty", {}, unchangedIn, unchangedOut},
        {"header only (8 bytes)", juce::MemoryBlock(validBlock.getData(), 8), unchangedIn,
         unchangedOut},
        {"9 bytes", juce::MemoryBlock(validBlock.getData(), 9), unchangedIn, unchangedOut},
        {"wrong magic", withMagic("VC3!"), unchangedIn, unchangedOut},
        {"length 0", blockWithLength(valid, 0), unchangedIn, unchangedOut},
        {"negative length", blockWithLength(valid, 0xfffffff0u), unchangedIn, unchangedOut},
        {"length past the end", blockWithLength(valid, 100000), 3.5f, 1.5f},
        {"length cuts the text", blockWithLength(valid, 50), unchangedIn, unchangedOut},
        {"not XML", blockFor("inputGain=3.5"), unchangedIn, unchangedOut},
        {"text that is not UTF-8", notUtf8(valid), unchangedIn, unchangedOut},
        {"a processing instruction inside the element",
         blockFor(juce::String(declaration) + " <SorvaneParameters inputGain=\"3.5\"><b=<?x?> t<c"),
         unchangedIn, unchangedOut},
        {"other root", blockFor(stateText("inputGain=\"3.5\"", "KestrumParameters")), unchangedIn,
         unchangedOut},
        {"lower-case root", blockFor(stateText("inputGain=\"3.5\"", "sorvaneparameters")), 3.5f,
         1.0f},
        {"capitalised attribute", blockFor(stateText("InputGain=\"3.5\" outputGain=\"1.5\"")), 1.0f,
         1.5f},
        {"no attributes", blockFor(stateText("")), 1.0f, 1.0f},
        {"other version",
         blockFor(stateText("inputGain=\"3.5\" outputGain=\"1.5\" version=\"2.0\"")), 3.5f, 1.5f},
        {"above range", blockFor(stateText("inputGain=\"100\" outputGain=\"10\"")), 15.848933f,
         3.981072f},
        {"below range", blockFor(stateText("inputGain=\"0.5\" outputGain=\"0.1\"")), 1.0f,
         0.25118864f},
        {"negative", blockFor(stateText("inputGain=\"-3\" outputGain=\"-3\"")), 1.0f, 0.25118864f},
        {"not numbers", blockFor(stateText("inputGain=\"loud\" outputGain=\"soft\"")), 1.0f,
         0.25118864f},
        {"infinite", blockFor(stateText("inputGain=\"inf\" outputGain=\"-inf\"")), 15.848933f,
         0.25118864f},
        {"not-a-number", blockFor(stateText("inputGain=\"nan\" outputGain=\"NaN\"")), 1.0f, 1.0f},
        {"exact bounds", blockFor(stateText("inputGain=\"15.848933\" outputGain=\"0.25118864\"")),
         15.848933f, 0.25118864f},
    };

    for (const auto& c : cases)
    {
        SorvaneAudioProcessor processor;
        processor.inputGain.store(unchangedIn);
        processor.outputGain.store(unchangedOut);
        processor.setStateInformation(c.block.getData(), (int)c.block.getSize());
        EXPECT_EQ(processor.inputGain.load(), c.expectedIn) << c.name;
        EXPECT_EQ(processor.outputGain.load(), c.expectedOut) << c.name;
    }
}

// A restored state reaches the audio at once: a full drive loaded from state clips the next block.
TEST(SorvaneState, LoadedGainsTakeEffectOnTheNextBlock)
{
    SorvaneAudioProcessor processor;
    processor.setPlayConfigDetails(1, 1, 48000.0, 64);
    processor.prepareToPlay(48000.0, 64);

    // An input gain of 100 clamps to the top of its range, the strongest drive.
    const auto block = blockFor(stateText("inputGain=\"100\" outputGain=\"0.5\""));
    processor.setStateInformation(block.getData(), (int)block.getSize());

    juce::AudioBuffer<float> buffer(1, 64);
    juce::FloatVectorOperations::fill(buffer.getWritePointer(0), 0.5f, 64);
    juce::MidiBuffer midi;
    processor.processBlock(buffer, midi);

    // The expected sample is this saturation ceiling times the loaded output gain of 0.5, so a
    // match shows both loaded gains reached the first block.
    const double ceiling = std::pow(10.0, -24.0 / 20.0) * (1.0 + 0.5 * std::tanh(2.0) * 2.98107);
    EXPECT_NEAR(buffer.getSample(0, 63), 0.5 * ceiling, 1e-4);
}
