#include "app/options.h"

#include <string_view>

namespace talvoren {

namespace {

bool takeValue(std::string_view argument, std::string_view name, std::string& value)
{
    if (argument.size() <= name.size() || argument.substr(0, name.size()) != name || argument[name.size()] != '=')
        return false;
    value = std::string(argument.substr(name.size() + 1));
    return true;
}

std::optional<DisplayChoice> displayChoiceOf(const std::string& text)
{
    if (text == "auto") return DisplayChoice::Auto;
    if (text == "window") return DisplayChoice::Window;
    if (text == "terminal") return DisplayChoice::Terminal;
    if (text == "headless") return DisplayChoice::Headless;
    return std::nullopt;
}

} // namespace

ParsedOptions parseOptions(const std::vector<std::string>& arguments)
{
    ParsedOptions parsed;
    RunOptions& options = parsed.options;
    bool displayGiven = false;
    std::size_t index = 0;
    for (; index < arguments.size(); ++index) {
        const std::string& argument = arguments[index];
        if (argument == "--") {
            ++index;
            break;
        }
        if (argument.size() < 2 || argument.compare(0, 2, "--") != 0)
            break;
        std::string value;
        if (argument == "--help") {
            options.showHelp = true;
        } else if (argument == "--version") {
            options.showVersion = true;
        } else if (argument == "--no-backup") {
            options.keepBackup = false;
        } else if (takeValue(argument, "--display", value)) {
            auto choice = displayChoiceOf(value);
            if (!choice) {
                parsed.error = "--display takes auto, window, terminal or headless, not \"" + value + "\"";
                return parsed;
            }
            options.display = *choice;
            displayGiven = true;
        } else if (takeValue(argument, "--keys", value)) {
            options.keyScriptFile = value;
        } else if (takeValue(argument, "--screenshot", value)) {
            options.screenshotFile = value;
        } else if (takeValue(argument, "--export", value)) {
            options.exportFile = value;
        } else if (takeValue(argument, "--format", value)) {
            if (value != "csv" && value != "magic") {
                parsed.error = "--format takes csv or magic, not \"" + value + "\"";
                return parsed;
            }
            options.exportFormat = value;
        } else if (takeValue(argument, "--plots", value)) {
            options.plotsDirectory = value;
        } else {
            parsed.error = "unknown option " + argument;
            return parsed;
        }
        if (!value.empty() || argument.find('=') == std::string::npos)
            continue;
        parsed.error = "option " + argument + " needs a value";
        return parsed;
    }
    if (!options.keyScriptFile.empty() && !displayGiven)
        options.display = DisplayChoice::Headless;

    // The rest is the command tail: one text, leading blanks removed.
    std::string tail;
    for (std::size_t k = index; k < arguments.size(); ++k) {
        if (k > index)
            tail += ' ';
        tail += arguments[k];
    }
    std::size_t first = tail.find_first_not_of(' ');
    options.commandTail = first == std::string::npos ? std::string() : tail.substr(first);
    return parsed;
}

std::string versionText() { return std::string("talvoren ") + TALVOREN_VERSION + "\n"; }

std::string helpText()
{
    return "Uso:  talvoren [opções] ARQUIVO-DOS-DADOS\n"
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
           "  --format=csv|magic   formato da exportação, quando o nome não o indica\n"
           "  --plots=PASTA        grava uma figura SVG por coleção na pasta\n"
           "  --help               mostra este texto\n"
           "  --version            mostra a versão\n"
           "  --                   fim das opções\n"
           "\n"
           "Teclas: setas movem o cursor, ENTER marca ou desmarca, M média, G grava,\n"
           "P próxima coleção, N só normais, R só reversos, T todos, F fim.\n"
           "\n"
           "Ao gravar os resultados, o arquivo de dados é reescrito em forma normalizada e\n"
           "o conteúdo anterior fica em ARQUIVO-DOS-DADOS.bak (veja --no-backup).\n"
           "Arquivos temporários no diretório corrente: TALVOREN.$$1 (resultados salvos) e\n"
           "TALVOREN.$$2 (reescrita).\n";
}

} // namespace talvoren
