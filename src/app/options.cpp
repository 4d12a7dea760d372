/*
 * Turns the command-line arguments into a ParsedOptions, or into one message saying what is wrong
 * with them. Each option is looked up in one constant table, whose row says whether a value must
 * follow, and its value is then checked and stored in RunOptions. Rules that involve several
 * options wait until all arguments have been read, because options may come in any order. An empty
 * text field stands for an option not given, so empty values are refused before they are stored.
 * The help and version texts are also made here.
 */
#include "app/options.h"

#include <algorithm>
#include <iterator>
#include <span>
#include <string_view>
#include <utility>

namespace talvoren {

namespace {

// Ties a row of optionTable to its case in applyOption; a new option needs an enumerator, a row
// and a case.
enum class OptionName {
    Help, Version, NoBackup, Display, Keys, Screenshot, Export, ExportMeans, Format, Plots, Import, Tilt
};

// One accepted option. The values text does two jobs: being empty marks an option that takes no
// value, and otherwise it completes the error messages, so it has to read well after "takes" and
// "needs a value:".
struct OptionForm {
    std::string_view longName;  // after "--"
    char shortName;             // after "-", or 0
    OptionName name;
    std::string_view values;    // what the value may be; empty for an option without one
};

// One table for the lookup and for the message that names an option's values.
constexpr OptionForm optionTable[] = {
    {"help", 'h', OptionName::Help, ""},
    {"version", 'V', OptionName::Version, ""},
    {"no-backup", 0, OptionName::NoBackup, ""},
    {"display", 0, OptionName::Display, "auto, window, terminal or headless"},
    {"keys", 0, OptionName::Keys, "the name of a key script"},
    {"screenshot", 0, OptionName::Screenshot, "the name of the PNG file to write"},
    {"export", 0, OptionName::Export, "a file name ending in .csv or .txt, or - for standard output"},
    {"export-means", 0, OptionName::ExportMeans, "a file name ending in .csv or .txt, or - for standard output"},
    {"format", 0, OptionName::Format, "csv or magic"},
    {"plots", 0, OptionName::Plots, "the directory for the SVG figures"},
    {"import", 0, OptionName::Import, "the MagIC sites table or CSV file to read"},
    {"tilt", 0, OptionName::Tilt, "0 or 100"},
};

// Compares whole names only, so an abbreviation such as "--exp" finds nothing and is reported as
// unknown. The pointer refers to the constant table and stays valid for the whole run.
const OptionForm* longOption(std::string_view name)
{
    for (const OptionForm& form : optionTable)
        if (form.longName == name)
            return &form;
    return nullptr;
}

const OptionForm* shortOption(char name)
{
    // Rows without a short letter hold 0; the first test keeps them from matching a zero
    // character.
    for (const OptionForm& form : optionTable)
        if (form.shortName != 0 && form.shortName == name)
            return &form;
    return nullptr;
}

// The match is exact and case-sensitive: "Window" gives nullopt, which applyOption turns into its
// message.
std::optional<DisplayChoice> displayChoiceOf(const std::string& text)
{
    if (text == "auto") return DisplayChoice::Auto;
    if (text == "window") return DisplayChoice::Window;
    if (text == "terminal") return DisplayChoice::Terminal;
    if (text == "headless") return DisplayChoice::Headless;
    return std::nullopt;
}

// Puts one option's value in place; returns what was wrong, or nothing.
std::string applyOption(const OptionForm& form, const std::string& value, RunOptions& options, bool& displayGiven)
{
    // An option given twice simply overwrites the earlier value, so the last one counts. The value
    // arrives non-empty for the options that need one, which parseOptions has already made sure
    // of.
    switch (form.name) {
    case OptionName::Help: options.showHelp = true; break;
    case OptionName::Version: options.showVersion = true; break;
    case OptionName::NoBackup: options.keepBackup = false; break;
    case OptionName::Display: {
        auto choice = displayChoiceOf(value);
        if (!choice)
            return "--display takes " + std::string(form.values) + ", not \"" + value + "\"";
        options.display = *choice;
        // The stored choice alone cannot tell whether the user asked for it; the checks on modes
        // and the default for a key script both depend on that.
        displayGiven = true;
        break;
    }
    case OptionName::Keys: options.keyScriptFile = value; break;
    case OptionName::Screenshot: options.screenshotFile = value; break;
    case OptionName::Export: options.exportFile = value; break;
    case OptionName::ExportMeans: options.meansFile = value; break;
    case OptionName::Format:
        if (value != "csv" && value != "magic")
            return "--format takes " + std::string(form.values) + ", not \"" + value + "\"";
        options.exportFormat = value;
        break;
    case OptionName::Plots: options.plotsDirectory = value; break;
    case OptionName::Import: options.importTable = value; break;
    case OptionName::Tilt:
        // Kept as text so that an empty string can still mean "not given", which runMain turns
        // into TiltChoice::EachSite.
        if (value != "0" && value != "100")
            return "--tilt takes " + std::string(form.values) + ", not \"" + value + "\"";
        options.tilt = value;
        break;
    }
    return {};
}

// Serves both ways of leaving a value out: "--keys" as the last argument, and "--keys=" with
// nothing after it.
std::string missingValue(const OptionForm& form)
{
    return "option --" + std::string(form.longName) + " needs a value: " + std::string(form.values);
}

// An import only reads its table and writes the new data file: the options
// of the interactive run and of the exports have nothing to act on.
// The options that only a run with a screen and a finish takes, and those
// that the import takes none of: given where they do not apply, they would
// be silently ignored.
std::string modeConflict(const RunOptions& options, bool displayGiven)
{
    // The order here and in the next array decides which option is named when several conflict,
    // since only the first one found is reported.
    const std::pair<bool, const char*> interactiveOnly[] = {
        {!options.keyScriptFile.empty(), "--keys"},
        {!options.screenshotFile.empty(), "--screenshot"},
        {displayGiven, "--display"},
        {!options.keepBackup, "--no-backup"},
    };
    const std::pair<bool, const char*> exports[] = {
        {!options.exportFile.empty(), "--export"},
        {!options.meansFile.empty(), "--export-means"},
        {!options.plotsDirectory.empty(), "--plots"},
    };
    // Returning from this branch skips the --tilt test below, which is how --tilt is accepted with
    // an import. A --format given with an import is caught later in parseOptions, as no export
    // file can be set by then.
    if (!options.importTable.empty()) {
        using Options = std::span<const std::pair<bool, const char*>>;
        // The two arrays differ in length, so spans let one loop go through both.
        for (const Options others : {Options(interactiveOnly), Options(exports)}) {
            for (const auto& [given, name] : others) {
                if (given)
                    return std::string(name) + " cannot be used with --import";
            }
        }
        return {};
    }
    if (!options.tilt.empty())
        return "--tilt applies only to --import";
    // Exports may be combined with one another; any one of them is enough to rule out the
    // interactive options.
    const bool exporting = std::any_of(std::begin(exports), std::end(exports), [](const auto& e) { return e.first; });
    for (const auto& [given, name] : interactiveOnly) {
        if (exporting && given)
            return std::string(name) + " applies only to a run with a screen, not to --export, --export-means or --plots";
    }
    return {};
}

} // namespace

// Stops at the first error, leaving the options only partly filled in, so the caller must look at
// error before anything else. --help does not end the parsing: "--help --bogus" is still an error.
ParsedOptions parseOptions(const std::vector<std::string>& arguments)
{
    ParsedOptions parsed;
    RunOptions& options = parsed.options;
    bool displayGiven = false;
    std::vector<std::string> names;
    // Options and names may come in any order; "--" makes everything after it a name.
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        const std::string& argument = arguments[index];
        if (argument == "--") {
            names.insert(names.end(), arguments.begin() + static_cast<std::ptrdiff_t>(index) + 1, arguments.end());
            break;
        }
        const OptionForm* form = nullptr;
        std::string value;
        bool valueGiven = false;
        // A bare "--" was dealt with above, so at least one character follows the dashes here.
        if (argument.size() > 2 && argument.compare(0, 2, "--") == 0) {
            std::size_t equals = argument.find('=');
            // The name ends at the first equals sign: in "--tilt=100" it stands at index 6, so 4
            // characters from index 2 give "tilt". Later equals signs belong to the value, as in
            // "--export=a=b.csv".
            form = longOption(std::string_view(argument).substr(2, equals == std::string::npos ? std::string::npos
                                                                                               : equals - 2));
            if (form && equals != std::string::npos) {
                value = argument.substr(equals + 1);
                valueGiven = true;
            }
        } else if (argument.size() == 2 && argument[0] == '-') {
            // Short options stand alone: "-hV" fits none of these branches, leaves form null and
            // is refused as unknown. A single "-" or an empty argument counts as a name.
            form = shortOption(argument[1]);
        } else if (argument.size() < 2 || argument[0] != '-') {
            names.push_back(argument);
            continue;
        }
        if (!form) {
            parsed.error = "unknown option " + argument;
            return parsed;
        }
        if (form->values.empty()) {
            if (valueGiven) {
                parsed.error = "option --" + std::string(form->longName) + " takes no value";
                return parsed;
            }
        } else if (!valueGiven) {
            // As getopt_long does: the value is the next argument, whatever it looks like.
            if (index + 1 == arguments.size()) {
                parsed.error = missingValue(*form);
                return parsed;
            }
            // Advancing the index here keeps the loop from reading the value again as an option or
            // a name.
            value = arguments[++index];
        }
        // Catches an empty value from either spelling, "--keys=" or "--keys" followed by an empty
        // argument.
        if (!form->values.empty() && value.empty()) {
            parsed.error = missingValue(*form);
            return parsed;
        }
        parsed.error = applyOption(*form, value, options, displayGiven);
        if (!parsed.error.empty())
            return parsed;
    }
    parsed.error = modeConflict(options, displayGiven);
    if (!parsed.error.empty())
        return parsed;
    // A key script runs headless unless a display was asked for: "--keys=k --display=window" keeps
    // the window.
    if (!options.keyScriptFile.empty() && !displayGiven)
        options.display = DisplayChoice::Headless;
    if (!options.exportFormat.empty() && options.exportFile.empty() && options.meansFile.empty()) {
        parsed.error = "--format applies only to the tables of --export and --export-means";
        return parsed;
    }
    if (names.size() > 1) {
        parsed.error = "one data file at a time, not " + std::to_string(names.size()) + ":";
        for (const std::string& name : names)
            parsed.error += " \"" + name + "\"";
        return parsed;
    }
    // The data file name, leading blanks removed.
    const std::string name = names.empty() ? std::string() : names.front();
    // Only spaces are stripped, not tabs. A name made of spaces alone becomes empty, the same as
    // no name at all, for which an interactive run shows its usage.
    std::size_t first = name.find_first_not_of(' ');
    options.commandTail = first == std::string::npos ? std::string() : name.substr(first);
    return parsed;
}

std::string versionText() { return std::string("talvoren ") + TALVOREN_VERSION + "\n"; }

// Written by hand rather than built from optionTable, so a change to an option or its values has
// to be made in both places.
std::string helpText()
{
    return "Uso:  talvoren [opções] ARQUIVO-DOS-DADOS\n"
           "      talvoren --import=TABELA [--tilt=0|100] NOVO-ARQUIVO-DOS-DADOS\n"
           "\n"
           "Calcula o polo geomagnético virtual de cada média de sítio (registro MED) do\n"
           "arquivo de dados, mostra os polos de uma coleção por vez, calcula a média de\n"
           "Fisher dos polos marcados e, ao fim, grava as médias salvas no arquivo de dados.\n"
           "\n"
           "Opções:\n"
           "  --display=auto|window|terminal|headless\n"
           "                       onde mostrar a tela (auto: janela se houver servidor\n"
           "                       gráfico, senão o terminal)\n"
           "  --keys=ARQUIVO       lê as teclas de um roteiro (implica headless)\n"
           "  --screenshot=ARQUIVO ao terminar, grava a última tela gráfica em PNG\n"
           "  --no-backup          não guarda o conteúdo anterior em ARQUIVO-DOS-DADOS.bak\n"
           "                       quando os resultados são gravados no arquivo de dados\n"
           "  --export=ARQUIVO     grava os polos de todas as médias de sítio em CSV (.csv\n"
           "                       ou -) ou como tabela MagIC (.txt), sem abrir a tela\n"
           "  --export-means=ARQUIVO\n"
           "                       grava os polos médios salvos no arquivo de dados em CSV\n"
           "                       (.csv ou -) ou como tabela MagIC locations (.txt)\n"
           "  --format=csv|magic   formato da exportação (com --export ou --export-means),\n"
           "                       quando o nome não o indica\n"
           "  --plots=PASTA        grava uma figura SVG por coleção na pasta\n"
           "  --import=TABELA      lê uma tabela MagIC sites (ou CSV) e grava suas médias de\n"
           "                       sítio no novo ARQUIVO-DOS-DADOS, que não pode existir\n"
           "  --tilt=0|100         com --import: direções geográficas (0) ou com correção\n"
           "                       de mergulho (100); sem ela, a correção quando o sítio a tem\n"
           "  -h, --help           mostra este texto\n"
           "  -V, --version        mostra a versão\n"
           "  --                   fim das opções\n"
           "O valor de uma opção vem depois de = ou no argumento seguinte\n"
           "(--display window).\n"
           "\n"
           "Teclas: setas movem o cursor, ENTER marca ou desmarca e desce à entrada\n"
           "seguinte, M média, G grava, P próxima coleção (na última, termina como F),\n"
           "N só normais, R só reversos, T todos, F fim.\n"
           "\n"
           "Ao gravar os resultados, o arquivo de dados é reescrito em forma normalizada e\n"
           "o conteúdo anterior fica em ARQUIVO-DOS-DADOS.bak (veja --no-backup).\n"
           "Arquivos temporários no diretório corrente: TALVOREN.$$1 (resultados salvos) e\n"
           "TALVOREN.$$2 (reescrita).\n";
}

} // namespace talvoren
