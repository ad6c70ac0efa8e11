// Cost of parsing headline documents: generated documents of 10 to 5,000 items (several
// styled runs each, a meta section with menus) parsed by ParseKorvaData, a whole
// PrepareAndParseKorvaData with 50 channel items merged, and pugixml loading the same bytes as a
// yardstick. Ends with the two figures the parse must meet: growth from 1,000 to 5,000 items
// (linear, not quadratic) and the 1,000-item parse against pugixml's load.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "app/settings.h"
#include "app/shared_state.h"
#include "doc/parser.h"
#include "doc/prepare.h"
#include "doc/records.h"

#ifdef HAVE_PUGIXML
#include <pugixml.hpp>
#endif

namespace {

// Colours cycled by item number: item n takes kColors[n % 5], so item 7 gets "33CC33".
const char* kColors[] = {"000000", "CC0099", "33CC33", "FF0000", "0000FF"};

// Builds item n with three styled runs and a link, plus flags on some n and a fourth run on
// others; item 0 gets both extras, since 0 % 17 and 0 % 5 are both 0.
std::string GeneratedItem(int n) {
    std::string item = "<item>";
    // The escaped byte is closed off as its own literal so that the following 'a' is not read as
    // one more hex digit of the escape.
    item +=
        "<text><content>Zi\xF2"
        "a nr. " +
        std::to_string(n) + ": Rīgas dome &amp; valdība</content><color>" + kColors[n % 5] +
        "</color><bold>yes</bold><font>" + std::to_string(n % 9) + "</font></text>";
    item +=
        "<text><content> - sīkāk par notikumiem pilsētā</content><color>333333</color>"
        "<size>0</size><italic>yes</italic></text>";
    // The minute runs from 10 to 59: item 73 gives "12:33", since 73 % 50 = 23 and 23 + 10 = 33.
    item += "<text><content>12:" + std::to_string(10 + n % 50) +
            "</content><color>555555</color><size>-1</size></text>";
    item += "<href>http://news.example.lv/raksts?id=" + std::to_string(n) + "</href>";
    // Every 17th item carries both flags, e.g. items 0, 17 and 34.
    if (n % 17 == 0) item += "<notnews>1</notnews><donothide>1</donothide>";
    // Every 5th item ends with a run made only of entity references.
    if (n % 5 == 0) item += "<text><content> &quot;&#257;&quot;</content></text>";
    return item + "</item>\n";
}

// Four menus of six options each; menus 1 and 3 are exclusive, every menu is required, and option
// 2 of each menu is checked.
std::string Meta() {
    std::string meta = "<meta>";
    for (int m = 0; m < 4; ++m) {
        meta += "<menu><title>Izvēlne " + std::to_string(m) + "</title><param_name>p" +
                std::to_string(m) + "</param_name>" + (m % 2 ? "<type>exclusive</type>" : "") +
                "<required>yes</required>";
        for (int o = 0; o < 6; ++o) {
            meta += "<option><title>Iespēja " + std::to_string(o) + "</title><param_value>" +
                    std::to_string(o) + "</param_value>" +
                    (o == 2 ? "<checked>yes</checked>" : "") + "</option>";
        }
        meta += "</menu>";
    }
    return meta +
           "</meta><application><url>http://news.example.lv/</url>"
           "<version>1.1.4.1</version></application>";
}

// The found count always equals the number of generated items, and the meta and application
// sections come after the last item.
std::string Document(int items) {
    std::string doc = "<timeout>60</timeout><found>" + std::to_string(items) + "</found>\n";
    for (int n = 0; n < items; ++n) doc += GeneratedItem(n);
    return doc + Meta();
}

// Run before each benchmark's loop so that every benchmark's first parse starts from the same
// emptied state.
void ResetForParse() {
    ResetSharedState();
    ResetDocumentState();
    elapsed_ms = 0;  // a later request cycle, the steady state of a running ticker
}

// The document is built once, before the loop, so only ParseKorvaData is timed; the store lives on
// the stack and is unset before it goes out of scope.
void BM_Parse(benchmark::State& state) {
    const std::string doc = Document(static_cast<int>(state.range(0)));
    MemorySettingsStore store;
    SetSettingsStore(&store);
    ResetForParse();
    for (auto _ : state) {
        ParseKorvaData(doc.c_str());
        // Each parse must do the full work: new menus and every slot refilled.
        state.PauseTiming();
        meta_digest.clear();
        state.ResumeTiming();
    }
    // The rate counts the whole document once per iteration.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * doc.size());
    SetSettingsStore(nullptr);
}
// Five repetitions of each size; main keeps the least time of the 1,000 and 5,000 runs.
BENCHMARK(BM_Parse)->Arg(10)->Arg(100)->Arg(1000)->Arg(5000)->Repetitions(5)->Unit(
    benchmark::kMicrosecond);

// A 100-item server document with 50 channel items to merge, set up once; the channel items are
// numbered from 1000, so they differ from the server items 0 to 99.
void BM_PrepareAndParse50Channels(benchmark::State& state) {
    MemorySettingsStore store;
    SetSettingsStore(&store);
    ResetForParse();
    {
        std::lock_guard<std::recursive_mutex> lock(document_lock);
        server_document_present = true;
        server_document = Document(100);
        channel_markup_present = true;
        channel_markup.clear();
        for (int n = 0; n < 50; ++n) channel_markup += GeneratedItem(1000 + n);
        channel_item_count = 50;
    }
    for (auto _ : state) {
        PrepareAndParseKorvaData();
        state.PauseTiming();
        meta_digest.clear();
        state.ResumeTiming();
    }
    SetSettingsStore(nullptr);
}
BENCHMARK(BM_PrepareAndParse50Channels)->Unit(benchmark::kMicrosecond);

#ifdef HAVE_PUGIXML
// Each iteration loads into a fresh document, read as Latin-1; a failed load ends the run with
// pugixml's error description.
void BM_PugixmlLoad(benchmark::State& state) {
    const std::string doc = Document(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        pugi::xml_document xml;
        pugi::xml_parse_result result =
            xml.load_buffer(doc.data(), doc.size(), pugi::parse_default, pugi::encoding_latin1);
        benchmark::DoNotOptimize(result);
        if (!result) state.SkipWithError(result.description());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * doc.size());
}
BENCHMARK(BM_PugixmlLoad)->Arg(1000)->Repetitions(5)->Unit(benchmark::kMicrosecond);
#endif

// Keeps the least processor time per iteration over the repetitions of each benchmark: the
// machine is shared, and the least time is the one least disturbed by other work.
class RecordingReporter : public benchmark::ConsoleReporter {
   public:
    // Only per-iteration runs count, not aggregates; the "/repeats:N" suffix is cut, so
    // "BM_Parse/1000/repeats:5" is stored as "BM_Parse/1000", the key main looks up, and the least
    // time of the repetitions wins.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.iterations <= 0 || run.run_type != Run::RT_Iteration) continue;
            const double t = run.cpu_accumulated_time / static_cast<double>(run.iterations);
            std::string name = run.benchmark_name();
            const size_t repeats = name.find("/repeats:");
            if (repeats != std::string::npos) name.resize(repeats);
            auto it = seconds_per_iteration.find(name);
            if (it == seconds_per_iteration.end() || t < it->second)
                seconds_per_iteration[name] = t;
        }
        // The console output is unchanged; recording only adds to it.
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> seconds_per_iteration;
};

}  // namespace

// Benchmarks run through the recording reporter, then the two ratios are printed from its minima.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    auto& t = reporter.seconds_per_iteration;
    // A benchmark that was filtered out or never ran reads as 0 here, since operator[] inserts 0,
    // and its ratio is then not printed.
    const double p1000 = t["BM_Parse/1000"], p5000 = t["BM_Parse/5000"];
    if (p1000 > 0 && p5000 > 0) {
        // Five times the items at linear cost gives 5, so the target of 6 leaves a little room;
        // quadratic growth would give about 25.
        std::printf("parse_scaling: cost_5000_over_1000 %.2f (target <= 6)\n", p5000 / p1000);
    }
#ifdef HAVE_PUGIXML
    const double pugi = t["BM_PugixmlLoad/1000"];
    if (p1000 > 0 && pugi > 0) {
        // The 1,000-item parse may cost at most four times pugixml's load of the same bytes.
        std::printf("parse_vs_pugixml: cost_1000_over_pugixml %.2f (target <= 4)\n", p1000 / pugi);
    }
#endif
    return 0;
}
