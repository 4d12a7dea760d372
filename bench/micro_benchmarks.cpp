// Microbenchmarks of the hot paths of a first pass and a rewrite: the items
// of the field scanner, the number texts, the site pole, the drawing of one
// entry and the lay-out of one plot screen.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "datafile/field_scanner.h"
#include "datafile/records.h"
#include "platform/display.h"
#include "plot/plot_trail.h"
#include "plot/pole_plot.h"
#include "poles/site_pole.h"
#include "poles/site_pole_memo.h"
#include "text/number_text.h"

namespace {

using namespace talvoren;

// A small fixed generator, so every run measures the same inputs.
struct Lcg {
    std::uint64_t state = 12345;
};

float nextUnit(Lcg& rng) {
    rng.state = rng.state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<float>(rng.state >> 40) / static_cast<float>(1u << 24);
}

float between(Lcg& rng, float lo, float hi) { return lo + (hi - lo) * nextUnit(rng); }

// Lines like those of a data file: a tag and text items, then numbers
// separated by commas and blanks, CR LF at the end.
std::string sampleLines(int lineCount) {
    std::string text;
    for (int i = 0; i < lineCount; ++i) {
        text += "AMO,1203";
        text += static_cast<char>('A' + i % 6);
        text += ",2.35,1.07E-3,AF,20 mT,356.1,-44.8,TH 350C,357.9,-46.0\r\n";
        text += "\"MED\" 354.2 -41.5 4.3 \"1203A,1203B,1203C\"\r\n";
    }
    return text;
}

void scannerItems(benchmark::State& state) {
    const std::string text = sampleLines(1000);
    std::int64_t items = 0;
    for (auto _ : state) {
        FieldScanner scanner = scannerOverText(text, "bench.dat");
        while (!atEnd(scanner)) {
            // AMO: tag, text, 2 numbers, 2 texts, 2 numbers, text, 2 numbers.
            benchmark::DoNotOptimize(readText(scanner));
            benchmark::DoNotOptimize(readText(scanner));
            benchmark::DoNotOptimize(readNumber(scanner));
            benchmark::DoNotOptimize(readNumber(scanner));
            benchmark::DoNotOptimize(readText(scanner));
            benchmark::DoNotOptimize(readText(scanner));
            benchmark::DoNotOptimize(readNumber(scanner));
            benchmark::DoNotOptimize(readNumber(scanner));
            benchmark::DoNotOptimize(readText(scanner));
            benchmark::DoNotOptimize(readNumber(scanner));
            benchmark::DoNotOptimize(readNumber(scanner));
            // MED: quoted tag, 3 numbers ending at blanks, quoted list.
            benchmark::DoNotOptimize(readText(scanner));
            benchmark::DoNotOptimize(readNumber(scanner));
            benchmark::DoNotOptimize(readNumber(scanner));
            benchmark::DoNotOptimize(readNumber(scanner));
            benchmark::DoNotOptimize(readText(scanner));
            items += 16;
        }
        closeScanner(scanner);
    }
    state.SetItemsProcessed(items);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(scannerItems);

void scannerSkipLine(benchmark::State& state) {
    const std::string text = sampleLines(1000);
    for (auto _ : state) {
        FieldScanner scanner = scannerOverText(text, "bench.dat");
        while (!atEnd(scanner)) {
            benchmark::DoNotOptimize(readText(scanner));
            skipLine(scanner);
        }
        closeScanner(scanner);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(scannerSkipLine);

// Values as they appear in data files and results: angles with one decimal,
// small counts, and a few that take the exponent form.
std::vector<float> numberSamples() {
    Lcg rng;
    std::vector<float> values;
    for (int i = 0; i < 1024; ++i) {
        switch (i % 4) {
        case 0: values.push_back(between(rng, 0, 360)); break;
        case 1: values.push_back(between(rng, -90, 90)); break;
        case 2: values.push_back(static_cast<float>(static_cast<int>(between(rng, 0, 3000)))); break;
        default: values.push_back(between(rng, -1, 1) * 1e-9f); break;
        }
    }
    return values;
}

void numberTexts(benchmark::State& state) {
    const std::vector<float> values = numberSamples();
    for (auto _ : state) {
        for (float x : values) benchmark::DoNotOptimize(numberText(x));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(values.size()));
}
BENCHMARK(numberTexts);

void trimmedNumberTexts(benchmark::State& state) {
    const std::vector<float> values = numberSamples();
    for (auto _ : state) {
        for (float x : values) benchmark::DoNotOptimize(trimmedNumberText(x));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(values.size()));
}
BENCHMARK(trimmedNumberTexts);

void patternNumberTexts(benchmark::State& state) {
    const std::vector<float> values = numberSamples();
    for (auto _ : state) {
        for (float x : values) benchmark::DoNotOptimize(patternNumberText(x, "####.#"));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(values.size()));
}
BENCHMARK(patternNumberTexts);

struct Direction {
    float declination = 0, inclination = 0, siteLat = 0, siteLon = 0;
};

void sitePoles(benchmark::State& state) {
    Lcg rng;
    std::vector<Direction> directions(1024);
    for (Direction& d : directions) {
        d.declination = between(rng, 0, 360);
        d.inclination = between(rng, -90, 90);
        d.siteLat = between(rng, -70, 70);
        d.siteLon = between(rng, -180, 180);
    }
    for (auto _ : state) {
        for (const Direction& d : directions)
            benchmark::DoNotOptimize(sitePole(d.declination, d.inclination, d.siteLat, d.siteLon));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(directions.size()));
}
BENCHMARK(sitePoles);

// Site means as data files give them: declination and inclination to a tenth
// of a degree, clustered as one collection's are, and a new site position
// every one or two means.
std::vector<Direction> siteMeansInTenths() {
    Lcg rng;
    std::vector<Direction> directions(4096);
    float siteLat = 0, siteLon = 0;
    for (std::size_t k = 0; k < directions.size(); ++k) {
        if (k % 4 != 1) {
            // Whole seconds of arc over three degrees, as site records give them.
            siteLat = -23.0f + static_cast<float>(static_cast<int>(between(rng, 0, 10800))) / 3600.0f;
            siteLon = -47.0f + static_cast<float>(static_cast<int>(between(rng, 0, 10800))) / 3600.0f;
        }
        Direction& d = directions[k];
        d.declination = static_cast<float>(static_cast<int>(between(rng, 3400, 3800)) % 3600) / 10.0f;
        d.inclination = static_cast<float>(static_cast<int>(between(rng, -600, -200))) / 10.0f;
        d.siteLat = siteLat;
        d.siteLon = siteLon;
    }
    return directions;
}

void entryPolesOfTenths(benchmark::State& state) {
    const std::vector<Direction> directions = siteMeansInTenths();
    for (auto _ : state) {
        for (const Direction& d : directions)
            benchmark::DoNotOptimize(entryPole(d.declination, d.inclination, d.siteLat, d.siteLon));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(directions.size()));
}
BENCHMARK(entryPolesOfTenths);

void memoisedEntryPolesOfTenths(benchmark::State& state) {
    const std::vector<Direction> directions = siteMeansInTenths();
    auto memo = std::make_unique<SitePoleMemo>();
    for (auto _ : state) {
        for (const Direction& d : directions)
            benchmark::DoNotOptimize(entryPole(d.declination, d.inclination, d.siteLat, d.siteLon, memo.get()));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(directions.size()));
}
BENCHMARK(memoisedEntryPolesOfTenths);

// One entry drawn as the first pass draws it: pole symbol, joining line to
// the previous pole of the same site, and its label in the list. The table
// is refilled from entry 1 once it is full, as for a new collection. With
// plain:1 the display takes the plain routes, a pixel at a time.
void plotOneEntry(benchmark::State& state) {
    static Display display;
    display.plainRoutes = state.range(0) != 0;
    setUpPlotScreen(display, "Serra Geral - Rio Grande do Sul", "Derrames basalticos");
    static EntryTable table;
    PlotTrail trail;
    Lcg rng;
    for (int n = 1; n <= entryCapacity; ++n) {
        PoleEntry& entry = table.entries[static_cast<std::size_t>(n)];
        entry.entryName = std::to_string(1200 + n);
        entry.poleLon = static_cast<float>(static_cast<int>(between(rng, 0, 3600))) / 10.0f;
        entry.poleLat = static_cast<float>(static_cast<int>(between(rng, -900, 900))) / 10.0f;
        entry.siteAlpha95 = 4.5f;
        entry.sampleList = "1203A,1203B,1203C";
    }
    int n = 0;
    for (auto _ : state) {
        n = n % entryCapacity + 1;
        table.count = n;
        trail.firstOfSite = n % 2 == 1; // two entries a site, joined by a dotted line
        plotEntry(display, trail, table, n);
    }
    benchmark::DoNotOptimize(display.pixels.data());
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(plotOneEntry)->ArgName("plain")->Arg(0)->Arg(1);

void layOutPlotScreen(benchmark::State& state) {
    static Display display;
    for (auto _ : state) {
        setUpPlotScreen(display, "Serra Geral - Rio Grande do Sul", "Derrames basalticos da borda sul");
        benchmark::DoNotOptimize(display.pixels.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(layOutPlotScreen);

} // namespace

BENCHMARK_MAIN();
