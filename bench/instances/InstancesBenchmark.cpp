// Many instances of one plug-in side by side, as in a session with the plug-in on many tracks:
// stereo, 48 kHz, 512-sample blocks, the instances spread over all cores.
//
// BM_Instances/n reports rtf_per_instance: seconds of audio one instance processes per second of
// processor time it gets (the thread CPU time of its blocks), so that instances sharing the
// machine can be compared with one instance alone. BM_ResidentMemory reports the growth of
// resident memory per prepared instance that has processed a block.
#include <juce_audio_processors/juce_audio_processors.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <fstream>
#include <memory>
#include <sched.h>
#include <thread>
#include <unistd.h>
#include <vector>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int blocksPerRound = 94; // about one second of audio

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1.0e-9 * static_cast<double>(now.tv_nsec);
}

// The cores this process may run on (fewer than the machine has under taskset or a CPU quota).
int usableCores()
{
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (sched_getaffinity(0, sizeof(cores), &cores) != 0)
        return 1;
    return std::max(1, CPU_COUNT(&cores));
}

double residentMiB()
{
    long pages = 0;
    long resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) /
           (1024.0 * 1024.0);
}

// A mix of a loud low tone and a quieter high one, so that limiting, clipping and every
// equaliser band have work.
juce::AudioBuffer<float> programme()
{
    juce::AudioBuffer<float> source(2, blockSize);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < blockSize; ++i)
        {
            const auto t = static_cast<float>(i) / static_cast<float>(sampleRate);
            source.setSample(channel, i,
                             0.8f * std::sin(juce::MathConstants<float>::twoPi * 93.75f * t) +
                                 0.3f * std::sin(juce::MathConstants<float>::twoPi * 4687.5f * t +
                                                 static_cast<float>(channel)));
        }
    return source;
}

struct Instance
{
    Instance() : processor(createPluginFilter()), buffer(2, blockSize)
    {
        processor->setRateAndBufferSizeDetails(sampleRate, blockSize);
        processor->prepareToPlay(sampleRate, blockSize);
    }

    void process(const juce::AudioBuffer<float>& source)
    {
        for (int channel = 0; channel < 2; ++channel)
            buffer.copyFrom(channel, 0, source, channel, 0, blockSize);
        processor->processBlock(buffer, midi);
        benchmark::DoNotOptimize(buffer.getReadPointer(0));
    }

    std::unique_ptr<juce::AudioProcessor> processor;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
};

void BM_Instances(benchmark::State& state)
{
    const auto numInstances = static_cast<int>(state.range(0));
    const auto numThreads = std::min(numInstances, usableCores());
    const auto source = programme();

    std::vector<std::unique_ptr<Instance>> instances;
    for (int i = 0; i < numInstances; ++i)
    {
        instances.push_back(std::make_unique<Instance>());
        instances.back()->process(source);
    }

    // Each thread owns every numThreads-th instance and processes them in turn, block by block.
    std::vector<double> cpuSeconds(static_cast<size_t>(numThreads), 0.0);
    for (auto _ : state)
    {
        std::vector<std::thread> threads;
        for (int t = 0; t < numThreads; ++t)
            threads.emplace_back(
                [&, t]
                {
                    const auto start = threadCpuSeconds();
                    for (int block = 0; block < blocksPerRound; ++block)
                        for (int i = t; i < numInstances; i += numThreads)
                            instances[static_cast<size_t>(i)]->process(source);
                    cpuSeconds[static_cast<size_t>(t)] += threadCpuSeconds() - start;
                });
        for (auto& thread : threads)
            thread.join();
    }

    double totalCpu = 0.0;
    for (const auto seconds : cpuSeconds)
        totalCpu += seconds;
    const auto audioSecondsPerInstance =
        static_cast<double>(state.iterations()) * blocksPerRound * blockSize / sampleRate;
    state.counters["instances"] = numInstances;
    state.counters["threads"] = numThreads;
    state.counters["rtf_per_instance"] = audioSecondsPerInstance * numInstances / totalCpu;
}

void BM_ResidentMemory(benchmark::State& state)
{
    const auto numInstances = static_cast<int>(state.range(0));
    const auto source = programme();

    // One instance made and dropped first, so that what the framework keeps for the whole process
    // is not counted against the instances.
    Instance().process(source);

    for (auto _ : state)
    {
        const auto before = residentMiB();
        std::vector<std::unique_ptr<Instance>> instances;
        for (int i = 0; i < numInstances; ++i)
        {
            instances.push_back(std::make_unique<Instance>());
            instances.back()->process(source);
        }
        state.counters["resident_mib_per_instance"] = (residentMiB() - before) / numInstances;
    }
}
} // namespace

// Memory first: pages that earlier instances freed would otherwise be reused and not counted.
BENCHMARK(BM_ResidentMemory)->Arg(32)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Instances)
    ->Arg(1)
    ->Arg(32)
    ->MinTime(2.0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int main(int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
