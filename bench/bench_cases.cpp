#include "bench_cases.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench_host.h"
#include "floor_reader.h"
#include "format/description_cursor.h"
#include "format/four_cc.h"
#include "format/project_records.h"
#include "format/tag_index.h"
#include "format/vlm_parser.h"
#include "model/vlm_importer.h"
#include "services/suite_set.h"

namespace vlmbench {

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

void SetBytes(benchmark::State& state, const ProjectCase& project) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(project.bytes.size()));
    state.counters["file_mb"] = static_cast<double>(project.bytes.size()) / 1e6;
}

// A line count: one plain pass over the bytes, counting line ends.
void Lines(benchmark::State& state, const ProjectCase* project) {
    const std::string& bytes = project->bytes;
    for (auto _ : state) {
        const auto lines = std::count(bytes.data(), bytes.data() + bytes.size(), '\n');
        benchmark::DoNotOptimize(lines);
    }
    SetBytes(state, *project);
}

// The floor's parse: every tag found and every value converted, the bytes
// already in memory.
void Floor(benchmark::State& state, const ProjectCase* project) {
    const std::string& bytes = project->bytes;
    for (auto _ : state) {
        const vlmfloor::FloorCounts counts = vlmfloor::FloorParse(bytes.data(), bytes.size());
        benchmark::DoNotOptimize(counts.sum);
    }
    SetBytes(state, *project);
}

// The whole import: the registered callback reads the file, loads and builds.
// The host's reset and the entry point are set-up and not timed. Before each
// import, outside the timing, the floor's parse of the same bytes is timed
// too: the counter floor_ratio is the median of import / floor, pair by pair,
// which a machine whose speed drifts moves far less than either time.
void Import(benchmark::State& state, const ProjectCase* project) {
    std::vector<double> ratios;
    double floor_total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const Clock::time_point floor_start = Clock::now();
        const vlmfloor::FloorCounts counts =
            vlmfloor::FloorParse(project->bytes.data(), project->bytes.size());
        benchmark::DoNotOptimize(counts.sum);
        const double floor_s = Seconds(floor_start, Clock::now());
        floor_total += floor_s;
        ZvItem target = nullptr;
        std::string why;
        if (!StartHost(project->config, &target, &why)) {
            state.SkipWithError(why.c_str());
            break;
        }
        state.ResumeTiming();
        const Clock::time_point import_start = Clock::now();
        const int32_t result = RunImportCallback(project->path, target);
        const double import_s = Seconds(import_start, Clock::now());
        state.PauseTiming();
        if (floor_s > 0) ratios.push_back(import_s / floor_s);
        FinishHost();
        if (result != 0) {
            const std::string problem =
                "import returned " + std::to_string(result) + "; " + HostProblems();
            state.SkipWithError(problem.c_str());
            state.ResumeTiming();
            break;
        }
        state.ResumeTiming();
    }
    if (!ratios.empty()) {
        std::sort(ratios.begin(), ratios.end());
        const size_t n = ratios.size();
        state.counters["floor_ratio"] =
            n % 2 ? ratios[n / 2] : (ratios[n / 2 - 1] + ratios[n / 2]) / 2;
        state.counters["floor_ratio_lo"] = ratios.front();
        state.counters["floor_ratio_hi"] = ratios.back();
        state.counters["floor_s"] =
            benchmark::Counter(floor_total, benchmark::Counter::kAvgIterations);
    }
    SetBytes(state, *project);
}

// The import step by step on an importer of its own over the bytes in
// memory: loading, composition and master folder, footage, layers (effects
// included for version 6), timeline markers, and the rest (last host call,
// release of the importer). The iteration time is their sum.
void Phases(benchmark::State& state, const ProjectCase* project) {
    double load = 0, comp = 0, footage = 0, layers = 0, markers = 0, rest = 0;
    const std::string name = project->path.substr(project->path.find_last_of('/') + 1);
    for (auto _ : state) {
        ZvItem target = nullptr;
        std::string why;
        if (!StartHost(project->config, &target, &why)) {
            state.SkipWithError(why.c_str());
            break;
        }
        ZvErr err = 0;
        Clock::time_point t[7];
        {
            vlm::SuiteSet suites(ZVSUB_BasicSuite());
            vlm::StreamCursor cursor;
            cursor.data = reinterpret_cast<const uint8_t*>(project->bytes.data());
            cursor.size = static_cast<int32_t>(project->bytes.size());
            vlm::HeaderRec header{};
            vlm::StructSpec spec(&header, vlm::kHeaderFormat, vlm::kHeaderPacking);
            err = vlm::Vlm_Parser(suites).ReadStruct(cursor, vlm::FourCC("HEAD"), spec);
            std::unique_ptr<vlm::Vlm_Importer> importer(
                vlm::CreateImporter(header.version, &suites, header.platform));
            cursor.pos = 0;
            vlm::TagIndex tags;  // as the import callback makes it, counted as loading
            t[0] = Clock::now();
            if (tags.Build(cursor.data, cursor.size, suites)) cursor.tags = &tags;
            if (err == 0) err = importer->LoadProject(cursor);
            t[1] = Clock::now();
            if (err == 0) err = importer->NewCompAndMasterFolder(name.c_str(), target);
            t[2] = Clock::now();
            if (err == 0)
                err = importer->AddFootageToPWp(importer->master_folder(),
                                                &importer->project_items());
            t[3] = Clock::now();
            if (err == 0) err = importer->ConvertTrackClipsToLayers();
            t[4] = Clock::now();
            if (err == 0) err = importer->AddTimelineMarkersToComp();
            t[5] = Clock::now();
            if (err == 0) err = importer->FinishImport();
            importer.reset();
        }
        t[6] = Clock::now();
        FinishHost();
        if (err != 0) {
            const std::string problem =
                "a phase returned " + std::to_string(err) + "; " + HostProblems();
            state.SkipWithError(problem.c_str());
            break;
        }
        load += Seconds(t[0], t[1]);
        comp += Seconds(t[1], t[2]);
        footage += Seconds(t[2], t[3]);
        layers += Seconds(t[3], t[4]);
        markers += Seconds(t[4], t[5]);
        rest += Seconds(t[5], t[6]);
        state.SetIterationTime(Seconds(t[0], t[6]));
    }
    const auto avg = benchmark::Counter::kAvgIterations;
    state.counters["load_s"] = benchmark::Counter(load, avg);
    state.counters["comp_s"] = benchmark::Counter(comp, avg);
    state.counters["footage_s"] = benchmark::Counter(footage, avg);
    state.counters["layers_s"] = benchmark::Counter(layers, avg);
    state.counters["markers_s"] = benchmark::Counter(markers, avg);
    state.counters["rest_s"] = benchmark::Counter(rest, avg);
    SetBytes(state, *project);
}

// One output of the host project after one import (set-up, not timed): the
// JSON document as zvhost --json takes it, or the MLT export of zvhost --mlt.
void Output(benchmark::State& state, const ProjectCase* project, bool mlt) {
    ZvItem target = nullptr;
    std::string why;
    if (!StartHost(project->config, &target, &why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    const int32_t result = RunImportCallback(project->path, target);
    FinishHost();
    if (result != 0) {
        state.SkipWithError(("import returned " + std::to_string(result)).c_str());
        return;
    }
    size_t bytes = 0;
    for (auto _ : state) {
        const char* text = mlt ? ZVSUB_MltDocument("bench.mlt") : ZVSUB_DocumentJson();
        if (text == nullptr) {
            state.SkipWithError("no document");
            break;
        }
        bytes = std::char_traits<char>::length(text);
        benchmark::DoNotOptimize(text);
    }
    state.counters["output_mb"] = static_cast<double>(bytes) / 1e6;
    SetBytes(state, *project);
}

void JsonOutput(benchmark::State& state, const ProjectCase* project) {
    Output(state, project, false);
}

void MltOutput(benchmark::State& state, const ProjectCase* project) {
    Output(state, project, true);
}

}  // namespace

void RegisterCases(const ProjectCase& project) {
    benchmark::RegisterBenchmark(("Lines/" + project.label).c_str(), Lines, &project)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("Floor/" + project.label).c_str(), Floor, &project)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("Import/" + project.label).c_str(), Import, &project)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("Phases/" + project.label).c_str(), Phases, &project)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime();
    benchmark::RegisterBenchmark(("Json/" + project.label).c_str(), JsonOutput, &project)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("Mlt/" + project.label).c_str(), MltOutput, &project)
        ->Unit(benchmark::kMillisecond);
}

int MeasurePeakMemory(const ProjectCase& project) {
    ZvItem target = nullptr;
    std::string why;
    if (!StartHost(project.config, &target, &why)) {
        std::fprintf(stderr, "vlm_bench: %s\n", why.c_str());
        return 1;
    }
    const int64_t before = PeakRssKb();
    const int32_t result = RunImportCallback(project.path, target);
    const int64_t after = PeakRssKb();
    // After the peak is read: the layers the import made, from the document.
    const int64_t layers = CountLayers();
    FinishHost();
    std::printf(
        "{\"label\": \"%s\", \"file_bytes\": %zu, \"result\": %d, "
        "\"rss_before_kb\": %lld, \"peak_rss_kb\": %lld, \"layers\": %lld}\n",
        project.label.c_str(), static_cast<size_t>(project.file_bytes), result,
        static_cast<long long>(before), static_cast<long long>(after),
        static_cast<long long>(layers));
    return result == 0 ? 0 : 1;
}

}  // namespace vlmbench
