// The differential check: whole runs of the program on random cases (or on
// the kept cases of a corpus), each run with the fast routes and with the
// plain ones, compared byte for byte.
//
//   differential_check --program=PATH [--against=PATH] [--cases=N] [--seed=S]
//                      [--seconds=T] [--jobs=J] [--keep=DIR] [--replay=DIR]
//   differential_check --write=DIR --seed=S
//
// With --against, the fast routes of the program are compared with the fast
// routes of another build of it instead (another compiler, other flags).
// --cases runs N random cases from seed S (S, S+1, ...); --seconds runs
// random cases from a seed of the clock until T seconds have passed;
// --replay runs every case kept under DIR. A case that differs is written
// under --keep (a directory per case, with what differed in
// differences.txt), so that it joins the corpus that --replay runs. Exit
// status 1 when any case differed. --write only writes the case of seed S
// into DIR, to be run by hand.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "random_cases.h"
#include "whole_runs.h"

namespace {

namespace fs = std::filesystem;
using namespace talvoren::differential;

struct Options {
    fs::path program;
    fs::path against;
    long long cases = 0;
    std::uint64_t seed = 1;
    double seconds = 0;
    int jobs = 4;
    fs::path keep;
    fs::path replay;
    fs::path write;
};

std::optional<Options> parse(int argc, char** argv)
{
    Options options;
    for (int k = 1; k < argc; ++k) {
        const std::string argument = argv[k];
        const auto value = [&](const std::string& name) -> std::optional<std::string> {
            if (argument.starts_with(name + "="))
                return argument.substr(name.size() + 1);
            return std::nullopt;
        };
        if (auto v = value("--program")) options.program = fs::absolute(*v);
        else if (auto v = value("--against")) options.against = fs::absolute(*v);
        else if (auto v = value("--cases")) options.cases = std::stoll(*v);
        else if (auto v = value("--seed")) options.seed = std::stoull(*v);
        else if (auto v = value("--seconds")) options.seconds = std::stod(*v);
        else if (auto v = value("--jobs")) options.jobs = std::max(1, std::stoi(*v));
        else if (auto v = value("--keep")) options.keep = fs::absolute(*v);
        else if (auto v = value("--replay")) options.replay = fs::absolute(*v);
        else if (auto v = value("--write")) options.write = fs::absolute(*v);
        else {
            std::cerr << "differential_check: unknown argument " << argument << "\n";
            return std::nullopt;
        }
    }
    if (!options.write.empty())
        return options;
    if (options.program.empty() || (options.cases == 0 && options.seconds == 0 && options.replay.empty())) {
        std::cerr << "differential_check: give --program and one of --cases, --seconds or --replay\n";
        return std::nullopt;
    }
    return options;
}

struct Tally {
    std::mutex lock;
    long long run = 0;
    long long differed = 0;
};

// Runs one case and reports it when it differed; name says where it came from.
void check(const Options& options, const WholeRunCase& run, const std::string& name, const fs::path& scratch,
           Tally& tally, bool keepIt)
{
    const ProgramRoutes first{options.program, false};
    const ProgramRoutes second = options.against.empty() ? ProgramRoutes{options.program, true}
                                                         : ProgramRoutes{options.against, false};
    const std::vector<std::string> differences = differencesOf(first, second, run, scratch);
    std::lock_guard guard(tally.lock);
    ++tally.run;
    if (differences.empty())
        return;
    ++tally.differed;
    std::cerr << "case " << name << " differs between " << (options.against.empty() ? "the fast and the plain routes" : "the builds")
              << ":\n";
    for (const std::string& line : differences)
        std::cerr << "  " << line << "\n";
    if (keepIt && !options.keep.empty()) {
        const fs::path dir = options.keep / name;
        saveCase(run, dir);
        std::ofstream note(dir / "differences.txt");
        for (const std::string& line : differences)
            note << line << "\n";
        std::cerr << "  kept in " << dir.string() << "\n";
    }
}

} // namespace

int main(int argc, char** argv)
{
    const std::optional<Options> parsed = parse(argc, argv);
    if (!parsed)
        return 2;
    const Options& options = *parsed;
    if (!options.write.empty()) {
        saveCase(randomCase(options.seed), options.write);
        return 0;
    }
    const fs::path scratchRoot = fs::temp_directory_path() / ("talvoren-differential-" + std::to_string(::getpid()));
    Tally tally;

    if (!options.replay.empty() && fs::exists(options.replay)) {
        std::vector<fs::path> kept;
        for (const auto& entry : fs::directory_iterator(options.replay))
            if (entry.is_directory())
                kept.push_back(entry.path());
        for (const fs::path& dir : kept)
            check(options, loadCase(dir), dir.filename().string(), scratchRoot / "replay", tally, false);
        std::cerr << kept.size() << " kept cases replayed\n";
    }

    const auto started = std::chrono::steady_clock::now();
    std::uint64_t firstSeed = options.seed;
    if (options.seconds > 0)
        firstSeed = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    std::atomic<long long> nextCase{0};
    const auto more = [&](long long index) {
        if (options.seconds > 0)
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() < options.seconds;
        return index < options.cases;
    };
    std::vector<std::thread> workers;
    for (int job = 0; job < options.jobs && (options.cases > 0 || options.seconds > 0); ++job) {
        workers.emplace_back([&, job] {
            for (long long index = nextCase++; more(index); index = nextCase++) {
                const std::uint64_t seed = firstSeed + static_cast<std::uint64_t>(index);
                check(options, randomCase(seed), "seed-" + std::to_string(seed), scratchRoot / std::to_string(job),
                      tally, true);
            }
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    std::error_code ignored;
    fs::remove_all(scratchRoot, ignored);
    std::cerr << tally.run << " cases run, " << tally.differed << " differed\n";
    return tally.differed == 0 ? 0 : 1;
}
