// The layer behind the AAX entry points, driven with a processor that records what the layer
// does to it: which processors get prepared, on which thread, with or without a release, which
// stretches of the host's buffers it is handed, whether the callback lock is held while a block is
// processed, and which editors live when.

#include "AaxHost.h"
#include "aax/EffectModule.h"
#include "aax/RecordingDescription.h"
#include "common/LargestPreparedBlock.h"
#include "common/StoredStateSize.h"
#include "common/XHostWindow.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
using quorbell::aax::ComponentDescription;
using quorbell::aax::EffectModule;
using quorbell::aax::Identity;
using quorbell::aax::Instance;
using quorbell::aax::InstanceFactory;
using quorbell::aax::masterBypassId;
using quorbell::aax::ParameterInfo;
using quorbell::aax::RecordingDescription;
using quorbell::aax::Result;
using quorbell::aax::StemFormat;
using quorbell::test::ChunkCopy;

using Acceptance = std::function<bool(const juce::AudioProcessor::BusesLayout&)>;

// What happened to every processor the module made, shared by all of them.
struct Journal
{
    // One entry per prepareToPlay call, in call order.
    struct Preparation
    {
        int blockSize;
        std::thread::id thread;
        // True when releaseResources ran between the previous prepare and this one.
        bool releasedBefore;
    };

    // Where in the host's first channel a processed or bypassed block starts, and its length.
    struct Stretch
    {
        const float* start;
        int length;
        bool bypassed;
    };

    // Guards every field below, since processors and editors log to the journal from the audio,
    // host and message threads.
    std::mutex mutex;
    int constructed = 0;
    int destroyed = 0;
    std::vector<Preparation> preparations;
    std::vector<Stretch> stretches;
    // Called as each block is processed, the way a host thread may act in the middle of one.
    std::function<void()> whileProcessing;
    int releases = 0;
    int processedBlocks = 0;
    // Starts true and is cleared for good by any block processed while another thread could take
    // the callback lock.
    bool lockHeldWhileProcessing = true;
    int editorsMade = 0;
    int editorsDeleted = 0;
    // Starts true and is cleared if any editor is deleted after every processor made so far has
    // been destroyed.
    bool editorsDeletedBeforeTheirProcessor = true;
};

// An editor of fixed size that counts its own creation and deletion in the journal.
class SpyEditor final : public juce::AudioProcessorEditor
{
public:
    SpyEditor(juce::AudioProcessor& processorToUse, Journal& journalToUse)
        : AudioProcessorEditor(processorToUse), journal(journalToUse)
    {
        // This 320 by 200 size is what getViewSize must report in the view test.
        setSize(320, 200);
        const std::lock_guard<std::mutex> guard(journal.mutex);
        ++journal.editorsMade;
    }

    ~SpyEditor() override
    {
        const std::lock_guard<std::mutex> guard(journal.mutex);
        ++journal.editorsDeleted;
        // With one processor made, destroyed < constructed means that processor still exists when
        // its editor goes.
        journal.editorsDeletedBeforeTheirProcessor =
            journal.editorsDeletedBeforeTheirProcessor && journal.destroyed < journal.constructed;
    }

    void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::teal); }

private:
    Journal& journal;
};

// A processor with stereo main buses and a drive parameter plus an input-meter parameter. It
// records in the journal every preparation, release, processed or bypassed stretch and editor, and
// answers layout queries with the acceptance it was given.
class SpyProcessor final : public juce::AudioProcessor
{
public:
    SpyProcessor(Journal& journalToUse, Acceptance acceptanceToUse)
        : AudioProcessor(BusesProperties()
                             .withInput("Input", juce::AudioChannelSet::stereo(), true)
                             .withOutput("Output", juce::AudioChannelSet::stereo(), true)),
          journal(journalToUse), acceptance(std::move(acceptanceToUse))
    {
        addParameter(drive = new juce::AudioParameterFloat(juce::ParameterID{"drive", 1}, "Drive",
                                                           0.0f, 1.0f, 0.5f));
        // Its meter category is what leaves it out of the host's parameter list in the parameter
        // tests.
        addParameter(
            new juce::AudioParameterFloat(juce::ParameterID{"level", 1}, "Level",
                                          juce::NormalisableRange<float>(0.0f, 1.0f), 0.0f,
                                          juce::AudioParameterFloatAttributes().withCategory(
                                              juce::AudioProcessorParameter::inputMeter)));
        const std::lock_guard<std::mutex> guard(journal.mutex);
        ++journal.constructed;
    }

    ~SpyProcessor() override
    {
        const std::lock_guard<std::mutex> guard(journal.mutex);
        ++journal.destroyed;
    }

    const juce::String getName() const override { return "Spy"; }

    void prepareToPlay(double, int samplesPerBlock) override
    {
        const std::lock_guard<std::mutex> guard(journal.mutex);
        journal.preparations.push_back(
            {samplesPerBlock, std::this_thread::get_id(), releasedSinceLastPrepare});
        releasedSinceLastPrepare = false;
    }

    void releaseResources() override
    {
        const std::lock_guard<std::mutex> guard(journal.mutex);
        ++journal.releases;
        releasedSinceLastPrepare = true;
    }

    // Halves the block, so that processed and bypassed blocks can be told apart.
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        bool lockTakenByOtherThread = false;
        // The callback lock is a recursive critical section, so trying it from this same thread
        // would always succeed. Only another thread's failed tryEnter shows that the layer holds
        // the lock around this call.
        std::thread other(
            [this, &lockTakenByOtherThread]
            {
                // Released again at once, so the probe itself never blocks the layer.
                lockTakenByOtherThread = getCallbackLock().tryEnter();
                if (lockTakenByOtherThread)
                    getCallbackLock().exit();
            });
        other.join();

        if (journal.whileProcessing)
            journal.whileProcessing();
        buffer.applyGain(0.5f);

        const std::lock_guard<std::mutex> guard(journal.mutex);
        ++journal.processedBlocks;
        // The read pointer of channel 0 lets a test check that the layer passed a stretch of the
        // host's own buffer rather than a copy.
        journal.stretches.push_back({buffer.getReadPointer(0), buffer.getNumSamples(), false});
        journal.lockHeldWhileProcessing =
            journal.lockHeldWhileProcessing && !lockTakenByOtherThread;
    }

    void processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        {
            const std::lock_guard<std::mutex> guard(journal.mutex);
            journal.stretches.push_back({buffer.getReadPointer(0), buffer.getNumSamples(), true});
        }
        // The base class's bypass, which the tests see leave the samples exactly as they came.
        AudioProcessor::processBlockBypassed(buffer, midi);
    }

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return new SpyEditor(*this, journal); }
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}

    // Returns the processor's current bytes unchanged, so a chunk test can compare them one for
    // one.
    void getStateInformation(juce::MemoryBlock& destData) override { destData = state; }

    void setStateInformation(const void* data, int sizeInBytes) override
    {
        state = juce::MemoryBlock(data, static_cast<size_t>(sizeInBytes));
    }

    bool isBusesLayoutSupported(const BusesLayout& layouts) const override
    {
        return acceptance(layouts);
    }

    juce::AudioParameterFloat* drive;

private:
    Journal& journal;
    Acceptance acceptance;
    bool releasedSinceLastPrepare = false;
    // Nine bytes, the text without a terminating null, which a fresh instance's first chunk must
    // be.
    juce::MemoryBlock state{"spy state", 9};
};

// Accepts mono→mono and stereo→stereo only, which gives the two components the registration test
// expects.
bool sameInAndOutUpToStereo(const juce::AudioProcessor::BusesLayout& layouts)
{
    const auto out = layouts.getMainOutputChannelSet();
    return (out == juce::AudioChannelSet::mono() || out == juce::AudioChannelSet::stereo()) &&
           layouts.getMainInputChannelSet() == out;
}

// The identity the module registers; "com.quorbell.spy" is the effect identifier the module tests
// ask the factory for.
constexpr Identity spyIdentity{"com.quorbell.spy", "Quorbell", "Spy", "Spy", 0x10203, 0,
                               0x4d616e75,         0x53707931};

// Wraps an EffectModule whose factory makes SpyProcessors that all log to the one journal.
struct SpyModule
{
    // The factory lambda captures this, so the SpyModule must stay where it was built while the
    // module can still make processors.
    explicit SpyModule(Acceptance acceptance = sameInAndOutUpToStereo)
        : module(spyIdentity,
                 [this, acceptance]
                 {
                     auto processor = std::make_unique<SpyProcessor>(journal, acceptance);
                     // A non-owning pointer to the newest processor. It dangles once that instance
                     // is destroyed, so tests use it only while the instance lives.
                     lastMade = processor.get();
                     return processor;
                 })
    {
    }

    // Shuts the module down before the members are destroyed. The tests ignore its result, which
    // differs if a test already shut down.
    ~SpyModule() { module.shutdown(); }

    // Declared before module, so the journal outlives the module and any processor it still
    // destroys.
    Journal journal;
    SpyProcessor* lastMade = nullptr;
    EffectModule module;
};

// A stereo or mono block of a ramp, kept beside a copy of what went in.
struct Block
{
    // A ramp of 0.001·(i+1), positive on channel 0 and negative on channel 1. Halving such a float
    // is exact, so isInputScaledBy can compare with ==.
    Block(int numChannels, int numSamples)
        : samples(static_cast<size_t>(numChannels),
                  std::vector<float>(static_cast<size_t>(numSamples)))
    {
        for (size_t channel = 0; channel < samples.size(); ++channel)
            for (size_t i = 0; i < samples[channel].size(); ++i)
                samples[channel][i] =
                    0.001f * static_cast<float>(i + 1) * (channel == 0 ? 1.0f : -1.0f);
        // The copy is taken before render writes into samples in place.
        input = samples;
        for (auto& channel : samples)
            pointers.push_back(channel.data());
    }

    Result renderWith(Instance& instance)
    {
        return instance.render(pointers.data(), static_cast<std::int32_t>(pointers.size()),
                               static_cast<std::int32_t>(samples[0].size()));
    }

    // Exact comparison of every sample with input·gain. A gain of 1 checks a pass-through, 0.5 a
    // processed block.
    bool isInputScaledBy(float gain) const
    {
        for (size_t channel = 0; channel < samples.size(); ++channel)
            for (size_t i = 0; i < samples[channel].size(); ++i)
                if (samples[channel][i] != input[channel][i] * gain)
                    return false;
        return true;
    }

    std::vector<std::vector<float>> samples;
    std::vector<std::vector<float>> input;
    std::vector<float*> pointers;
};

TEST(AaxLayerRegistration, ProbesLayoutsOnATemporaryProcessorThatIsNeverPrepared)
{
    SpyModule spy;
    ASSERT_EQ(spy.module.startup(), Result::success);

    RecordingDescription description;
    ASSERT_EQ(spy.module.registerPlugin(&description), Result::success);
    ASSERT_EQ(spy.module.registerComponent(&description), Result::success);

    // Mono pair first, then stereo, as sameInAndOutUpToStereo accepts.
    ASSERT_EQ(description.components.size(), 2u);
    EXPECT_EQ(description.components[0].input, StemFormat::mono);
    EXPECT_EQ(description.components[0].output, StemFormat::mono);
    EXPECT_EQ(description.components[1].input, StemFormat::stereo);
    EXPECT_EQ(description.components[1].output, StemFormat::stereo);

    // One processor was built to answer the layout queries and destroyed again without ever being
    // prepared or released.
    EXPECT_EQ(spy.journal.constructed, 1);
    EXPECT_EQ(spy.journal.destroyed, 1);
    EXPECT_TRUE(spy.journal.preparations.empty());
    EXPECT_EQ(spy.journal.releases, 0);
}

// Components follow exactly what the processor accepts, not a fixed list.
TEST(AaxLayerRegistration, DescribesOneComponentPerAcceptedPairOfMainLayouts)
{
    struct Case
    {
        const char* name;
        Acceptance acceptance;
        std::vector<std::pair<StemFormat, StemFormat>> expected;
    };

    // Each case gives an acceptance and the input→output pairs the description must list in that
    // order. A processor that accepts nothing leaves no components, yet registration still
    // succeeds.
    const std::vector<Case> cases{
        {"mono in to stereo out only",
         [](const auto& layouts)
         {
             return layouts.getMainInputChannelSet() == juce::AudioChannelSet::mono() &&
                    layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
         },
         {{StemFormat::mono, StemFormat::stereo}}},
        {"any stereo output",
         [](const auto& layouts)
         {
             return layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo() &&
                    layouts.getMainInputChannelSet().size() <= 2;
         },
         {{StemFormat::mono, StemFormat::stereo}, {StemFormat::stereo, StemFormat::stereo}}},
        {"5.1 to 5.1",
         [](const auto& layouts)
         {
             return layouts.getMainInputChannelSet() == juce::AudioChannelSet::create5point1() &&
                    layouts.getMainOutputChannelSet() == juce::AudioChannelSet::create5point1();
         },
         {{StemFormat::surround51, StemFormat::surround51}}},
        {"nothing", [](const auto&) { return false; }, {}},
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(testCase.name);
        SpyModule spy(testCase.acceptance);
        ASSERT_EQ(spy.module.startup(), Result::success);

        RecordingDescription description;
        ASSERT_EQ(spy.module.registerComponent(&description), Result::success);

        std::vector<std::pair<StemFormat, StemFormat>> described;
        for (const auto& component : description.components)
            described.emplace_back(component.input, component.output);
        EXPECT_EQ(described, testCase.expected);
        // Probing layouts never prepares the probing processor.
        EXPECT_TRUE(spy.journal.preparations.empty());
    }
}

TEST(AaxLayerInstance, RendersUnderTheCallbackLockAndBypassesThroughTheDefaultPath)
{
    SpyModule spy;
    ASSERT_EQ(spy.module.startup(), Result::success);
    Instance* instance = spy.module.create();
    ASSERT_NE(instance, nullptr);

    ASSERT_EQ(instance->prepare(StemFormat::stereo, StemFormat::stereo, 48000.0, 256),
              Result::success);
    ASSERT_EQ(spy.journal.preparations.size(), 1u);
    // The announced maximum of 256 reaches prepareToPlay unchanged.
    EXPECT_EQ(spy.journal.preparations[0].blockSize, 256);

    Block processed(2, 256);
    ASSERT_EQ(processed.renderWith(*instance), Result::success);
    EXPECT_TRUE(processed.isInputScaledBy(0.5f));
    EXPECT_EQ(spy.journal.processedBlocks, 1);
    // The spawned thread could not take the callback lock during processBlock, so render held it.
    EXPECT_TRUE(spy.journal.lockHeldWhileProcessing);

    ASSERT_EQ(instance->setParameterValue(masterBypassId, 1.0), Result::success);
    Block bypassed(2, 256);
    ASSERT_EQ(bypassed.renderWith(*instance), Result::success);
    EXPECT_TRUE(bypassed.isInputScaledBy(1.0f));
    // Bypassed blocks pass through processBlockBypassed, so the processed-block count stays at 1.
    EXPECT_EQ(spy.journal.processedBlocks, 1);

    ASSERT_EQ(instance->setParameterValue(masterBypassId, 0.0), Result::success);
    // 100 samples, shorter than the prepared 256, renders without another preparation.
    Block processedAgain(2, 100);
    ASSERT_EQ(processedAgain.renderWith(*instance), Result::success);
    EXPECT_TRUE(processedAgain.isInputScaledBy(0.5f));

    instance->destroy();
    // destroy releases the processor once before deleting it.
    EXPECT_EQ(spy.journal.releases, 1);
    EXPECT_EQ(spy.journal.destroyed, 1);
}

TEST(AaxLayerInstance, ALargerBlockPreparesAgainOnTheAudioThreadWithoutARelease)
{
    SpyModule spy;
    ASSERT_EQ(spy.module.startup(), Result::success);
    Instance* instance = spy.module.create();
    ASSERT_NE(instance, nullptr);
    ASSERT_EQ(instance->prepare(StemFormat::mono, StemFormat::mono, 44100.0, 512), Result::success);

    // Four times the announced 512, rendered from a thread of its own.
    Block larger(1, 2048);
    Result rendered = Result::notPrepared;
    std::thread::id audioThread;
    std::thread audio(
        [&]
        {
            audioThread = std::this_thread::get_id();
            rendered = larger.renderWith(*instance);
        });
    audio.join();

    ASSERT_EQ(rendered, Result::success);
    EXPECT_TRUE(larger.isInputScaledBy(0.5f));
    // The oversized block prepares again: a second preparation of 2048, made on the audio thread,
    // with no release before it.
    ASSERT_EQ(spy.journal.preparations.size(), 2u);
    EXPECT_EQ(spy.journal.preparations[1].blockSize, 2048);
    EXPECT_EQ(spy.journal.preparations[1].thread, audioThread);
    EXPECT_FALSE(spy.journal.preparations[1].releasedBefore);
    EXPECT_EQ(spy.journal.releases, 0);

    // Blocks up to the new size need nothing more.
    Block smaller(1, 1024);
    ASSERT_EQ(smaller.renderWith(*instance), Result::success);
    Block same(1, 2048);
    ASSERT_EQ(same.renderWith(*instance), Result::success);
    // The new maximum of 2048 now covers both blocks, so neither adds a preparation.
    EXPECT_EQ(spy.journal.preparations.size(), 2u);

    instance->destroy();
}

// However large a maximum or a block the host names, the processor is prepared for no more than
// the largest prepared block. A longer block reaches it, processed or bypassed, as consecutive
// pieces of the prepared size in the host's own buffers; a block up to that size reaches it whole.
TEST(AaxLayerInstance, PreparesForNoMoreThanTheLargestPreparedBlockAndCutsLongerBlocks)
{
    constexpr int bound = quorbell::largestPreparedBlock;
    SpyModule spy;
    ASSERT_EQ(spy.module.startup(), Result::success);
    Instance* instance = spy.module.create();
    ASSERT_NE(instance, nullptr);

    struct Row
    {
        std::int32_t announced;
        int prepared;
    };
    // Any announced maximum above the bound, up to the largest int32, is prepared as the bound
    // itself.
    const Row rows[]{{512, 512},
                     {bound, bound},
                     {bound + 1, bound},
                     {1 << 24, bound},
                     {std::numeric_limits<std::int32_t>::max(), bound}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.announced);
        ASSERT_EQ(instance->prepare(StemFormat::mono, StemFormat::mono, 44100.0, row.announced),
                  Result::success);
        EXPECT_EQ(spy.journal.preparations.back().blockSize, row.prepared);
    }

    // Back to 512, so the longer blocks below exceed the preparation as well as the bound.
    ASSERT_EQ(instance->prepare(StemFormat::mono, StemFormat::mono, 44100.0, 512), Result::success);
    // Taken after this prepare, so the count below compares only preparations made by the long
    // renders.
    const auto preparationsBefore = spy.journal.preparations.size();

    for (const bool bypassed : {true, false})
    {
        SCOPED_TRACE(bypassed ? "bypassed" : "processed");
        ASSERT_EQ(instance->setParameterValue(masterBypassId, bypassed ? 1.0 : 0.0),
                  Result::success);
        // Only this pass's stretches are kept, so lengths starts from the first piece.
        spy.journal.stretches.clear();
        // 2·bound + 100 samples arrive as pieces of bound, bound and 100 samples.
        Block longer(1, 2 * bound + 100);
        ASSERT_EQ(longer.renderWith(*instance), Result::success);
        EXPECT_TRUE(longer.isInputScaledBy(bypassed ? 1.0f : 0.5f));

        std::vector<int> lengths;
        const float* next = longer.pointers[0];
        for (const auto& stretch : spy.journal.stretches)
        {
            // Each piece must start where the previous one ended in the host's own channel, with
            // no gap, overlap or copy.
            EXPECT_EQ(stretch.start, next);
            EXPECT_EQ(stretch.bypassed, bypassed);
            next += stretch.length;
            lengths.push_back(stretch.length);
        }
        EXPECT_EQ(lengths, (std::vector<int>{bound, bound, 100}));
    }

    // Across both passes, only one preparation of the bound was added: by the first long block, on
    // the render path, with no release before it.
    ASSERT_EQ(spy.journal.preparations.size(), preparationsBefore + 1);
    EXPECT_EQ(spy.journal.preparations.back().blockSize, bound);
    EXPECT_FALSE(spy.journal.preparations.back().releasedBefore);

    spy.journal.stretches.clear();
    Block largest(1, bound);
    ASSERT_EQ(largest.renderWith(*instance), Result::success);
    // A block of exactly the bound is handed over whole, in one stretch.
    ASSERT_EQ(spy.journal.stretches.size(), 1u);
    EXPECT_EQ(spy.journal.stretches[0].start, largest.pointers[0]);
    EXPECT_EQ(spy.journal.stretches[0].length, bound);

    // The bypass switched while the first piece is processed waits for the next block.
    spy.journal.whileProcessing = [instance] { instance->setParameterValue(masterBypassId, 1.0); };
    Block switched(1, 2 * bound + 100);
    ASSERT_EQ(switched.renderWith(*instance), Result::success);
    // Every sample is halved, so all pieces of this host block were processed: the bypass is read
    // once per host block.
    EXPECT_TRUE(switched.isInputScaledBy(0.5f));
    // whileProcessing is cleared so later blocks run without it; the bypass it set stays on.
    spy.journal.whileProcessing = nullptr;

    instance->destroy();
}

TEST(AaxLayerInstance, RefusesFormatsAndBuffersThatDoNotFit)
{
    SpyModule spy;
    ASSERT_EQ(spy.module.startup(), Result::success);
    Instance* instance = spy.module.create();
    ASSERT_NE(instance, nullptr);

    // Zero, negative, NaN and both infinities are all refused as sample rates.
    constexpr double noRates[]{0.0, -1.0, std::numeric_limits<double>::quiet_NaN(),
                               std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity()};

    Block stereo(2, 64);
    // Render before any successful prepare answers notPrepared.
    EXPECT_EQ(stereo.renderWith(*instance), Result::notPrepared);
    // Unequal input and output formats, and 5.1, are layouts the spy refuses, so they answer
    // unsupportedFormat.
    EXPECT_EQ(instance->prepare(StemFormat::mono, StemFormat::stereo, 44100.0, 64),
              Result::unsupportedFormat);
    EXPECT_EQ(instance->prepare(StemFormat::surround51, StemFormat::surround51, 44100.0, 64),
              Result::unsupportedFormat);
    for (const auto rate : noRates)
        EXPECT_EQ(instance->prepare(StemFormat::stereo, StemFormat::stereo, rate, 64),
                  Result::invalidArgument)
            << rate;
    EXPECT_EQ(instance->prepare(StemFormat::stereo, StemFormat::stereo, 44100.0, 0),
              Result::invalidArgument);
    EXPECT_EQ(stereo.renderWith(*instance), Result::notPrepared);
    // None of the refused prepares reached prepareToPlay.
    EXPECT_TRUE(spy.journal.preparations.empty());

    ASSERT_EQ(instance->prepare(StemFormat::mono, StemFormat::mono, 44100.0, 64), Result::success);
    // Two channels given to a mono preparation are refused.
    EXPECT_EQ(stereo.renderWith(*instance), Result::invalidArgument);
    float* missingChannel[] = {nullptr};
    EXPECT_EQ(instance->render(missingChannel, 1, 64), Result::invalidArgument);
    EXPECT_EQ(instance->render(nullptr, 1, 64), Result::invalidArgument);
    Block mono(1, 64);
    // A negative sample count is refused, as are the null channel and the null array above, and
    // none reached processBlock.
    EXPECT_EQ(instance->render(mono.pointers.data(), 1, -1), Result::invalidArgument);
    EXPECT_EQ(spy.journal.processedBlocks, 0);

    // A refused change of format or rate keeps the instance running as it was.
    EXPECT_EQ(instance->prepare(StemFormat::stereo, StemFormat::mono, 44100.0, 64),
              Result::unsupportedFormat);
    for (const auto rate : noRates)
        EXPECT_EQ(instance->prepare(StemFormat::stereo, StemFormat::stereo, rate, 64),
                  Result::invalidArgument)
            << rate;
    // Mono at 44100 still works after the refusals, without any release.
    EXPECT_EQ(mono.renderWith(*instance), Result::success);
    EXPECT_TRUE(mono.isInputScaledBy(0.5f));
    EXPECT_EQ(spy.journal.releases, 0);

    // A new format releases the old preparation first.
    ASSERT_EQ(instance->prepare(StemFormat::stereo, StemFormat::stereo, 44100.0, 64),
              Result::success);
    // Stereo replaces mono: one release, then a preparation that records releasedBefore.
    EXPECT_EQ(spy.journal.releases, 1);
    ASSERT_EQ(spy.journal.preparations.size(), 2u);
    EXPECT_TRUE(spy.journal.preparations[1].releasedBefore);
    EXPECT_EQ(stereo.renderWith(*instance), Result::success);

    instance->destroy();
}

TEST(AaxLayerInstance, ChunksAreTheProcessorsOwnStateBlock)
{
    SpyModule spy;
    ASSERT_EQ(spy.module.startup(), Result::success);
    Instance* instance = spy.module.create();
    ASSERT_NE(instance, nullptr);

    ChunkCopy fresh;
    ASSERT_EQ(instance->getChunk(fresh), Result::success);
    EXPECT_EQ(std::string(fresh.chunk.begin(), fresh.chunk.end()), "spy state");

    // sizeof counts the embedded null and the terminating one, 14 bytes. The chunk is bytes with a
    // length, not a C string.
    const char stored[] = "another\0state";
    ASSERT_EQ(instance->setChunk(stored, sizeof(stored)), Result::success);
    ChunkCopy restored;
    ASSERT_EQ(instance->getChunk(restored), Result::success);
    EXPECT_EQ(restored.chunk, std::vector<char>(stored, stored + sizeof(stored)));

    EXPECT_EQ(instance->setChunk(nullptr, 4), Result::invalidArgument);
    // 0x80000000 is 2^31, one past the largest int, which setStateInformation's sizeInBytes can
    // carry.
    EXPECT_EQ(instance->setChunk(stored, 0x80000000u), Result::invalidArgument);

    // The largest chunk a plug-in may be given reaches it; one byte more is refused before the
    // processor sees any of it.
    const std::vector<char> largest(quorbell::largestStoredState, 'x');
    ASSERT_EQ(instance->setChunk(largest.data(), static_cast<std::uint32_t>(largest.size())),
              Result::success);
    const std::vector<char> tooLarge(quorbell::largestStoredState + 1, 'y');
    EXPECT_EQ(instance->setChunk(tooLarge.data(), static_cast<std::uint32_t>(tooLarge.size())),
              Result::invalidArgument);
    // The refused larger chunk left the processor holding the largest accepted one.
    ChunkCopy kept;
    ASSERT_EQ(instance->getChunk(kept), Result::success);
    EXPECT_EQ(kept.chunk, largest);

    instance->destroy();
}

// The host lists the processor's parameters but not its meters, then the master bypass; what the
// processor changes itself reaches the host, what the host changes goes into the parameter
// without coming back.
TEST(AaxLayerParameters, ProcessorChangesReachTheHostAndHostChangesStayWithIt)
{
    SpyModule spy;
    ASSERT_EQ(spy.module.startup(), Result::success);
    Instance* instance = spy.module.create();
    ASSERT_NE(instance, nullptr);
    quorbell::test::AutomationRecorder host;
    instance->setAutomationHost(&host);

    std::vector<std::string> ids;
    for (std::int32_t i = 0; i < instance->getNumParameters(); ++i)
    {
        ParameterInfo info;
        ASSERT_EQ(instance->getParameterInfo(i, info), Result::success);
        ids.emplace_back(info.id);
    }
    // The meter parameter "level" is absent, and setting it answers unknownParameter.
    EXPECT_EQ(ids, (std::vector<std::string>{"drive", masterBypassId}));

    auto& drive = *spy.lastMade->drive;

    ASSERT_EQ(instance->setParameterValue("drive", 0.25), Result::success);
    // The host's value went straight into the processor's parameter.
    EXPECT_EQ(drive.get(), 0.25f);
    EXPECT_EQ(instance->setParameterValue("level", 0.25), Result::unknownParameter);

    drive.beginChangeGesture();
    drive.setValueNotifyingHost(0.75f);
    drive.setValueNotifyingHost(0.5f);
    drive.endChangeGesture();
    // Each processor gesture and value reaches the host in order: begin, one value per change,
    // end.
    EXPECT_EQ(host.events,
              (std::vector<std::string>{"begin drive", "value drive", "value drive", "end drive"}));
    EXPECT_EQ(host.values, (std::vector<double>{0.75, 0.5}));

    // Another thread's host change, while this thread's processor change still reaches the host.
    host = {};
    // The host thread's change is not echoed; only the processor's change on this thread is
    // recorded.
    std::thread([&] { EXPECT_EQ(instance->setParameterValue("drive", 1.0), Result::success); })
        .join();
    drive.setValueNotifyingHost(0.0f);
    EXPECT_EQ(host.events, std::vector<std::string>{"value drive"});
    EXPECT_EQ(host.values, std::vector<double>{0.0});

    instance->setAutomationHost(nullptr);
    drive.setValueNotifyingHost(0.5f);
    // With the host detached, the later processor change adds no event to the one already
    // recorded.
    EXPECT_EQ(host.events.size(), 1u);
    instance->destroy();
}

// The host polls a count of the processor's notices that its state changed where no parameter
// shows it; no other notice, and no parameter change, adds to it.
TEST(AaxLayerParameters, CountsOnlyChangesOfStateThatNoParameterCarries)
{
    using Details = juce::AudioProcessorListener::ChangeDetails;
    struct Row
    {
        const char* what;
        Details details;
        int counted;
    };
    // Only non-parameter state changes count, once per notice, even when another flag comes with
    // them.
    const Row rows[]{{"parameter info", Details{}.withParameterInfoChanged(true), 0},
                     {"latency", Details{}.withLatencyChanged(true), 0},
                     {"program", Details{}.withProgramChanged(true), 0},
                     {"state", Details{}.withNonParameterStateChanged(true), 1},
                     {"state and latency",
                      Details{}.withNonParameterStateChanged(true).withLatencyChanged(true), 1}};

    SpyModule spy;
    ASSERT_EQ(spy.module.startup(), Result::success);
    Instance* instance = spy.module.create();
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->getNumberOfChanges(), 0);

    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        const auto before = instance->getNumberOfChanges();
        spy.lastMade->updateHostDisplay(row.details);
        EXPECT_EQ(instance->getNumberOfChanges() - before, row.counted);
    }

    const auto before = instance->getNumberOfChanges();
    // Neither a processor change nor a host change of a parameter moves the count.
    spy.lastMade->drive->setValueNotifyingHost(0.25f);
    ASSERT_EQ(instance->setParameterValue("drive", 0.75), Result::success);
    EXPECT_EQ(instance->getNumberOfChanges(), before);
    instance->destroy();
}

// The host switches the bypass and sets a value from its own thread while the audio thread
// renders: every block is rendered whole, either processed or bypassed.
TEST(AaxLayerParameters, HostThreadSetsValuesWhileBlocksRender)
{
    SpyModule spy;
    ASSERT_EQ(spy.module.startup(), Result::success);
    Instance* instance = spy.module.create();
    ASSERT_NE(instance, nullptr);
    ASSERT_EQ(instance->prepare(StemFormat::stereo, StemFormat::stereo, 48000.0, 64),
              Result::success);

    std::atomic<bool> rendering{true};
    std::thread host(
        [&]
        {
            // The bypass alternates on each pass, and drive cycles through 0 to 0.99, until the
            // render loop finishes.
            for (int i = 0; rendering.load(); ++i)
            {
                instance->setParameterValue(masterBypassId, i % 2);
                instance->setParameterValue("drive", (i % 100) / 100.0);
            }
        });

    int processed = 0;
    int bypassed = 0;
    for (int i = 0; i < 200; ++i)
    {
        Block block(2, 64);
        ASSERT_EQ(block.renderWith(*instance), Result::success);
        // A block scaled by exactly 0.5 or exactly 1 counts once; a mixed block matches neither,
        // and the sum check after the loop catches it.
        processed += block.isInputScaledBy(0.5f) ? 1 : 0;
        bypassed += block.isInputScaledBy(1.0f) ? 1 : 0;
    }
    rendering = false;
    host.join();

    EXPECT_EQ(processed + bypassed, 200);
    // Every block counted as halved went through processBlock, so no bypassed block was processed.
    EXPECT_EQ(spy.journal.processedBlocks, processed);
    instance->destroy();
}

// Every open makes an editor through the processor, every close deletes it, and an instance
// destroyed with its view open deletes the editor before the processor.
TEST(AaxLayerView, EditorsLiveFromOpenToClose)
{
    SpyModule spy;
    ASSERT_EQ(spy.module.startup(), Result::success);
    Instance* instance = spy.module.create();
    ASSERT_NE(instance, nullptr);
    quorbell::test::XHostWindow host(640, 480, 0xff00ff);

    // Fifty open and close cycles each make one editor and delete it again.
    for (int cycle = 1; cycle <= 50; ++cycle)
    {
        SCOPED_TRACE(cycle);
        ASSERT_EQ(instance->openView(host.id()), Result::success);
        EXPECT_NE(spy.lastMade->getActiveEditor(), nullptr);
        quorbell::aax::ViewSize size;
        ASSERT_EQ(instance->getViewSize(size), Result::success);
        // The view size is the editor's own 320 by 200.
        EXPECT_EQ(size.width, 320);
        EXPECT_EQ(size.height, 200);
        ASSERT_EQ(instance->idleView(), Result::success);
        ASSERT_EQ(instance->closeView(), Result::success);
        EXPECT_EQ(spy.lastMade->getActiveEditor(), nullptr);
        EXPECT_EQ(spy.journal.editorsMade, cycle);
        EXPECT_EQ(spy.journal.editorsDeleted, cycle);
    }

    Result fromAnotherThread = Result::success;
    std::thread([&] { fromAnotherThread = instance->openView(host.id()); }).join();
    // openView from a thread other than the one that created the views is refused before any
    // editor is made.
    EXPECT_EQ(fromAnotherThread, Result::wrongThread);
    EXPECT_EQ(spy.journal.editorsMade, 50);

    ASSERT_EQ(instance->openView(host.id()), Result::success);
    // Destroyed with its view open: the editor goes first, then the single processor.
    instance->destroy();
    EXPECT_EQ(spy.journal.editorsMade, 51);
    EXPECT_EQ(spy.journal.editorsDeleted, 51);
    EXPECT_TRUE(spy.journal.editorsDeletedBeforeTheirProcessor);
    EXPECT_EQ(spy.journal.destroyed, 1);
}

TEST(AaxLayerModule, StartsShutsDownAndUnloadsOnlyWithoutLiveInstances)
{
    SpyModule spy;
    RecordingDescription description;
    InstanceFactory* factory = nullptr;

    // Before startup, every module call refuses with notStarted and builds no processor.
    EXPECT_EQ(spy.module.registerPlugin(&description), Result::notStarted);
    EXPECT_EQ(spy.module.registerComponent(&description), Result::notStarted);
    EXPECT_EQ(spy.module.getClassFactory("com.quorbell.spy", &factory), Result::notStarted);
    EXPECT_EQ(spy.module.create(), nullptr);
    EXPECT_EQ(spy.module.shutdown(), Result::notStarted);
    EXPECT_EQ(spy.journal.constructed, 0);

    ASSERT_EQ(spy.module.startup(), Result::success);
    EXPECT_EQ(spy.module.registerPlugin(nullptr), Result::invalidArgument);
    EXPECT_EQ(spy.module.getClassFactory("com.quorbell.other", &factory), Result::unknownEffect);
    // An unknown identifier leaves the factory pointer null.
    EXPECT_EQ(factory, nullptr);
    ASSERT_EQ(spy.module.getClassFactory("com.quorbell.spy", &factory), Result::success);
    ASSERT_NE(factory, nullptr);

    EXPECT_EQ(spy.module.canUnloadNow(), Result::success);
    Instance* first = factory->create();
    Instance* second = factory->create();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(spy.module.canUnloadNow(), Result::busy);
    // Shutdown is refused as busy while any instance lives.
    EXPECT_EQ(spy.module.shutdown(), Result::busy);

    first->destroy();
    // One live instance is still enough to keep canUnloadNow busy.
    EXPECT_EQ(spy.module.canUnloadNow(), Result::busy);
    second->destroy();
    EXPECT_EQ(spy.module.canUnloadNow(), Result::success);
    EXPECT_EQ(spy.journal.destroyed, 2);
    EXPECT_EQ(spy.module.shutdown(), Result::success);
    // After shutdown the module makes no more instances.
    EXPECT_EQ(spy.module.create(), nullptr);
}
} // namespace
