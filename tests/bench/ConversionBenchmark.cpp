// The conversion engine side by side with its alternatives, on one corpus:
//
//   engine           ConvertImage / CompressImage / GetImageSize: the command plus
//                    hidden scratch file, end check and rename
//   bare             the same ImageMagick command writing straight to the output
//   per_op_terminus  the command as first designed (no -auto-orient, no -ping),
//                    with ImageMagick set up before and torn down after every
//                    operation (a terminus only tears down what a genesis set up;
//                    without one it does nothing)
//   spawn_convert    ImageMagick's convert (or identify) program, forked, run and
//                    waited for once per file, as a shell runs a typed command
//
// Every case also reports cpu_ms_per_file: the processor time of this process
// and of the programs it waited for, per file. On a busy machine it moves far
// less than the real time, so the ratios are given on both.
//
// engine_vs_bare runs engine and bare in turn on the same big file, swapping
// the order every iteration, and reports engine / bare for real and processor
// time: a change of load falls on both alike, so a few percent can be read.
//
// What to expect on small files: starting convert costs about 10 million
// instructions of its own (linking 34 libraries, reading ImageMagick's XML
// files) plus the kernel's exec and page faults, some 13-15 ms of processor
// time; converting a 160 x 120 JPEG costs 5.3 million instructions in process
// (64 x 48: 2.1 million, 320 x 240: 15.8 million), most of it in the codecs.
// The ratio to spawn_convert therefore falls as the photos grow, for the bare
// command as much as for the engine, whose own share is about 1 %. Writing
// PNG is dearer still: zlib at ImageMagick's default level spends most of it.
//
// one_tab_* and cancel_* set one tab's worker as it was (single_worker: one
// item after the other in this process) against the same worker on the pool
// of pictavo-engine processes (one per core): pool starts them with the batch,
// the worst case, which a person meets only when pressing Start within some
// tens of milliseconds of adding the files; pool_started_ahead starts them
// when the list gets its files, as the converter does. Each reports
// converter_cpu_ms_per_file (this process: the tab's thread, the pool's
// threads) and, for the pool, engine_cpu_ms_per_file and engine_peak_rss_mib,
// the most memory one engine process held.
//
// Run it with --benchmark_enable_random_interleaving=true, so that a change of
// load does not fall on one variant only, and --benchmark_format=json into
// engine_bench_table.py for the medians and ratios.
#include "ChildProcess.h"
#include "CommandVectors.h"
#include "ConversionCorpus.h"
#include "ConversionEngine.h"
#include "ConversionWorker.h"
#include "EnginePool.h"
#include "MagickCommand.h"
#include "OutputFormat.h"
#include "ProcessorTime.h"

#include <benchmark/benchmark.h>
#include <wand/MagickWand.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace {

enum class Variant { Engine, Bare, PerOperationTerminus, SpawnConvert };

const struct {
    Variant variant;
    const char* name;
} kVariants[] = {
    {Variant::Engine, "engine"},
    {Variant::Bare, "bare"},
    {Variant::PerOperationTerminus, "per_op_terminus"},
    {Variant::SpawnConvert, "spawn_convert"},
};

struct Job {
    std::string input;
    std::string output;
    // None where the job only names an output some worker writes.
    OutputFormat format = OutputFormat::None;
    bool compress = false;
    int percent = 100;
    int quality = 80;
};

// The name ImageMagick gets when it is handed the path itself: a PSD through
// its merged picture, as the engine reads it.
std::string BareInput(const Job& job)
{
    const bool psd = job.input.size() > 4 && job.input.compare(job.input.size() - 4, 4, ".psd") == 0;
    return psd ? job.input + "[0]" : job.input;
}

// The engine's vector with the paths themselves in place of its descriptors.
MagickArguments EngineVector(const Job& job)
{
    const bool flatten = job.format != OutputFormat::Png;
    return job.compress ? CompressVector(BareInput(job), job.output, job.percent, job.quality, flatten)
                        : ConvertVector(BareInput(job), job.output, flatten);
}

// The vectors as first designed, before "-auto-orient" was added.
MagickArguments OriginalVector(const Job& job)
{
    if (!job.compress) {
        MagickArguments arguments("Morphix");
        arguments.AddPath(BareInput(job));
        arguments.AddPath(job.output);
        return arguments;
    }
    MagickArguments arguments("convert");
    if (job.quality != 100) {
        arguments.AddOption("-resize");
        arguments.AddPercentage(job.percent);
        arguments.AddOption("-strip");
        arguments.AddOption("-quality");
        arguments.AddInteger(job.quality);
        arguments.AddPath(BareInput(job));
    } else {
        arguments.AddPath(BareInput(job));
        arguments.AddOption("-resize");
        arguments.AddPercentage(job.percent);
    }
    arguments.AddPath(job.output);
    return arguments;
}

std::vector<std::string> ProgramLine(const std::string& program, MagickArguments arguments)
{
    char** vector = arguments.Vector();
    std::vector<std::string> line{program};
    line.insert(line.end(), vector + 1, vector + arguments.Count());
    return line;
}

bool Run(Variant variant, const Job& job)
{
    switch (variant) {
    case Variant::Engine: {
        std::string error;
        return job.compress ? CompressImage(job.input, job.output, job.format, job.percent, job.quality, error)
                            : ConvertImage(job.input, job.output, job.format, error);
    }
    case Variant::Bare: {
        MagickArguments arguments = EngineVector(job);
        return RunMagickCommand(MagickTool::Convert, arguments).status;
    }
    case Variant::PerOperationTerminus: {
        MagickArguments arguments = OriginalVector(job);
        MagickCoreGenesis(nullptr, MagickFalse);
        const bool converted = RunMagickCommand(MagickTool::Convert, arguments).status;
        MagickCoreTerminus();
        return converted;
    }
    case Variant::SpawnConvert:
        return RunProgram(ProgramLine(MagickProgram("convert"), EngineVector(job))) == 0;
    }
    return false;
}

// Outputs are removed before each round, untimed: a batch normally writes new
// files, and replacing a file makes ext4 flush it at once, which would blur
// every comparison with disk time.
void RemoveOutputs(const std::vector<Job>& jobs)
{
    for (const Job& job : jobs)
        std::remove(job.output.c_str());
}

bool RunAll(Variant variant, const std::vector<Job>& jobs)
{
    for (const Job& job : jobs) {
        if (!Run(variant, job))
            return false;
    }
    return true;
}

// Milliseconds of processor time per file, this process and its children.
benchmark::Counter ProcessorMillisecondsPerFile(double seconds, std::int64_t files)
{
    return benchmark::Counter(files > 0 ? seconds * 1e3 / static_cast<double>(files) : 0.0);
}

void RunJobs(benchmark::State& state, Variant variant, const std::vector<Job>& jobs)
{
    double processorSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        RemoveOutputs(jobs);
        state.ResumeTiming();
        const double start = ProcessorSecondsWithChildren();
        if (!RunAll(variant, jobs)) {
            state.SkipWithError("a conversion failed");
            return;
        }
        processorSeconds += ProcessorSecondsWithChildren() - start;
    }
    const std::int64_t files = state.iterations() * static_cast<std::int64_t>(jobs.size());
    state.SetItemsProcessed(files);
    state.counters["cpu_ms_per_file"] = ProcessorMillisecondsPerFile(processorSeconds, files);
    // Bring ImageMagick back the way the converter starts it.
    if (variant == Variant::PerOperationTerminus)
        MagickCoreGenesis(nullptr, MagickFalse);
}

struct Cost {
    double realSeconds = 0;
    double processorSeconds = 0;
};

bool Measure(Variant variant, const std::vector<Job>& jobs, Cost& cost)
{
    RemoveOutputs(jobs);
    const auto start = std::chrono::steady_clock::now();
    const double processorStart = ProcessorSecondsWithChildren();
    const bool converted = RunAll(variant, jobs);
    cost.processorSeconds += ProcessorSecondsWithChildren() - processorStart;
    cost.realSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return converted;
}

// Engine and bare in turn, the order swapped every iteration; the time shown
// is that of both together.
void EngineAgainstBare(benchmark::State& state, const std::vector<Job>& jobs)
{
    Cost engine, bare;
    bool engineFirst = true;
    for (auto _ : state) {
        const bool converted = engineFirst
                                   ? Measure(Variant::Engine, jobs, engine) && Measure(Variant::Bare, jobs, bare)
                                   : Measure(Variant::Bare, jobs, bare) && Measure(Variant::Engine, jobs, engine);
        if (!converted) {
            state.SkipWithError("a conversion failed");
            return;
        }
        engineFirst = !engineFirst;
    }
    state.counters["engine_over_bare_real"] = engine.realSeconds / bare.realSeconds;
    state.counters["engine_over_bare_cpu"] = engine.processorSeconds / bare.processorSeconds;
}

std::string Output(const std::string& name)
{
    return ConversionCorpus::Get().outputFolder + "/" + name;
}

struct ConversionCase {
    const char* name;
    std::function<std::vector<Job>()> jobs;
    // Large cases run once per repetition.
    bool large;
    // Repetitions of engine_vs_bare; 0 for none.
    int pairedRepetitions = 0;
};

std::vector<Job> JpegBatch(const std::vector<std::string>& inputs, OutputFormat format)
{
    const std::wstring extension = ExtensionFor(format);
    std::vector<Job> jobs;
    for (const std::string& input : inputs)
        jobs.push_back({input,
                        input.substr(0, input.size() - 4) + "-out." + std::string(extension.begin(), extension.end()),
                        format});
    return jobs;
}

const ConversionCase kCases[] = {
    {"png_160x120_to_jpg",
     [] {
         return std::vector<Job>{{ConversionCorpus::Get().smallPng, Output("small.jpg"), OutputFormat::Jpeg}};
     },
     false},
    {"jpeg_4000x3000_to_png",
     [] {
         return std::vector<Job>{{ConversionCorpus::Get().bigJpeg, Output("big.png"), OutputFormat::Png}};
     },
     true, 3},
    {"jpeg_4000x3000_to_bmp",
     [] {
         return std::vector<Job>{{ConversionCorpus::Get().bigJpeg, Output("big.bmp"), OutputFormat::Bmp}};
     },
     true, 9},
    {"heic_1600x1200_to_jpg",
     [] {
         return std::vector<Job>{{ConversionCorpus::Get().heic, Output("photo.jpg"), OutputFormat::Jpeg}};
     },
     true},
    {"psd_2000x1500_to_png",
     [] {
         return std::vector<Job>{{ConversionCorpus::Get().psd, Output("layers.png"), OutputFormat::Png}};
     },
     true},
    {"compress_jpeg_4000x3000_50pct_q80",
     [] {
         return std::vector<Job>{
             {ConversionCorpus::Get().bigJpeg, Output("big-small.jpg"), OutputFormat::Jpeg, true, 50, 80}};
     },
     true},
    {"batch_200_jpg_320x240_to_jpg", [] { return JpegBatch(ConversionCorpus::Get().photoJpegs, OutputFormat::Jpeg); },
     true},
    {"batch_200_jpg_320x240_to_png", [] { return JpegBatch(ConversionCorpus::Get().photoJpegs, OutputFormat::Png); },
     true},
    {"batch_200_jpg_160x120_to_jpg", [] { return JpegBatch(ConversionCorpus::Get().smallJpegs, OutputFormat::Jpeg); },
     true},
    {"batch_200_jpg_160x120_to_png", [] { return JpegBatch(ConversionCorpus::Get().smallJpegs, OutputFormat::Png); },
     true},
    {"batch_200_jpg_64x48_to_jpg", [] { return JpegBatch(ConversionCorpus::Get().tinyJpegs, OutputFormat::Jpeg); },
     true},
};

// Identify: the engine pings; bare and per_op_terminus run the design's vector,
// which decodes the whole image; spawn_convert runs "identify -ping".
void Identify(benchmark::State& state, Variant variant)
{
    const std::string& input = ConversionCorpus::Get().bigJpeg;
    const double processorStart = ProcessorSecondsWithChildren();
    for (auto _ : state) {
        bool measured = false;
        if (variant == Variant::Engine) {
            int width = 0, height = 0;
            std::string error;
            measured = GetImageSize(input, width, height, error) && width == 4000;
        } else if (variant == Variant::SpawnConvert) {
            measured = RunProgram(ProgramLine(MagickProgram("identify"), SizeVector(input))) == 0;
        } else {
            MagickArguments arguments("identify");
            arguments.AddOption("-format");
            arguments.AddOption("%wx%h");
            arguments.AddPath(input);
            if (variant == Variant::PerOperationTerminus)
                MagickCoreGenesis(nullptr, MagickFalse);
            measured = RunMagickCommand(MagickTool::Identify, arguments).text == "4000x3000";
            if (variant == Variant::PerOperationTerminus)
                MagickCoreTerminus();
        }
        if (!measured) {
            state.SkipWithError("identify failed");
            return;
        }
    }
    state.counters["cpu_ms_per_file"] =
        ProcessorMillisecondsPerFile(ProcessorSecondsWithChildren() - processorStart, state.iterations());
    if (variant == Variant::PerOperationTerminus)
        MagickCoreGenesis(nullptr, MagickFalse);
}

// Counts the records two workers hand in, for the benchmark thread to wait on.
class Countdown {
public:
    ResultSink Sink()
    {
        return [this](std::unique_ptr<ConversionResult> record) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_failed = m_failed || record->resultCode != 0;
            ++m_done;
            m_changed.notify_all();
        };
    }
    // False when a conversion failed.
    bool WaitFor(int count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] { return m_done >= count; });
        m_done = 0;
        return !m_failed;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_done = 0;
    bool m_failed = false;
};

// Two tabs, each given 100 of the small JPEGs to write as JPEG (the compression
// tab at 100 %, quality 100): started at once or one after the other. JPEG,
// because ImageMagick 6's PNG coder holds one process-wide lock around every
// PNG read and write, so PNG work of two tabs cannot overlap at all.
void TwoTabs(benchmark::State& state, bool atOnce)
{
    const ConversionCorpus& corpus = ConversionCorpus::Get();
    std::vector<ConversionItem> normalItems, compressItems;
    for (std::size_t i = 0; i < corpus.smallJpegs.size(); ++i) {
        ConversionItem item;
        item.id = static_cast<std::int32_t>(i);
        item.inputPath = std::wstring(corpus.smallJpegs[i].begin(), corpus.smallJpegs[i].end());
        item.typeLabel = L"jpg";
        item.outputType = OutputFormat::Jpeg;
        item.resizePercent = 100;
        item.quality = 100;
        (i % 2 ? compressItems : normalItems).push_back(item);
    }
    const std::wstring folder(corpus.outputFolder.begin(), corpus.outputFolder.end());

    Countdown normalDone, compressDone;
    ConversionWorker normal(TabKind::Normal, normalDone.Sink());
    ConversionWorker compress(TabKind::Compress, compressDone.Sink());
    normal.Launch();
    compress.Launch();
    std::vector<Job> outputs;
    for (const std::string& input : corpus.smallJpegs) {
        const std::string name = input.substr(input.find_last_of('/') + 1);
        outputs.push_back({input, corpus.outputFolder + "/" + name});
    }
    for (auto _ : state) {
        state.PauseTiming();
        RemoveOutputs(outputs);
        state.ResumeTiming();
        normal.StartConversion(normalItems, folder);
        if (!atOnce && !normalDone.WaitFor(static_cast<int>(normalItems.size()))) {
            state.SkipWithError("a conversion failed");
            return;
        }
        compress.StartConversion(compressItems, folder);
        if ((atOnce && !normalDone.WaitFor(static_cast<int>(normalItems.size()))) ||
            !compressDone.WaitFor(static_cast<int>(compressItems.size()))) {
            state.SkipWithError("a conversion failed");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(corpus.smallJpegs.size()));
}

std::wstring Wide(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

std::vector<ConversionItem> ItemsOf(const std::vector<std::string>& inputs, OutputFormat outputType)
{
    std::vector<ConversionItem> items;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        ConversionItem item;
        item.id = static_cast<std::int32_t>(i);
        item.inputPath = Wide(inputs[i]);
        item.outputType = outputType;
        items.push_back(item);
    }
    return items;
}

// Where the worker writes each input: the output folder, its base name.
std::vector<Job> OutputsOf(const std::vector<std::string>& inputs, const std::string& extension)
{
    std::vector<Job> outputs;
    for (const std::string& input : inputs) {
        const std::string name = input.substr(input.find_last_of('/') + 1);
        outputs.push_back({input, Output(name.substr(0, name.find_last_of('.')) + "." + extension)});
    }
    return outputs;
}

std::unique_ptr<EnginePool> MakePool()
{
    EnginePoolOptions options;
    options.program = PICTAVO_ENGINE_PROGRAM;
    options.size = EnginePool::DefaultSize();
    return std::make_unique<EnginePool>(options);
}

// The most memory (peak resident set) any engine process of the pool held.
double EnginePeakMebibytes(const EnginePool& pool)
{
    double most = 0;
    for (pid_t pid : pool.Processes()) {
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmHWM:", 0) == 0)
                most = std::max(most, std::stod(line.substr(6)) / 1024.0);
    }
    return most;
}

// Processor seconds the pool's engine processes have used so far.
double EngineProcessorSeconds(const EnginePool& pool)
{
    const double ticksPerSecond = static_cast<double>(sysconf(_SC_CLK_TCK));
    double seconds = 0;
    for (pid_t pid : pool.Processes())
        seconds += static_cast<double>(std::max(ProcessorTicksOf(pid), 0LL)) / ticksPerSecond;
    return seconds;
}

double ThisProcessProcessorSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Where one tab's batch converts: in this process (today's single worker), or
// through the pool, its engine processes started either by the batch itself
// or ahead of it, when the list got its files.
enum class OneTabEngines { SingleWorker, PoolStartedByTheBatch, PoolStartedAhead };

// One tab converts a batch.
void OneTab(benchmark::State& state, std::function<const std::vector<std::string>&()> inputs, OutputFormat outputType,
            OneTabEngines engines)
{
    const std::wstring wideExtension = ExtensionFor(outputType);
    const std::string extension(wideExtension.begin(), wideExtension.end());
    const std::vector<ConversionItem> items = ItemsOf(inputs(), outputType);
    const std::vector<Job> outputs = OutputsOf(inputs(), extension);
    std::unique_ptr<EnginePool> pool = engines == OneTabEngines::SingleWorker ? nullptr : MakePool();
    Countdown done;
    ConversionWorker worker(TabKind::Normal, done.Sink(), pool.get());
    worker.Launch();
    if (engines == OneTabEngines::PoolStartedAhead) {
        // As the converter does once the list has files; a person takes far
        // longer than the engines' start to press Start.
        worker.StartEnginesAhead();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    double converterSeconds = 0;
    double engineSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        RemoveOutputs(outputs);
        const double converterStart = ThisProcessProcessorSeconds();
        const double engineStart = pool ? EngineProcessorSeconds(*pool) : 0;
        state.ResumeTiming();
        worker.StartConversion(items, Wide(ConversionCorpus::Get().outputFolder));
        if (!done.WaitFor(static_cast<int>(items.size()))) {
            state.SkipWithError("a conversion failed");
            return;
        }
        state.PauseTiming();
        converterSeconds += ThisProcessProcessorSeconds() - converterStart;
        engineSeconds += pool ? EngineProcessorSeconds(*pool) - engineStart : 0;
        state.ResumeTiming();
    }
    const std::int64_t files = state.iterations() * static_cast<std::int64_t>(items.size());
    state.SetItemsProcessed(files);
    state.counters["converter_cpu_ms_per_file"] = ProcessorMillisecondsPerFile(converterSeconds, files);
    if (pool) {
        state.counters["engine_cpu_ms_per_file"] = ProcessorMillisecondsPerFile(engineSeconds, files);
        state.counters["engine_peak_rss_mib"] = EnginePeakMebibytes(*pool);
    }
}

bool ScratchFileIn(const std::string& folder)
{
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().rfind(".pictavo-", 0) == 0)
            return true;
    return false;
}

// From the cancel until the tab is free again with nothing left behind: the
// single worker first finishes the picture at hand (its record arrives); the
// pool ends the engine working on it and removes its scratch file.
void CancelLatency(benchmark::State& state, bool pooled)
{
    const ConversionCorpus& corpus = ConversionCorpus::Get();
    const std::vector<ConversionItem> items = ItemsOf({corpus.bigPng}, OutputFormat::Jpeg);
    const std::vector<Job> outputs = OutputsOf({corpus.bigPng}, "jpg");
    std::unique_ptr<EnginePool> pool = pooled ? MakePool() : nullptr;
    Countdown done;
    ConversionWorker worker(TabKind::Normal, done.Sink(), pool.get());
    worker.Launch();
    for (auto _ : state) {
        RemoveOutputs(outputs);
        worker.StartConversion(items, Wide(corpus.outputFolder));
        // Well inside the decoding of the picture, which takes about a second.
        while (!ScratchFileIn(corpus.outputFolder))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const auto start = std::chrono::steady_clock::now();
        worker.CancelConversion();
        if (pooled) {
            while (!pool->ProcessesWorkingFor(static_cast<int>(TabKind::Normal)).empty() ||
                   ScratchFileIn(corpus.outputFolder))
                std::this_thread::sleep_for(std::chrono::microseconds(200));
        } else {
            done.WaitFor(1);
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    RemoveOutputs(outputs);
}

struct OneTabCase {
    const char* name;
    std::function<const std::vector<std::string>&()> inputs;
    OutputFormat outputType;
    int repetitions;
};

const OneTabCase kOneTabCases[] = {
    {"one_tab_200_jpg_320x240_to_jpg", [] { return std::cref(ConversionCorpus::Get().photoJpegs); }, OutputFormat::Jpeg,
     9},
    {"one_tab_200_jpg_320x240_to_png", [] { return std::cref(ConversionCorpus::Get().photoJpegs); }, OutputFormat::Png,
     3},
    {"one_tab_8_jpg_4000x3000_to_png", [] { return std::cref(ConversionCorpus::Get().bigJpegs); }, OutputFormat::Png,
     2},
};

// Registered before main; the corpus is generated by the first benchmark that runs.
// Big files take seconds each, so they get fewer repetitions than the rest.
const bool g_registered = [] {
    for (const ConversionCase& c : kCases) {
        for (const auto& v : kVariants) {
            auto* benchmark = benchmark::RegisterBenchmark(
                (std::string(c.name) + "/" + v.name).c_str(),
                [&c, variant = v.variant](benchmark::State& state) { RunJobs(state, variant, c.jobs()); });
            benchmark->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(c.large ? 3 : 9);
            benchmark->ReportAggregatesOnly(true);
            if (c.large)
                benchmark->Iterations(1);
        }
        if (c.pairedRepetitions > 0) {
            benchmark::RegisterBenchmark((std::string(c.name) + "/engine_vs_bare").c_str(),
                                         [&c](benchmark::State& state) { EngineAgainstBare(state, c.jobs()); })
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->Iterations(2)
                ->Repetitions(c.pairedRepetitions)
                ->ReportAggregatesOnly(true);
        }
    }
    for (const auto& v : kVariants) {
        benchmark::RegisterBenchmark((std::string("identify_jpeg_4000x3000/") + v.name).c_str(), Identify, v.variant)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Repetitions(9)
            ->ReportAggregatesOnly(true);
    }
    for (const OneTabCase& c : kOneTabCases) {
        const std::pair<const char*, OneTabEngines> variants[] = {
            {"/single_worker", OneTabEngines::SingleWorker},
            {"/pool", OneTabEngines::PoolStartedByTheBatch},
            {"/pool_started_ahead", OneTabEngines::PoolStartedAhead},
        };
        for (const auto& [suffix, engines] : variants) {
            benchmark::RegisterBenchmark(
                (std::string(c.name) + suffix).c_str(),
                [&c, engines = engines](benchmark::State& state) { OneTab(state, c.inputs, c.outputType, engines); })
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->Iterations(1)
                ->Repetitions(c.repetitions)
                ->ReportAggregatesOnly(true);
        }
    }
    for (bool pooled : {false, true}) {
        benchmark::RegisterBenchmark(pooled ? "cancel_png_4000x3000/pool" : "cancel_png_4000x3000/single_worker",
                                     CancelLatency, pooled)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(1)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true);
    }
    for (bool atOnce : {false, true}) {
        benchmark::RegisterBenchmark(atOnce ? "two_tabs_200_jpg_160x120_to_jpg/at_once"
                                            : "two_tabs_200_jpg_160x120_to_jpg/one_after_the_other",
                                     TwoTabs, atOnce)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(1)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true);
    }
    return true;
}();

}  // namespace
