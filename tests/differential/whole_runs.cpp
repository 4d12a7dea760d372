/*
 * Runs one case through two program builds or routes and lists what came out differently. Each
 * side gets its own directory under the scratch path, with a fresh copy of the inputs for the
 * interactive run and another for the export. A child process does each run, and its end, its
 * output streams and the files it leaves are gathered into one map from name to bytes. Comparing
 * the two maps gives the differences. A case can also be stored in a directory and read back.
 */
#include "whole_runs.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

// POSIX leaves the declaration of this variable to the program.
extern char** environ;

namespace talvoren::differential {

namespace {

namespace fs = std::filesystem;

// A file that is missing or cannot be opened reads as an empty string, with no error.
std::string readBytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void writeBytes(const fs::path& file, const std::string& bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out)
        throw std::runtime_error("cannot write " + file.string());
}

// Every file under dir by its name relative to dir, and its bytes.
using Outputs = std::map<std::string, std::string>;

// The program's environment, with the switch set or taken away; made before
// the fork, since the child of a threaded process may only exec.
std::vector<std::string> environmentFor(bool plain)
{
    // Inherited values of both variables are dropped first, so the caller's own environment cannot
    // switch the routes of either side.
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        if (!text.starts_with("TALVOREN_PLAIN_ROUTES=") && !text.starts_with("TALVOREN_READY_FD="))
            entries.push_back(text);
    }
    if (plain)
        entries.emplace_back("TALVOREN_PLAIN_ROUTES=1");
    return entries;
}

// Runs the program in dir; what it wrote on its standard output and error
// go into the outputs as <stdout> and <stderr>, its end as <status>. A run
// that has not ended after a minute is killed.
void runProgram(const fs::path& program, const fs::path& dir, const std::vector<std::string>& arguments, bool plain,
                Outputs& outputs)
{
    std::vector<std::string> environment = environmentFor(plain);
    // The pointers lead into the strings of environment, which must therefore neither change nor
    // go away before the exec. The same holds for argv and argumentTexts below.
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<std::string> argumentTexts{program.string()};
    argumentTexts.insert(argumentTexts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : argumentTexts)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const std::string outName = (dir / "..stdout").string();
    const std::string errName = (dir / "..stderr").string();

    const pid_t child = ::fork();
    if (child < 0)
        throw std::runtime_error("cannot fork");
    if (child == 0) {
        // The files are opened before chdir, so a relative dir still names the right place. The
        // program is looked up after it, so a relative program path would be resolved inside dir.
        const int in = ::open("/dev/null", O_RDONLY);
        const int out = ::open(outName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(errName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0
            || ::chdir(dir.c_str()) != 0)
            ::_exit(125);
        ::alarm(60); // the alarm outlives the exec and ends a run that hangs
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(126);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
    }
    std::string end = WIFEXITED(status) ? "exit " + std::to_string(WEXITSTATUS(status))
                                        : "signal " + std::to_string(WTERMSIG(status));
    // Appended, not assigned: the interactive run and the export share these three entries, so two
    // good runs give "exit 0" on two lines.
    outputs["<status>"] += end + "\n";
    outputs["<stdout>"] += readBytes(outName);
    outputs["<stderr>"] += readBytes(errName);
    // Removed before collectFiles walks the directory, or both streams would be counted again as
    // files of the run.
    fs::remove(outName);
    fs::remove(errName);
}

// Directories themselves are not recorded, only what they hold. Pipes, sockets and the like get a
// marker, since reading one could block.
void collectFiles(const fs::path& dir, const std::string& prefix, Outputs& outputs)
{
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        if (entry.is_regular_file())
            outputs[prefix + fs::relative(entry.path(), dir).string()] = readBytes(entry.path());
        else if (!entry.is_directory())
            outputs[prefix + fs::relative(entry.path(), dir).string()] = "<not a regular file>";
    }
}

void putInputs(const WholeRunCase& run, const fs::path& dir)
{
    fs::create_directories(dir);
    writeBytes(dir / "dados.dat", run.dataFile);
    writeBytes(dir / "keys.txt", run.keyScript);
    if (!run.resultStore.empty())
        writeBytes(dir / "TALVOREN.$$1", run.resultStore);
}

// The export starts from fresh inputs in its own directory, so nothing the interactive run rewrote
// can reach it. The prefix "export/" keeps its files apart from those of the same name, such as
// dados.dat.
Outputs outputsOf(const fs::path& program, const WholeRunCase& run, const fs::path& scratch, bool plain)
{
    Outputs outputs;
    const fs::path interactive = scratch / "interactive";
    putInputs(run, interactive);
    runProgram(program, interactive, {"--keys=keys.txt", "--screenshot=screen.png", "dados.dat"}, plain, outputs);
    collectFiles(interactive, "", outputs);

    const fs::path exported = scratch / "export";
    putInputs(run, exported);
    // The export format reaches the program only through the extension of this name.
    const std::string table = run.exportFormat == "magic" ? "table.txt" : "table.csv";
    runProgram(program, exported, {"--export=" + table, "--plots=plots", "dados.dat"}, plain, outputs);
    collectFiles(exported, "export/", outputs);
    return outputs;
}

} // namespace

// The scratch directory is deleted with all it holds, before and after the runs, so it must
// contain nothing worth keeping.
std::vector<std::string> differencesOf(const ProgramRoutes& first, const ProgramRoutes& second,
                                       const WholeRunCase& run, const fs::path& scratch)
{
    fs::remove_all(scratch);
    const Outputs fast = outputsOf(first.program, run, scratch / "first", first.plain);
    const Outputs plain = outputsOf(second.program, run, scratch / "second", second.plain);
    fs::remove_all(scratch);
    std::vector<std::string> differences;
    for (const auto& [name, bytes] : fast) {
        const auto other = plain.find(name);
        if (other == plain.end())
            differences.push_back(name + ": written only by the first");
        else if (other->second != bytes)
            differences.push_back(name + ": differs" + (name == "<status>" ? " (" + bytes + " against " + other->second + ")" : ""));
    }
    // Names found on both sides were compared above; only those missing from the first remain.
    for (const auto& [name, bytes] : plain)
        if (!fast.contains(name))
            differences.push_back(name + ": written only by the second");
    return differences;
}

void saveCase(const WholeRunCase& run, const fs::path& dir)
{
    fs::create_directories(dir);
    writeBytes(dir / "dados.dat", run.dataFile);
    writeBytes(dir / "keys.txt", run.keyScript);
    if (!run.resultStore.empty())
        writeBytes(dir / "store.txt", run.resultStore);
    writeBytes(dir / "format.txt", run.exportFormat + "\n");
}

// A missing store.txt gives an empty store, which means none before the run. The format is matched
// by its beginning because saveCase ends it with a newline; whatever does not begin with "magic"
// becomes "csv".
WholeRunCase loadCase(const fs::path& dir)
{
    WholeRunCase run;
    run.dataFile = readBytes(dir / "dados.dat");
    run.keyScript = readBytes(dir / "keys.txt");
    if (fs::exists(dir / "store.txt"))
        run.resultStore = readBytes(dir / "store.txt");
    run.exportFormat = readBytes(dir / "format.txt").starts_with("magic") ? "magic" : "csv";
    return run;
}

} // namespace talvoren::differential
